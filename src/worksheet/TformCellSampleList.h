#pragma once

#include "worksheet/CellSampleStore.h"

#include <QDialog>
#include <optional>

class QPlainTextEdit;
class QTreeWidget;

// "单元格示例列表": the library's sample texts not yet linked to a cell, to take one.
class TformCellSampleList : public QDialog
{
    Q_OBJECT

public:
    explicit TformCellSampleList(QWidget* owner = nullptr);

    // Fills the list for cell and shows the dialog modally; returns its result.
    int ShowForCell(const CellSampleStore& store, const SampleCell& cell);
    // The chosen sample; none when the list offered nothing.
    std::optional<CellSampleStore::Sample> Selected() const;
    // A caption of at most 40 bytes in the legacy encoding: longer texts show their first
    // 37 bytes and "...".
    static QString Caption(const QString& text);

    QTreeWidget* tv1 = nullptr;
    QPlainTextEdit* mmo1 = nullptr;

private:
    QList<CellSampleStore::Sample> samples;
};
