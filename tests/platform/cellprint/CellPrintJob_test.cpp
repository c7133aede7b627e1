/*
 * These tests check CellPrintJob, which prints one or more documents through a QPrinter, here one
 * writing a PDF, and reports a Status. Page layout, copies, lazy loading with skipping, progress
 * and cancelling are checked through job.pages() and the PDF that PdfTools reads back. Painter
 * options are checked by painting one page with CellPageEngine into an A4 image and sampling
 * pixels. The preview tests drive CellPrinter::preview with two callbacks, one that runs the
 * dialog and one that sets up the printer. Several tests compare saveData() before and after to
 * show that printing leaves the document unchanged.
 */
#include "platform/cell/CellDocument.h"
#include "platform/cellprint/CellPageEngine.h"
#include "platform/cellprint/CellPreviewDialog.h"
#include "platform/cellprint/CellPrintJob.h"
#include "platform/cellprint/CellPrinter.h"
#include "support/PdfTools.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A sheet of `rows` rows with a read-only caption, a value and a title naming the document.
std::shared_ptr<CellDocument> form(const QString& title, int rows, int orientation = 0)
{
    auto doc = std::make_shared<CellDocument>();
    // The colour-option test expects read-only cells painted in this grey by default.
    doc->SetProperty(CellBook::RdonlyCellColor, 0xEEEEEE);
    doc->SetRows(rows, 0);
    doc->SetColWidth(1, 150, 0, 0);
    doc->SetCellString(0, 0, 0, title);
    doc->SetCellString(0, 1, 0, QStringLiteral("施工单位"));
    // Input mode 5 on A2 gives the read-only caption whose grey background the colour test
    // samples.
    doc->SetCellInput(0, 1, 0, 5);
    doc->SetCellString(1, 1, 0, QStringLiteral("第三建筑公司"));
    // Text on the last row shows which PDF page the sheet ends on.
    doc->SetCellString(0, rows - 1, 0, title + QStringLiteral("末行"));
    doc->PrintSetOrient(orientation);
    // 150 is the margin read back by PrintGetMargin(0) and the 15 mm offset of column A in the
    // colour test, so the values are tenths of a millimetre.
    doc->PrintSetMargin(100, 150, 100, 50);
    return doc;
}

QString pdfIn(const QTemporaryDir& dir, const QString& name)
{
    return dir.filePath(name);
}

CellPrintJob::Status printToPdf(CellPrintJob& job, const QString& path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    // The status comes straight from the job, so callers can tell Printed, Cancelled and Nothing
    // apart.
    return job.print(printer);
}

QImage paintFirstPage(const CellDocument& doc, const CellPainter::Options& options)
{
    CellPageEngine engine(doc);
    engine.setScope(CellPrintScope::oneSheet(0));
    engine.setPainterOptions(options);
    // 794 × 1123 pixels is A4 at 96 dpi, the same size as the image painted into below.
    engine.layout(QSizeF(794, 1123), 96);
    QImage image(794, 1123, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    engine.paintPage(painter, 0);
    return image;
}

} // namespace

TEST(CellPrintJob, DocumentsKeepTheirSetupAndStartTheirOwnPages)
{
    QTemporaryDir dir;
    auto first = form(QStringLiteral("甲表"), 60);    // two pages
    auto second = form(QStringLiteral("乙表"), 3, 1); // one landscape page
    // Snapshot used at the end to show that printing leaves the first document unchanged.
    const QByteArray before = first->saveData();
    auto portrait = CellPrintJob::documentOf(first, CellPrintScope::oneSheet(0));
    auto landscape = CellPrintJob::documentOf(second, CellPrintScope::oneSheet(0));
    // Only the job's copy of the setup is changed; the document's own margins stay as they are.
    landscape.setup.margins = {300, 0, 0, 0};
    CellPrintJob job({portrait, landscape});
    const QString pdf = pdfIn(dir, QStringLiteral("two.pdf"));
    ASSERT_EQ(printToPdf(job, pdf), CellPrintJob::Status::Printed);

    ASSERT_EQ(job.pages().size(), 3u);
    EXPECT_EQ(job.pages()[0].document, 0);
    EXPECT_EQ(job.pages()[1].document, 0);
    EXPECT_EQ(job.pages()[2].document, 1);
    EXPECT_EQ(job.pages()[2].range.row1, 0) << "the second document starts a page";
    EXPECT_EQ(job.pages()[2].layout.orientation(), QPageLayout::Landscape);
    EXPECT_EQ(job.pages()[2].setup.margins, (std::array<int, 4>{300, 0, 0, 0}));
    // PDF sizes are in points: A4 is 595 × 842, and the landscape page swaps them.
    EXPECT_EQ(PdfTools::pageSizes(pdf), (QStringList{"595 x 842", "595 x 842", "842 x 595"}));
    // Page texts are split on form feeds, one entry per PDF page.
    const QStringList pages = PdfTools::text(pdf).split(QLatin1Char('\f'));
    EXPECT_TRUE(pages.value(0).contains(QStringLiteral("甲表"))) << pages.value(0).toStdString();
    EXPECT_TRUE(pages.value(1).contains(QStringLiteral("甲表末行")));
    EXPECT_TRUE(pages.value(2).contains(QStringLiteral("乙表末行")));
    // The job's setup is its own: the document keeps its margins.
    EXPECT_EQ(second->PrintGetMargin(0), 150);
    EXPECT_EQ(first->saveData(), before);
}

TEST(CellPrintJob, CopiesAreCollatedWhereTheDeviceMakesNone)
{
    QTemporaryDir dir;
    CellPrintJob job(
        {CellPrintJob::documentOf(form(QStringLiteral("甲表"), 3), CellPrintScope::oneSheet(0)),
         CellPrintJob::documentOf(form(QStringLiteral("乙表"), 3), CellPrintScope::oneSheet(0))});
    job.setCopies(2);
    const QString pdf = pdfIn(dir, QStringLiteral("copies.pdf"));
    ASSERT_EQ(printToPdf(job, pdf), CellPrintJob::Status::Printed);
    // Two copies of two one-page documents give four PDF pages, so the job writes the copies
    // itself.
    EXPECT_EQ(PdfTools::pages(pdf), 4);
    std::vector<std::pair<int, int>> order;
    for (const CellPrintJob::Page& page : job.pages())
        order.emplace_back(page.copy, page.document);
    // Pairs are (copy, document): the whole job is printed once and then again, not each page
    // twice in a row.
    EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {1, 0}, {1, 1}}));
}

TEST(CellPrintJob, TakesDocumentsOneAtATimeAndNamesTheUnreadable)
{
    QTemporaryDir dir;
    std::vector<int> asked;
    std::weak_ptr<CellDocument> previous;
    bool heldTwo = false;
    // The loader is called once per index; returning nullopt marks that document as unreadable.
    CellPrintJob job(3, [&](int k) -> std::optional<CellPrintJob::Document> {
        asked.push_back(k);
        // If the document from the last call is still alive when the next one is asked for, the
        // job held two documents at once.
        heldTwo = heldTwo || !previous.expired();
        if (k == 1)
            return std::nullopt;
        auto doc = form(QStringLiteral("表%1").arg(k), 3);
        previous = doc;
        return CellPrintJob::documentOf(doc, CellPrintScope::oneSheet(0));
    });
    std::vector<std::pair<int, int>> progress;
    // Progress is called as (done, total) once before the first document and after each one,
    // skipped ones included, which gives four calls for three documents. Returning true lets the
    // job go on.
    job.setProgress([&](int done, int total) {
        progress.emplace_back(done, total);
        return true;
    });
    ASSERT_EQ(printToPdf(job, pdfIn(dir, QStringLiteral("lazy.pdf"))),
              CellPrintJob::Status::Printed);
    EXPECT_EQ(asked, (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(heldTwo) << "a painted document was kept";
    EXPECT_EQ(job.skipped(), std::vector<int>{1});
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));
}

TEST(CellPrintJob, CancelledOrEmptyJobLeavesNoFile)
{
    QTemporaryDir dir;
    CellPrintJob job(3, [](int k) -> std::optional<CellPrintJob::Document> {
        return CellPrintJob::documentOf(form(QStringLiteral("表%1").arg(k), 3),
                                        CellPrintScope::oneSheet(0));
    });
    // Returns true for done = 0 and false at done = 1, so the job stops after its first document
    // and must delete the partial PDF.
    job.setProgress([](int done, int) { return done < 1; });
    const QString cancelled = pdfIn(dir, QStringLiteral("cancelled.pdf"));
    EXPECT_EQ(printToPdf(job, cancelled), CellPrintJob::Status::Cancelled);
    EXPECT_FALSE(QFile::exists(cancelled));

    // A new, empty document has nothing to print, so the job reports Nothing and writes no file.
    CellPrintJob empty(1, [](int) -> std::optional<CellPrintJob::Document> {
        return CellPrintJob::documentOf(std::make_shared<CellDocument>(),
                                        CellPrintScope::oneSheet(0));
    });
    const QString nothing = pdfIn(dir, QStringLiteral("nothing.pdf"));
    EXPECT_EQ(printToPdf(empty, nothing), CellPrintJob::Status::Nothing);
    EXPECT_FALSE(QFile::exists(nothing));
}

TEST(CellPrintJob, ColoursHiddenCellsAndFramesArePainterOptions)
{
    auto doc = form(QStringLiteral("甲表"), 3);
    // Yellow background on B3, which the coloured probe point falls inside.
    doc->SetCellBackColor(1, 2, 0, doc->FindColorIndex(qRgb(255, 255, 0), 1));
    const QByteArray before = doc->saveData();
    // 15 mm left, 10 mm top at 96 dpi, A 150 wide: A2 at (56.7, 59.8), B3 at (206.7, 81.8);
    // B ends at 278.7.
    const QPoint caption(80, 70), coloured(230, 92);
    // Default options paint the read-only grey and the cell's own background.
    const QImage screen = paintFirstPage(*doc, {});
    EXPECT_EQ(screen.pixelColor(caption), QColor(0xEE, 0xEE, 0xEE));
    EXPECT_EQ(screen.pixelColor(coloured), QColor(Qt::yellow));

    // These options paint as on plain paper, with white read-only cells and cell backgrounds left
    // out.
    CellPainter::Options paper;
    paper.readOnlyColor = Qt::white;
    paper.cellBackgrounds = false;
    const QImage white = paintFirstPage(*doc, paper);
    EXPECT_EQ(white.pixelColor(caption), QColor(Qt::white));
    EXPECT_EQ(white.pixelColor(coloured), QColor(Qt::white));

    CellPainter::Options framed;
    framed.frameCells = true;
    // The hidden cell is B2, the value "第三建筑公司"; the caption in A2 stays visible.
    framed.hideCell = [](int sheet, int col, int row) {
        return sheet == 0 && col == 1 && row == 1;
    };
    const QImage frames = paintFirstPage(*doc, framed);
    int dark = 0;
    // Column B ends at x = 278.7, so both pixel columns 278 and 279 are checked for each of the 60
    // rows from y = 40 to 99.
    for (int y = 40; y < 100; ++y)
        dark += qGray(frames.pixel(278, y)) < 128 || qGray(frames.pixel(279, y)) < 128;
    EXPECT_GT(dark, 50) << "no frame line where the sheet has no border";
    // Without frameCells that edge stays light, so the dark line comes from the option and not
    // from the sheet.
    EXPECT_GE(qGray(paintFirstPage(*doc, {}).pixel(278, 70)), 128);
    EXPECT_GE(qGray(paintFirstPage(*doc, {}).pixel(279, 70)), 128);

    QTemporaryDir dir;
    auto document = CellPrintJob::documentOf(doc, CellPrintScope::oneSheet(0));
    // Options set on the job's document apply when printing, so the hidden value must be missing
    // from the PDF text.
    document.options = framed;
    CellPrintJob job({document});
    const QString pdf = pdfIn(dir, QStringLiteral("hidden.pdf"));
    ASSERT_EQ(printToPdf(job, pdf), CellPrintJob::Status::Printed);
    const QString text = PdfTools::text(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("施工单位"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("第三建筑公司")));
    EXPECT_EQ(doc->saveData(), before);
}

TEST(CellPrintJob, PreviewShowsTheJobsPagesAndPrintsThem)
{
    QTemporaryDir dir;
    auto doc = form(QStringLiteral("甲表"), 60);
    CellPrintJob job({CellPrintJob::documentOf(doc, CellPrintScope::oneSheet(0))});
    const QString pdf = pdfIn(dir, QStringLiteral("preview.pdf"));
    int chosen = 0;
    // The first callback runs the dialog and returns its result, and the second sets up the
    // printer and returns whether to go on.
    const int printed = CellPrinter::preview(
        job, doc->printSetup(),
        [&](QDialog& dialog) {
            auto& preview = static_cast<CellPreviewDialog&>(dialog);
            EXPECT_EQ(preview.windowTitle(), QStringLiteral("打印预览"));
            EXPECT_EQ(preview.pageCount(), 2);
            dialog.show();
            QPushButton* next = dialog.findChild<QPushButton*>(QStringLiteral("btnNext"));
            QTest::mouseClick(next, Qt::LeftButton);
            // Pages are counted from 1 here: one click on Next moves from page 1 to page 2.
            EXPECT_EQ(preview.currentPage(), 2);
            QPushButton* print = dialog.findChild<QPushButton*>(QStringLiteral("btnPrint"));
            EXPECT_EQ(print->text(), QStringLiteral("打印"));
            QTest::mouseClick(print, Qt::LeftButton);
            // Clicking Print asks for a printer once and prints the job's two pages to the PDF.
            return dialog.result();
        },
        [&](QPrinter& printer) {
            ++chosen;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        },
        nullptr);
    EXPECT_EQ(printed, 1);
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(PdfTools::pages(pdf), 2);

    // Closed without printing: no printer asked for.
    const int closed = CellPrinter::preview(
        job, doc->printSetup(),
        [](QDialog& dialog) {
            dialog.show();
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("btnClose")),
                              Qt::LeftButton);
            return dialog.result();
        },
        [&](QPrinter&) {
            ++chosen;
            return true;
        },
        nullptr);
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(chosen, 1);

    // A cancelled print dialog prints nothing.
    EXPECT_EQ(
        CellPrinter::PrintSheet(*doc, CellPrintScope::oneSheet(0), [](QPrinter&) { return false; }),
        0);
}
