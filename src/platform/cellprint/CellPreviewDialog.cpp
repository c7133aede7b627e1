/*
 * Builds a print preview dialog around a QPrintPreviewWidget that draws on the dialog's own
 * high-resolution printer. Whenever the widget asks for its pages, the job is painted onto that
 * printer as a single copy. A button bar steps through pages, zooms and fits the page, and the
 * page label follows every change. The print button only emits printRequested and accepts the
 * dialog, so printing on a real printer is left to whoever listens.
 */
#include "platform/cellprint/CellPreviewDialog.h"

#include "platform/cellprint/CellPrintJob.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

CellPreviewDialog::CellPreviewDialog(CellPrintJob& job, QWidget* parent)
    : QDialog(parent), m_job(job), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setWindowTitle(QStringLiteral("打印预览"));
    setObjectName(QStringLiteral("CellPreviewDialog"));
    resize(900, 700);
    m_preview = new QPrintPreviewWidget(m_printer.get(), this);
    m_preview->setObjectName(QStringLiteral("preview"));
    // The preview shows one copy.
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* printer) {
        // The copy count is saved and restored so that the preview shows each page once while the
        // job keeps the count set for the real print. Because print rebuilds the job's pages list,
        // after a preview that list describes one copy.
        const int copies = m_job.copies();
        m_job.setCopies(1);
        m_job.print(*printer);
        m_job.setCopies(copies);
    });
    // previewChanged fires after each regeneration, so the label always reflects the current page
    // count.
    connect(m_preview, &QPrintPreviewWidget::previewChanged, this,
            &CellPreviewDialog::updatePageLabel);

    // With autoDefault off, a focused button does not become the dialog's default, so pressing
    // Enter neither prints nor closes.
    auto button = [this](const QString& name, const QString& text, auto slot) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    auto* print = button(QStringLiteral("btnPrint"), QStringLiteral("打印"), [this] {
        emit printRequested();
        accept();
    });
    auto* previous = button(QStringLiteral("btnPrevious"), QStringLiteral("上一页"), [this] {
        m_preview->setCurrentPage(m_preview->currentPage() - 1);
        // The label is refreshed right after stepping, from whatever page the widget settled on.
        updatePageLabel();
    });
    auto* next = button(QStringLiteral("btnNext"), QStringLiteral("下一页"), [this] {
        m_preview->setCurrentPage(m_preview->currentPage() + 1);
        updatePageLabel();
    });
    auto* zoomIn = button(QStringLiteral("btnZoomIn"), QStringLiteral("放大"),
                          [this] { m_preview->zoomIn(); });
    auto* zoomOut = button(QStringLiteral("btnZoomOut"), QStringLiteral("缩小"),
                           [this] { m_preview->zoomOut(); });
    auto* fitWidth = button(QStringLiteral("btnFitWidth"), QStringLiteral("适合宽度"),
                            [this] { m_preview->fitToWidth(); });
    auto* wholePage = button(QStringLiteral("btnWholePage"), QStringLiteral("整页"),
                             [this] { m_preview->fitInView(); });
    // Close rejects the dialog without emitting printRequested, so a caller waiting on that signal
    // sees no request.
    auto* close = button(QStringLiteral("btnClose"), QStringLiteral("关闭"), &QDialog::reject);
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("pageLabel"));

    auto* bar = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(print), static_cast<QWidget*>(previous),
                       static_cast<QWidget*>(next), static_cast<QWidget*>(m_pageLabel),
                       static_cast<QWidget*>(zoomIn), static_cast<QWidget*>(zoomOut),
                       static_cast<QWidget*>(fitWidth), static_cast<QWidget*>(wholePage)})
        bar->addWidget(w);
    bar->addStretch();
    bar->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_preview, 1);
    // This must come after m_pageLabel exists, because regeneration emits previewChanged, which
    // writes to the label. updatePreview emits paintRequested at once, so the job is painted once
    // while the dialog is being built.
    m_preview->updatePreview();
    updatePageLabel();
}

CellPreviewDialog::~CellPreviewDialog() = default;

int CellPreviewDialog::pageCount() const
{
    return m_preview->pageCount();
}

int CellPreviewDialog::currentPage() const
{
    return m_preview->currentPage();
}

void CellPreviewDialog::updatePageLabel()
{
    // With no pages the label reads page 0 of 0 instead of the widget's current page; with 3 pages
    // on the second it reads 2 of 3.
    m_pageLabel->setText(QStringLiteral("第 %1 页，共 %2 页")
                             .arg(m_preview->pageCount() ? m_preview->currentPage() : 0)
                             .arg(m_preview->pageCount()));
}
