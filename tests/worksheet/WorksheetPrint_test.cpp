/*
 * Checks how a worksheet is printed and what printing leaves behind. WorksheetPrintJob turns each
 * print command into a CellPrintJob::Document, whose scope, scale, margins, centring and frame
 * options are checked against the document's own setup. The window's print actions are then driven
 * to real PDF files through ScriptedPrompt, and the PDF text shows which cells a print kept or
 * hid. A Snapshot of document bytes, undo count, modified flag and file name, taken before and
 * compared after, proves that a print changes nothing. Further tests cover the overlay setup
 * dialog, which may write only print-state notes, and PrintStates' reading of those notes.
 */
#include "worksheet/TformDocument.h"

#include "../support/PdfTools.h"
#include "../support/ScriptedPrompt.h"
#include "WorksheetFixture.h"
#include "core/CellNoteProps.h"
#include "core/Settings.h"
#include "platform/cellprint/CellPageEngine.h"
#include "platform/cellprint/CellPreviewDialog.h"
#include "platform/cellview/TCell.h"
#include "worksheet/PrintStates.h"
#include "worksheet/TformCellTaodaSetup.h"
#include "worksheet/WorksheetPrintJob.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QUndoStack>

namespace {

using Command = WorksheetPrintJob::Command;

// Opens the fixture's worksheet in a TformDocument of its own, with no main window around it.
class WorksheetPrintTest : public WorksheetFixture
{
protected:
    std::unique_ptr<TformDocument> open(DocumentMode mode)
    {
        // A failed LoadDocument is recorded as a test failure, but the window is still returned,
        // so the calling test goes on with it.
        auto window = std::make_unique<TformDocument>(nullptr, mode, worksheetPt, project.get());
        EXPECT_TRUE(window->LoadDocument());
        window->resize(800, 600);
        return window;
    }

    // The model behind the window's view. Tests change cells and read print setup through it
    // directly.
    static CellDocument& docOf(TformDocument& window) { return *window.docCell->document(); }

    // The form's cells in their print states: "保护层厚度" never printed, "≤10" hidden in
    // prints, "长度偏差" hidden in overlay prints.
    static void markStates(CellDocument& doc)
    {
        // The arguments are sheet, column, row and state, in the same order PrintStates::state
        // reads them back at the end of the file. For example, (0,0,5) is read as 3 there.
        PrintStates::setState(doc, 0, 0, 5, 3);
        PrintStates::setState(doc, 0, 2, 4, 2);
        PrintStates::setState(doc, 0, 0, 4, 1);
    }

    // What a print must leave as it was.
    struct Snapshot
    {
        QByteArray bytes;
        int undo;
        bool modified;
        QString file;
        // The defaulted == compares all four fields, so a change in any one of them fails a
        // "leaves the document as it was" check.
        bool operator==(const Snapshot&) const = default;
    };
    static Snapshot snapshot(TformDocument& window)
    {
        return {docOf(window).saveData(), window.docCell->undoStack()->count(), window.IsModified(),
                docOf(window).GetFileName()};
    }

    static void clickPrintInPreview(ScriptedPrompt& prompt, int expectedPages)
    {
        // The next dialog must be the cell preview. Its page count is checked, and its 打印 button
        // is pressed; the printer dialog that follows is answered by the prompt's next scripted
        // reply.
        prompt.onDialog([expectedPages](QDialog& dialog) {
            auto* preview = qobject_cast<CellPreviewDialog*>(&dialog);
            EXPECT_NE(preview, nullptr);
            if (preview) {
                EXPECT_EQ(preview->pageCount(), expectedPages);
            }
            return ScriptedPrompt::click(dialog, QStringLiteral("打印"));
        });
    }
};

} // namespace

TEST_F(WorksheetPrintTest, EachCommandHasItsScopeScaleAndMargins)
{
    auto window = open(1);
    CellDocument& doc = docOf(*window);
    // PrintGetMargin(0) later reads back 200, the second value given here. The 250 given as first
    // and third value appears in slots 1 and 3 of each job's margins.
    doc.PrintSetMargin(250, 200, 250, 300); // top, left, bottom, right
    struct Case
    {
        Command command;
        bool binding;
        CellPrintScope::Kind scope;
        double scale;
        int left, right;
        // One expected job per command and binding setting. Only Selection keeps the document's
        // own side margins (200 and 300) and drops centring. With binding on, the other commands
        // get a left margin of 150 and a right margin of 0, and with binding off both sides are 0.
        // Selection and Overlay frame the cells.
        bool centred, frames;
    } cases[] = {
        {Command::Worksheet, true, CellPrintScope::Kind::AllSheets, 1.0, 150, 0, true, false},
        {Command::Worksheet, false, CellPrintScope::Kind::AllSheets, 1.0, 0, 0, true, false},
        {Command::CurrentSheet, true, CellPrintScope::Kind::Sheet, 0.8, 150, 0, true, false},
        {Command::Selection, true, CellPrintScope::Kind::Selection, 0.8, 200, 300, false, true},
        {Command::Overlay, true, CellPrintScope::Kind::Sheet, 1.0, 150, 0, true, true},
        {Command::Overlay, false, CellPrintScope::Kind::Sheet, 1.0, 0, 0, true, true},
    };
    for (const Case& c : cases) {
        // The binding choice is read from the settings when the job is built, so it is written
        // again before each case.
        Settings().write(SettingKeys::LeaveBindingMargin, c.binding);
        // The 0.8 given to the job becomes the scale only for CurrentSheet and Selection.
        // Worksheet and Overlay print at 1.0.
        const CellPrintJob::Document d =
            WorksheetPrintJob(doc, 0.8, window.get()).document(c.command, 0, {0, 2, 1, 3});
        const std::string what = std::to_string(int(c.command)) + (c.binding ? " binding" : "");
        EXPECT_EQ(d.scope.kind, c.scope) << what;
        EXPECT_DOUBLE_EQ(d.setup.scale, c.scale) << what;
        // The 250s in slots 1 and 3 match the 250 given as both the first and third value to
        // PrintSetMargin.
        EXPECT_EQ(d.setup.margins, (std::array<int, 4>{c.left, 250, c.right, 250})) << what;
        EXPECT_EQ(d.setup.centerHorizontally, c.centred) << what;
        EXPECT_EQ(d.setup.centerVertically, c.centred) << what;
        EXPECT_EQ(d.options.frameCells, c.frames) << what;
        // Every command prints read-only cells white, whatever their screen colour.
        EXPECT_EQ(d.options.readOnlyColor, QColor(Qt::white)) << what;
    }
    // Building the six jobs left the document's own margin and scale untouched.
    EXPECT_EQ(doc.PrintGetMargin(0), 200) << "the document keeps its own setup";
    EXPECT_DOUBLE_EQ(doc.PrintGetScale(), 1.0);
}

TEST_F(WorksheetPrintTest, PrintsToPdfAndLeavesTheDocumentAsItWas)
{
    // The same prints are checked in document mode 1 and mode 3.
    for (const DocumentMode mode : {DocumentMode(1), DocumentMode(3)}) {
        auto window = open(mode);
        CellDocument& doc = docOf(*window);
        markStates(doc);
        // Marking the states made the document modified. Clearing the flag makes the baseline an
        // unmodified document, so any print that marks it fails the snapshot check.
        doc.SetModified(false);
        window->docCell->MoveToCell(1, 2);
        // A selection of (0,2) to (1,3) for actPrintSelectRange. It holds 工程名称 and 施工单位, but not
        // 长度偏差 or 实测, which the whole-sheet prints show.
        window->docCell->selectRange(0, 2, 1, 3);
        const Snapshot before = snapshot(*window);
        struct Case
        {
            QAction* action;
            bool preview;
            QStringList shown, hidden;
        } cases[] = {
            {window->docPrintAction,
             false,
             {"工程名称", "滨江花园", "长度偏差"},
             {"保护层厚度", "≤10"}},
            {window->docPrintPreview, true, {"工程名称", "长度偏差"}, {"保护层厚度", "≤10"}},
            {window->actPrintCurSheet, false, {"工程名称", "实测"}, {"保护层厚度"}},
            {window->actPrintSelectRange, true, {"工程名称", "施工单位"}, {"长度偏差", "实测"}},
        };
        QTemporaryDir dir;
        int n = 0;
        for (const Case& c : cases) {
            // A separate file per case (p0.pdf, p1.pdf and so on), so no case reads another's
            // output.
            const QString pdf = dir.filePath(QStringLiteral("p%1.pdf").arg(n++));
            const std::string what =
                c.action->objectName().toStdString() + " mode " + std::to_string(int(mode));
            {
                // A fresh prompt per action, closed at the end of the block before the PDF is
                // read.
                ScriptedPrompt prompt;
                if (c.preview)
                    clickPrintInPreview(prompt, 1);
                prompt.answerPrinter(pdf);
                c.action->trigger();
            }
            // Each of the four prints fits on exactly one page.
            EXPECT_EQ(PdfTools::pages(pdf), 1) << what;
            const QString text = PdfTools::text(pdf);
            for (const QString& s : c.shown)
                EXPECT_TRUE(text.contains(s)) << what << " lacks " << s.toStdString();
            for (const QString& s : c.hidden)
                EXPECT_FALSE(text.contains(s)) << what << " shows " << s.toStdString();
            // The document's bytes, undo count, modified flag and file name must still match the
            // baseline after every print.
            EXPECT_TRUE(snapshot(*window) == before) << what << " changed the document";
        }
        // Cancelled dialogs print nothing and change nothing.
        const QString none = dir.filePath(QStringLiteral("none.pdf"));
        {
            ScriptedPrompt prompt;
            // The printer dialog is cancelled for the direct print, and the preview is shut with
            // 关闭 instead of printing.
            prompt.cancelPrinter();
            window->docPrintAction->trigger();
            prompt.pressButton(QStringLiteral("关闭"));
            window->docPrintPreview->trigger();
        }
        // Afterwards the snapshot still matches, and the none.pdf path must not exist.
        EXPECT_FALSE(QFile::exists(none));
        EXPECT_TRUE(snapshot(*window) == before);
    }
}

TEST_F(WorksheetPrintTest, ReadOnlyCellsAreGreyOnScreenAndWhiteOnPaper)
{
    auto window = open(1);
    CellDocument& doc = docOf(*window);
    // A cell coloured after loading prints white too.
    doc.SetCellBackColor(3, 4, 0, doc.FindColorIndex(qRgb(255, 255, 0), 1));
    // Lays out sheet 0 on a 794x1123-pixel page, which is A4 at 96 dpi, using the document's own
    // print setup and the given painter options. It then paints page 0 onto a white image.
    auto render = [&](const CellPainter::Options& options) {
        CellPageEngine engine(doc);
        engine.setScope(CellPrintScope::oneSheet(0));
        engine.setSetup(doc.printSetup());
        engine.setPainterOptions(options);
        engine.layout(QSizeF(794, 1123), 96);
        QImage image(794, 1123, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        engine.paintPage(painter, 0);
        return image;
    };
    // Margins are held in units of 1/254 inch, so a margin of 254 would come out as 96 pixels
    // here.
    const int left = qRound(doc.PrintGetMargin(0) * 96 / 254.0);
    const int top = qRound(doc.PrintGetMargin(1) * 96 / 254.0);
    // heading is a point 10,8 pixels inside cell (0,0). coloured is the same offset inside cell
    // (3,4), taking columns as 72 pixels and rows as 22 pixels.
    const QPoint heading(left + 10, top + 8);
    const QPoint coloured(left + 3 * 72 + 10, top + 4 * 22 + 8);
    // With default painter options, the read-only cell (0,0) paints light grey (#EEEEEE).
    EXPECT_EQ(render({}).pixelColor(heading), QColor(0xEE, 0xEE, 0xEE));
    const CellPrintJob::Document paper =
        WorksheetPrintJob(doc, 1.0, window.get()).document(Command::CurrentSheet, 0);
    // The CurrentSheet job's painter options paint the read-only heading white, and also the cell
    // made yellow after loading.
    const QImage printed = render(paper.options);
    EXPECT_EQ(printed.pixelColor(heading), QColor(Qt::white));
    EXPECT_EQ(printed.pixelColor(coloured), QColor(Qt::white));
    // Only the painting changed: the cell still holds the yellow colour index.
    EXPECT_EQ(doc.GetCellBackColor(3, 4, 0), doc.FindColorIndex(qRgb(255, 255, 0), 0));
}

TEST_F(WorksheetPrintTest, OverlaySetupByRightClicksWritesOnlyPrintStates)
{
    auto window = open(1);
    CellDocument& doc = docOf(*window);
    const Snapshot before = snapshot(*window);
    // Collects every cell's background index on sheet 0, column by column. The overlay dialog
    // colours cells in its own copy, so this list must not change.
    auto backgrounds = [&] {
        QList<int> result;
        for (int col = 0; col < doc.GetCols(0); ++col)
            for (int row = 0; row < doc.GetRows(0); ++row)
                result << doc.GetCellBackColor(col, row, 0);
        return result;
    };
    const QList<int> backBefore = backgrounds();

    {
        ScriptedPrompt prompt;
        prompt.pressButton(QStringLiteral("取消"));
        window->mnuCellPrintSetup->trigger();
    }
    EXPECT_TRUE(snapshot(*window) == before) << "Cancel wrote something";

    {
        ScriptedPrompt prompt;
        prompt.onDialog([](QDialog& dialog) {
            auto& setup = static_cast<TformCellTaodaSetup&>(dialog);
            EXPECT_EQ(setup.windowTitle(), QStringLiteral("套打设置"));
            EXPECT_EQ(setup.size(), QSize(781, 547));
            // The dialog works on a copy of the document. The colours read here are the copy's,
            // and they stand for print states.
            CellDocument& copy = *setup.cell->document();
            auto colour = [&](int col, int row) {
                return QColor::fromRgb(copy.GetColor(copy.GetCellBackColor(col, row, 0)));
            };
            // Defaults: read-only cells light grey, the others white.
            EXPECT_EQ(colour(0, 0), QColor(0xEE, 0xEE, 0xEE));
            EXPECT_EQ(colour(3, 4), QColor(Qt::white));
            // Selects cells (3,4) and (4,4). The right-click below then opens the dialog's menu
            // pm1 over that selection.
            setup.cell->selectRange(3, 4, 4, 4);
            const QRect rect = setup.cell->cellRect(3, 4);
            QContextMenuEvent click(QContextMenuEvent::Mouse, rect.center(),
                                    setup.cell->mapToGlobal(rect.center()));
            QApplication::sendEvent(setup.cell->viewport(), &click);
            EXPECT_TRUE(setup.pm1->isVisible());
            // Clicks the centre of item s4 in the open popup. This greys both selected cells in
            // the copy.
            QTest::mouseClick(setup.pm1, Qt::LeftButton, {},
                              setup.pm1->actionGeometry(setup.s4).center());
            EXPECT_EQ(colour(3, 4), QColor(0x99, 0x99, 0x99));
            EXPECT_EQ(colour(4, 4), QColor(0x99, 0x99, 0x99));
            EXPECT_TRUE(dialog.grab().save(
                QDir(TestEnvironment::outputDir()).filePath("overlay-setup.png")));
            // Pressing OK carries the chosen states back to the real document.
            return ScriptedPrompt::click(dialog, QStringLiteral("确定(&O)"));
        });
        window->mnuCellPrintSetup->trigger();
    }
    // s4 wrote state 3 into both selected cells as a PrintStates note line.
    EXPECT_EQ(CellNoteProps::GetCellNoteValue(doc, 0, 3, 4, PrintStates::key), "3");
    EXPECT_EQ(CellNoteProps::GetCellNoteValue(doc, 0, 4, 4, PrintStates::key), "3");
    EXPECT_EQ(CellNoteProps::GetCellNoteValue(doc, 0, 3, 4, QStringLiteral("max")), "[10]")
        << "the other note lines stay";
    EXPECT_EQ(backgrounds(), backBefore) << "cell colours were touched";
    // The change is one undoable step that marks the window modified. Undoing it removes the note
    // and restores the document's bytes exactly.
    EXPECT_TRUE(window->IsModified());
    EXPECT_EQ(window->docCell->undoStack()->count(), before.undo + 1);
    window->actionUndo->trigger();
    EXPECT_EQ(CellNoteProps::GetCellNoteValue(doc, 0, 3, 4, PrintStates::key), "");
    EXPECT_EQ(doc.saveData(), before.bytes);
}

// The dialog's own 打印选择区域 prints the states chosen in the dialog, not the stored ones.
TEST_F(WorksheetPrintTest, OverlaySetupSelectionPrintUsesTheChosenStates)
{
    auto window = open(1);
    markStates(docOf(*window));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("selection.pdf"));
    {
        ScriptedPrompt prompt;
        // The prompt is captured so the handler can queue answers for the preview and printer
        // dialogs that N5 opens while the setup dialog is still up.
        prompt.onDialog([&prompt, &pdf](QDialog& dialog) {
            auto& setup = static_cast<TformCellTaodaSetup&>(dialog);
            // "保护层厚度" was never printed, "长度偏差" hidden in overlay prints only.
            setup.cell->selectRange(0, 4, 0, 5);
            setup.s1->trigger();
            clickPrintInPreview(prompt, 1);
            prompt.answerPrinter(pdf);
            setup.N5->trigger();
            // Cancelling after the print discards the states chosen in the dialog.
            return ScriptedPrompt::click(dialog, QStringLiteral("取消"));
        });
        window->mnuCellPrintSetup->trigger();
    }
    const QString text = PdfTools::text(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("保护层厚度"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("长度偏差"))) << text.toStdString();
    // Cell (0,5) keeps the 3 that markStates stored.
    EXPECT_EQ(PrintStates::state(docOf(*window), 0, 0, 5), 3) << "Cancel keeps the stored state";
}

TEST(PrintStates, DefaultsAndUnknownValues)
{
    CellDocument doc;
    // Input kind 5 on cell (0,0) makes the two cells differ. They get different states only when
    // the note carries no value that is taken.
    doc.SetCellInput(0, 0, 0, 5);
    struct Case
    {
        QString note;
        int readOnlyState, otherState;
    } cases[] = {
        {"", 1, 0},
        {"PrintVisible=", 1, 0},
        {"PrintVisible=2", 2, 2},
        {"PrintVisible=7", 1, 0},
        {"PrintVisible=x", 1, 0},
        {"PrintVisible=3", 3, 3},
    };
    for (const Case& c : cases) {
        doc.SetCellNote(0, 0, 0, c.note);
        doc.SetCellNote(1, 0, 0, c.note);
        EXPECT_EQ(PrintStates::state(doc, 0, 0, 0), c.readOnlyState) << c.note.toStdString();
        EXPECT_EQ(PrintStates::state(doc, 0, 1, 0), c.otherState) << c.note.toStdString();
    }
    // State 1 prints on paper but is hidden in overlay prints, and state 2 is the reverse.
    EXPECT_FALSE(PrintStates::hiddenInPrint(1));
    EXPECT_TRUE(PrintStates::hiddenInPrint(2));
    EXPECT_TRUE(PrintStates::hiddenInOverlay(1));
    EXPECT_FALSE(PrintStates::hiddenInOverlay(2));
}
