#pragma once

#include <QList>
#include <QString>

// One template cell that sample texts belong to: the template's key and the cell's sheet,
// column and row.
struct SampleCell
{
    double templateId = 0;
    int sheet = 0;
    int col = 0;
    int row = 0;
};

// The sample texts of template cells: "CellSample.db" holds the texts, "CellSampleIndex.db"
// links cells to them, so one text can serve several cells. Every statement binds its
// values.
class CellSampleStore
{
public:
    struct Sample
    {
        qint64 id = 0;
        QString content;
    };

    // GetAppDir() + dataLibDir.
    static QString defaultFolder();
    explicit CellSampleStore(QString folder = defaultFolder());

    // The texts linked to cell, in the order of their links.
    QList<Sample> Linked(const SampleCell& cell) const;
    // Every text not linked to cell, whichever cell it serves.
    QList<Sample> Unlinked(const SampleCell& cell) const;
    // The cells of a template that have at least one text.
    QList<SampleCell> LinkedCells(double templateId) const;

    qint64 Insert(const QString& content);
    void Update(qint64 id, const QString& content);
    void Delete(qint64 id);
    void Link(const SampleCell& cell, qint64 id);
    void Unlink(const SampleCell& cell, qint64 id);
    void UnlinkAll(qint64 id);
    // The links of every cell to id.
    int LinkCount(qint64 id) const;
    bool IsLinked(const SampleCell& cell, qint64 id) const;

private:
    QList<qint64> linkedIds(const SampleCell& cell) const;

    QString folder;
};
