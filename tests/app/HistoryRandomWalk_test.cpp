// Random sequences of the clerk's commands on an inspection lot and on its summary, made
// from the installed library and driven through the real windows, with writes from outside
// the history between them: drop-down items offered when a cell is selected, a project
// property changed in the other worksheet's window, zoom, and specific remark marks. The
// whole worksheet is kept after every step; undoing every step and redoing them must reach
// each kept state exactly, with what was written from outside since put onto it wherever its
// cells still stand, and the project's value in the bound cells that an undo puts back or
// binds again where they stand after the project was shown anew.
#include "ProgramSteps.h"
#include "ProgramTest.h"
#include "app/mainwindow/TformMain.h"
#include "core/CellFilePassword.h"
#include "core/CustomDropDownList.h"
#include "core/NameValueList.h"
#include "core/NodeTree.h"
#include "core/ProjectFile.h"
#include "core/Prompt.h"
#include "core/Sysdatadef.h"
#include "core/Utility.h"
#include "navigator/TformContent.h"
#include "platform/cell/CellBook.h"
#include "platform/cell/CellDocument.h"
#include "platform/cellview/TCell.h"
#include "platform/table/Field.h"
#include "platform/table/Table.h"
#include "support/BookState.h"
#include "support/ButtonTexts.h"
#include "support/ScriptedPrompt.h"
#include "worksheet/CellRules.h"
#include "worksheet/DocumentInputAids.h"
#include "worksheet/TformDocument.h"
#include "worksheet/TformMultiCellRemark.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDate>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QUndoStack>
#include <algorithm>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <sstream>
#include <vector>

namespace historywalk {

constexpr int seeds = 200;
// The seeds go in runs of this many, each a test of its own that ctest runs beside the others.
constexpr int seedsPerRun = 20;
constexpr int fewestCommands = 3;
constexpr int mostCommands = 14;

// A move of rows or columns of a sheet, or of sheets, that a step made: count inserted at
// pos, or -count removed from there.
struct Shift
{
    bool sheets;
    int sheet;
    bool rowsAxis;
    int pos;
    int count;
};

// Where a write from outside went: a sheet, and a cell of it unless col is -1.
struct Place
{
    int sheet;
    int col;
    int row;
};

// An index as it stood before a move: false when the move made it.
bool beforeShift(int& index, int pos, int count)
{
    if (index < pos)
        return true;
    if (count > 0 && index < pos + count)
        return false;
    index -= count;
    return true;
}

// A place as it stood before a step's moves: false when the step made it.
bool beforeStep(Place& at, const std::vector<Shift>& moves)
{
    for (auto it = moves.rbegin(); it != moves.rend(); ++it) {
        if (it->sheets) {
            if (!beforeShift(at.sheet, it->pos, it->count))
                return false;
        } else if (at.col >= 0 && it->sheet == at.sheet &&
                   !beforeShift(it->rowsAxis ? at.row : at.col, it->pos, it->count)) {
            return false;
        }
    }
    return true;
}

// A place after a step's moves: false when the step removed it. Going past a move is going
// back past its opposite.
bool afterStep(Place& at, const std::vector<Shift>& moves)
{
    for (const Shift& move : moves) {
        if (move.sheets) {
            if (!beforeShift(at.sheet, move.pos, -move.count))
                return false;
        } else if (at.col >= 0 && move.sheet == at.sheet &&
                   !beforeShift(move.rowsAxis ? at.row : at.col, move.pos, -move.count)) {
            return false;
        }
    }
    return true;
}

// The cells of a book bound to a property, unlocked, with the property's name.
std::vector<std::pair<Place, QString>> boundCells(const CellBook& book)
{
    std::vector<std::pair<Place, QString>> found;
    for (size_t s = 0; s < book.sheets.size(); ++s)
        for (const auto& [key, cell] : book.sheets[s].cells())
            if (const QString name = CellRules::PropertySource(cell); !name.isEmpty())
                found.emplace_back(Place{int(s), CellSheet::colOf(key), CellSheet::rowOf(key)},
                                   name);
    return found;
}

// A text the project gave a cell of a book.
void showText(CellBook& book, Place at, const QString& text)
{
    CellSheet& sheet = book.sheets[size_t(at.sheet)];
    Cell& cell = sheet.at(at.col, at.row);
    cell.text = text;
    if (!cell.isFormula())
        cell.value.clear();
    sheet.noteTextChanged(at.col, at.row, cell.isFormula());
    sheet.tidy(at.col, at.row);
}

// One write from outside the history, as seen: every cell it changed and every zoom.
struct Outside
{
    struct Written
    {
        Place at;
        Cell before;
        Cell after;
    };
    // Steps done when it was written.
    size_t steps = 0;
    // The project's properties shown anew: only cells still bound to the same property,
    // unlocked, take its text.
    bool properties = false;
    std::vector<Written> cells;
    std::vector<std::pair<int, double>> zooms;
    // The project's properties it changed, with their new values.
    QMap<QString, QString> changed;
};

// The state after a step and the moves of the step.
struct Kept
{
    std::shared_ptr<const CellBook> book;
    std::vector<Shift> moves;
    QString command;
    // The document just before the step, and the project's properties after it.
    std::shared_ptr<const CellBook> before;
    QMap<QString, QString> properties;
    // Whether the step showed this window's bound cells anew (a property it changed, a page
    // it appended).
    bool shown = false;
};

QString noteValue(const QString& note, const char* name)
{
    return NameValueList::fromText(note).value(QString::fromLatin1(name));
}

// The parts a write changed, as it left them, put onto the cell of a kept state.
void overlay(Cell& cell, const Cell& before, const Cell& after)
{
    if (before.text != after.text) {
        cell.text = after.text;
        cell.value = after.value;
    }
    if (before.dropItems != after.dropItems)
        cell.dropItems = after.dropItems;
    if (before.style != after.style)
        cell.style = after.style;
    if (before.image != after.image)
        cell.image = after.image;
    if (before.note == after.note)
        return;
    // Note lines by name.
    const NameValueList was = NameValueList::fromText(before.note);
    const NameValueList is = NameValueList::fromText(after.note);
    NameValueList lines = NameValueList::fromText(cell.note);
    for (const NameValueList* list : {&was, &is}) {
        for (const QString& line : list->lines()) {
            const QString name = NameValueList::nameOf(line);
            if (was.value(name) != is.value(name) || was.contains(name) != is.contains(name))
                is.contains(name) ? lines.setValue(name, is.value(name)) : lines.remove(name);
        }
    }
    cell.note = lines.toText();
}

// What changed between two states of the same shape.
Outside seen(const CellBook& before, const CellBook& after, size_t steps)
{
    Outside write;
    write.steps = steps;
    if (before.sheets.size() != after.sheets.size()) {
        ADD_FAILURE() << "a write from outside changed the sheets";
        return write;
    }
    const Cell none;
    for (size_t s = 0; s < after.sheets.size(); ++s) {
        const CellSheet& a = before.sheets[s];
        const CellSheet& b = after.sheets[s];
        if (a.screenScale != b.screenScale)
            write.zooms.emplace_back(int(s), b.screenScale);
        for (const auto& entry : b.cells()) {
            const Cell* old = a.find(CellSheet::colOf(entry.first), CellSheet::rowOf(entry.first));
            if (!old || !(*old == entry.second))
                write.cells.push_back(
                    {{int(s), CellSheet::colOf(entry.first), CellSheet::rowOf(entry.first)},
                     old ? *old : none,
                     entry.second});
        }
        for (const auto& entry : a.cells())
            if (!b.find(CellSheet::colOf(entry.first), CellSheet::rowOf(entry.first)))
                write.cells.push_back(
                    {{int(s), CellSheet::colOf(entry.first), CellSheet::rowOf(entry.first)},
                     entry.second,
                     none});
    }
    return write;
}

// Answers every question and dialog: first the answers a command queued, in order, then
// 否 where it is offered (else 确定), and every other dialog is cancelled. A typed word is
// never learnt into the clerk's lists: the walk knows what they hold.
class ClerkPrompt : public Prompt
{
public:
    using Answer = std::function<int(QDialog&)>;

    ClerkPrompt() : previous(Prompt::install(this)) {}
    ~ClerkPrompt() override { Prompt::install(previous); }
    ClerkPrompt(const ClerkPrompt&) = delete;
    ClerkPrompt& operator=(const ClerkPrompt&) = delete;

    static int press(QDialog& dialog, const QStringList& texts)
    {
        for (const QString& text : texts)
            for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
                if (button->text() == text && button->isVisible()) {
                    QTest::mouseClick(button, Qt::LeftButton);
                    return dialog.result();
                }
        dialog.reject();
        return QDialog::Rejected;
    }
    static bool asks(QDialog& dialog, const QString& words)
    {
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            if (label->text().contains(words))
                return true;
        return false;
    }
    void answer(const QString& button)
    {
        answers.push_back([button](QDialog& d) { return press(d, {button}); });
    }

    int exec(QDialog& dialog) override
    {
        dialog.setResult(0);
        dialog.show();
        int result = 0;
        if (asks(dialog, QStringLiteral("保存到列表中"))) {
            result = press(dialog, {ButtonText::no});
        } else if (!answers.empty()) {
            const Answer next = std::move(answers.front());
            answers.pop_front();
            result = next(dialog);
        } else {
            result = press(dialog, {ButtonText::no, ButtonText::ok});
        }
        dialog.hide();
        return result;
    }
    QString openFileName(const FileRequest&) override { return {}; }
    QStringList openFileNames(const FileRequest&) override { return {}; }
    QString saveFileName(const FileRequest&) override { return {}; }
    QString existingDirectory(const FileRequest&) override { return {}; }
    std::optional<QColor> color(const QColor&, QWidget*, const QString&) override
    {
        return std::exchange(nextColor, std::nullopt);
    }
    std::optional<FontChoice> font(const FontChoice&, QWidget*, const QString&) override
    {
        return std::exchange(nextFont, std::nullopt);
    }
    bool choosePrinter(QPrinter&, QWidget*) override { return false; }

    std::deque<Answer> answers;
    std::optional<QColor> nextColor;
    std::optional<FontChoice> nextFont;

private:
    Prompt* previous;
};

// With the first seed of a run as parameter.
class HistoryRandomWalk : public ProgramTest, public testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        ASSERT_TRUE(newProject(*program->content, tj));
        project = program->content->ActiveProject();
        ASSERT_NE(project, nullptr);
        lot = addFromTemplate(*program, lotTemplate);
        ASSERT_NE(lot, nullptr);
        // Fifteen lots in all: the summary takes a second page.
        const double lotParent = GetNodeRec(findNode(program->tree(), lotTemplate)).Pt;
        for (int k = 2; k <= 15; ++k)
            addLot(lotParent, k);
        summary = addFromTemplate(*program, lotSummary);
        ASSERT_NE(summary, nullptr);
        const CustomDropDownList lists(CustomDropDownList::defaultFileName());
        for (const QString& name :
             {QStringLiteral("常用人名"), QStringLiteral("施工依据"),
              QStringLiteral("施工单位检查结果"), QStringLiteral("监理单位验收结论")})
            if (lists.HasList(name))
                listItems[name] = lists.Items(name);
        for (TformDocument* w : {lot.data(), summary.data()}) {
            activate(w);
            selectCells(w, dropDownsToFill(w, 0));
        }
        ScriptedPrompt full;
        full.pressButton(ButtonText::yes);
        program->main->mnuFullEdit->trigger();
        ASSERT_TRUE(program->main->mnuFullEdit->isChecked());
    }

    void addLot(double parent, int k)
    {
        CellDocument doc;
        ASSERT_EQ(doc.OpenFile(GetAppDir() + templateLibDir + QStringLiteral("/tj_mbaz.cll"),
                               GetBuiltInCellPassword()),
                  1);
        const QString base = QStringLiteral("L%1").arg(k);
        ASSERT_EQ(doc.SaveFile(project->GetWorkDir() + base + QStringLiteral(".cll"), 0), 1);
        Table& table = *project->table;
        table.SetFiltered(false);
        table.Append();
        table.FieldByName(QStringLiteral("Pt")).SetFloat(200000 + k);
        table.FieldByName(QStringLiteral("Fpt")).SetFloat(parent);
        table.FieldByName(QStringLiteral("OriginPt")).SetFloat(parent);
        table.FieldByName(QStringLiteral("Title")).SetString(QStringLiteral("模板%1").arg(k));
        table.FieldByName(QStringLiteral("FileName")).SetString(base);
        table.FieldByName(QStringLiteral("Type")).SetInteger(0);
        table.FieldByName(QStringLiteral("Jj")).SetBoolean(true);
        table.FieldByName(QStringLiteral("Deleted")).SetBoolean(false);
        table.Post();
    }

    // --- The window under test ---

    CellDocument& doc() const { return *window->docCell->document(); }
    int sheet() const { return doc().GetCurSheet(); }
    QUndoStack& stack() const { return *window->docCell->undoStack(); }
    int pick(int n) { return n <= 1 ? 0 : int(rng() % unsigned(n)); }
    bool chance(int percent) { return pick(100) < percent; }

    void activate(TformDocument* w)
    {
        program->main->mdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
        QApplication::setActiveWindow(program->main.get());
        w->docCell->setFocus();
    }
    QAction* action(const char* name) const
    {
        return window->findChild<QAction*>(QString::fromLatin1(name));
    }
    static void key(Qt::Key k, Qt::KeyboardModifiers mods = {})
    {
        QTest::keyClick(QApplication::focusWidget(), k, mods);
    }
    // Typed as the clerk types: characters beyond Latin-1 come as text, as from an input
    // method.
    static void keys(const QString& text)
    {
        for (const QChar ch : text) {
            const int code = ch.unicode() < 0x80 ? ch.toUpper().unicode() : 0;
            QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(QApplication::focusWidget(), &press);
            QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(QApplication::focusWidget(), &release);
        }
    }

    // Cells with a note (bound, measured, drop-down, remark, date) are picked half the time.
    Spot anyCell()
    {
        const int s = sheet();
        if (chance(50)) {
            std::vector<Spot> noted;
            for (const auto& entry : doc().sheet(s)->cells())
                if (!entry.second.note.isEmpty())
                    noted.push_back({CellSheet::colOf(entry.first), CellSheet::rowOf(entry.first)});
            if (!noted.empty())
                return noted[size_t(pick(int(noted.size())))];
        }
        return {pick(doc().GetCols(s)), pick(doc().GetRows(s))};
    }
    void selectCell(Spot at)
    {
        window->docCell->MoveToCell(at.col, at.row);
        window->docCell->setFocus();
    }
    // A range of up to three rows and columns from a picked cell.
    void selectRange()
    {
        const Spot at = anyCell();
        const int s = sheet();
        const int col2 = std::min(at.col + pick(3), doc().GetCols(s) - 1);
        const int row2 = std::min(at.row + pick(3), doc().GetRows(s) - 1);
        window->docCell->MoveToCell(at.col, at.row);
        window->docCell->selectRange(at.col, at.row, col2, row2);
        window->docCell->setFocus();
    }
    std::vector<Spot> cellsWhere(const std::function<bool(const Cell&)>& keep) const
    {
        std::vector<Spot> found;
        const int s = sheet();
        for (const auto& entry : doc().sheet(s)->cells()) {
            const int c = CellSheet::colOf(entry.first);
            const int r = CellSheet::rowOf(entry.first);
            if (c < doc().GetCols(s) && r < doc().GetRows(s) && keep(entry.second))
                found.push_back({c, r});
        }
        return found;
    }

    // --- Commands: each may make one step ---

    void typeValue()
    {
        static const QStringList values = {QStringLiteral("7"),    QStringLiteral("12"),
                                           QStringLiteral("-3"),   QStringLiteral("0.5"),
                                           QStringLiteral("合格"), QStringLiteral("abc"),
                                           QStringLiteral("√"),    QStringLiteral("符合要求")};
        selectCell(anyCell());
        const QString note = doc().GetCellNote(window->docCell->GetCurrentCol(),
                                               window->docCell->GetCurrentRow(), sheet());
        QString value = values[pick(int(values.size()))];
        if (!noteValue(note, "Type").isEmpty()) {
            // A bound cell asks whether the project takes the value (是 updates every
            // worksheet), then whether the cell is locked.
            value = QStringLiteral("名%1").arg(++named);
            const int answer = pick(3);
            prompt.answer(answer == 0 ? ButtonText::yes : ButtonText::no);
            prompt.answer(answer == 1 ? ButtonText::yes : ButtonText::no);
        }
        keys(value);
        key(Qt::Key_Return);
    }
    void deleteContents()
    {
        selectRange();
        prompt.answer(ButtonText::yes);
        program->main->toolbtnClear->trigger();
    }
    void clipboard(Qt::Key k)
    {
        if (k == Qt::Key_V)
            selectCell(anyCell());
        else
            selectRange();
        key(k, Qt::ControlModifier);
    }
    void formatPaste()
    {
        selectRange();
        window->mnuFormattedCopy->trigger();
        selectCell(anyCell());
        window->mnuFormattedPaste->trigger();
    }
    void toolButton(const std::vector<QAction*>& buttons)
    {
        selectRange();
        buttons[size_t(pick(int(buttons.size())))]->trigger();
    }
    void fontSize()
    {
        selectRange();
        QComboBox* sizes = program->main->Combo_FontSize;
        const int index = pick(sizes->count());
        sizes->setCurrentIndex(index);
        emit sizes->textActivated(sizes->itemText(index));
    }
    void border(QMenu* menu)
    {
        selectRange();
        const QList<QAction*> items = menu->actions();
        items[pick(int(items.size()))]->trigger();
    }
    void lines(bool rowsAxis, bool insert, bool append)
    {
        selectRange();
        int col1, row1, col2, row2;
        window->docCell->GetSelectRange(col1, row1, col2, row2);
        const int s = sheet();
        const int before = rowsAxis ? doc().GetRows(s) : doc().GetCols(s);
        const char* name = rowsAxis ? (append   ? "mnuAppendRow"
                                       : insert ? "mnuInsertRow"
                                                : "mnuDeleteRow")
                                    : (append   ? "mnuAppendCol"
                                       : insert ? "mnuInsertCol"
                                                : "mnuDeleteCol");
        action(name)->trigger();
        const int delta = (rowsAxis ? doc().GetRows(s) : doc().GetCols(s)) - before;
        if (delta != 0)
            moves.push_back({false, s, rowsAxis, append ? before : rowsAxis ? row1 : col1, delta});
    }
    void bindProperty()
    {
        selectCell(anyCell());
        prompt.answers.push_back([this](QDialog& dialog) {
            auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("cbbProjPropList"));
            if (!combo || combo->count() == 0)
                return ClerkPrompt::press(dialog, {ButtonText::cancel});
            combo->setCurrentIndex(pick(std::min(combo->count(), 4)));
            return ClerkPrompt::press(dialog, {ButtonText::ok});
        });
        window->docCellMenuCommand(1202);
    }
    void sheets(int command)
    {
        const int total = doc().GetTotalSheets();
        const int current = sheet();
        if (command == 1041)
            prompt.answer(ButtonText::yes);
        if (command == 1044)
            prompt.answers.push_back([this](QDialog& dialog) {
                if (auto* edit = dialog.findChild<QLineEdit*>())
                    edit->setText(QStringLiteral("页%1").arg(++named));
                return ClerkPrompt::press(dialog, {ButtonText::ok});
            });
        window->docCellMenuCommand(command);
        const int delta = doc().GetTotalSheets() - total;
        if (delta != 0)
            moves.push_back({true, 0, false, delta > 0 ? total : current, delta});
    }
    void pickDropDown()
    {
        const std::vector<Spot> drops = cellsWhere([](const Cell& c) {
            return c.style.type == CellStyle::kDropDown && c.style.input != CellStyle::kReadOnly;
        });
        if (drops.empty())
            return;
        selectCell(drops[size_t(pick(int(drops.size())))]);
        key(Qt::Key_Down, Qt::AltModifier);
        QWidget* list = QApplication::activePopupWidget();
        if (!list)
            return;
        for (int k = pick(3); k > 0; --k)
            QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
    }
    // A date picked in the calendar that selecting a date cell shows.
    void pickDate()
    {
        const std::vector<Spot> dates = cellsWhere([](const Cell& c) {
            return noteValue(c.note, "name").startsWith(QStringLiteral("日期"));
        });
        if (dates.empty())
            return;
        const Spot at = dates[size_t(pick(int(dates.size())))];
        window->docCell->MoveToCell(at.col, at.row);
        clickCell(*window, at.col, at.row);
        QCalendarWidget* calendar = window->inputAids->calPicker;
        if (calendar->isVisible())
            emit calendar->clicked(QDate(2026, 1 + pick(12), 1 + pick(28)));
    }
    void cellFormat(int command)
    {
        selectRange();
        static const QColor colors[] = {QColor(255, 255, 0), QColor(200, 230, 255),
                                        QColor(Qt::white)};
        prompt.nextColor = colors[pick(3)];
        QFont font(QStringLiteral("宋体"), 9 + pick(6));
        font.setBold(chance(50));
        prompt.nextFont = FontChoice{font, colors[pick(2)]};
        prompt.answer(ButtonText::ok);
        window->docCellMenuCommand(command);
        prompt.nextColor.reset();
        prompt.nextFont.reset();
    }
    void summarize()
    {
        const int total = doc().GetTotalSheets();
        QTreeWidget* tree = program->tree();
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if (GetNodeRec(*it).Pt == window->pt)
                tree->setCurrentItem(*it);
        program->content->projectPopupPopup();
        program->content->mnuGenerateSummary->trigger();
        activate(window);
        const int delta = doc().GetTotalSheets() - total;
        if (delta != 0)
            moves.push_back({true, 0, false, delta > 0 ? total : total + delta, delta});
    }

    struct Command
    {
        const char* name;
        int weight;
        std::function<void()> run;
    };
    std::vector<Command> commands()
    {
        TformMain& m = *program->main;
        std::vector<Command> list = {
            {"输入", 10, [this] { typeValue(); }},
            {"清除", 2, [this] { deleteContents(); }},
            {"删除键", 1,
             [this] {
                 selectRange();
                 prompt.answer(ButtonText::yes);
                 key(Qt::Key_Delete);
             }},
            {"日期", 1, [this] { pickDate(); }},
            {"背景颜色", 1, [this] { cellFormat(1204); }},
            {"单元格字体", 1, [this] { cellFormat(1012); }},
            {"样板数据", 1, [this] { cellFormat(1006); }},
            {"复制", 2, [this] { clipboard(Qt::Key_C); }},
            {"剪切", 1, [this] { clipboard(Qt::Key_X); }},
            {"粘贴", 3, [this] { clipboard(Qt::Key_V); }},
            {"格式粘贴", 2, [this] { formatPaste(); }},
            {"字形", 2,
             [this, &m] {
                 toolButton({m.TB_FontStyleBold, m.TB_FontStyleItalic, m.TB_FontStyleUnderline});
             }},
            {"对齐", 1,
             [this, &m] {
                 toolButton({m.TB_FontAlignLeft, m.TB_FontAlignBet1, m.TB_FontAlignRight,
                             m.TB_FontAligntop, m.TB_FontAlignBet2, m.TB_FontAlignbottom});
             }},
            {"折行", 1, [this, &m] { toolButton({m.toolbtnCellWrap}); }},
            {"字号", 1, [this] { fontSize(); }},
            {"画线", 2, [this, &m] { border(m.PMenu_DrawGridLine); }},
            {"清线", 1, [this, &m] { border(m.PMenu_ClearGridLine); }},
            {"斜线", 1,
             [this, &m] {
                 toolButton({m.toolbtnSlash, m.toolbtnAntiSlash});
             }},
            {"标记", 2,
             [this, &m] {
                 toolButton({m.toolbtnCircle, m.toolbtnSanjiao});
             }},
            {"对错", 2,
             [this, &m] {
                 toolButton({m.btnCorrect, m.btnWrong});
             }},
            {"清除图像", 1, [this, &m] { toolButton({m.btnClearGraphic}); }},
            {"字体大小", 1,
             [this, &m] {
                 toolButton({m.btnZoomIn, m.btnZoomOut});
             }},
            {"插入行", 1, [this] { lines(true, true, false); }},
            {"删除行", 1, [this] { lines(true, false, false); }},
            {"追加行", 1, [this] { lines(true, true, true); }},
            {"插入列", 1, [this] { lines(false, true, false); }},
            {"删除列", 1, [this] { lines(false, false, false); }},
            {"追加列", 1, [this] { lines(false, true, true); }},
            {"组合", 1, [this] { toolButton({action("mnuGroupCell")}); }},
            {"取消组合", 1, [this] { toolButton({action("mnuUngroupCell")}); }},
            {"锁定", 1,
             [this] {
                 selectCell(anyCell());
                 window->mnuLockCell->trigger();
             }},
            {"解除锁定", 1,
             [this] {
                 selectCell(anyCell());
                 window->docCellMenuCommand(1015);
             }},
            {"只读", 1,
             [this] {
                 selectRange();
                 window->docCellMenuCommand(1005);
             }},
            {"工程属性", 1, [this] { bindProperty(); }},
            {"追加表页", 1, [this] { sheets(1042); }},
            {"克隆表页", 1, [this] { sheets(1045); }},
            {"删除表页", 1, [this] { sheets(1041); }},
            {"重命名", 1, [this] { sheets(1044); }},
            {"下拉", 2, [this] { pickDropDown(); }},
        };
        if (window == summary)
            list.push_back({"汇总", 2, [this] { summarize(); }});
        return list;
    }

    // --- Writes from outside the history ---

    void zoom()
    {
        (chance(60) ? program->main->actionZoomIn : program->main->actionZoomOut)->trigger();
    }
    // The other worksheet takes a new value into a bound cell, and 是 puts it into the
    // project and every open worksheet.
    void propertyFromOtherWindow()
    {
        TformDocument* other = window == lot ? summary.data() : lot.data();
        CellDocument& d = *other->docCell->document();
        std::vector<Spot> bound;
        for (const auto& entry : d.sheet(0)->cells())
            if (!CellRules::PropertySource(entry.second).isEmpty())
                bound.push_back({CellSheet::colOf(entry.first), CellSheet::rowOf(entry.first)});
        if (bound.empty())
            return;
        const Spot at = bound[size_t(pick(int(bound.size())))];
        d.SetCurSheet(0);
        activate(other);
        other->docCell->MoveToCell(at.col, at.row);
        prompt.answer(ButtonText::yes);
        keys(QStringLiteral("外%1").arg(++named));
        key(Qt::Key_Return);
        activate(window);
    }
    // The drop-down cells of w, from sheet first on, that selecting would give items of
    // their clerk's list (only those of list, when given) they lack, by sheet.
    std::vector<std::pair<int, Spot>> dropDownsToFill(TformDocument* w, int first,
                                                      const QString& list = QString()) const
    {
        const CellDocument& d = *w->docCell->document();
        std::vector<std::pair<int, Spot>> found;
        for (int s = first; s < d.GetTotalSheets(); ++s) {
            for (const auto& entry : d.sheet(s)->cells()) {
                const Cell& c = entry.second;
                const QString name = noteValue(c.note, "DropDownList");
                const Spot at{CellSheet::colOf(entry.first), CellSheet::rowOf(entry.first)};
                if (c.style.type != CellStyle::kDropDown || c.style.input == CellStyle::kReadOnly ||
                    name.isEmpty() || (!list.isEmpty() && name != list) ||
                    !listItems.contains(name) || at.col >= d.GetCols(s) || at.row >= d.GetRows(s))
                    continue;
                const QStringList items = CustomDropDownList::FromCellText(c.dropItems);
                if (CustomDropDownList::Merge(items, listItems.value(name)) != items)
                    found.emplace_back(s, at);
            }
        }
        return found;
    }
    // Selects each cell as the clerk does: each takes up what its list offers.
    static void selectCells(TformDocument* w, const std::vector<std::pair<int, Spot>>& cells)
    {
        CellDocument& d = *w->docCell->document();
        const int current = d.GetCurSheet();
        for (const auto& [s, at] : cells) {
            d.SetCurSheet(s);
            w->docCell->MoveToCell(at.col, at.row);
            clickCell(*w, at.col, at.row);
        }
        d.SetCurSheet(current);
    }
    // Drop-down cells that lack items of their list take them up when a command selects
    // them: selected first, as writes from outside of their own.
    void fillDropDowns()
    {
        const std::vector<std::pair<int, Spot>> cells = dropDownsToFill(window, 0);
        if (!cells.empty())
            fromOutside([&] { selectCells(window, cells); });
    }
    // A new item of a clerk's list, then offered by the cells of the list in both windows.
    void dropDownItems()
    {
        // Lists of few cells: every cell of the list is selected.
        static const QStringList listNames = {QStringLiteral("常用人名"),
                                              QStringLiteral("施工依据")};
        const QString list = listNames[pick(int(listNames.size()))];
        CustomDropDownList lists(CustomDropDownList::defaultFileName());
        lists.Learn(list, QStringLiteral("项%1").arg(++named));
        listItems[list] = lists.Items(list);
        for (TformDocument* w : {lot.data(), summary.data()}) {
            activate(w);
            selectCells(w, dropDownsToFill(w, 0, list));
        }
    }
    void specificRemark()
    {
        selectRange();
        prompt.answers.push_back([this](QDialog& dialog) {
            static_cast<TformMultiCellRemark&>(dialog).mmo1->setPlainText(
                QStringLiteral("评%1").arg(++named));
            return ClerkPrompt::press(dialog, {ButtonText::ok});
        });
        window->docCellMenuCommand(1500);
    }

    // --- The walk ---

    // The state after step steps, with every write from outside since put onto it.
    std::shared_ptr<const CellBook> expected(size_t steps) const
    {
        std::shared_ptr<CellBook> book;
        for (const Outside& write : outside) {
            if (write.steps < steps)
                continue;
            if (!book)
                book = std::make_shared<CellBook>(*kept[steps].book);
            const auto follow = [&](Place at) -> std::optional<Place> {
                for (size_t k = write.steps; k > steps; --k)
                    if (!beforeStep(at, kept[k].moves))
                        return std::nullopt;
                if (at.sheet < 0 || size_t(at.sheet) >= book->sheets.size())
                    return std::nullopt;
                return at;
            };
            for (const auto& [s, scale] : write.zooms)
                if (const std::optional<Place> at = follow({s, -1, -1}))
                    book->sheets[size_t(at->sheet)].screenScale = scale;
            for (const Outside::Written& w : write.cells) {
                const std::optional<Place> at = follow(w.at);
                if (!at)
                    continue;
                CellSheet& sh = book->sheets[size_t(at->sheet)];
                if (!sh.contains(at->col, at->row))
                    continue;
                const Cell* held = sh.find(at->col, at->row);
                Cell cell = held ? *held : Cell();
                if (write.properties) {
                    if (CellRules::PropertySource(cell) != CellRules::PropertySource(w.after))
                        continue;
                    cell.text = w.after.text;
                } else {
                    overlay(cell, w.before, w.after);
                }
                sh.at(at->col, at->row) = cell;
                sh.noteTextChanged(at->col, at->row, cell.isFormula());
                sh.tidy(at->col, at->row);
            }
        }
        const bool putBack = putBackShown(steps, book);
        if (!reboundShown(steps, book) && !putBack)
            return kept[steps].book;
        return book;
    }

    // Whether this window's bound cells were shown anew after step steps: by a property
    // changed from outside, or by a later step.
    bool shownAfter(size_t steps) const
    {
        for (const Outside& write : outside)
            if (!write.changed.isEmpty() && write.steps >= steps)
                return true;
        for (size_t k = steps + 1; k < kept.size(); ++k)
            if (kept[k].shown)
                return true;
        return false;
    }

    // The bound cells of state steps that the next step bound otherwise where they stand (to
    // another property, locked, or freed), with the property they show: when the project was
    // shown anew after that step, its undo binds them again with the project's value as it
    // finds it.
    std::vector<std::pair<Place, QString>> rebound(size_t steps) const
    {
        std::vector<std::pair<Place, QString>> found;
        if (steps + 1 >= kept.size() || !shownAfter(steps + 1))
            return found;
        const CellBook& next = *kept[steps + 1].book;
        for (const auto& [at, name] : boundCells(*kept[steps].book)) {
            Place there = at;
            if (!afterStep(there, kept[steps + 1].moves) || there.sheet < 0 ||
                size_t(there.sheet) >= next.sheets.size() ||
                !next.sheets[size_t(there.sheet)].contains(there.col, there.row))
                continue;
            const Cell* stood = next.sheets[size_t(there.sheet)].find(there.col, there.row);
            if (CellRules::PropertySource(stood ? *stood : Cell()) != name)
                found.emplace_back(at, name);
        }
        return found;
    }

    // The texts that the undos down to state steps gave the cells they bound again (rebound):
    // written then, they stay in the earlier states where the cell shows the same property.
    // Made in book (a copy of the state) when null; false when none changes.
    bool reboundShown(size_t steps, std::shared_ptr<CellBook>& book) const
    {
        bool changed = book != nullptr;
        for (size_t k = kept.size() - 1; k > steps; --k) {
            for (const auto& [place, name] : rebound(k - 1)) {
                Place at = place;
                bool stands = true;
                for (size_t j = k - 1; j > steps && stands; --j)
                    stands = beforeStep(at, kept[j].moves);
                const CellBook& state = book ? *book : *kept[steps].book;
                if (!stands || at.sheet < 0 || size_t(at.sheet) >= state.sheets.size())
                    continue;
                const Cell* cell = state.sheets[size_t(at.sheet)].find(at.col, at.row);
                const QString value = propertyAt(k - 1, name);
                if (!cell || CellRules::PropertySource(*cell) != name || cell->text == value)
                    continue;
                if (!book)
                    book = std::make_shared<CellBook>(*kept[steps].book);
                showText(*book, at, value);
                changed = true;
            }
        }
        return changed;
    }

    // The project's value of a property while the walk stands at state steps: what the last
    // write from outside since gave it, else what it was after the step.
    QString propertyAt(size_t steps, const QString& name) const
    {
        QString value = kept[steps].properties.value(name);
        for (const Outside& write : outside)
            if (write.steps >= steps && write.changed.contains(name))
                value = write.changed.value(name);
        return value;
    }

    // The bound cells of state steps that a later step removed and an undo puts back: when
    // the project was shown anew while they were out, they come back with its value as the
    // undo finds it. Made in book (a copy of the state) when null; false when none changes.
    bool putBackShown(size_t steps, std::shared_ptr<CellBook>& book) const
    {
        const CellBook& state = book ? *book : *kept[steps].book;
        std::vector<std::pair<Place, QString>> shown;
        for (const auto& [at, name] : boundCells(state)) {
            Place out = at;
            size_t removal = steps + 1;
            for (; removal < kept.size(); ++removal) {
                Place next = out;
                if (!afterStep(next, kept[removal].moves))
                    break;
                out = next;
            }
            if (removal >= kept.size() || !shownAfter(removal))
                continue;
            const CellSheet* was = size_t(out.sheet) < kept[removal].before->sheets.size()
                                       ? &kept[removal].before->sheets[size_t(out.sheet)]
                                       : nullptr;
            const Cell* taken = was ? was->find(out.col, out.row) : nullptr;
            const QString value = propertyAt(removal - 1, name);
            if (taken && CellRules::PropertySource(*taken) == name && taken->text != value)
                shown.emplace_back(at, value);
        }
        if (shown.empty())
            return book != nullptr;
        if (!book)
            book = std::make_shared<CellBook>(*kept[steps].book);
        for (const auto& [at, value] : shown)
            showText(*book, at, value);
        return true;
    }

    static QStringList state(const CellBook& book) { return bookState(book, true, true); }

    // What the seed did, to read a failure by.
    std::string story() const
    {
        std::ostringstream out;
        size_t w = 0;
        for (size_t k = 0; k < kept.size(); ++k) {
            for (; w < outside.size() && outside[w].steps == k; ++w)
                out << " [" << (outside[w].properties ? "property" : "outside") << " "
                    << outside[w].cells.size() << " cells]";
            if (k + 1 < kept.size())
                out << " " << kept[k + 1].command.toStdString();
        }
        return out.str();
    }

    testing::AssertionResult matches(size_t steps, const char* walk)
    {
        if (!expectedStates[steps])
            expectedStates[steps] = expected(steps);
        const std::shared_ptr<const CellBook> held = expectedStates[steps];
        if (sameBook(doc().book(), *held))
            return testing::AssertionSuccess();
        testing::AssertionResult same = sameState(state(doc().book()), state(*held));
        same << "\n  seed " << seed << ", " << walk << " to step " << steps << " of "
             << kept.size() - 1 << ":" << story();
        return same;
    }

    // The document as it stands now, kept.
    std::shared_ptr<const CellBook> now() const
    {
        return std::make_shared<const CellBook>(doc().book());
    }

    void runSeed()
    {
        rng.seed(unsigned(seed));
        window = seed % 2 == 0 ? lot : summary;
        activate(window);
        kept.clear();
        outside.clear();
        // Writes from the other window may have left steps of its own here.
        const int start = stack().index();
        last = now();
        kept.push_back({last, {}, QString(), last, properties()});
        const std::vector<Command> list = commands();
        int total = 0;
        for (const Command& c : list)
            total += c.weight;
        const int count = fewestCommands + pick(mostCommands - fewestCommands + 1);
        while (int(kept.size()) <= count) {
            if (chance(20))
                writeFromOutside();
            if (chance(15))
                doc().SetCurSheet(pick(doc().GetTotalSheets()));
            int roll = pick(total);
            const Command* c = list.data();
            for (; roll >= c->weight; ++c)
                roll -= c->weight;
            fillDropDowns();
            moves.clear();
            const int index = stack().index();
            const std::shared_ptr<const CellBook> before = last;
            const QMap<QString, QString> was = properties();
            c->run();
            prompt.answers.clear();
            activate(window);
            const int made = stack().index() - index;
            ASSERT_LE(made, 1) << c->name << " made " << made << " steps, seed " << seed;
            if (made == 1) {
                last = now();
                const bool appended = std::any_of(moves.begin(), moves.end(), [](const Shift& m) {
                    return m.sheets && m.count > 0;
                });
                const bool shown =
                    properties() != was || (appended && (c->name == std::string("追加表页") ||
                                                         c->name == std::string("汇总")));
                kept.push_back(
                    {last, moves, QString::fromUtf8(c->name), before, properties(), shown});
            } else {
                ASSERT_TRUE(moves.empty()) << c->name << " moved without a step";
                ASSERT_TRUE(sameBook(doc().book(), *last))
                    << c->name << " changed the worksheet without a step, seed " << seed;
            }
        }
        const size_t n = kept.size() - 1;
        expectedStates.assign(n + 1, nullptr);
        for (size_t k = n; k > 0; --k) {
            window->actionUndo->trigger();
            ASSERT_TRUE(matches(k - 1, "undo"));
        }
        ASSERT_EQ(stack().index(), start) << "seed " << seed;
        for (size_t k = 1; k <= n; ++k) {
            window->actionRedo->trigger();
            ASSERT_TRUE(matches(k, "redo"));
        }
        ASSERT_EQ(stack().index(), start + int(n)) << "seed " << seed;
        ASSERT_FALSE(window->actionRedo->isEnabled()) << "seed " << seed;
        // Back to where the seed began, for the next one.
        for (size_t k = n; k > 0; --k) {
            window->actionUndo->trigger();
            ASSERT_TRUE(matches(k - 1, "undo again"));
        }
    }

    void writeFromOutside()
    {
        const int kind = pick(100);
        // Specific remarks write the template and the remark library: seldom.
        if (kind < 35)
            fromOutside([this] { zoom(); });
        else if (kind < 70)
            fromOutside([this] { propertyFromOtherWindow(); }, true);
        else if (kind < 99)
            fromOutside([this] { dropDownItems(); });
        else
            fromOutside([this] { specificRemark(); });
    }
    // Runs a write from outside and keeps what it changed.
    void fromOutside(const std::function<void()>& write, bool properties = false)
    {
        const int index = stack().index();
        const QMap<QString, QString> was = this->properties();
        write();
        prompt.answers.clear();
        activate(window);
        ASSERT_EQ(stack().index(), index) << "a write from outside made a step, seed " << seed;
        Outside seenWrite = seen(*last, doc().book(), kept.size() - 1);
        const QMap<QString, QString> is = this->properties();
        for (auto it = is.begin(); it != is.end(); ++it)
            if (was.value(it.key()) != it.value())
                seenWrite.changed.insert(it.key(), it.value());
        if (seenWrite.cells.empty() && seenWrite.zooms.empty() && seenWrite.changed.isEmpty())
            return;
        last = now();
        seenWrite.properties = properties;
        outside.push_back(std::move(seenWrite));
    }

    // The project's properties by name.
    QMap<QString, QString> properties() const
    {
        QMap<QString, QString> values;
        const NameValueList lines(project->Properties());
        for (const QString& line : lines.lines())
            values.insert(NameValueList::nameOf(line), NameValueList::valueOf(line));
        return values;
    }

    ProjectFile* project = nullptr;
    QPointer<TformDocument> lot;
    QPointer<TformDocument> summary;
    QPointer<TformDocument> window;
    ClerkPrompt prompt;
    std::mt19937 rng;
    int seed = 0;
    int named = 0;
    std::vector<Shift> moves;
    std::vector<Kept> kept;
    std::vector<Outside> outside;
    // The clerk's lists the worksheets use, as the list file holds them.
    QMap<QString, QStringList> listItems;
    // The document after the last command or write.
    std::shared_ptr<const CellBook> last;
    // The states the walk must reach, by steps, as they are made.
    std::vector<std::shared_ptr<const CellBook>> expectedStates;
};

TEST_P(HistoryRandomWalk, EveryStepUndoesAndRedoesExactlyAmongWritesFromOutside)
{
    for (seed = GetParam(); seed < GetParam() + seedsPerRun && !HasFailure(); ++seed)
        runSeed();
}

INSTANTIATE_TEST_SUITE_P(Seeds, HistoryRandomWalk, testing::Range(0, seeds, seedsPerRun),
                         [](const testing::TestParamInfo<int>& info) {
                             return "From" + std::to_string(info.param);
                         });

} // namespace historywalk
