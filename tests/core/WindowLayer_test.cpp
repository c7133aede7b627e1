// Read from the sources: the folders stand on floors with no include running up, the model
// and the windows below the main window reach it only through its host interface, and no
// nested event loop runs outside window code.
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

// The floors of the source tree, bottom to top: the platform layers (whose folders share one
// floor), the archive, the project model, the drawing editor, the worksheet editor, the
// navigator, the main window and the program. A file stands on the floor of the innermost
// folder listed that holds it; -1 for a folder on none.
int floorOf(const QString& relative)
{
    static const QStringList floors = {
        QStringLiteral("platform"),       QStringLiteral("archive"),   QStringLiteral("core"),
        QStringLiteral("drawing"),        QStringLiteral("worksheet"), QStringLiteral("navigator"),
        QStringLiteral("app/mainwindow"), QStringLiteral("app")};
    int floor = -1;
    qsizetype matched = 0;
    for (int i = 0; i < floors.size(); ++i) {
        if (floors[i].size() > matched && relative.startsWith(floors[i] + QLatin1Char('/'))) {
            floor = i;
            matched = floors[i].size();
        }
    }
    return floor;
}

// The folders of the floors below the main window.
QStringList floorsBelowTheMainWindow()
{
    return {QStringLiteral("navigator"), QStringLiteral("worksheet"), QStringLiteral("drawing"),
            QStringLiteral("core"),      QStringLiteral("archive"),   QStringLiteral("platform")};
}

// The file an include names, from the source root or beside the including file; empty when
// it is neither.
QString includedFile(const QString& includer, const QString& name)
{
    const QDir root(sourceRoot());
    if (QFileInfo::exists(root.filePath(name)))
        return QDir::cleanPath(name);
    const QString beside = QDir::cleanPath(QFileInfo(includer).path() + QLatin1Char('/') + name);
    return QFileInfo::exists(root.filePath(beside)) ? beside : QString();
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
        find({QStringLiteral("app/mainwindow"), QStringLiteral("core"), QStringLiteral("navigator"),
              QStringLiteral("worksheet"), QStringLiteral("drawing"), QStringLiteral("platform"),
              QStringLiteral("archive")},
             loop, &before);
    for (size_t i = 0; i < hits.size(); ++i) {
        EXPECT_TRUE(isWindowFile(hits[i].file)) << describe(hits[i]);
        EXPECT_TRUE(before[i].join(QLatin1Char('\n')).contains(QLatin1String("safe")))
            << describe(hits[i]);
    }
}

// The main window has a folder of its own above the windows it hosts; nothing below it
// includes anything of it or of the program.
TEST(WindowLayer, TheMainWindowHasItsOwnFloor)
{
    EXPECT_TRUE(QFileInfo::exists(sourceRoot() + QStringLiteral("/app/mainwindow/TformMain.h")));
    EXPECT_FALSE(QFileInfo::exists(sourceRoot() + QStringLiteral("/core/TformMain.h")));
    const QRegularExpression appInclude(QStringLiteral("^\\s*#\\s*include\\s+\"app/"));
    for (const Hit& hit : find(floorsBelowTheMainWindow(), appInclude))
        ADD_FAILURE() << describe(hit);
}

// No include runs up: every file includes only files of its own floor or of floors below.
TEST(WindowLayer, NoIncludeRunsUpAFloor)
{
    const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s+\"([^\"]+)\""));
    int checked = 0;
    for (const Hit& hit : find(floorsBelowTheMainWindow() << QStringLiteral("app"), include)) {
        const int own = floorOf(hit.file);
        EXPECT_GE(own, 0) << "a folder on no floor: " << describe(hit);
        const QString target = includedFile(hit.file, include.match(hit.text).captured(1));
        if (target.isEmpty())
            continue; // generated by the build or outside the source tree
        ++checked;
        EXPECT_LE(floorOf(target), own) << describe(hit) << " (" << target.toStdString() << ")";
    }
    EXPECT_GT(checked, 1000);
}

// The windows below the main window reach it through its host interface, never by name.
TEST(WindowLayer, WindowsBelowTheMainWindowDoNotNameIt)
{
    const QRegularExpression mainWindow(QStringLiteral("\\b(formMain|TformMain)\\b"));
    for (const Hit& hit : find({QStringLiteral("navigator"), QStringLiteral("worksheet"),
                                QStringLiteral("drawing"), QStringLiteral("core")},
                               mainWindow))
        ADD_FAILURE() << describe(hit);
}
