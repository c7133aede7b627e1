// Test main for the Qt libraries: a QApplication on the offscreen platform, a private
// HOME and program folder, the tests' own fonts, and a check after every test that it left no
// top-level window.
#include "platform/language/InterfaceLanguage.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class NoLeakedWindows : public testing::EmptyTestEventListener
{
    void OnTestEnd(const testing::TestInfo&) override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QStringList leaked;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            const QString className = QString::fromLatin1(widget->metaObject()->className());
            if (className == QLatin1String("QTipLabel") || widget->windowType() == Qt::Desktop)
                continue;
            leaked << className + QLatin1Char(' ') + widget->objectName();
        }
        if (!leaked.isEmpty())
            ADD_FAILURE() << "top-level windows left behind: "
                          << leaked.join(QStringLiteral(", ")).toStdString();
    }
};

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir root;
    if (!root.isValid())
        return 2;
    QDir(root.path()).mkpath(QStringLiteral("home/.config"));
    QDir(root.path()).mkpath(QStringLiteral("home/.local/share"));
    QDir(root.path()).mkpath(QStringLiteral("program"));
    qputenv("HOME", root.filePath(QStringLiteral("home")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", root.filePath(QStringLiteral("home/.config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("home/.local/share")).toLocal8Bit());
    qputenv("TOLVANE_HOME", root.filePath(QStringLiteral("program")).toLocal8Bit());
    // Text is drawn in the faces the tests expect, whatever else the machine has.
    qputenv("FONTCONFIG_FILE", TOLVANE_FONTS_CONF);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    // As the program starts: Chinese throughout.
    InterfaceLanguage::install();
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new NoLeakedWindows);
    return RUN_ALL_TESTS();
}
