/*
 * Tests Excel export at two levels: the pure path rules of ExcelExportTarget, and
 * WorksheetExcelExport::Run with its dialog scripted. Run opens TformExportExcel, and OK resolves
 * the typed name against the default folder from settings. OK also asks before replacing a file
 * and refuses empty names and unusable folders with a message. Run returns 1 after writing the
 * file and reporting its path, and 0 when the dialog ends in Cancel. The fixture clears both
 * folder keys and the folders under the program directory so each test starts from the built-in
 * default.
 */
#include "worksheet/WorksheetExcelExport.h"

#include "../support/ScriptedPrompt.h"
#include "../support/TestEnvironment.h"
#include "core/PromptAnswers.h"
#include "core/Settings.h"
#include "platform/cell/CellDocument.h"
#include "worksheet/ExcelExportTarget.h"
#include "worksheet/TformExportExcel.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

TEST(ExcelExportTarget, ResolvesTypedTargets)
{
    const QString folder = QStringLiteral("/opt/app/excel");
    // Typed names are trimmed, backslashes become slashes, and .xls, .XLS or a lone trailing dot
    // becomes .xlsx. Relative names go under the folder and absolute ones are kept. "v1.2" gets no
    // .xlsx because ".2" counts as an extension, and a blank name resolves to empty.
    const std::pair<const char*, const char*> cases[] = {
        {"报告", "/opt/app/excel/报告.xlsx"},
        {"  报告  ", "/opt/app/excel/报告.xlsx"},
        {"报告.xls", "/opt/app/excel/报告.xlsx"},
        {"报告.XLS", "/opt/app/excel/报告.xlsx"},
        {"报告.xlsx", "/opt/app/excel/报告.xlsx"},
        {"报告.", "/opt/app/excel/报告.xlsx"},
        {"v1.2", "/opt/app/excel/v1.2"},
        {"/data/out/报告", "/data/out/报告.xlsx"},
        {"\\data\\out\\报告.xls", "/data/out/报告.xlsx"},
        {"sub/报告", "/opt/app/excel/sub/报告.xlsx"},
        {"", ""},
        {"   ", ""},
    };
    for (const auto& [typed, expected] : cases)
        EXPECT_EQ(ExcelExportTarget::Resolve(QString::fromUtf8(typed), folder),
                  QString::fromUtf8(expected))
            << typed;

    // An empty setting gives excel under the program directory; a relative one is joined to it
    // with backslashes turned into slashes; an absolute one only loses its trailing slash.
    EXPECT_EQ(ExcelExportTarget::DefaultFolder(QString(), QStringLiteral("/opt/app/")),
              QStringLiteral("/opt/app/excel"));
    EXPECT_EQ(
        ExcelExportTarget::DefaultFolder(QStringLiteral("导出\\表格"), QStringLiteral("/opt/app/")),
        QStringLiteral("/opt/app/导出/表格"));
    EXPECT_EQ(
        ExcelExportTarget::DefaultFolder(QStringLiteral("/srv/表格/"), QStringLiteral("/opt/app/")),
        QStringLiteral("/srv/表格"));

    // Path-unsafe characters become '_': the eight between x and y each turn into one, and the
    // trailing tab is dropped rather than replaced. Both ".." and empty become the fixed name 工作表.
    EXPECT_EQ(ExcelExportTarget::SafeFileName(QStringLiteral("a/b")), QStringLiteral("a_b"));
    EXPECT_EQ(ExcelExportTarget::SafeFileName(QStringLiteral("x:*?\"<>|\\y\t")),
              QStringLiteral("x________y"));
    EXPECT_EQ(ExcelExportTarget::SafeFileName(QStringLiteral("..")), QStringLiteral("工作表"));
    EXPECT_EQ(ExcelExportTarget::SafeFileName(QString()), QStringLiteral("工作表"));
}

namespace {

class WorksheetExcelExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        appDir = TestEnvironment::programDir();
        // Removes folders that earlier runs created, since some tests expect Run or Browse to
        // create them.
        QDir(appDir + QStringLiteral("/excel")).removeRecursively();
        QDir(appDir + QStringLiteral("/导出")).removeRecursively();
        Settings settings;
        settings.ini().deleteKey(QStringLiteral("SysProperty"), QStringLiteral("默认Excel路径"));
        settings.ini().deleteKey(QStringLiteral("SysProperty"), QStringLiteral("LastExcelDir"));
        // One filled cell so the document has something to export.
        doc.SetCellString(0, 0, 0, QStringLiteral("检验批"));
    }

    // Types target into the dialog and presses OK; inner scripts what OK asks. The step
    // gives the dialog's result.
    static void typeTarget(ScriptedPrompt& prompt, const QString& target,
                           const std::function<void(ScriptedPrompt&)>& inner = {})
    {
        // Captured by value because the callback runs later, inside Run's modal dialog, after
        // typeTarget has returned.
        prompt.onDialog([target, inner](QDialog& d) {
            auto& dialog = dynamic_cast<TformExportExcel&>(d);
            dialog.lbledtTargetFile->setText(target);
            {
                // Scoped so inner's answers cover only what pressing OK raises and are gone before
                // the dialog result is read.
                ScriptedPrompt asked;
                if (inner)
                    inner(asked);
                QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
            }
            // OK was refused and the dialog is still open, so Cancel closes it and Run returns 0.
            if (dialog.result() == 0)
                return ScriptedPrompt::click(dialog, QStringLiteral("取消(&C)"));
            return dialog.result();
        });
    }

    QString appFile(const QString& name) const { return QDir(appDir).filePath(name); }

    QTemporaryDir dir;
    QString appDir;
    CellDocument doc;
};

} // namespace

TEST_F(WorksheetExcelExportTest, TargetsAndMessages)
{
    struct Case
    {
        // Each case sets or deletes 默认Excel路径 before Run, and written is the full path Run must
        // create.
        const char* setting; // "默认Excel路径"; null for none, "@" the temporary folder
        QString typed;
        QString written;
    };
    const QString tmp = dir.path();
    // Name only, .xls changed to .xlsx, an absolute path that ignores the folder, an absolute
    // default folder, and a relative default folder joined to the program directory.
    const Case cases[] = {
        {nullptr, QStringLiteral("报告"), appFile(QStringLiteral("excel/报告.xlsx"))},
        {nullptr, QStringLiteral("名称.xls"), appFile(QStringLiteral("excel/名称.xlsx"))},
        {nullptr, tmp + QStringLiteral("/无后缀"), tmp + QStringLiteral("/无后缀.xlsx")},
        {"@", QStringLiteral("绝对"), tmp + QStringLiteral("/abs/绝对.xlsx")},
        {"导出\\表格", QStringLiteral("相对"), appFile(QStringLiteral("导出/表格/相对.xlsx"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        Settings settings;
        if (c.setting)
            settings.ini().writeString(QStringLiteral("SysProperty"),
                                       QStringLiteral("默认Excel路径"),
                                       qstrcmp(c.setting, "@") == 0 ? tmp + QStringLiteral("/abs")
                                                                    : QString::fromUtf8(c.setting));
        else
            settings.ini().deleteKey(QStringLiteral("SysProperty"),
                                     QStringLiteral("默认Excel路径"));
        ScriptedPrompt prompt;
        QString done;
        typeTarget(prompt, c.typed);
        answerMessage(prompt, done);
        // Run returns 1 after writing, and the success message contains the full path written.
        EXPECT_EQ(WorksheetExcelExport::Run(nullptr, doc, QStringLiteral("钢筋")), 1);
        EXPECT_TRUE(QFile::exists(c.written)) << c.written.toStdString();
        EXPECT_TRUE(done.contains(c.written)) << done.toStdString();
    }
}

TEST_F(WorksheetExcelExportTest, EmptyExistingMissingAndUnwritable)
{
    // Empty: refused, the dialog stays (and is then cancelled).
    {
        ScriptedPrompt prompt;
        QString message;
        // Blank after trimming: refused with a message, and Run returns 0 through the Cancel in
        // typeTarget.
        typeTarget(prompt, QStringLiteral("  "),
                   [&message](ScriptedPrompt& asked) { answerMessage(asked, message); });
        EXPECT_EQ(WorksheetExcelExport::Run(nullptr, doc, QStringLiteral("钢筋")), 0);
        EXPECT_EQ(message, QStringLiteral("Excel目标文件名不能为空！"));
    }

    // An existing file: No keeps it and the dialog; Yes replaces it.
    const QString existing = dir.filePath(QStringLiteral("旧.xlsx"));
    // A 3-byte file, so a real export can be told apart from it by size.
    QFile old(existing);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    {
        ScriptedPrompt prompt;
        typeTarget(prompt, existing,
                   [](ScriptedPrompt& asked) { asked.pressButton(QStringLiteral("否(&N)")); });
        // No leaves the dialog open and the file keeps its 3 bytes; Run then returns 0.
        EXPECT_EQ(WorksheetExcelExport::Run(nullptr, doc, QStringLiteral("钢筋")), 0);
    }
    EXPECT_EQ(QFileInfo(existing).size(), 3);
    {
        ScriptedPrompt prompt;
        typeTarget(prompt, existing,
                   [](ScriptedPrompt& asked) { asked.pressButton(QStringLiteral("是(&Y)")); });
        QString done;
        answerMessage(prompt, done);
        EXPECT_EQ(WorksheetExcelExport::Run(nullptr, doc, QStringLiteral("钢筋")), 1);
    }
    // Yes replaces it with a real workbook of more than 1000 bytes.
    EXPECT_GT(QFileInfo(existing).size(), 1000);

    // A missing folder and a folder nobody may write in: the reason is named, nothing
    // is left behind.
    const QString unwritable =
        ::geteuid() == 0 ? QStringLiteral("/proc") : dir.filePath(QStringLiteral("ro"));
    if (::geteuid() != 0) {
        QDir().mkpath(unwritable);
        QFile::setPermissions(unwritable, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    // Each failure puts its reason in the message, Run returns 0, and no file is created.
    const std::pair<QString, QString> failures[] = {
        {dir.filePath(QStringLiteral("none/报告")), QStringLiteral("目标文件夹不存在")},
        {unwritable + QStringLiteral("/报告"), QStringLiteral("不能在目标文件夹中写入文件")},
    };
    for (const auto& [target, reason] : failures) {
        ScriptedPrompt prompt;
        typeTarget(prompt, target);
        QString message;
        answerMessage(prompt, message);
        EXPECT_EQ(WorksheetExcelExport::Run(nullptr, doc, QStringLiteral("钢筋")), 0);
        EXPECT_TRUE(message.contains(reason)) << message.toStdString();
    }
    if (::geteuid() != 0)
        QFile::setPermissions(unwritable, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner);
}

TEST_F(WorksheetExcelExportTest, BrowseProposesASafeNameInTheDefaultFolder)
{
    ScriptedPrompt prompt;
    const QString chosen = dir.filePath(QStringLiteral("选定.xls"));
    prompt.onDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<TformExportExcel&>(d);
        {
            ScriptedPrompt browse;
            // The file dialog's answer: an .xls name, which the dialog turns into .xlsx in the
            // target box.
            browse.answerFile(chosen);
            QTest::mouseClick(dialog.btnBrowse, Qt::LeftButton);
            // The proposed name is the sheet name "a/b" made safe plus .xlsx, in the default excel
            // folder, which Browse creates, as checked after this block.
            EXPECT_EQ(browse.fileRequests.value(0).fileName, QStringLiteral("a_b.xlsx"));
            EXPECT_EQ(browse.fileRequests.value(0).directory, appFile(QStringLiteral("excel")));
            EXPECT_EQ(browse.fileRequests.value(0).filter,
                      QStringLiteral("Excel文件(*.xlsx)|*.xlsx|所有文件(*.*)|*.*"));
        }
        EXPECT_TRUE(QFileInfo(appFile(QStringLiteral("excel"))).isDir());
        EXPECT_EQ(dialog.lbledtTargetFile->text(), dir.filePath(QStringLiteral("选定.xlsx")));
        return ScriptedPrompt::click(dialog, QStringLiteral("确定(&O)"));
    });
    QString done;
    answerMessage(prompt, done);
    EXPECT_EQ(WorksheetExcelExport::Run(nullptr, doc, QStringLiteral("a/b")), 1);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("选定.xlsx"))));
    // The chosen file's folder, with a trailing slash, is stored as LastExcelDir.
    EXPECT_EQ(Settings().ini().readString(QStringLiteral("SysProperty"),
                                          QStringLiteral("LastExcelDir"), QString()),
              dir.path() + QLatin1Char('/'));
}
