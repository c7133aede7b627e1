// A clerk's output through the real windows, the installed library and the installed
// settings: a project made with 新建工程 (so its worksheets carry a password), ten worksheets
// of different disciplines filled by typing, pasting, picking, automatic filling and
// deleting, three of them left open with unsaved text; printed from their windows and from
// the tree, exported to Excel, and the results read by readers nobody here wrote
// (pdftotext -bbox, LibreOffice's recalculation, openpyxl). At the end every step is undone.
#include "ProgramSteps.h"
#include "ProgramTest.h"
#include "core/CellNoteProps.h"
#include "core/ProjectFile.h"
#include "navigator/TformContent.h"
#include "navigator/TformPrintSelect.h"
#include "navigator/TreeChecks.h"
#include "navigator/WorksheetReader.h"
#include "platform/cell/CellDocument.h"
#include "platform/cellprint/CellGeometry.h"
#include "platform/cellprint/CellPageEngine.h"
#include "platform/cellview/TCell.h"
#include "platform/formula/CellLabel.h"
#include "support/LibreOffice.h"
#include "support/PdfTools.h"
#include "support/ScriptedPrompt.h"
#include "worksheet/PrintStates.h"
#include "worksheet/TformCellTaodaSetup.h"
#include "worksheet/TformDocument.h"
#include "worksheet/WorksheetPrintJob.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QTemporaryDir>
#include <QUndoStack>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace {

// Disciplines by their box: 建设单位, 监理, 土建, 桩基, 钢结构, 给排水, 电气, 节能, 安全.
constexpr int kDisciplines =
    1 << 0 | 1 << 1 | 1 << 2 | 1 << 3 | 1 << 4 | 1 << 6 | 1 << 7 | 1 << 10 | 1 << 17;

const QString brickwork = QStringLiteral("砖砌体检验批质量验收记录");
const QString powerCheck = QStringLiteral("S2_施工用电检查评分表");

const QStringList kTemplates = {excavation,
                                brickwork,
                                powerCheck,
                                QStringLiteral("A1_工程概况表"),
                                QStringLiteral("B2_监理通知单"),
                                QStringLiteral("D2_混凝土灌注桩检验批质量验收记录"),
                                QStringLiteral("E1_钢构件焊接检验批质量验收记录"),
                                QStringLiteral("G1_室内给水管道及配件安装检验批质量验收记录"),
                                QStringLiteral("H2_电气绝缘电阻测试记录"),
                                QStringLiteral("K1_墙体节能工程检验批质量验收记录")};

using Entries = std::map<Spot, QString>;

struct Worksheet
{
    QString title;
    TformDocument* window = nullptr;
    // Every cell's text and note of sheet 0 when the window first opened.
    QStringList start;
    // What the clerk put in, by cell, as the cell shows it.
    Entries entries;
};

QStringList contentOf(CellDocument& doc)
{
    QStringList content;
    for (int row = 0; row < doc.GetRows(0); ++row)
        for (int col = 0; col < doc.GetCols(0); ++col)
            content << QStringLiteral("%1,%2: %3 [%4]")
                           .arg(col)
                           .arg(row)
                           .arg(doc.GetCellString(col, row, 0), doc.GetCellNote(col, row, 0));
    return content;
}

// The cells that differ, as "before => after".
QStringList changes(const QStringList& before, const QStringList& after)
{
    QStringList changed;
    for (qsizetype k = 0; k < std::max(before.size(), after.size()); ++k)
        if (before.value(k) != after.value(k))
            changed << before.value(k) + QStringLiteral(" => ") + after.value(k);
    return changed;
}

// The cells of sheet 0 judged against limits, row by row, each with its limits.
struct Measured
{
    Spot cell;
    std::optional<double> max, min;
};
std::map<int, std::vector<Measured>> measuredRows(CellDocument& doc)
{
    std::map<int, std::vector<Measured>> rows;
    for (const auto& [cell, note] : notesOf(doc)) {
        const std::optional<double> max = limitOf(note, QStringLiteral("max"));
        const std::optional<double> min = limitOf(note, QStringLiteral("min"));
        if ((max || min) && doc.GetCellInput(cell.col, cell.row, 0) != 5)
            rows[cell.row].push_back({cell, max, min});
    }
    for (auto& [row, cells] : rows)
        std::sort(cells.begin(), cells.end(),
                  [](const Measured& a, const Measured& b) { return a.cell.col < b.cell.col; });
    return rows;
}

// Keys on a cell: Ctrl+C, Ctrl+V, Ctrl+Z, Delete.
void keyOn(TformDocument& window, Spot cell, Qt::Key key,
           Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
{
    focusCell(window, cell.col, cell.row);
    QTest::keyClick(window.docCell, key, modifiers);
}

// Values a clerk types into measured cells, within their limits: deviations below zero
// where the limits allow them, wide values where they are wide.
QString typedValue(const Measured& m, int k)
{
    const auto number = [](double value, int decimals) {
        return QString::number(value, 'f', decimals);
    };
    if (m.min && *m.min < 0) {
        if (k == 0)
            return *m.min <= -9.4 ? QStringLiteral("-9.40") : number(*m.min * 0.8, 2);
        return *m.min <= -20 ? QStringLiteral("-20.00") : number(*m.min * 0.5, 2);
    }
    if (m.max && *m.max >= 96.3)
        return k == 0 ? QStringLiteral("96.30") : QStringLiteral("64.0");
    if (m.max)
        return number(*m.max * (k == 0 ? 0.5 : 0.8), k == 0 ? 2 : 1);
    return number(*m.min * (k == 0 ? 1.1 : 1.05), 2);
}

// Types into the first two measured cells of each row, pastes the first into the third
// (one undo step that undoes only itself), and types and deletes a value in the fourth.
void typePasteAndDelete(Worksheet& sheet)
{
    TformDocument& window = *sheet.window;
    CellDocument& doc = docOf(window);
    QUndoStack& undo = *window.docCell->undoStack();
    for (const auto& [row, cells] : measuredRows(doc)) {
        for (int k = 0; k < 2 && k < int(cells.size()); ++k) {
            type(window, cells[k].cell.col, cells[k].cell.row, typedValue(cells[k], k));
            sheet.entries[cells[k].cell] =
                doc.GetCellString(cells[k].cell.col, cells[k].cell.row, 0);
        }
        if (cells.size() < 3)
            continue;
        const Spot from = cells[0].cell;
        const Spot to = cells[2].cell;
        keyOn(window, from, Qt::Key_C);
        const int before = undo.index();
        keyOn(window, to, Qt::Key_V);
        EXPECT_EQ(doc.GetCellString(to.col, to.row, 0), sheet.entries[from]);
        EXPECT_EQ(undo.index(), before + 1) << "paste is one step";
        keyOn(window, to, Qt::Key_Z);
        EXPECT_EQ(doc.GetCellString(to.col, to.row, 0), QString()) << "undo takes the paste back";
        EXPECT_EQ(doc.GetCellString(from.col, from.row, 0), sheet.entries[from])
            << "and nothing before it";
        keyOn(window, to, Qt::Key_V);
        sheet.entries[to] = doc.GetCellString(to.col, to.row, 0);
        if (cells.size() < 4)
            continue;
        const Spot gone = cells[3].cell;
        type(window, gone.col, gone.row, QStringLiteral("1.00"));
        keyOn(window, gone, Qt::Key_Delete, {});
        EXPECT_EQ(doc.GetCellString(gone.col, gone.row, 0), QString());
    }
}

// Types a remark into the first free input cell of sheet 0 (no text, rule or list), if any.
void typeRemark(Worksheet& sheet)
{
    TformDocument& window = *sheet.window;
    CellDocument& doc = docOf(window);
    for (int row = 0; row < doc.GetRows(0); ++row) {
        for (int col = 0; col < doc.GetCols(0); ++col) {
            const CellRange* merge = doc.sheet(0)->mergeAt(col, row);
            if (doc.GetCellInput(col, row, 0) == 5 || !doc.GetCellString(col, row, 0).isEmpty() ||
                !doc.GetCellNote(col, row, 0).isEmpty() || doc.GetCellType(col, row, 0) != 0 ||
                (merge && (merge->col1 != col || merge->row1 != row)))
                continue;
            // Chinese comes from the input method.
            const QString remark = QStringLiteral("按设计要求施工");
            focusCell(window, col, row);
            QInputMethodEvent input;
            input.setCommitString(remark);
            QApplication::sendEvent(window.docCell, &input);
            QTest::keyClick(window.docCell, Qt::Key_Return);
            EXPECT_EQ(doc.GetCellString(col, row, 0), remark);
            sheet.entries[Spot{col, row}] = remark;
            return;
        }
    }
}

// Fills the free measured cells of the first row with limits on both sides through
// 自动填写样板数据: every cell gets a number within its limits.
void autoFill(Worksheet& sheet)
{
    TformDocument& window = *sheet.window;
    CellDocument& doc = docOf(window);
    for (const auto& [row, cells] : measuredRows(doc)) {
        if (cells.size() < 6 || !cells.front().max || !cells.front().min)
            continue;
        autoFillRange(window, cells[4].cell, cells.back().cell);
        for (size_t k = 4; k < cells.size(); ++k) {
            const Spot cell = cells[k].cell;
            const QString text = doc.GetCellString(cell.col, cell.row, 0);
            bool number = false;
            const double value = QString(text)
                                     .remove(QStringLiteral("\r\n"))
                                     .remove(QLatin1Char('+'))
                                     .toDouble(&number);
            EXPECT_TRUE(number) << text.toStdString();
            EXPECT_LE(value, cells[k].max.value_or(value)) << text.toStdString();
            EXPECT_GE(value, cells[k].min.value_or(value)) << text.toStdString();
            sheet.entries[cell] = text;
        }
        return;
    }
    ADD_FAILURE() << "no row to fill in " << sheet.title.toStdString();
}

// Where a cell of sheet 0 lies on paper when the worksheet is printed whole: its page and its
// box in points from the page's top left.
std::pair<int, QRectF> printedBox(const CellDocument& doc, Spot cell)
{
    const CellPrintJob::Document printed =
        WorksheetPrintJob(doc, 1.0, nullptr).document(WorksheetPrintJob::Command::Worksheet);
    CellPageEngine engine(doc);
    engine.setScope(printed.scope);
    engine.setSetup(printed.setup);
    constexpr double pointsPerInch = 72;
    engine.layout(CellPageEngine::pageLayout(printed.setup).fullRectPoints().size(), pointsPerInch);
    for (int page = 0; page < engine.pageCount(); ++page) {
        const CellPageEngine::Page& p = engine.pages()[size_t(page)];
        if (p.sheet != 0 || !p.range.contains(cell.col, cell.row))
            continue;
        const CellGeometry geometry(*doc.sheet(0), pointsPerInch / 96 * printed.setup.scale,
                                    p.range.col1, p.range.row1, p.origin);
        const CellRange* merge = doc.sheet(0)->mergeAt(cell.col, cell.row);
        return {page, merge ? geometry.rangeRect(*merge) : geometry.cellRect(cell.col, cell.row)};
    }
    return {-1, {}};
}

// Every entry is printed whole inside its own cell.
void checkPrinted(const QString& pdf, const CellDocument& doc, const Entries& entries)
{
    const std::vector<PdfTools::Word> words = PdfTools::words(pdf);
    ASSERT_FALSE(words.empty()) << pdf.toStdString();
    for (const auto& [cell, text] : entries) {
        const auto [page, box] = printedBox(doc, cell);
        QString found;
        for (const PdfTools::Word& word : words) {
            if (word.page != page || !box.contains(word.box.center()))
                continue;
            found += word.text;
            EXPECT_GE(word.box.left(), box.left() - 0.1) << word.text.toStdString();
            EXPECT_LE(word.box.right(), box.right() + 0.1) << word.text.toStdString();
            EXPECT_GE(word.box.top(), box.top() - 1) << word.text.toStdString();
            EXPECT_LE(word.box.bottom(), box.bottom() + 1) << word.text.toStdString();
        }
        EXPECT_EQ(found, QString(text).remove(QRegularExpression(QStringLiteral("\\s"))))
            << pdf.toStdString() << " " << cell.col << "," << cell.row;
    }
}

// Every word printed, in reading order, without spaces. Read word by word: pdftotext's plain
// text takes a minus sign alone at the end of a line for a hyphen and drops it.
QString printedText(const QString& pdf)
{
    QString text;
    for (const PdfTools::Word& word : PdfTools::words(pdf))
        text += word.text;
    return text;
}

// Whether every line of a cell's text is in a page's text (spaces taken out).
bool printedIn(const QString& page, const QString& text)
{
    for (const QString& line : text.split(QStringLiteral("\r\n")))
        if (!page.contains(QString(line).remove(QRegularExpression(QStringLiteral("\\s")))))
            return false;
    return true;
}

QTreeWidgetItem* select(Program& program, const QString& title)
{
    QTreeWidgetItem* node = worksheetNode(program, title);
    if (!node)
        node = findNode(program.tree(), title);
    EXPECT_NE(node, nullptr) << title.toStdString();
    program.tree()->setCurrentItem(node);
    return node;
}

// The worksheet's F5 (a deduction) is hidden on paper through the overlay-print setup.
void hideOnPaper(TformDocument& window, Spot cell)
{
    ScriptedPrompt prompt;
    prompt.onDialog([cell](QDialog& dialog) {
        auto& setup = static_cast<TformCellTaodaSetup&>(dialog);
        setup.cell->selectRange(cell.col, cell.row, cell.col, cell.row);
        const QRect rect = setup.cell->cellRect(cell.col, cell.row);
        QContextMenuEvent click(QContextMenuEvent::Mouse, rect.center(),
                                setup.cell->mapToGlobal(rect.center()));
        QApplication::sendEvent(setup.cell->viewport(), &click);
        QTest::mouseClick(setup.pm1, Qt::LeftButton, {},
                          setup.pm1->actionGeometry(setup.s3).center());
        return ScriptedPrompt::click(dialog, QStringLiteral("确定(&O)"));
    });
    window.mnuCellPrintSetup->trigger();
}

using ClerksOutput = ProgramTest;

} // namespace

TEST_F(ClerksOutput, TenWorksheetsFilledPrintedExportedReadBackAndUndone)
{
    QTemporaryDir dir;
    // No question comes that the steps below do not answer.
    ScriptedPrompt unexpected;
    ProjectFile* project = newProject(*program, kDisciplines,
                                      {{QStringLiteral("工程名称"), QStringLiteral("三号楼")}});
    ASSERT_NE(project, nullptr);
    ASSERT_EQ(project->GetSysProperty(QStringLiteral("HasPassword")), QStringLiteral("y"));

    std::vector<Worksheet> sheets;
    for (const QString& title : kTemplates) {
        Worksheet sheet{title, addFromTemplate(*program, title), {}, {}};
        ASSERT_NE(sheet.window, nullptr) << title.toStdString();
        sheet.start = contentOf(docOf(*sheet.window));
        typePasteAndDelete(sheet);
        typeRemark(sheet);
        sheets.push_back(std::move(sheet));
    }
    for (Worksheet* sheet : {&sheets[0], &sheets[1]}) {
        if (const std::optional<Spot> verdict = pickVerdict(*sheet->window))
            sheet->entries[*verdict] = QStringLiteral("√");
        autoFill(*sheet);
    }
    // S2: the deduction F5 hidden on paper, below the total's formula.
    hideOnPaper(*sheets[2].window, Spot{5, 4});
    ASSERT_EQ(CellNoteProps::GetCellNoteValue(docOf(*sheets[2].window), 0, 5, 4, PrintStates::key),
              QStringLiteral("2"));
    sheets[2].entries.erase(Spot{5, 4});

    // Printed from each window and exported from each window.
    QStringList workbooks;
    for (size_t k = 0; k < sheets.size(); ++k) {
        SCOPED_TRACE(sheets[k].title.toStdString());
        TformDocument& window = *sheets[k].window;
        const QString pdf = dir.filePath(QStringLiteral("window%1.pdf").arg(k));
        ScriptedPrompt prompt;
        prompt.answerPrinter(pdf);
        window.docPrintAction->trigger();
        checkPrinted(pdf, docOf(window), sheets[k].entries);

        workbooks << dir.filePath(QStringLiteral("book%1.xlsx").arg(k));
        ASSERT_TRUE(exportWorkbook(window, workbooks.back()));
    }
    const QJsonArray books = LibreOffice::recalculate(workbooks);
    ASSERT_EQ(books.size(), qsizetype(sheets.size()));
    for (size_t k = 0; k < sheets.size(); ++k) {
        SCOPED_TRACE(sheets[k].title.toStdString());
        const QJsonObject book = books[qsizetype(k)].toObject();
        for (const QJsonValue& value : book[QStringLiteral("formulas")].toArray()) {
            const QJsonObject formula = value.toObject();
            EXPECT_EQ(formula[QStringLiteral("recalculated")], formula[QStringLiteral("stored")])
                << QJsonDocument(formula).toJson().toStdString();
        }
        EXPECT_TRUE(book[QStringLiteral("carriageReturns")].toArray().isEmpty())
            << QJsonDocument(book[QStringLiteral("carriageReturns")].toArray())
                   .toJson()
                   .toStdString();
        const QJsonObject cells = book[QStringLiteral("cells")].toObject();
        CellDocument& doc = docOf(*sheets[k].window);
        const QString prefix = doc.GetSheetLabel(0) + QLatin1Char('!');
        const auto plain = [](QString text) {
            return text.remove(QRegularExpression(QStringLiteral("\\s")));
        };
        for (const auto& [cell, text] : sheets[k].entries) {
            const QJsonValue read = cells[prefix + CellLabel::toLabel(cell.col, cell.row)];
            if (read.isDouble())
                EXPECT_EQ(read.toDouble(), plain(text).toDouble()) << text.toStdString();
            else
                EXPECT_EQ(plain(read.toString()), plain(text)) << text.toStdString();
        }
    }

    // Seven are saved and closed; three stay open with unsaved text.
    for (size_t k = 3; k < sheets.size(); ++k) {
        ASSERT_EQ(sheets[k].window->SaveDocument(false), 1);
        sheets[k].window->close();
        sheets[k].window = nullptr;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (size_t k = 0; k < 3; ++k)
        EXPECT_TRUE(sheets[k].window->IsModified()) << sheets[k].title.toStdString();

    // From the tree: a closed worksheet, ...
    {
        ScriptedPrompt prompt;
        const QString pdf = dir.filePath(QStringLiteral("tree.pdf"));
        prompt.answerPrinter(pdf);
        select(*program, kTemplates[5]);
        program->content->mnuPrint->trigger();
        CellDocument saved;
        const double pt = GetNodeRec(worksheetNode(*program, kTemplates[5])).Pt;
        ASSERT_TRUE(WorksheetReader::OpenFile(*project, pt, saved));
        checkPrinted(pdf, saved, sheets[5].entries);
    }
    // ... the overlay print of an open one with its unsaved text, ...
    {
        ScriptedPrompt prompt;
        const QString pdf = dir.filePath(QStringLiteral("overlay.pdf"));
        prompt.answerPrinter(pdf);
        select(*program, excavation);
        program->content->mnuTaoda->trigger();
        const QString text = printedText(pdf);
        for (const auto& [cell, entry] : sheets[0].entries)
            EXPECT_TRUE(printedIn(text, entry)) << entry.toStdString();
    }
    // ... and a ticked selection of 土建 with both open worksheets in it, as one job.
    {
        ScriptedPrompt prompt;
        const QString pdf = dir.filePath(QStringLiteral("selection.pdf"));
        select(*program, QStringLiteral("土建"));
        prompt.onDialog([](QDialog& dialog) {
            auto* choose = qobject_cast<TformPrintSelect*>(&dialog);
            TreeChecks::SetSubtreeChecked(choose->tvProjectDocs->topLevelItem(0), true);
            return ScriptedPrompt::click(dialog, QStringLiteral("确定(&O)"));
        });
        prompt.answerPrinter(pdf);
        program->content->mnuPrint->trigger();
        const QString text = printedText(pdf);
        for (size_t k : {0, 1})
            for (const auto& [cell, entry] : sheets[k].entries)
                EXPECT_TRUE(printedIn(text, entry))
                    << sheets[k].title.toStdString() << ": " << entry.toStdString();
    }

    // Every step undone gives the worksheets as they came from their templates.
    for (size_t k = 0; k < 3; ++k) {
        TformDocument& window = *sheets[k].window;
        QUndoStack& undo = *window.docCell->undoStack();
        for (int guard = 0; undo.canUndo() && guard < 500; ++guard)
            keyOn(window, Spot{0, 0}, Qt::Key_Z);
        EXPECT_FALSE(undo.canUndo());
        const QStringList changed = changes(sheets[k].start, contentOf(docOf(window)));
        EXPECT_TRUE(changed.isEmpty()) << sheets[k].title.toStdString() << ":\n"
                                       << changed.join(QLatin1Char('\n')).toStdString();
        window.SetModified(false);
    }
    project->SetModified(false);
    ASSERT_EQ(project->Close(), 1);
}
