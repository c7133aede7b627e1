#pragma once

#include "Program.h"
#include "core/NodeTree.h"
#include "core/TformInputQuery.h"
#include "navigator/WorksheetReader.h"
#include "platform/cell/CellDocument.h"
#include "platform/cellview/TCell.h"
#include "support/ScriptedPrompt.h"
#include "support/VisibleTexts.h"
#include "worksheet/TformAutoFillConfirm.h"
#include "worksheet/TformExportExcel.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <utility>

// A discipline bit (土建) and templates of the installed library the steps work with.
inline constexpr int tj = 1 << 2;
inline const QString registration = QStringLiteral("A2_建设工程质量监督注册登记表");
inline const QString excavation = QStringLiteral("土方开挖检验批质量验收记录");
inline const QString lotTemplate = QStringLiteral("模板安装检验批质量验收记录");
inline const QString lotSummary = QStringLiteral("模板分项工程质量验收记录_统表3");

// Steps a clerk takes in the program's tree: making a project, finding a node, adding a
// worksheet from a template and opening a worksheet again; and in a worksheet: typing,
// clicking, picking.

// The next question must hold text; button answers it.
inline void answerQuestion(ScriptedPrompt& prompt, const QString& text, const QString& button)
{
    prompt.onDialog([text, button](QDialog& dialog) {
        EXPECT_TRUE(visibleTexts(dialog).join(u'\n').contains(text))
            << "expected the question " << text.toStdString() << ", got "
            << visibleTexts(dialog).join(u'|').toStdString();
        return ScriptedPrompt::click(dialog, button);
    });
}

// 新建工程 with the disciplines of the given bits ticked and the properties left as offered;
// the new project, or null. fromMenu: started from the main window's 文件 menu, which enables
// the project commands.
inline ProjectFile* makeProject(Program& program, const QSet<int>& disciplines,
                                bool fromMenu = false)
{
    ScriptedPrompt prompt;
    prompt.onDialog([disciplines](QDialog& dialog) {
        const QList<QCheckBox*> boxes = dialog.findChildren<QCheckBox*>();
        for (int k = 0; k < boxes.size(); ++k) {
            if (boxes[k]->isChecked() != disciplines.contains(k))
                QTest::mouseClick(boxes[k], Qt::LeftButton, {}, QPoint(6, boxes[k]->height() / 2));
        }
        return ScriptedPrompt::click(dialog, QStringLiteral("下一步(&N)"));
    });
    prompt.pressButton(QStringLiteral("确定(&O)"));
    if (fromMenu) {
        ProjectFile* before = program.content->ActiveProject();
        program.main->FileNewAction->trigger();
        ProjectFile* made = program.content->ActiveProject();
        return made != before ? made : nullptr;
    }
    if (!program.content->NewProject())
        return nullptr;
    return program.content->ActiveProject();
}

// 新建工程 through the wizard: the disciplines of the bit mask ticked, the properties as
// proposed.
inline bool newProject(TformContent& content, int disciplines)
{
    ScriptedPrompt prompt;
    prompt.onDialog([disciplines](QDialog& dialog) {
        const QList<QCheckBox*> boxes = dialog.findChildren<QCheckBox*>();
        for (int k = 0; k < 18 && k < boxes.size(); ++k) {
            if (boxes[k]->isChecked() != bool((disciplines >> k) & 1))
                QTest::mouseClick(boxes[k], Qt::LeftButton, {}, QPoint(6, boxes[k]->height() / 2));
        }
        return ScriptedPrompt::click(dialog, QStringLiteral("下一步(&N)"));
    });
    prompt.onDialog(
        [](QDialog& dialog) { return ScriptedPrompt::click(dialog, QStringLiteral("确定(&O)")); });
    return content.NewProject();
}

// The node titled title; folders are opened until it shows.
inline QTreeWidgetItem* findNode(QTreeWidget* tree, const QString& title)
{
    for (int round = 0; round < 8; ++round) {
        const QList<QTreeWidgetItem*> found =
            tree->findItems(title, Qt::MatchExactly | Qt::MatchRecursive);
        if (!found.isEmpty())
            return found.first();
        tree->expandAll();
        QCoreApplication::processEvents();
    }
    return nullptr;
}

// Adds a worksheet from the template node title, named as the template, and returns its window.
inline TformDocument* addFromTemplate(Program& program, const QString& title)
{
    QTreeWidgetItem* node = findNode(program.tree(), title);
    if (!node) {
        ADD_FAILURE() << "no template node " << title.toStdString();
        return nullptr;
    }
    program.tree()->setCurrentItem(node);
    ProjectFile* project = program.content->ActiveProject();
    const size_t before = project->Documents().size();
    {
        ScriptedPrompt prompt;
        prompt.onDialog([](QDialog& dialog) {
            auto* form = qobject_cast<TformInputQuery*>(&dialog);
            return form ? ScriptedPrompt::click(dialog, form->OKBtn->text()) : 0;
        });
        program.content->ActionNewDoc->trigger();
    }
    if (project->Documents().size() != before + 1) {
        ADD_FAILURE() << "no worksheet window for " << title.toStdString();
        return nullptr;
    }
    return qobject_cast<TformDocument*>(project->Documents().back().data());
}

inline QTreeWidgetItem* worksheetNode(Program& program, const QString& title)
{
    findNode(program.tree(), title);
    for (QTreeWidgetItemIterator it(program.tree()); *it; ++it) {
        if ((*it)->text(0) == title && GetNodeRec(*it).Type == 0)
            return *it;
    }
    return nullptr;
}

// Makes the node of key pt the tree's current one.
inline void selectNode(Program& program, double pt)
{
    for (QTreeWidgetItemIterator it(program.tree()); *it; ++it) {
        if (GetNodeRec(*it).Pt == pt) {
            program.tree()->setCurrentItem(*it);
            return;
        }
    }
    ADD_FAILURE() << "no node " << pt;
}

inline TformDocument* reopen(Program& program, const QString& title)
{
    QTreeWidgetItem* node = worksheetNode(program, title);
    if (!node) {
        ADD_FAILURE() << "no worksheet " << title.toStdString();
        return nullptr;
    }
    ProjectFile* project = program.content->ActiveProject();
    return qobject_cast<TformDocument*>(project->OpenDocument(GetNodeRec(node).Pt, node, 0));
}

// 新建工程 with 土建, saved as file, with the excavation worksheet open and saved: only what
// is done next makes it modified. Its window, or null.
inline TformDocument* openSavedWorksheet(Program& program, const QString& file)
{
    if (!newProject(*program.content, tj)) {
        ADD_FAILURE() << "no project";
        return nullptr;
    }
    program.main->EnableProjectActions(true);
    // Keys reach the shortcuts of the active window only.
    QApplication::setActiveWindow(program.main.get());
    TformDocument* window = addFromTemplate(program, excavation);
    if (!window)
        return nullptr;
    ScriptedPrompt prompt;
    prompt.answerFile(file);
    if (program.content->ActiveProject()->Save(false) != 1) {
        ADD_FAILURE() << "the project was not saved as " << file.toStdString();
        return nullptr;
    }
    return window;
}

// The text of the cell at of sheet 0 as the worksheet file of pt in the work folder holds it.
inline QString cellInWorkFolder(ProjectFile& project, double pt, QPoint at)
{
    CellDocument doc;
    if (!WorksheetReader::OpenFile(project, pt, doc))
        return QStringLiteral("<unreadable>");
    return doc.GetCellString(at.x(), at.y(), 0);
}

struct Spot
{
    int col;
    int row;
    bool operator<(const Spot& other) const
    {
        return std::pair(col, row) < std::pair(other.col, other.row);
    }
};

inline void clickBox(QCheckBox* box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

inline CellDocument& docOf(TformDocument& window)
{
    return *window.docCell->document();
}

inline void focusCell(TformDocument& window, int col, int row)
{
    window.docCell->MoveToCell(col, row);
    window.docCell->setFocus();
}

inline void type(TformDocument& window, int col, int row, const QString& text)
{
    focusCell(window, col, row);
    QTest::keyClicks(window.docCell, text);
    QTest::keyClick(window.docCell, Qt::Key_Return);
}

inline void clickCell(TformDocument& window, int col, int row)
{
    const QRect rect = window.docCell->cellRect(col, row);
    QTest::mouseClick(window.docCell->viewport(), Qt::LeftButton, {},
                      window.docCell->viewport()->mapFrom(window.docCell, rect.center()));
}

// Selects the cells from first to last with a click and a Shift+click.
inline void selectCells(TformDocument& window, Spot first, Spot last)
{
    clickCell(window, first.col, first.row);
    const QRect rect = window.docCell->cellRect(last.col, last.row);
    QTest::mouseClick(window.docCell->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      window.docCell->viewport()->mapFrom(window.docCell, rect.center()));
}

// 自动填写样板数据 over the cells from first to last, selected with a click and a Shift+click,
// the dialog confirmed as it offers.
inline void autoFillRange(TformDocument& window, Spot first, Spot last)
{
    selectCells(window, first, last);
    ScriptedPrompt prompt;
    prompt.onDialog([](QDialog& dialog) {
        auto& confirm = dynamic_cast<TformAutoFillConfirm&>(dialog);
        QTest::mouseClick(confirm.btnOK, Qt::LeftButton);
        return dialog.result();
    });
    window.actAutoFillNum->trigger();
}

// 导出为Excel from the window into target; whether the workbook is there.
inline bool exportWorkbook(TformDocument& window, const QString& target)
{
    ScriptedPrompt prompt;
    prompt.onDialog([target](QDialog& dialog) {
        auto& form = dynamic_cast<TformExportExcel&>(dialog);
        form.lbledtTargetFile->setText(target);
        QTest::mouseClick(form.btnOK, Qt::LeftButton);
        return dialog.result();
    });
    prompt.pressButton(QStringLiteral("确定(&O)"));
    window.docExportExcelAction->trigger();
    return QFile::exists(target);
}

// The limit named key ("max", "min") in a cell note, as in "max=[20]".
inline std::optional<double> limitOf(const QString& note, const QString& key)
{
    const QRegularExpression pattern(key + QStringLiteral("=\\[?(-?[0-9.]+)\\]?"));
    const QRegularExpressionMatch match = pattern.match(note);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toDouble();
}

// Every non-empty cell note of sheet 0 by its cell.
inline std::map<Spot, QString> notesOf(CellDocument& doc)
{
    std::map<Spot, QString> notes;
    for (int row = 0; row < doc.GetRows(0); ++row) {
        for (int col = 0; col < doc.GetCols(0); ++col) {
            const QString note = doc.GetCellNote(col, row, 0);
            if (!note.isEmpty())
                notes[{col, row}] = note;
        }
    }
    return notes;
}

// Picks the first verdict drop-down's first item (√), or its second (×) when failed.
inline std::optional<Spot> pickVerdict(TformDocument& window, bool failed = false)
{
    CellDocument& doc = docOf(window);
    for (int row = 0; row < doc.GetRows(0); ++row) {
        for (int col = 0; col < doc.GetCols(0); ++col) {
            if (!doc.GetDroplistCellItemString(col, row, 0).contains(QStringLiteral("√")))
                continue;
            focusCell(window, col, row);
            QTest::keyClick(window.docCell, Qt::Key_Down, Qt::AltModifier);
            QWidget* list = QApplication::activePopupWidget();
            if (!list) {
                ADD_FAILURE() << "no drop-down list";
                return std::nullopt;
            }
            if (failed) {
                QTest::keyClick(list, Qt::Key_Home);
                QTest::keyClick(list, Qt::Key_Down);
            }
            QTest::keyClick(list, Qt::Key_Return);
            EXPECT_EQ(doc.GetCellString(col, row, 0),
                      failed ? QStringLiteral("×") : QStringLiteral("√"));
            return Spot{col, row};
        }
    }
    ADD_FAILURE() << "no verdict drop-down";
    return std::nullopt;
}

// A project made with 新建工程: the disciplines of mask (bit k the k-th box) ticked, then
// the properties typed by name. The new project, or null.
inline ProjectFile* newProject(Program& program, int mask,
                               const std::map<QString, QString>& properties = {})
{
    ScriptedPrompt prompt;
    prompt.onDialog([mask](QDialog& dialog) {
        const QList<QCheckBox*> boxes = dialog.findChildren<QCheckBox*>();
        for (int k = 0; k < 18 && k < boxes.size(); ++k) {
            const bool wanted = (mask >> k) & 1;
            if (boxes[k]->isChecked() != wanted)
                clickBox(boxes[k]);
        }
        return ScriptedPrompt::click(dialog, QStringLiteral("下一步(&N)"));
    });
    prompt.onDialog([&properties](QDialog& dialog) {
        auto* grid = dialog.findChild<QTableWidget*>();
        for (int row = 0; grid && row < grid->rowCount(); ++row) {
            const auto it = properties.find(grid->item(row, 0)->text());
            if (it != properties.end())
                grid->item(row, 1)->setText(it->second);
        }
        return ScriptedPrompt::click(dialog, QStringLiteral("确定(&O)"));
    });
    if (!program.content->NewProject())
        return nullptr;
    return program.content->ActiveProject();
}
