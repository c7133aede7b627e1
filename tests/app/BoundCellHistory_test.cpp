// Undo and redo of cells bound to a project property, through the program and the installed
// library, while the property changes from outside the worksheet's history: a step that binds
// or frees a cell gives it the text of the state it puts back, the window whose property
// update is undone gets back exactly what its cells held, and a property written since by
// other means, whatever its value, keeps it in the project and in every bound cell.
#include "ProgramSteps.h"
#include "ProgramTest.h"
#include "app/mainwindow/TformProjectPropertySet.h"
#include "core/CellNoteProps.h"
#include "core/NameValueList.h"
#include "core/TframeProjProp.h"
#include "support/ButtonTexts.h"
#include "worksheet/CellRules.h"
#include "worksheet/TformDocument.h"

#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <functional>
#include <random>

namespace {

const QString company = QStringLiteral("施工单位");
const QString site = QStringLiteral("工程名称");

// The first cell of sheet 0 that shows property.
std::optional<Spot> boundTo(CellDocument& doc, const QString& property)
{
    for (const auto& [spot, note] : notesOf(doc))
        if (NameValueList::fromText(note).value(QStringLiteral("Type")) == property)
            return spot;
    return std::nullopt;
}

// The first cell of sheet 0 that holds text.
std::optional<Spot> holding(CellDocument& doc, const QString& text)
{
    for (int row = 0; row < doc.GetRows(0); ++row)
        for (int col = 0; col < doc.GetCols(0); ++col)
            if (doc.GetCellString(col, row, 0) == text)
                return Spot{col, row};
    return std::nullopt;
}

class BoundCellHistory : public ProgramTest
{
public:
    void SetUp() override
    {
        ProgramTest::SetUp();
        ASSERT_NE(newProject(*program, tj, {{company, QStringLiteral("一建公司")}}), nullptr);
        project = program->content->ActiveProject();
        ASSERT_EQ(project->GetProperty(company), QStringLiteral("一建公司"));
        other = addFromTemplate(*program, lotTemplate);
        window = addFromTemplate(*program, excavation);
        ASSERT_TRUE(other && window);
        activate(*window);
    }

    CellDocument& doc() const { return docOf(*window); }
    Cell cellAt(Spot at) const { return doc().cell(at.col, at.row, 0); }
    Spot cellOf(const std::optional<Spot>& found, const char* what)
    {
        if (!found)
            ADD_FAILURE() << "no " << what << " in the worksheet";
        return found.value_or(Spot{0, 0});
    }
    // The value cell of the row labelled 检验批部位: empty, writable, without a note.
    Spot plainCell()
    {
        const Spot label = cellOf(holding(doc(), QStringLiteral("检验批部位")), "检验批部位");
        int c1, r1, c2, r2;
        doc().GetMergeRange(label.col, label.row, 0, c1, r1, c2, r2);
        return Spot{c2 + 1, label.row};
    }
    // The first empty cell with a maximum and a minimum.
    Spot measuredCell()
    {
        for (const auto& [spot, note] : notesOf(doc()))
            if (limitOf(note, QStringLiteral("max")) && limitOf(note, QStringLiteral("min")) &&
                doc().GetCellString(spot.col, spot.row, 0).isEmpty())
                return spot;
        return cellOf(std::nullopt, "measured cell");
    }
    Spot titleCell() { return cellOf(holding(doc(), excavation), "title"); }
    Spot companyCell() { return cellOf(boundTo(doc(), company), "施工单位 cell"); }

    void activate(TformDocument& w)
    {
        program->main->mdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w.parentWidget()));
        QApplication::setActiveWindow(program->main.get());
        w.docCell->setFocus();
    }
    void undo() { QTest::keyClick(window->docCell, Qt::Key_Z, Qt::ControlModifier); }
    void redo() { QTest::keyClick(window->docCell, Qt::Key_Y, Qt::ControlModifier); }
    // Ctrl+Z or Ctrl+Y in w.
    void historyKey(TformDocument& w, Qt::Key key)
    {
        activate(w);
        QTest::keyClick(w.docCell, key, Qt::ControlModifier);
        activate(*window);
    }
    bool undoAll()
    {
        for (int k = 0; k < 20 && window->actionUndo->isEnabled(); ++k)
            undo();
        return !window->actionUndo->isEnabled();
    }

    // 设置为工程属性 on the cell, property chosen.
    void bind(Spot at, const QString& property = company)
    {
        clickCell(*window, at.col, at.row);
        ScriptedPrompt prompt;
        prompt.onDialog([property](QDialog& dialog) {
            auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("cbbProjPropList"));
            combo->setCurrentIndex(combo->findText(property));
            return ScriptedPrompt::click(dialog, ButtonText::ok);
        });
        window->actionCellAsProjectProp->trigger();
    }
    // 格式复制 of from, 格式粘贴 onto to.
    void formatCopy(Spot from, Spot to)
    {
        clickCell(*window, from.col, from.row);
        window->mnuFormattedCopy->trigger();
        clickCell(*window, to.col, to.row);
        window->mnuFormattedPaste->trigger();
        window->docCell->setFocus();
    }
    // 施工单位 changed through the main window's 工程属性 (its command, as the action runs it).
    void changeInProperties(const QString& value) { setInProperties(company, value); }
    void setInProperties(const QString& property, const QString& value)
    {
        ScriptedPrompt prompt;
        prompt.onDialog([property, value](QDialog& dialog) {
            auto& set = dynamic_cast<TformProjectPropertySet&>(dialog);
            TframeProjProp& grid = *set.frmProjProp;
            for (int row = 0; row < grid.RowCount(); ++row)
                if (grid.RowName(row) == property)
                    grid.SetRowValue(row, value);
            return ScriptedPrompt::click(dialog, QStringLiteral("确定(O)"));
        });
        TformProjectPropertySet::Execute(*program->main->Controller(), program->main.get());
        activate(*window);
    }
    // 施工单位 typed into the other worksheet, with 是 to the property update.
    void changeInOtherWindow(const QString& value) { typeInOtherWindow(company, value); }
    // value typed into the other worksheet's cell bound to property, with 是.
    void typeInOtherWindow(const QString& property, const QString& value)
    {
        typeWithYes(*other, cellOf(boundTo(docOf(*other), property), "bound cell"), value);
    }
    // value typed into a cell of w, with 是 to the property update.
    void typeWithYes(TformDocument& w, Spot at, const QString& value)
    {
        activate(w);
        {
            ScriptedPrompt prompt;
            prompt.pressButton(ButtonText::yes);
            type(w, at.col, at.row, value);
        }
        activate(*window);
    }
    // Whether every unlocked bound cell of both worksheets shows the project's value.
    testing::AssertionResult showTheProject()
    {
        testing::AssertionResult result = testing::AssertionSuccess();
        bool agree = true;
        for (TformDocument* w : {window.data(), other.data()}) {
            const CellDocument& d = docOf(*w);
            for (int s = 0; s < d.GetTotalSheets(); ++s) {
                for (const auto& [key, cell] : d.sheet(s)->cells()) {
                    const QString name = CellRules::PropertySource(cell);
                    if (name.isEmpty() || cell.text == project->GetProperty(name))
                        continue;
                    if (agree)
                        result = testing::AssertionFailure();
                    agree = false;
                    result << "\n  " << (w == window ? "this" : "the other") << " worksheet, sheet "
                           << s << " cell " << CellSheet::colOf(key) << "," << CellSheet::rowOf(key)
                           << " shows " << cell.text.toStdString() << ", " << name.toStdString()
                           << " is " << project->GetProperty(name).toStdString();
                }
            }
        }
        return result;
    }

    ProjectFile* project = nullptr;
    QPointer<TformDocument> window;
    QPointer<TformDocument> other;
};

TEST_F(BoundCellHistory, UndoingABindingGivesTheCellItsOwnTextBackAndRedoingItTheProjects)
{
    using Change = void (BoundCellHistory::*)(const QString&);
    struct Route
    {
        const char* name;
        Change change;
    };
    const Route routes[] = {{"工程属性", &BoundCellHistory::changeInProperties},
                            {"another worksheet", &BoundCellHistory::changeInOtherWindow}};
    const Spot source = companyCell();
    struct Command
    {
        const char* name;
        Spot target;
        // 12 typed first.
        bool typed;
        std::function<void(Spot)> run;
    };
    const Command commands[] = {
        {"设置为工程属性 on a typed value", plainCell(), true, [&](Spot at) { bind(at); }},
        {"设置为工程属性 on the merged title", titleCell(), false, [&](Spot at) { bind(at); }},
        {"格式粘贴 of a bound cell onto a measured one", measuredCell(), false,
         [&](Spot at) { formatCopy(source, at); }},
    };
    int round = 0;
    for (const Command& command : commands) {
        for (const Route& route : routes) {
            SCOPED_TRACE(std::string(command.name) + ", changed through " + route.name);
            const QString changed = QStringLiteral("Corp%1").arg(++round);
            const Spot at = command.target;
            const Cell start = cellAt(at);
            if (command.typed)
                type(*window, at.col, at.row, QStringLiteral("12"));
            const Cell before = cellAt(at);
            command.run(at);
            ASSERT_EQ(CellNoteProps::GetCellPropertyName(doc(), 0, at.col, at.row), company);
            (this->*route.change)(changed);
            ASSERT_EQ(project->GetProperty(company), changed);
            ASSERT_EQ(cellAt(at).text, changed) << "the refresh reached the bound cell";

            undo();
            EXPECT_EQ(cellAt(at), before) << cellAt(at).text.toStdString();
            redo();
            EXPECT_EQ(cellAt(at).text, changed) << "bound again, it shows what was written since";
            ASSERT_TRUE(undoAll());
            EXPECT_EQ(cellAt(at), start) << cellAt(at).text.toStdString();
        }
    }
}

// A step binds the 施工单位 cell otherwise where it stands (to 工程名称, or a 格式粘贴 of an
// unbound cell frees it); 施工单位 changes meanwhile. Undo binds the cell to 施工单位 again
// and it shows the project's value, as the other bound cells do; a locked cell keeps its text.
// Redo shows the value of the property the step bound, as it is then.
TEST_F(BoundCellHistory, UndoingARebindingInPlaceShowsTheProjectsValue)
{
    const QString site = QStringLiteral("工程名称");
    const Spot plain = plainCell();
    struct Route
    {
        const char* name;
        void (BoundCellHistory::*change)(const QString& property, const QString& value);
    };
    const Route routes[] = {{"工程属性", &BoundCellHistory::setInProperties},
                            {"another worksheet", &BoundCellHistory::typeInOtherWindow}};
    struct Command
    {
        const char* name;
        bool locked;
        std::function<void(Spot)> run;
    };
    const Command commands[] = {
        {"设置为工程属性 工程名称", false, [&](Spot at) { bind(at, site); }},
        {"设置为工程属性 工程名称 on a locked cell", true, [&](Spot at) { bind(at, site); }},
        {"格式粘贴 of an unbound cell", false,
         [&](Spot at) {
             type(*window, plain.col, plain.row, QStringLiteral("own"));
             formatCopy(plain, at);
         }},
    };
    const Spot at = companyCell();
    int round = 0;
    for (const Command& command : commands) {
        for (const Route& route : routes) {
            SCOPED_TRACE(std::string(command.name) + ", changed through " + route.name);
            if (command.locked) {
                clickCell(*window, at.col, at.row);
                window->actionCellLock->trigger();
            }
            const Cell before = cellAt(at);
            ASSERT_EQ(before.text, project->GetProperty(company));
            command.run(at);
            const Cell rebound = cellAt(at);
            ASSERT_NE(CellNoteProps::GetCellPropertyName(doc(), 0, at.col, at.row), company);
            const QString changed = QStringLiteral("NewCorp%1").arg(++round);
            (this->*route.change)(company, changed);
            ASSERT_EQ(project->GetProperty(company), changed);
            ASSERT_EQ(cellAt(at), rebound) << "the refresh passed the cell by";

            undo();
            EXPECT_EQ(CellNoteProps::GetCellPropertyName(doc(), 0, at.col, at.row), company);
            EXPECT_EQ(cellAt(at).text, command.locked ? before.text : changed);
            redo();
            EXPECT_EQ(cellAt(at), rebound) << cellAt(at).text.toStdString();
            undo();
            EXPECT_EQ(cellAt(at).text, command.locked ? before.text : changed) << "undone again";

            // The property the step bound changes while the step is undone.
            const QString bound = CellRules::PropertySource(rebound);
            if (!bound.isEmpty()) {
                const QString renamed = QStringLiteral("Site%1").arg(round);
                (this->*route.change)(bound, renamed);
                ASSERT_EQ(project->GetProperty(bound), renamed);
                redo();
                EXPECT_EQ(cellAt(at).text, renamed);
                undo();
            }
            ASSERT_TRUE(undoAll());
            EXPECT_EQ(cellAt(at).text, changed);
        }
    }
}

TEST_F(BoundCellHistory, RedoingAPasteThatFreesABoundCellGivesThePastedText)
{
    const Spot plain = plainCell();
    const Spot bound = companyCell();
    int round = 0;
    for (auto change :
         {&BoundCellHistory::changeInProperties, &BoundCellHistory::changeInOtherWindow}) {
        SCOPED_TRACE(round);
        type(*window, plain.col, plain.row, QStringLiteral("own"));
        formatCopy(plain, bound);
        const Cell pasted = cellAt(bound);
        ASSERT_EQ(pasted.text, QStringLiteral("own"));
        undo();
        ASSERT_EQ(CellNoteProps::GetCellPropertyName(doc(), 0, bound.col, bound.row), company);
        const QString changed = QStringLiteral("Corp%1").arg(++round);
        (this->*change)(changed);
        ASSERT_EQ(cellAt(bound).text, changed);

        redo();
        EXPECT_EQ(cellAt(bound), pasted) << cellAt(bound).text.toStdString();
        ASSERT_TRUE(undoAll());
    }
}

TEST_F(BoundCellHistory, UndoingAPropertyUpdateGivesThisWindowsCellItsTextBack)
{
    const Spot bound = companyCell();
    const Spot otherBound = cellOf(boundTo(docOf(*other), company), "施工单位 cell");
    const auto otherShows = [&] {
        return docOf(*other).GetCellString(otherBound.col, otherBound.row, 0);
    };
    struct Command
    {
        const char* name;
        std::function<void()> run;
    };
    const Command commands[] = {
        {"typed", [&] { type(*window, bound.col, bound.row, QStringLiteral("name11")); }},
        {"√",
         [&] {
             clickCell(*window, bound.col, bound.row);
             program->main->btnCorrect->trigger();
             window->docCell->setFocus();
         }},
    };
    for (const Command& command : commands) {
        SCOPED_TRACE(command.name);
        const QString old = project->GetProperty(company);
        // The cell's own text: neither the property nor a lock (否, 否).
        {
            ScriptedPrompt prompt;
            prompt.pressButton(ButtonText::no);
            prompt.pressButton(ButtonText::no);
            type(*window, bound.col, bound.row, QStringLiteral("own3"));
        }
        const Cell own = cellAt(bound);
        ASSERT_EQ(own.text, QStringLiteral("own3"));
        ASSERT_EQ(project->GetProperty(company), old);
        {
            ScriptedPrompt prompt;
            prompt.pressButton(ButtonText::yes);
            command.run();
        }
        const Cell updated = cellAt(bound);
        ASSERT_NE(updated.text, own.text);
        ASSERT_EQ(project->GetProperty(company), updated.text);
        ASSERT_EQ(otherShows(), updated.text);

        undo();
        EXPECT_EQ(cellAt(bound), own) << cellAt(bound).text.toStdString();
        EXPECT_EQ(project->GetProperty(company), old);
        EXPECT_EQ(otherShows(), old) << "other worksheets follow the project";
        redo();
        EXPECT_EQ(cellAt(bound), updated) << cellAt(bound).text.toStdString();
        EXPECT_EQ(project->GetProperty(company), updated.text);
        EXPECT_EQ(otherShows(), updated.text);
        ASSERT_TRUE(undoAll());
    }
}

// Another worksheet changes 工程名称 (是): this window's bound cells are shown anew, and one
// that held a text of its own gets back exactly the project's value it had before the step
// that typed or cleared it. Undo and then redo show what the window showed before the undo.
TEST_F(BoundCellHistory, RedoAfterARefreshShowsWhatTheWindowShowedBeforeTheUndo)
{
    const Spot bound = companyCell();
    struct Command
    {
        const char* name;
        std::function<void()> run;
    };
    const Command commands[] = {
        {"typed, 否 to both questions",
         [&] {
             ScriptedPrompt prompt;
             prompt.pressButton(ButtonText::no);
             prompt.pressButton(ButtonText::no);
             type(*window, bound.col, bound.row, QStringLiteral("12"));
         }},
        {"Delete",
         [&] {
             clickCell(*window, bound.col, bound.row);
             QTest::keyClick(window->docCell, Qt::Key_Delete);
         }},
    };
    int round = 0;
    for (const Command& command : commands) {
        SCOPED_TRACE(command.name);
        const Cell shown = cellAt(bound);
        ASSERT_EQ(shown.text, project->GetProperty(company));
        command.run();
        ASSERT_NE(cellAt(bound).text, shown.text);
        typeInOtherWindow(QStringLiteral("工程名称"), QStringLiteral("Site%1").arg(++round));
        ASSERT_EQ(cellAt(bound), shown) << "the refresh";

        undo();
        EXPECT_EQ(cellAt(bound), shown) << cellAt(bound).text.toStdString();
        redo();
        EXPECT_EQ(cellAt(bound), shown) << cellAt(bound).text.toStdString();
        ASSERT_TRUE(undoAll());
    }
}

// A bound cell that an undo puts back (a row, a column or a page deleted) shows the project's
// value as it is then, changed meanwhile in another worksheet, as the cells that stayed do;
// so do a redo and a second undo.
TEST_F(BoundCellHistory, ABoundCellPutBackShowsTheProjectsValue)
{
    {
        ScriptedPrompt full;
        full.pressButton(ButtonText::yes);
        program->main->mnuFullEdit->trigger();
        activate(*window);
    }
    const Spot bound = companyCell();
    struct Command
    {
        const char* name;
        int sheet;
        std::function<void()> run;
    };
    const auto action = [this](const char* name) {
        return window->findChild<QAction*>(QString::fromLatin1(name));
    };
    const Command commands[] = {
        {"删除行", 0, [&] { action("mnuDeleteRow")->trigger(); }},
        {"删除列", 0, [&] { action("mnuDeleteCol")->trigger(); }},
        {"删除表页", 1,
         [&] {
             ScriptedPrompt prompt;
             prompt.pressButton(ButtonText::yes);
             window->docCellMenuCommand(1041);
         }},
    };
    // A second page, from the template.
    window->docCellMenuCommand(1042);
    ASSERT_EQ(doc().GetTotalSheets(), 2);
    const int start = window->docCell->undoStack()->index();
    int round = 0;
    for (const Command& command : commands) {
        SCOPED_TRACE(command.name);
        doc().SetCurSheet(command.sheet);
        clickCell(*window, bound.col, bound.row);
        const int steps = window->docCell->undoStack()->index();
        command.run();
        ASSERT_EQ(window->docCell->undoStack()->index(), steps + 1);
        ASSERT_FALSE(doc().GetTotalSheets() > command.sheet &&
                     CellNoteProps::GetCellPropertyName(doc(), command.sheet, bound.col,
                                                        bound.row) == company)
            << "the bound cell is gone";
        const QString value = QStringLiteral("Corp%1").arg(++round);
        changeInOtherWindow(value);
        ASSERT_EQ(project->GetProperty(company), value);

        const auto shows = [&] { return doc().GetCellString(bound.col, bound.row, command.sheet); };
        undo();
        EXPECT_EQ(shows(), value);
        redo();
        undo();
        EXPECT_EQ(shows(), value) << "undone again";
        EXPECT_EQ(doc().GetCellString(bound.col, bound.row, 0), value) << "the first page";
        while (window->docCell->undoStack()->index() > start)
            undo();
    }
}

// 施工单位 typed with 是, then the property written from outside: back to its old value in
// another worksheet or in 工程属性 (undo and redo then leave the project as that write left it),
// or 工程名称 changed there while the entry is undone (the project's refresh of this window's
// bound cells leaves the redo whole). Each time the project and every bound cell agree.
TEST_F(BoundCellHistory, UndoAndRedoOfAPropertyUpdateAgreeWithWritesFromOutside)
{
    const Spot bound = companyCell();
    // Keys type Latin letters only.
    setInProperties(company, QStringLiteral("Corp0"));
    // A second cell on 施工单位, with a text of its own while the entry is undone.
    const Spot second = plainCell();
    bind(second);
    const int start = window->docCell->undoStack()->index();
    struct Case
    {
        const char* name;
        // The old value written back (A-B-A), or 工程名称 changed while undone.
        bool oldValueBack;
        std::function<void(const QString& property, const QString& value)> write;
    };
    const Case cases[] = {
        {"A-B-A through another worksheet", true,
         [&](const QString& p, const QString& v) { typeInOtherWindow(p, v); }},
        {"A-B-A through 工程属性", true,
         [&](const QString& p, const QString& v) { setInProperties(p, v); }},
        {"a refresh through another worksheet", false,
         [&](const QString& p, const QString& v) { typeInOtherWindow(p, v); }},
        {"a refresh through 工程属性", false,
         [&](const QString& p, const QString& v) { setInProperties(p, v); }},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++round;
        const QString old = project->GetProperty(company);
        const QString own = QStringLiteral("own%1").arg(round);
        if (!c.oldValueBack) {
            ScriptedPrompt prompt;
            prompt.pressButton(ButtonText::no);
            prompt.pressButton(ButtonText::no);
            type(*window, second.col, second.row, own);
        }
        const QString fresh = QStringLiteral("Corp%1").arg(round);
        typeWithYes(*window, bound, fresh);
        ASSERT_EQ(project->GetProperty(company), fresh);
        ASSERT_TRUE(showTheProject());

        if (c.oldValueBack) {
            c.write(company, old);
            ASSERT_EQ(project->GetProperty(company), old);
            ASSERT_TRUE(showTheProject());
            undo();
            EXPECT_EQ(project->GetProperty(company), old);
            EXPECT_TRUE(showTheProject()) << "undone";
            redo();
            EXPECT_EQ(project->GetProperty(company), old) << "the other write's 是 holds";
            EXPECT_TRUE(showTheProject()) << "redone";
        } else {
            undo();
            EXPECT_EQ(project->GetProperty(company), old);
            EXPECT_EQ(cellAt(bound).text, old);
            EXPECT_EQ(cellAt(second).text, own) << "its own text back";
            c.write(site, QStringLiteral("Site%1").arg(round));
            ASSERT_EQ(cellAt(second).text, old) << "the refresh";
            redo();
            EXPECT_EQ(project->GetProperty(company), fresh);
            EXPECT_TRUE(showTheProject()) << "redone";
        }
        while (window->docCell->undoStack()->index() > start)
            undo();
        ASSERT_TRUE(showTheProject());
    }
}

// Entries with 是 in both worksheets (often of a value the property had before), 工程属性
// writes, Ctrl+Z and Ctrl+Y in either worksheet, in a random order from a fixed seed: after
// each of them the project and every unlocked bound cell agree.
TEST_F(BoundCellHistory, RandomUndoAndRedoKeepEveryBoundCellOnTheProjectsValue)
{
    const QStringList properties = {company, QStringLiteral("项目经理")};
    const QStringList values = {QStringLiteral("Alpha"), QStringLiteral("Beta"),
                                QStringLiteral("Gamma")};
    std::mt19937 rng(20261214);
    const auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
    TformDocument* const windows[] = {window.data(), other.data()};
    std::string story;
    for (int k = 0; k < 80 && !HasFailure(); ++k) {
        TformDocument& w = *windows[pick(2)];
        const char* where = &w == window ? "here" : "there";
        const QString property = properties[pick(int(properties.size()))];
        const int roll = pick(10);
        if (roll < 4) {
            const Spot at = cellOf(boundTo(docOf(w), property), "bound cell");
            const QString shown = docOf(w).GetCellString(at.col, at.row, 0);
            QString value = values[pick(int(values.size()))];
            if (value == shown)
                value = values[(values.indexOf(value) + 1) % values.size()];
            story += " " + property.toStdString() + "=" + value.toStdString() + " " + where;
            typeWithYes(w, at, value);
        } else if (roll < 9) {
            const bool undoing = roll < 7;
            story += std::string(undoing ? " Ctrl+Z " : " Ctrl+Y ") + where;
            historyKey(w, undoing ? Qt::Key_Z : Qt::Key_Y);
        } else {
            const QString value = values[pick(int(values.size()))];
            story += " 工程属性 " + property.toStdString() + "=" + value.toStdString();
            setInProperties(property, value);
        }
        ASSERT_TRUE(showTheProject()) << story;
    }
}

} // namespace
