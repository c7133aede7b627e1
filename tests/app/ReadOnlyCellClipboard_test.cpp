// Cut, copy and paste in a worksheet made from the installed library, by every way the clerk
// has: the keys (the platform's other keys for them too), the edit menu, the tool bar and the
// cell menu follow one rule. On a read-only cell (the merged title, a caption) 剪切 and 粘贴
// are not offered, so none of them takes or writes anything; 复制 copies the cell's own text,
// which a paste stores exactly.
#include "WorksheetClipboardTest.h"
#include "support/ButtonTexts.h"
#include "worksheet/TformDocument.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTimer>
#include <QUndoStack>
#include <functional>
#include <string>

namespace {

const QString left = QStringLiteral("剪贴板上原有的文字");

class ReadOnlyCellClipboard : public WorksheetClipboardTest
{
protected:
    bool readOnly(Spot at) const { return doc().GetCellInput(at.col, at.row, 0) == 5; }
    // The first read-only cell of sheet 0 that holds text, the top left cell of its area.
    std::optional<Spot> readOnlyCell(const QString& held) const
    {
        for (int row = 0; row < doc().GetRows(0); ++row) {
            for (int col = 0; col < doc().GetCols(0); ++col) {
                int c1, r1, c2, r2;
                doc().GetMergeRange(col, row, 0, c1, r1, c2, r2);
                if (c1 == col && r1 == row && readOnly({col, row}) && text({col, row}) == held)
                    return Spot{col, row};
            }
        }
        ADD_FAILURE() << "no read-only " << held.toStdString();
        return std::nullopt;
    }
    // The value cell right of the merged label 检验批部位: empty and writable.
    Spot plainCell() const
    {
        const std::optional<Spot> label = readOnlyCell(QStringLiteral("检验批部位"));
        if (!label) {
            ADD_FAILURE() << "no 检验批部位";
            return {0, 0};
        }
        int c1, r1, c2, r2;
        doc().GetMergeRange(label->col, label->row, 0, c1, r1, c2, r2);
        return Spot{c2 + 1, label->row};
    }
    // Right-clicks the cell; the entries of the menu that opens. The entry captioned pick, if
    // offered, is chosen.
    QStringList cellMenu(Spot at, const QString& pick)
    {
        QStringList shown;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) {
                ADD_FAILURE() << "no cell menu";
                return;
            }
            QAction* chosen = nullptr;
            for (QAction* action : menu->actions()) {
                shown << action->text();
                if (action->text() == pick)
                    chosen = action;
            }
            menu->close();
            if (chosen)
                chosen->trigger();
        });
        TCell* cell = window->docCell;
        const QPoint pos = cell->viewport()->mapFrom(cell, cell->cellRect(at.col, at.row).center());
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, cell->viewport()->mapToGlobal(pos));
        QApplication::sendEvent(cell->viewport(), &event);
        return shown;
    }
};

TEST_F(ReadOnlyCellClipboard, CutAndPasteTakeAndWriteNothingAndCopyGivesTheCellsText)
{
    // The merged title, a caption of two lines and one of a single cell.
    const std::optional<Spot> title = readOnlyCell(excavation);
    const std::optional<Spot> twoLines = readOnlyCell(QStringLiteral("单位（子单位）\n工程名称"));
    const std::optional<Spot> caption = readOnlyCell(QStringLiteral("施工单位"));
    ASSERT_TRUE(title && twoLines && caption);
    const Spot plain = plainCell();
    ASSERT_FALSE(readOnly(plain));
    struct Way
    {
        std::string name;
        std::function<void(Spot)> run;
    };
    const auto menuItem = [this](const char* caption) {
        return [this, caption](Spot) {
            QAction* item = editItem(QString::fromUtf8(caption));
            EXPECT_FALSE(item && item->isEnabled()) << caption << " is offered";
            if (item)
                item->trigger();
        };
    };
    const auto cellMenuItem = [this](const char* caption) {
        return [this, caption](Spot at) {
            EXPECT_FALSE(cellMenu(at, QString::fromUtf8(caption)).contains(caption))
                << caption << " is offered";
        };
    };
    std::vector<Way> ways = {
        {"Ctrl+X", [this](Spot) { key(Qt::Key_X); }},
        {"Ctrl+V", [this](Spot) { key(Qt::Key_V); }},
        {"edit menu 剪切", menuItem("剪切")},
        {"edit menu 粘贴", menuItem("粘贴")},
        {"tool bar 剪切",
         [this](Spot) {
             EXPECT_FALSE(program->main->toolbtnCut->isEnabled());
             program->main->toolbtnCut->trigger();
         }},
        {"tool bar 粘贴",
         [this](Spot) {
             EXPECT_FALSE(program->main->toolbtnPaste->isEnabled());
             program->main->toolbtnPaste->trigger();
         }},
        {"cell menu 剪切", cellMenuItem("剪切(&U)")},
        {"cell menu 粘贴", cellMenuItem("粘贴(&P)")},
    };
    std::vector<Way> copies = {
        {"edit menu 复制", [this](Spot) { editItem(QStringLiteral("复制"))->trigger(); }},
        {"tool bar 复制", [this](Spot) { program->main->toolbtnCopyText->trigger(); }},
        {"cell menu 复制",
         [this](Spot at) {
             EXPECT_TRUE(
                 cellMenu(at, QStringLiteral("复制(&C)")).contains(QStringLiteral("复制(&C)")));
         }},
    };
    for (const QKeySequence& keys : QKeySequence::keyBindings(QKeySequence::Copy))
        copies.push_back({keys.toString().toStdString(), [this, combination = keys[0]](Spot) {
                              key(combination.key(), combination.keyboardModifiers());
                          }});
    // The platform's other keys for cut and paste (Shift+Del, Shift+Ins) take the same way.
    for (const auto standard : {QKeySequence::Cut, QKeySequence::Paste})
        for (const QKeySequence& keys : QKeySequence::keyBindings(standard))
            if (keys != QKeySequence(Qt::CTRL | Qt::Key_X) &&
                keys != QKeySequence(Qt::CTRL | Qt::Key_V))
                ways.push_back({keys.toString().toStdString(), [this, combination = keys[0]](Spot) {
                                    key(combination.key(), combination.keyboardModifiers());
                                }});

    for (const bool full : {false, true}) {
        if (full) {
            ScriptedPrompt prompt;
            prompt.pressButton(ButtonText::yes);
            program->main->mnuFullEdit->trigger();
            ASSERT_TRUE(program->main->mnuFullEdit->isChecked());
        }
        for (const Spot at : {*title, *twoLines, *caption}) {
            for (const Way& way : ways) {
                SCOPED_TRACE(testing::Message() << way.name << " on " << text(at).toStdString()
                                                << (full ? ", 完全编辑" : ", 限制编辑"));
                const QString shown = text(at);
                const int steps = window->docCell->undoStack()->index();
                window->SetModified(false);
                clickCell(*window, at.col, at.row);
                window->docCell->setFocus();
                QApplication::clipboard()->setText(left);
                way.run(at);
                EXPECT_EQ(QApplication::clipboard()->text(), left);
                EXPECT_EQ(text(at), shown);
                EXPECT_EQ(window->docCell->undoStack()->index(), steps);
                EXPECT_FALSE(window->IsModified());
            }

            // 复制 every way: the cell's own text, which 粘贴 stores as it is.
            for (const Way& way : copies) {
                SCOPED_TRACE(way.name + " on " + text(at).toStdString());
                QApplication::clipboard()->setText(left);
                clickCell(*window, at.col, at.row);
                window->docCell->setFocus();
                way.run(at);
                EXPECT_EQ(QApplication::clipboard()->text(), text(at));
            }
            SCOPED_TRACE(text(at).toStdString());
            clickCell(*window, plain.col, plain.row);
            window->docCell->setFocus();
            key(Qt::Key_V);
            EXPECT_EQ(text(plain), text(at));
        }
    }
}

// On a cell that may be edited every key of the platform for cut, copy and paste runs 剪切,
// 复制 or 粘贴: the cell's own text goes to the clipboard, and the clipboard's text, tabs and
// line breaks included, into the current cell.
TEST_F(ReadOnlyCellClipboard, EveryClipboardKeyRunsTheWindowsCommand)
{
    const Spot plain = plainCell();
    const Spot right{plain.col + 1, plain.row};
    const QString table = QStringLiteral("甲\t乙\r\n丙");
    const auto bindings = [](QKeySequence::StandardKey standard) {
        QList<QKeyCombination> keys;
        for (const QKeySequence& sequence : QKeySequence::keyBindings(standard))
            keys << sequence[0];
        return keys;
    };
    for (const QKeyCombination cut : bindings(QKeySequence::Cut)) {
        SCOPED_TRACE(QKeySequence(cut).toString().toStdString());
        type(*window, plain.col, plain.row, QStringLiteral("ab"));
        clickCell(*window, plain.col, plain.row);
        window->docCell->setFocus();
        key(cut.key(), cut.keyboardModifiers());
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("ab"));
        EXPECT_EQ(text(plain), QString());
    }
    for (const QKeyCombination copy : bindings(QKeySequence::Copy)) {
        SCOPED_TRACE(QKeySequence(copy).toString().toStdString());
        type(*window, plain.col, plain.row, QStringLiteral("cd"));
        QApplication::clipboard()->clear();
        clickCell(*window, plain.col, plain.row);
        window->docCell->setFocus();
        key(copy.key(), copy.keyboardModifiers());
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("cd"));
    }
    for (const QKeyCombination paste : bindings(QKeySequence::Paste)) {
        SCOPED_TRACE(QKeySequence(paste).toString().toStdString());
        const QString beside = text(right);
        QApplication::clipboard()->setText(table);
        clickCell(*window, plain.col, plain.row);
        window->docCell->setFocus();
        key(paste.key(), paste.keyboardModifiers());
        EXPECT_EQ(text(plain), table);
        EXPECT_EQ(text(right), beside);
        window->docCell->undoStack()->undo();
    }
}

} // namespace
