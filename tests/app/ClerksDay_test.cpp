// A clerk's day through the real windows and the installed library: a new project with two
// disciplines, three worksheets filled cell by cell, saved, the program started again and
// the project reopened from its file.
#include "ProgramSteps.h"
#include "ProgramTest.h"
#include "app/mainwindow/TformMain.h"
#include "archive/TFlexCompress.h"
#include "core/CellNoteProps.h"
#include "core/CenterController.h"
#include "core/NodeTree.h"
#include "core/ProjectFile.h"
#include "core/TformInputQuery.h"
#include "navigator/TformContent.h"
#include "platform/cell/CellDocument.h"
#include "platform/cellview/TCell.h"
#include "platform/text/Gb18030.h"
#include "support/ScriptedPrompt.h"
#include "worksheet/DocumentInputAids.h"
#include "worksheet/TformDocument.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDate>
#include <QFile>
#include <QMdiArea>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sstream>

namespace {

// Bit 0 of the discipline mask, combined with tj when the project is created and compared with
// CheckMask after the restart.
constexpr int jsdw = 1 << 0;

const QString backfill = QStringLiteral("土方回填检验批质量验收记录");

// What the clerk typed or picked, by cell, to be found again after the restart.
using Entries = std::map<Spot, QString>;

// The cell's text after typing value: the installed settings sign numbers on their own line.
QString shown(TformDocument& window, Spot cell, const QString& value)
{
    // For a negative value only the digits are expected at the end of the text, since the sign
    // sits on a line of its own. For example, "-2.5" must end the text as "2.5".
    const QString text = docOf(window).GetCellString(cell.col, cell.row, 0);
    EXPECT_TRUE(text.endsWith(value.startsWith(QLatin1Char('-')) ? value.mid(1) : value))
        << text.toStdString();
    return text;
}

// Types a value inside the limits into the first two measured cells of each row; with
// bad, the second one of the last row gets a value above its maximum. Returns that cell.
std::optional<Spot> fillMeasured(TformDocument& window, Entries& entries, bool bad)
{
    // perRow counts the measured cells already typed in each row. The post-increment runs only for
    // cells that have both limits, so the third and later such cells in a row are skipped.
    std::map<int, int> perRow;
    std::optional<Spot> last;
    for (const auto& [cell, note] : notesOf(docOf(window))) {
        const std::optional<double> max = limitOf(note, QStringLiteral("max"));
        const std::optional<double> min = limitOf(note, QStringLiteral("min"));
        if (!max || !min || perRow[cell.row]++ >= 2)
            continue;
        // The value is the midpoint of the limits. For example, min 0 and max 10 gives "5", and
        // min -50 and max 50 gives "0".
        const QString value = QString::number((*max + *min) / 2);
        type(window, cell.col, cell.row, value);
        entries[cell] = shown(window, cell, value);
        // Only cells with a positive maximum can become the bad cell. Since notes are visited in
        // order, the last such typed cell wins.
        if (*max > 0)
            last = cell;
    }
    // Without bad, the cells are filled but no cell is returned.
    if (!bad || !last)
        return std::nullopt;
    // The bad value is the maximum plus one, for example 51 for a maximum of 50. It overwrites the
    // entry typed before.
    const std::optional<double> max = limitOf(notesOf(docOf(window))[*last], QStringLiteral("max"));
    const QString value = QString::number(*max + 1);
    type(window, last->col, last->row, value);
    entries[*last] = shown(window, *last, value);
    return last;
}

// Picks a date for the cell named 日期1 in the calendar that selecting it opens.
void pickDate(TformDocument& window, Entries& entries)
{
    for (const auto& [cell, note] : notesOf(docOf(window))) {
        // The date cell is found by its note, not by its position.
        if (!note.contains(QStringLiteral("name=日期1")))
            continue;
        // Selecting the cell opens the input aids' calendar. Emitting clicked picks the date just
        // as a click on the calendar would.
        clickCell(window, cell.col, cell.row);
        QCalendarWidget* calendar = window.inputAids->calPicker;
        ASSERT_TRUE(calendar->isVisible());
        emit calendar->clicked(QDate(2026, 12, 12));
        const QString text = docOf(window).GetCellString(cell.col, cell.row, 0);
        // The picked date is written in Chinese year-month-day form.
        EXPECT_EQ(text, QStringLiteral("2026年12月12日"));
        entries[cell] = text;
        return;
    }
    ADD_FAILURE() << "no date cell";
}

// Ticks the first check box cell.
void tickBox(TformDocument& window, Entries& entries)
{
    CellDocument& doc = docOf(window);
    for (int row = 0; row < doc.GetRows(0); ++row) {
        for (int col = 0; col < doc.GetCols(0); ++col) {
            // Cells of type 4 are the check boxes, and the first one in row-major order is used.
            if (doc.GetCellType(col, row, 0) != 4)
                continue;
            clickCell(window, col, row);
            // One click ticks the box, which stores "1".
            EXPECT_EQ(doc.GetCellString(col, row, 0), QStringLiteral("1"));
            entries[{col, row}] = QStringLiteral("1");
            return;
        }
    }
    ADD_FAILURE() << "no check box";
}

// The cells bound to a project property hold its value.
int checkPropertyCells(TformDocument& window, ProjectFile& project, const QString& name)
{
    CellDocument& doc = docOf(window);
    int found = 0;
    for (int row = 0; row < doc.GetRows(0); ++row) {
        for (int col = 0; col < doc.GetCols(0); ++col) {
            // The property a cell is bound to is read from its note. The return value lets callers
            // require at least one bound cell.
            if (CellNoteProps::GetCellPropertyName(doc, 0, col, row) != name)
                continue;
            ++found;
            EXPECT_EQ(doc.GetCellString(col, row, 0), project.GetProperty(name))
                << col << "," << row;
        }
    }
    return found;
}

void checkEntries(TformDocument& window, const Entries& entries)
{
    // Each cell must show again exactly the text recorded when it was typed.
    for (const auto& [cell, text] : entries)
        EXPECT_EQ(docOf(window).GetCellString(cell.col, cell.row, 0), text)
            << cell.col << "," << cell.row;
}

// The worksheet node titled title (its template node bears the same title).
int iconOf(Program& program, TformDocument& window)
{
    // A missing node gives -1, so the icon checks fail instead of crashing.
    QTreeWidgetItem* node = worksheetNode(program, window.title);
    return node ? node->data(0, NodeImageRole).toInt() : -1;
}

using ClerksDay = ProgramTest;

} // namespace

TEST_F(ClerksDay, NewProjectThreeWorksheetsSavedAndReopenedAfterARestart)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("一号楼.kpj"));
    const std::map<QString, QString> properties = {
        {QStringLiteral("工程名称"), QStringLiteral("一号楼")},
        {QStringLiteral("施工单位"), QStringLiteral("建工集团")},
        {QStringLiteral("工程地点"), QStringLiteral("南山区")}};
    Entries registrationEntries;
    Entries excavationEntries;
    Entries backfillEntries;
    std::optional<Spot> badCell;

    {
        // The new project has two disciplines and the three properties. The prompt below stays
        // alive for the whole block and later answers the save dialog.
        ProjectFile* project = newProject(*program, jsdw | tj, properties);
        ASSERT_NE(project, nullptr);
        ScriptedPrompt prompt;
        for (const auto& [name, value] : properties)
            EXPECT_EQ(project->GetProperty(name), value) << name.toStdString();

        TformDocument* first = addFromTemplate(*program, registration);
        ASSERT_NE(first, nullptr);
        // Bound cells are filled from the project properties when the worksheet is created from
        // its template.
        EXPECT_GT(checkPropertyCells(*first, *project, QStringLiteral("工程名称")), 0);
        EXPECT_GT(checkPropertyCells(*first, *project, QStringLiteral("工程地点")), 0);
        tickBox(*first, registrationEntries);

        TformDocument* second = addFromTemplate(*program, excavation);
        ASSERT_NE(second, nullptr);
        EXPECT_GT(checkPropertyCells(*second, *project, QStringLiteral("施工单位")), 0);
        fillMeasured(*second, excavationEntries, false);
        // pickVerdict may find no verdict cell, and then nothing is recorded.
        if (const std::optional<Spot> verdict = pickVerdict(*second))
            excavationEntries[*verdict] = QStringLiteral("√");
        pickDate(*second, excavationEntries);
        EXPECT_TRUE(second->Jj());

        TformDocument* third = addFromTemplate(*program, backfill);
        ASSERT_NE(third, nullptr);
        // The out-of-limit value marks its cell qualified=false and makes Jj false for the third
        // worksheet, while the second stays true.
        badCell = fillMeasured(*third, backfillEntries, true);
        ASSERT_TRUE(badCell);
        EXPECT_EQ(CellNoteProps::GetCellNoteValue(docOf(*third), 0, badCell->col, badCell->row,
                                                  QStringLiteral("qualified")),
                  QStringLiteral("false"));
        EXPECT_FALSE(third->Jj());
        // The tree icons differ between the failing and the passing worksheet. The same two values
        // are checked again after the restart.
        EXPECT_EQ(iconOf(*program, *third), 11);
        EXPECT_EQ(iconOf(*program, *second), 2);

        for (TformDocument* window : {first, second, third})
            ASSERT_EQ(window->SaveDocument(false), 1);
        prompt.answerFile(path);
        ASSERT_EQ(project->Save(false), 1);
        ASSERT_EQ(project->Close(), 1);
        // Deferred deletes are run so that the closed windows are destroyed before start().
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ASSERT_TRUE(QFileInfo(path).size() > 0);

    // The restart: a fresh main window and navigator open the file.
    start();
    ASSERT_TRUE(program->content->OpenProject(path));
    ProjectFile* project = program->content->ActiveProject();
    ASSERT_NE(project, nullptr);
    // The discipline mask comes back from the file unchanged.
    EXPECT_EQ(program->content->CheckMask(), jsdw | tj);
    for (const auto& [name, value] : properties)
        EXPECT_EQ(project->GetProperty(name), value) << name.toStdString();

    TformDocument* first = reopen(*program, registration);
    TformDocument* second = reopen(*program, excavation);
    TformDocument* third = reopen(*program, backfill);
    ASSERT_TRUE(first && second && third);
    checkEntries(*first, registrationEntries);
    checkEntries(*second, excavationEntries);
    checkEntries(*third, backfillEntries);
    EXPECT_GT(checkPropertyCells(*first, *project, QStringLiteral("工程名称")), 0);
    EXPECT_TRUE(second->Jj());
    EXPECT_FALSE(third->Jj());
    EXPECT_EQ(CellNoteProps::GetCellNoteValue(docOf(*third), 0, badCell->col, badCell->row,
                                              QStringLiteral("qualified")),
              QStringLiteral("false"));
    EXPECT_EQ(iconOf(*program, *third), 11);
    EXPECT_EQ(iconOf(*program, *second), 2);
    ASSERT_EQ(project->Close(), 1);
}

// A project property changed from a bound cell reaches the project's file at once: the
// change survives a project that is never saved again.
TEST_F(ClerksDay, PropertyChangedFromABoundCellIsWrittenAtOnce)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("二号楼.kpj"));
    {
        ScriptedPrompt prompt;
        // Only box 0 is forced on. The other boxes keep their default state.
        prompt.onDialog([](QDialog& dialog) {
            const QList<QCheckBox*> boxes = dialog.findChildren<QCheckBox*>();
            if (!boxes.isEmpty() && !boxes[0]->isChecked())
                clickBox(boxes[0]);
            return ScriptedPrompt::click(dialog, QStringLiteral("下一步(&N)"));
        });
        prompt.pressButton(QStringLiteral("确定(&O)"));
        ASSERT_TRUE(program->content->NewProject());
    }
    ProjectFile* project = program->content->ActiveProject();
    ASSERT_NE(project, nullptr);
    {
        // The project is saved once now, so it has a file and working copy that the property
        // change must reach with no further save.
        ScriptedPrompt prompt;
        prompt.answerFile(path);
        ASSERT_EQ(project->Save(false), 1);
    }
    TformDocument* window = addFromTemplate(*program, registration);
    ASSERT_NE(window, nullptr);
    std::optional<Spot> bound;
    // The !bound condition keeps the first cell whose note binds it to 工程名称.
    for (const auto& [cell, note] : notesOf(docOf(*window)))
        if (!bound && note.contains(QStringLiteral("Type=工程名称")))
            bound = cell;
    ASSERT_TRUE(bound);
    {
        ScriptedPrompt prompt;
        // Typing into the bound cell asks a question, and 是(&Y) is pressed to confirm the property
        // change.
        prompt.pressButton(QStringLiteral("是(&Y)"));
        type(*window, bound->col, bound->row, QStringLiteral("Tower 2 East"));
    }
    EXPECT_EQ(project->GetProperty(QStringLiteral("工程名称")), QStringLiteral("Tower 2 East"));

    // Both the saved file and the working copy are opened as archives. Their "properties" entry is
    // decoded from GB18030 to UTF-8 and must hold the new value.
    for (const QString& archivePath : {path, project->GetWorkingCopy()}) {
        TFlexCompress archive;
        archive.FileName = QFile::encodeName(archivePath).toStdString();
        archive.OpenArchive(TFlexCompress::fmOpenRead);
        std::ostringstream data;
        archive.ExtractToStream("properties", data);
        archive.CloseArchive();
        EXPECT_NE(QString::fromStdString(Gb18030::toUtf8(data.str()))
                      .indexOf(QStringLiteral("工程名称=Tower 2 East")),
                  -1)
            << archivePath.toStdString();
    }
    // Both modified flags are cleared so the project is closed without saving again, as the test's
    // title requires.
    window->SetModified(false);
    project->SetModified(false);
    ASSERT_EQ(project->Close(), 1);
}
