/*
 * Shared fixture for the navigator tests. SetUp builds a small template library in the program
 * folder, clears stored settings, and makes the main window with a TformContent docked in it;
 * TearDown clears static hooks and destroys that window. Tests make projects with newProject,
 * which answers the two-page new-project wizard through a ScriptedPrompt, then add records and
 * worksheet files with addWorksheet. They read results back through recordOf, the tree lookups and
 * the cell-drawing helpers. answerBox and answerInput queue handlers on a caller's prompt for the
 * next message box or input box. The handlers run in the order they were queued.
 */
#pragma once

#include "app/mainwindow/TformMain.h"
#include "core/CellDrawingFile.h"
#include "core/CenterController.h"
#include "core/NodeTableFields.h"
#include "core/NodeTree.h"
#include "core/ProjectFile.h"
#include "core/Settings.h"
#include "core/Sysdatadef.h"
#include "core/TFormShowMessage.h"
#include "core/TformInputQuery.h"
#include "core/Utility.h"
#include "navigator/TformContent.h"
#include "platform/cell/CellDocument.h"
#include "platform/settings/RegistryStore.h"
#include "platform/table/Field.h"
#include "platform/table/Table.h"
#include "support/ScriptedPrompt.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

// The disciplines of a new project: the first three.
inline constexpr int all3 = 7;

// The next dialog is a message box (ours or the system's): its text goes to text and the
// button named name ("btnYes", "btnNo", "btnOK", "btnCancel", "btnIgnore") is pressed.
inline void answerBox(ScriptedPrompt& prompt, const QString& name, QString* text = nullptr)
{
    // For our own message form, the button is found by object name, clicked, and the dialog's
    // result returned. A missing name adds a failure and returns 0.
    prompt.onDialog([name, text](QDialog& dialog) {
        if (auto* form = qobject_cast<TFormShowMessage*>(&dialog)) {
            if (text)
                *text = form->Label1->text();
            for (QPushButton* button : form->answerButtons()) {
                if (button->objectName() == name) {
                    QTest::mouseClick(button, Qt::LeftButton);
                    return dialog.result();
                }
            }
            ADD_FAILURE() << "no button " << name.toStdString();
            return 0;
        }
        if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
            if (text)
                *text = box->text();
            // Only Yes and No map directly. Any other name, "btnCancel" included, presses Ok, and
            // a box without that button gets no click.
            const QMessageBox::StandardButton which =
                name == QLatin1String("btnYes")  ? QMessageBox::Yes
                : name == QLatin1String("btnNo") ? QMessageBox::No
                                                 : QMessageBox::Ok;
            if (QAbstractButton* button = box->button(which))
                button->click();
            return dialog.result();
        }
        ADD_FAILURE() << "not a message box: " << dialog.metaObject()->className();
        return 0;
    });
}

// The next dialog is the one-line input: it gets text typed and OK, or Cancel.
inline void answerInput(ScriptedPrompt& prompt, const QString& typed, bool ok = true,
                        QString* shown = nullptr)
{
    // shown receives the text the box held before anything is typed. Cancel is pressed by its
    // button text without typing.
    prompt.onDialog([typed, ok, shown](QDialog& dialog) {
        auto* form = qobject_cast<TformInputQuery*>(&dialog);
        if (!form) {
            ADD_FAILURE() << "not the input box";
            return 0;
        }
        if (shown)
            *shown = form->edtInputString->text();
        if (!ok)
            return ScriptedPrompt::click(dialog, form->CancelBtn->text());
        form->edtInputString->setText(typed);
        return ScriptedPrompt::click(dialog, form->OKBtn->text());
    });
}

// A program folder with a small template library: three discipline roots (建设单位, 监理,
// 土建) with template nodes, their template files, the empty project table new projects
// copy, and the main window with the navigation window docked in it.
class NavigatorTest : public testing::Test
{
protected:
    // One template-library record: pt is the key and fpt the parent key (0 for a root). type is 1
    // for the roots and 2 for templates, and fileName names the template file without its
    // extension.
    struct LibRecord
    {
        double pt;
        double fpt;
        QString title;
        int type;
        QString fileName;
        QString dirCode;
    };

    // Three roots keyed 1 to 3, and four templates below them. 31 and 32 both sit under 土建.
    static QList<LibRecord> Library()
    {
        return {
            {1, 0, QStringLiteral("建设单位"), 1, {}, {}},
            {2, 0, QStringLiteral("监理"), 1, {}, {}},
            {3, 0, QStringLiteral("土建"), 1, {}, {}},
            {11, 1, QStringLiteral("开工报告"), 2, QStringLiteral("T11"), QStringLiteral("A01")},
            {21, 2, QStringLiteral("监理月报"), 2, QStringLiteral("T21"), QStringLiteral("B01")},
            {31, 3, QStringLiteral("钢筋原材料"), 2, QStringLiteral("T31"), QStringLiteral("C01")},
            {32, 3, QStringLiteral("混凝土"), 2, QStringLiteral("T32"), QStringLiteral("C02")}};
    }

    // Any existing file for the name is removed first, so every SetUp rebuilds the table with a
    // unique primary index on Pt and one record per library entry.
    static void makeNodeTable(const QString& folder, const QString& name)
    {
        const QString existing = Table::FindTableFile(folder, name);
        if (!existing.isEmpty())
            QFile::remove(existing);
        // Each record gets OriginPt equal to its own key, Jj true and Deleted false.
        Table::CreateTable(folder, name, NodeTableFields(),
                           {{QString(), {QStringLiteral("Pt")}, true, true}});
        Table table(folder, name);
        table.Open();
        for (const LibRecord& r : Library()) {
            table.Append();
            table.FieldByName(QStringLiteral("Pt")).SetFloat(r.pt);
            table.FieldByName(QStringLiteral("Fpt")).SetFloat(r.fpt);
            table.FieldByName(QStringLiteral("OriginPt")).SetFloat(r.pt);
            table.FieldByName(QStringLiteral("Title")).SetString(r.title);
            table.FieldByName(QStringLiteral("FileName")).SetString(r.fileName);
            table.FieldByName(QStringLiteral("Type")).SetInteger(r.type);
            table.FieldByName(QStringLiteral("Jj")).SetBoolean(true);
            table.FieldByName(QStringLiteral("Deleted")).SetBoolean(false);
            table.FieldByName(QStringLiteral("DirCode")).SetString(r.dirCode);
            table.Post();
        }
    }

    // Made only when missing, so these tables and their rows outlast single tests.
    static void makeSmallTable(const QString& folder, const QString& name)
    {
        if (!Table::Exists(folder, name))
            Table::CreateTable(folder, name,
                               {{QStringLiteral("Sn"), FieldType::Integer, 0, true},
                                {QStringLiteral("Title"), FieldType::Text, 100, false},
                                {QStringLiteral("Content"), FieldType::Text, 255, false}},
                               {{QString(), {QStringLiteral("Sn")}, true, true}});
    }

    // A worksheet file whose sheets hold the given texts in cell (1, 1).
    static void writeCll(const QString& path, const QStringList& sheets)
    {
        CellDocument doc;
        // Inserts size−1 sheets at the end. Text s then goes to cell (1, 1) of sheet s.
        if (sheets.size() > 1)
            doc.InsertSheet(doc.GetTotalSheets(), int(sheets.size()) - 1);
        for (int s = 0; s < sheets.size(); ++s)
            doc.SetCellString(1, 1, s, sheets[s]);
        // Files keep the computed values of their formulas, as the worksheet window saves them.
        doc.CalculateAll();
        // A failed save stops only this helper, not its caller.
        ASSERT_EQ(doc.SaveFile(path, 0), 1) << path.toStdString();
    }

    void SetUp() override
    {
        // Settings files from earlier tests are removed before new values are written.
        QFile::remove(Settings::fileName());
        QFile::remove(RegistryStore::defaultFileName());
        libDir = GetAppDir() + templateLibDir;
        QDir().mkpath(libDir);
        makeSmallTable(libDir, QStringLiteral("tips.db"));
        makeSmallTable(libDir, QStringLiteral("SysSample.db"));
        // The template table and the project table template are both filled from the same
        // Library().
        makeNodeTable(libDir, templateTableName);
        makeNodeTable(libDir, projectTableTemplateName);
        // One worksheet file per template record. For example, T31.cll holds 模板钢筋原材料.
        for (const LibRecord& r : Library()) {
            if (!r.fileName.isEmpty())
                writeCll(libDir + QLatin1Char('/') + r.fileName + QStringLiteral(".cll"),
                         {QStringLiteral("模板") + r.title});
        }
        Settings settings;
        // Tips at start are turned off, and two entries under 可用类型 are written empty.
        settings.write(SettingKeys::ViewTipAtStart, false);
        settings.ini().writeString(QStringLiteral("可用类型"), QStringLiteral("工程名称"),
                                   QString());
        settings.ini().writeString(QStringLiteral("可用类型"), QStringLiteral("施工单位"),
                                   QString());
        main = std::make_unique<TformMain>();
        // The content has main as its parent, so destroying main destroys it too.
        content = new TformContent(main.get());
        main->SetContent(content);
        main->show();
    }

    void TearDown() override
    {
        // The preview handler and document factory are static, so they are cleared to keep one
        // test's hooks out of the next.
        TformContent::SetPreviewHandler(nullptr);
        ProjectFile::SetDocumentFactory(nullptr);
        main.reset();
        // Objects queued with deleteLater are deleted now, before the next SetUp.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Runs the wizard: disciplines by mask, then the properties typed by row.
    // The new project through the navigator, or through the File menu as a clerk makes it.
    ProjectFile* newProject(int mask, const QStringList& values = {}, bool throughMenu = false)
    {
        // Two handlers are queued, one for the disciplines page and one for the properties page,
        // and they answer in that order.
        ScriptedPrompt prompt;
        prompt.onDialog([mask](QDialog& dialog) {
            // Walks the first 18 check boxes in findChildren order and clicks only those whose
            // state differs from bit k. value(k) is null past the end. With mask 7, a checked
            // fourth box gets unticked.
            for (int k = 0; k < 18; ++k) {
                auto* box = dialog.findChildren<QCheckBox*>().value(k);
                if (box && box->isChecked() != ((mask >> k) & 1))
                    clickBox(box);
            }
            return ScriptedPrompt::click(dialog, QStringLiteral("下一步(&N)"));
        });
        prompt.onDialog([values](QDialog& dialog) {
            auto* grid = dialog.findChild<QTableWidget*>();
            // Column 1 of each row takes one value while both a value and a row remain.
            for (int row = 0; row < values.size() && grid && row < grid->rowCount(); ++row)
                grid->item(row, 1)->setText(values[row]);
            return ScriptedPrompt::click(dialog, QStringLiteral("确定(&O)"));
        });
        if (throughMenu) {
            // Through the menu there is no return flag, so success is the active project changing.
            // Otherwise the result is nullptr.
            ProjectFile* before = content->ActiveProject();
            main->FileNewAction->trigger();
            return content->ActiveProject() != before ? content->ActiveProject() : nullptr;
        }
        if (!content->NewProject())
            return nullptr;
        return content->ActiveProject();
    }

    // Clicks a check box on its indicator (a click right of its text misses it).
    static void clickBox(QCheckBox* box)
    {
        // x 6 at half height lands on the indicator.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }

    QTreeWidget* tree() const { return content->ActiveProject()->TreeView(); }

    // Clicks the tick box of item.
    static void tick(QTreeWidget* tree, QTreeWidgetItem* item)
    {
        // Clicks half an indicator width past the focus margin plus one. With a margin of 2 and an
        // indicator 13 wide, that is 9 pixels right of the item's left edge, at its vertical
        // centre.
        const QRect rect = tree->visualItemRect(item);
        const int margin = tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1;
        const int box = tree->style()->pixelMetric(QStyle::PM_IndicatorWidth);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          QPoint(rect.left() + margin + box / 2, rect.center().y()));
    }

    static QStringList topTitles(QTreeWidget* tree)
    {
        QStringList out;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            out << tree->topLevelItem(i)->text(0);
        return out;
    }

    static QTreeWidgetItem* nodeByTitle(QTreeWidget* tree, const QString& title)
    {
        // Searches exact titles at every depth. value(0) gives the first match, or nullptr when
        // there is none.
        const QList<QTreeWidgetItem*> found =
            tree->findItems(title, Qt::MatchExactly | Qt::MatchRecursive);
        return found.value(0);
    }

    // Adds a worksheet record with its file below parent, and rebuilds the tree.
    static double addWorksheet(ProjectFile& project, double pt, double parent, const QString& title,
                               const QStringList& sheets, bool deleted = false)
    {
        Table& table = *project.table;
        if (!table.Active())
            table.Open();
        // File names come from the key times 1000, truncated: 31.1 becomes W31100.
        const QString file = QStringLiteral("W%1").arg(qint64(pt * 1000));
        table.Append();
        table.FieldByName(QStringLiteral("Pt")).SetFloat(pt);
        table.FieldByName(QStringLiteral("Fpt")).SetFloat(parent);
        // OriginPt is set to the parent key and Type to 0. The record is posted before its file is
        // written into the work folder.
        table.FieldByName(QStringLiteral("OriginPt")).SetFloat(parent);
        table.FieldByName(QStringLiteral("Title")).SetString(title);
        table.FieldByName(QStringLiteral("FileName")).SetString(file);
        table.FieldByName(QStringLiteral("Type")).SetInteger(0);
        table.FieldByName(QStringLiteral("Jj")).SetBoolean(true);
        table.FieldByName(QStringLiteral("Deleted")).SetBoolean(deleted);
        table.Post();
        writeCll(project.GetWorkDir() + file + QStringLiteral(".cll"), sheets);
        return pt;
    }

    static NodeRec recordOf(ProjectFile& project, double pt, QString* title = nullptr,
                            QString* fileName = nullptr)
    {
        Table& table = *project.table;
        if (!table.Active())
            table.Open();
        // The filter is turned off so deleted records can be found too.
        table.SetFiltered(false);
        NodeRec rec;
        // Pt stays −1 when the key is missing. title and fileName are filled only when given.
        rec.Pt = -1;
        if (!table.FindKey(pt))
            return rec;
        rec.Pt = pt;
        rec.Fpt = table.FieldByName(QStringLiteral("Fpt")).AsFloat();
        rec.OriginPt = table.FieldByName(QStringLiteral("OriginPt")).AsFloat();
        rec.Type = qint16(table.FieldByName(QStringLiteral("Type")).AsInteger());
        rec.Deleted = table.FieldByName(QStringLiteral("Deleted")).AsBoolean();
        if (title)
            *title = table.FieldByName(QStringLiteral("Title")).AsString();
        if (fileName)
            *fileName = table.FieldByName(QStringLiteral("FileName")).AsString();
        return rec;
    }

    // A cell drawing of the worksheet keyed pt: sheet and cell as in "!0!B3".
    static void writeDrawing(ProjectFile& project, double pt, const QString& cell,
                             const QByteArray& bytes)
    {
        QDir().mkpath(CellDrawingFile::Folder(project));
        // The name is the key in up to 15 significant digits followed by the cell, so 31.1 and
        // "!0!B3" give "31.1!0!B3".
        QFile file(CellDrawingFile::Folder(project) + QString::number(pt, 'g', 15) + cell);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // The cell drawings of the worksheet keyed pt, by sheet and cell ("!0!B3").
    static QMap<QString, QByteArray> drawingsOf(ProjectFile& project, double pt)
    {
        QMap<QString, QByteArray> out;
        for (const auto& [name, bytes] :
             CellDrawingFile::ReadAll(CellDrawingFile::Folder(project), pt))
            out.insert(name.mid(name.indexOf(QLatin1Char('!'))), bytes);
        return out;
    }

    QString libDir;
    std::unique_ptr<TformMain> main;
    TformContent* content = nullptr;
};
