#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The small tables of the library as their text sources describe them (data/tables/).
struct TipEntry
{
    QString title;
    QString content;
};

struct SysDocEntry
{
    QString title;
    // Empty for a folder.
    QString content;
    bool folder = false;
};

struct RemarkEntry
{
    // 1 general, 2 specific to one cell of one template.
    int type = 1;
    QString qualified;
    QString text;
    double templatePt = 0;
    QString cell;
};

struct CellSampleEntry
{
    double templatePt = 0;
    int sheet = 0;
    QStringList cells;
    QString content;
};

struct SampleSheet
{
    double templatePt = 0;
    int sampleId = 0;
    QString fileName;
    QString templateFile;
    // "<cell>=<text>" pairs for the first sheet.
    QList<std::pair<QString, QString>> values;
};

class TableSources
{
public:
    static QList<TipEntry> readTips(const QString& path);
    static QList<SysDocEntry> readSysDocs(const QString& path);
    static QList<RemarkEntry> readRemarks(const QString& path);
    static QList<CellSampleEntry> readCellSamples(const QString& path);
    static QList<SampleSheet> readSamples(const QString& path);
};
