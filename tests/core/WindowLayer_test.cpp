// Read from the sources: the model reaches the main window only through its host interface,
// and no nested event loop runs outside window code.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// The source tree, beside the tests' own folders.
QString sourceRoot()
{
    return QDir::cleanPath(QStringLiteral(TOLVANE_TEST_DATA "/../../../src"));
}

// Window classes: the Tform* and TForm* windows, the main window's tool bar wiring and the
// worksheet window's link to the main window.
bool isWindowFile(const QString& path)
{
    const QString base = QFileInfo(path).completeBaseName();
    return base.startsWith(QLatin1String("Tform")) || base.startsWith(QLatin1String("TForm")) ||
           base == QLatin1String("WorksheetToolBars") || base == QLatin1String("DocumentMainLink");
}

struct Hit
{
    QString file;
    int line;
    QString text;
};

// Every line of the sources under the given folders that matches pattern.
std::vector<Hit> find(const QStringList& folders, const QRegularExpression& pattern,
                      std::vector<QStringList>* before = nullptr)
{
    std::vector<Hit> hits;
    for (const QString& folder : folders) {
        QDirIterator it(sourceRoot() + QLatin1Char('/') + folder,
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
            for (int i = 0; i < lines.size(); ++i) {
                if (!pattern.match(lines[i]).hasMatch())
                    continue;
                hits.push_back({QDir(sourceRoot()).relativeFilePath(path), i + 1, lines[i]});
                if (before)
                    before->push_back(lines.mid(std::max(0, i - 3), std::min(i, 3)));
            }
        }
    }
    return hits;
}

std::string describe(const Hit& hit)
{
    return QStringLiteral("%1:%2: %3").arg(hit.file).arg(hit.line).arg(hit.text).toStdString();
}

} // namespace

TEST(WindowLayer, SourcesAreFound)
{
    EXPECT_TRUE(QFileInfo::exists(sourceRoot() + QStringLiteral("/app/mainwindow/TformMain.h")))
        << sourceRoot().toStdString();
}

TEST(WindowLayer, OnlyWindowClassesNameTheMainWindow)
{
    const QRegularExpression mainWindow(QStringLiteral("\\b(formMain|TformMain)\\b"));
    for (const Hit& hit : find({QStringLiteral("core"), QStringLiteral("navigator"),
                                QStringLiteral("worksheet"), QStringLiteral("drawing")},
                               mainWindow)) {
        EXPECT_TRUE(isWindowFile(hit.file)) << describe(hit);
    }
    // Nothing below the windows' floors knows them at all.
    for (const Hit& hit : find({QStringLiteral("platform"), QStringLiteral("archive")}, mainWindow))
        ADD_FAILURE() << describe(hit);
}

// A nested event loop may run only in window code that owns what it waits for, and says
// so in a comment just above it.
TEST(WindowLayer, NestedEventLoopsOnlyInWindowCodeThatSaysWhyItIsSafe)
{
    const QRegularExpression loop(QStringLiteral("processEvents|QEventLoop\\s+\\w|\\.exec\\(Q"));
    std::vector<QStringList> before;
    const std::vector<Hit> hits =
        find({QStringLiteral("core"), QStringLiteral("navigator"), QStringLiteral("worksheet"),
              QStringLiteral("drawing"), QStringLiteral("platform"), QStringLiteral("archive")},
             loop, &before);
    for (size_t i = 0; i < hits.size(); ++i) {
        EXPECT_TRUE(isWindowFile(hits[i].file)) << describe(hits[i]);
        EXPECT_TRUE(before[i].join(QLatin1Char('\n')).contains(QLatin1String("safe")))
            << describe(hits[i]);
    }
}
