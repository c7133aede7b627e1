#pragma once

#include "mklibrary/TemplateSpec.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

// Reads the text form of a template (data/templates/<name>.tpl, described in data/README.md)
// into a TemplateSpec. Parts named by "include" are read from the folder "parts" beside it.
// Every fault is a SourceError naming the file and line.
class TemplateSource
{
public:
    static TemplateSpec readFile(const QString& path);
    static TemplateSpec parse(const QString& name, const QString& text, const QString& partsDir);
    // A library source file as UTF-8 text; a SourceError when it cannot be read.
    static QString readText(const QString& path);

private:
    struct Line
    {
        QString file;
        int number = 0;
        QString text;
    };

    TemplateSource(const QString& name, const QString& partsDir);
    void expand(const QString& file, const QString& text, const QStringList& args, int depth);
    void run();
    void startSheet(const Line& line, const QString& rest);
    void readCols(const Line& line, const QString& rest);
    void readRow(const Line& line, const QString& head, const QString& cells);
    void addTitle(const Line& line, const QString& text);
    QList<TemplateCell> readCells(const Line& line, const QString& cells, bool bordered);
    TemplateCell readCell(const Line& line, QString token, bool bordered);
    void readNote(const Line& line, const QString& note, TemplateCell& cell);
    void place(const Line& line, QList<TemplateCell> cells, int height, int repeat);
    // A row span may not reach below the last row of its sheet.
    void checkSpansEnd(const Line& line) const;
    TemplateSheet& sheet(const Line& line);
    [[noreturn]] void fail(const Line& line, const QString& text) const;

    TemplateSpec layout;
    QString partsDir;
    std::vector<Line> lines;
    int defaultHeight = 24;
    // A title given before the columns waits for them.
    std::optional<std::pair<Line, QString>> pendingTitle;
    // Cells of the current sheet taken by spans from rows above: taken[row][col].
    std::vector<std::vector<bool>> taken;
};
