// The clipboard of a worksheet made from the installed library, whose settings set a typed
// number's sign on a line of its own: numbers go out as numbers other programs read, one a
// field, tabs between cells and line breaks between rows, and come back into a cell as the
// clerk typed them; a paste with no text to paste changes nothing, whichever way it comes.
#include "WorksheetClipboardTest.h"
#include "core/CellNoteProps.h"
#include "support/RealDesktop.h"

#include <QClipboard>
#include <QImage>
#include <QUndoStack>
#include <functional>
#include <string>
#include <vector>

namespace {

class ClipboardTexts : public WorksheetClipboardTest
{
protected:
    // The measured cells of the row whose caption starts with label, left to right.
    std::vector<Spot> measured(const QString& label) const
    {
        std::vector<Spot> cells;
        for (int row = 0; row < doc().GetRows(0); ++row) {
            bool found = false;
            for (int col = 0; col < doc().GetCols(0); ++col) {
                found = found || text({col, row}).startsWith(label);
                if (found &&
                    !CellNoteProps::GetCellNoteValue(doc(), 0, col, row, QStringLiteral("max"))
                         .isEmpty())
                    cells.push_back({col, row});
            }
        }
        EXPECT_EQ(cells.size(), 10u) << label.toStdString();
        return cells;
    }
    // Clipboards that hold no text, by name, each with the step that fills it.
    static std::vector<std::pair<std::string, std::function<void()>>> noText()
    {
        return {
            {"an empty clipboard", [] { QApplication::clipboard()->clear(); }},
            {"a picture alone",
             [] {
                 QImage picture(8, 8, QImage::Format_RGB32);
                 picture.fill(Qt::red);
                 QApplication::clipboard()->setImage(picture);
             }},
        };
    }
    struct Way
    {
        std::string name;
        std::function<void()> run;
    };
    // 复制 or 粘贴 by every key, the edit menu and the tool bar.
    std::vector<Way> waysOf(QKeySequence::StandardKey command, const QString& caption,
                            QAction* toolButton)
    {
        std::vector<Way> ways;
        for (const QKeySequence& sequence : QKeySequence::keyBindings(command))
            ways.push_back({sequence.toString().toStdString(), [this, keys = sequence[0]] {
                                key(keys.key(), keys.keyboardModifiers());
                            }});
        ways.push_back({"edit menu " + caption.toStdString(), [this, caption] {
                            if (QAction* item = editItem(caption))
                                item->trigger();
                        }});
        ways.push_back(
            {"tool bar " + caption.toStdString(), [toolButton] { toolButton->trigger(); }});
        return ways;
    }
};

} // namespace

TEST_F(ClipboardTexts, NumbersGoOutOnOneLineAndComeBackAsTyped)
{
    const std::vector<Spot> height = measured(QStringLiteral("标高"));
    const std::vector<Spot> length = measured(QStringLiteral("长度、宽度"));
    ASSERT_TRUE(height.size() == 10 && length.size() == 10);
    ASSERT_EQ(height[0].row + 1, length[0].row);
    ASSERT_EQ(height[5].col, length[5].col);
    type(*window, height[0].col, height[0].row, QStringLiteral("-4"));
    type(*window, height[1].col, height[1].row, QStringLiteral("-12.5"));
    type(*window, length[0].col, length[0].row, QStringLiteral("80"));
    type(*window, length[1].col, length[1].row, QStringLiteral("12.50"));
    ASSERT_EQ(text(height[0]), QStringLiteral("-\r\n4"));
    ASSERT_EQ(text(length[0]), QStringLiteral("+\r\n80"));

    // One cell: its value on one line, sign kept.
    const std::vector<std::pair<Spot, QString>> single = {{height[0], QStringLiteral("-4")},
                                                          {height[1], QStringLiteral("-12.5")},
                                                          {length[0], QStringLiteral("+80")},
                                                          {length[1], QStringLiteral("+12.50")}};
    for (const Way& way :
         waysOf(QKeySequence::Copy, QStringLiteral("复制"), program->main->toolbtnCopyText)) {
        for (const auto& [at, expected] : single) {
            SCOPED_TRACE(way.name + " on " + expected.toStdString());
            QApplication::clipboard()->clear();
            clickCell(*window, at.col, at.row);
            way.run();
            EXPECT_EQ(QApplication::clipboard()->text(), expected);
        }
    }

    // Cut and pasted back, the number is the clerk's again: signed as typed and judged.
    clickCell(*window, length[0].col, length[0].row);
    key(Qt::Key_X);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("+80"));
    EXPECT_EQ(text(length[0]), QString());
    clickCell(*window, length[2].col, length[2].row);
    key(Qt::Key_V);
    EXPECT_EQ(text(length[2]), QStringLiteral("+\r\n80"));
    EXPECT_EQ(CellNoteProps::GetCellNoteValue(doc(), 0, length[2].col, length[2].row,
                                              QStringLiteral("qualified")),
              QStringLiteral("true"));
    window->docCell->undoStack()->undo();
    window->docCell->undoStack()->undo();
    ASSERT_EQ(text(length[0]), QStringLiteral("+\r\n80"));

    // Several cells, as a spreadsheet program reads them: 格式复制 and 剪切 alike.
    const QString table = QStringLiteral("-4\t-12.5\r\n+80\t+12.50\r\n");
    selectCells(*window, height[0], length[1]);
    window->mnuFormattedCopy->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), table);
    // 格式粘贴 still brings the cells as they are.
    clickCell(*window, height[4].col, height[4].row);
    window->mnuFormattedPaste->trigger();
    EXPECT_EQ(text(height[4]), QStringLiteral("-\r\n4"));
    EXPECT_EQ(text(length[5]), QStringLiteral("+\r\n12.50"));

    selectCells(*window, height[0], length[1]);
    key(Qt::Key_X);
    EXPECT_EQ(QApplication::clipboard()->text(), table);
    EXPECT_EQ(text(length[1]), QString());
}

TEST_F(ClipboardTexts, APasteWithNoTextChangesNothing)
{
    const std::vector<Spot> length = measured(QStringLiteral("长度、宽度"));
    ASSERT_EQ(length.size(), 10u);
    const Spot at = length[0];
    type(*window, at.col, at.row, QStringLiteral("80"));
    const QString shown = text(at);
    ASSERT_FALSE(shown.isEmpty());
    for (const Way& way :
         waysOf(QKeySequence::Paste, QStringLiteral("粘贴"), program->main->toolbtnPaste)) {
        for (const auto& [name, fill] : noText()) {
            SCOPED_TRACE(way.name + " with " + name);
            const int steps = window->docCell->undoStack()->index();
            window->SetModified(false);
            clickCell(*window, at.col, at.row);
            fill();
            way.run();
            EXPECT_EQ(text(at), shown);
            EXPECT_EQ(window->docCell->undoStack()->index(), steps);
            EXPECT_FALSE(window->IsModified());
        }
    }

    // A copied empty cell is a text, the empty one: pasted, it empties the cell.
    clickCell(*window, length[1].col, length[1].row);
    key(Qt::Key_C);
    clickCell(*window, at.col, at.row);
    key(Qt::Key_V);
    EXPECT_EQ(text(at), QString());
}

// On a desktop, where the clipboard belongs to the X server, the keys of a paste go through the
// server too: with no text to paste the cell keeps its value.
TEST_F(ClipboardTexts, APasteKeyWithNoTextChangesNothingOnTheDesktop)
{
    TOLVANE_ON_REAL_DESKTOP(QSize(1280, 900));
    const std::vector<Spot> length = measured(QStringLiteral("长度、宽度"));
    ASSERT_EQ(length.size(), 10u);
    const Spot at = length[0];
    type(*window, at.col, at.row, QStringLiteral("80"));
    const QString shown = text(at);
    ASSERT_FALSE(shown.isEmpty());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(program->main.get()));
    ASSERT_TRUE(RealDesktop::waitActive(program->main.get()));
    TCell* cell = window->docCell;
    RealDesktop::click(cell->mapToGlobal(cell->cellRect(at.col, at.row).center()));
    const auto onCell = [&] {
        return cell->GetCurrentCol() == at.col && cell->GetCurrentRow() == at.row;
    };
    ASSERT_TRUE(RealDesktop::waitFor(onCell));
    for (const char* keys : {"ctrl+v", "shift+Insert"}) {
        for (const auto& [name, fill] : noText()) {
            SCOPED_TRACE(std::string(keys) + " with " + name);
            const int steps = cell->undoStack()->index();
            window->SetModified(false);
            fill();
            RealDesktop::key(QString::fromLatin1(keys));
            // The move comes after the paste key, so the paste has been served.
            RealDesktop::key(QStringLiteral("Right"));
            ASSERT_TRUE(RealDesktop::waitFor([&] { return !onCell(); }));
            EXPECT_EQ(text(at), shown);
            EXPECT_EQ(cell->undoStack()->index(), steps);
            EXPECT_FALSE(window->IsModified());
            RealDesktop::key(QStringLiteral("Left"));
            ASSERT_TRUE(RealDesktop::waitFor(onCell));
        }
    }
}
