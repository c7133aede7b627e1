/*
 * Paints a print job onto a paged device. print prepares a QPrinter to print full page and
 * collated, with copies made by the device where native printing supports them. paint then walks
 * every copy round and every document: it asks the source for the document, lays it out with a
 * fresh CellPageEngine and paints its pages. One QPainter spans the whole job; it begins on the
 * first painted page, every later page is opened with newPage, and it is ended once at the end.
 * Each print call rebuilds pages and skipped.
 */
#include "platform/cellprint/CellPrintJob.h"

#include "platform/cell/CellDocument.h"
#include "platform/cellprint/CellPageEngine.h"

#include <QFile>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>

// A negative count becomes 0, so paint paints nothing and returns Nothing.
CellPrintJob::CellPrintJob(int count, Source source)
    : m_count(std::max(0, count)), m_source(std::move(source))
{
}

// The documents are moved into the source. paint only asks for indexes from 0 to count - 1, so
// every lookup lies inside the vector.
CellPrintJob::CellPrintJob(std::vector<Document> documents)
    : m_count(int(documents.size())),
      m_source([documents = std::move(documents)](int index) -> std::optional<Document> {
          return documents[size_t(index)];
      })
{
}

CellPrintJob::Document CellPrintJob::documentOf(std::shared_ptr<const CellDocument> document,
                                                const CellPrintScope& scope)
{
    // The setup is read from the document before the pointer is moved away; options keep their
    // defaults.
    Document result;
    result.setup = document->printSetup();
    result.document = std::move(document);
    result.scope = scope;
    return result;
}

CellPrintJob::Status CellPrintJob::print(QPagedPaintDevice& device)
{
    m_pages.clear();
    m_skipped.clear();
    // Other paged devices get no printer settings and have every copy painted by this code, one
    // round per copy.
    QPrinter* printer = dynamic_cast<QPrinter*>(&device);
    int rounds = m_copies;
    if (printer) {
        // The engine places the cells from the paper's corner.
        printer->setFullPage(true);
        // Only native output whose driver makes copies gets the full count and a single round.
        // Otherwise the device is told 1 copy and paint repeats the job, so 3 copies to PDF paint
        // every document 3 times.
        const bool deviceCopies =
            printer->outputFormat() == QPrinter::NativeFormat && printer->supportsMultipleCopies();
        printer->setCollateCopies(true);
        printer->setCopyCount(deviceCopies ? m_copies : 1);
        if (deviceCopies)
            rounds = 1;
    }
    const Status status = paint(device, rounds);
    if (printer && (status == Status::Cancelled || status == Status::Failed)) {
        if (printer->outputFormat() == QPrinter::PdfFormat)
            QFile::remove(printer->outputFileName());
    }
    return status;
}

CellPrintJob::Status CellPrintJob::paint(QPagedPaintDevice& device, int rounds)
{
    QPainter painter;
    // Progress counts documents over all rounds: with 4 documents and 2 rounds, document 2 of
    // round 1 reports 6 done of 8.
    const int total = m_count * rounds;
    for (int round = 0; round < rounds; ++round) {
        for (int index = 0; index < m_count; ++index) {
            if (m_progress && !m_progress(round * m_count + index, total)) {
                // On cancel the painter is ended to close the pages already painted; if ending
                // fails, the result is Failed instead of Cancelled.
                if (painter.isActive() && !painter.end())
                    return Status::Failed;
                return Status::Cancelled;
            }
            std::optional<Document> document = m_source(index);
            if (!document || !document->document) {
                // Skipped documents are recorded only in the first round, so each is listed once
                // however many copies are made.
                if (round == 0)
                    m_skipped.push_back(index);
                continue;
            }
            // A fresh engine per document keeps one document's scope, setup and options from
            // carrying into the next.
            CellPageEngine engine(*document->document);
            engine.setScope(document->scope);
            engine.setSetup(document->setup);
            engine.setPainterOptions(document->options);
            const QPageLayout layout = CellPageEngine::pageLayout(document->setup);
            // Before the first page the layout is the device's; later it takes effect at
            // the next page.
            if (!device.setPageLayout(layout) && !painter.isActive())
                return Status::Failed;
            engine.layout(QSizeF(device.width(), device.height()), device.logicalDpiX());
            for (int page = 0; page < engine.pageCount(); ++page) {
                // The first page begins the painter on the device; every later page, including the
                // first of the next document, is opened with newPage.
                if (!painter.isActive()) {
                    if (!painter.begin(&device))
                        return Status::Failed;
                } else if (!device.newPage()) {
                    painter.end();
                    return Status::Failed;
                }
                engine.paintPage(painter, page);
                const CellPageEngine::Page& laid = engine.pages()[size_t(page)];
                m_pages.push_back(Page{index, round, laid.sheet, laid.range, document->setup,
                                       device.pageLayout()});
            }
        }
    }
    // The final call reports completion; its return value is ignored because nothing is left to
    // cancel.
    if (m_progress)
        m_progress(total, total);
    // Nothing was painted, for example because the count is 0 or the source left out every
    // document.
    if (!painter.isActive())
        return Status::Nothing;
    return painter.end() ? Status::Printed : Status::Failed;
}
