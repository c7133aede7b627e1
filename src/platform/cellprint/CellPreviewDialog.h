#pragma once

#include <QDialog>

#include <memory>

class CellPrintJob;
class QLabel;
class QPrintPreviewWidget;
class QPrinter;

// "打印预览": the pages of a print job as they will be printed, with page and zoom
// controls. "打印" emits printRequested and closes the dialog with Accepted; the caller
// then asks for the printer and prints the same job.
class CellPreviewDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CellPreviewDialog(CellPrintJob& job, QWidget* parent = nullptr);
    ~CellPreviewDialog() override;

    QPrintPreviewWidget* preview() const { return m_preview; }
    int pageCount() const;
    int currentPage() const;

signals:
    void printRequested();

private:
    void updatePageLabel();

    CellPrintJob& m_job;
    std::unique_ptr<QPrinter> m_printer;
    QPrintPreviewWidget* m_preview = nullptr;
    QLabel* m_pageLabel = nullptr;
};
