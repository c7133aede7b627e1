#pragma once

#include "platform/cell/CellPrintSetup.h"
#include "platform/cellprint/CellPainter.h"
#include "platform/cellprint/CellPrintScope.h"

#include <QPageLayout>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CellDocument;
class QPagedPaintDevice;

// One print job: several documents, each with its own print setup, scope and colours,
// painted one after another onto one paged device (a printer, a PDF writer or a preview).
// Every document starts a page of its own. The documents are asked for one at a time, so a
// long job holds one of them at once, and no document is changed.
//
//   CellPrintJob job(count, [&](int k) { return CellPrintJob::Document{open(k), ...}; });
//   job.setCopies(2);
//   job.setProgress([&](int done, int total) { return !cancelled; });
//   if (job.print(printer) == CellPrintJob::Status::Printed) ...
class CellPrintJob
{
public:
    struct Document
    {
        std::shared_ptr<const CellDocument> document;
        CellPrintScope scope;
        // This job's setup of the document: paper, orientation, margins, scale, centring.
        CellPrintSetup setup;
        // Read-only colour, backgrounds, cells left out, frames.
        CellPainter::Options options;
    };
    // The printed pages, for the preview's page count and for tests.
    struct Page
    {
        int document = 0;
        int copy = 0;
        int sheet = 0;
        CellRange range;
        CellPrintSetup setup;
        QPageLayout layout;
    };
    enum class Status { Printed, Nothing, Cancelled, Failed };

    // Document `index` of the job, made when it is painted; empty leaves it out (unreadable).
    using Source = std::function<std::optional<Document>(int index)>;
    // Called before each document with the documents done and the total over all copies;
    // false cancels the job.
    using Progress = std::function<bool(int done, int total)>;

    CellPrintJob(int count, Source source);
    // A job of documents at hand.
    explicit CellPrintJob(std::vector<Document> documents);
    // One document with its own setup.
    static Document documentOf(std::shared_ptr<const CellDocument> document,
                               const CellPrintScope& scope);

    // Collated copies; painted once each where the device makes none itself.
    void setCopies(int copies) { m_copies = std::max(1, copies); }
    int copies() const { return m_copies; }
    void setProgress(Progress progress) { m_progress = std::move(progress); }

    // Paints the job. A cancelled or failed job onto a PDF printer leaves no file.
    Status print(QPagedPaintDevice& device);

    const std::vector<Page>& pages() const { return m_pages; }
    // Indexes of the documents the source left out, in job order, once per job.
    const std::vector<int>& skipped() const { return m_skipped; }
    int count() const { return m_count; }

private:
    Status paint(QPagedPaintDevice& device, int rounds);

    int m_count;
    Source m_source;
    int m_copies = 1;
    Progress m_progress;
    std::vector<Page> m_pages;
    std::vector<int> m_skipped;
};
