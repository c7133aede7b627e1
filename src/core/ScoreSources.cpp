/*
 * Gathers, once, the undeleted project-table records whose Fpt is one of
 * EvaluationScores::SourceParents(), in Pt order, then hands out one worksheet per request. Fetch
 * takes the first gathered record under any asked parent and prefers the content of an open window
 * with that Pt. Otherwise OpenWorksheet reads the record's file into the one owned document, which
 * each Fetch frees first. The password is asked for only on the first file read.
 */
#include "core/ScoreSources.h"

#include "core/CellFilePassword.h"
#include "core/EvaluationScores.h"
#include "core/ProjectFile.h"
#include "core/TformWithButton.h"
#include "platform/cell/CellDocument.h"
#include "platform/paths/PathUtil.h"
#include "platform/table/Field.h"
#include "platform/table/Table.h"

#include <algorithm>

ScoreSources::ScoreSources(const ProjectFile& project) : project(project)
{
    // Without a project table no records are gathered, and every Fetch returns null.
    if (!project.table)
        return;
    TableFilter parent;
    for (double key : EvaluationScores::SourceParents()) {
        const TableFilter one = TableFilter::Equals(QStringLiteral("Fpt"), key);
        // The first key starts the filter and each further key is joined by OR, so keys a, b and c
        // give Fpt=a OR Fpt=b OR Fpt=c.
        parent = parent.isEmpty() ? one : (parent || one);
    }
    folder = project.table->DatabaseName();
    Table cursor(folder, project.table->TableName());
    // Ordering by Pt makes the first match in Fetch the lowest key under its parent.
    cursor.SetIndexFieldNames(QStringLiteral("Pt"));
    // The few records wanted are chosen by the file, not among all in memory.
    cursor.OpenWhere(parent && TableFilter::Equals(QStringLiteral("Deleted"), false));
    for (cursor.First(); !cursor.Eof(); cursor.Next()) {
        records.append({cursor.FieldByName(QStringLiteral("Pt")).AsFloat(),
                        cursor.FieldByName(QStringLiteral("Fpt")).AsFloat(),
                        cursor.FieldByName(QStringLiteral("FileName")).AsString()});
    }
}

ScoreSources::~ScoreSources() = default;

const CellDocument* ScoreSources::Fetch(const QList<double>& parents, double* parentPt)
{
    // Freed before the next one is read: the evaluation holds one worksheet at a time.
    opened.reset();
    const auto first = std::find_if(records.cbegin(), records.cend(),
                                    [&](const Record& r) { return parents.contains(r.parent); });
    if (first == records.cend())
        return nullptr;
    if (parentPt)
        *parentPt = first->parent;
    for (const auto& window : project.Documents()) {
        if (window && window->pt == first->pt) {
            if (const CellDocument* shown = window->WorksheetContent())
                return shown;
        }
    }
    // The file is read when no open window shows the record, or when its window has no worksheet
    // content.
    return OpenWorksheet(first->fileName);
}

const CellDocument* ScoreSources::OpenWorksheet(const QString& fileName)
{
    // A fresh document per file: one that cannot be read stays empty and counts nothing.
    opened = std::make_unique<CellDocument>();
    const QString name = fileName + QStringLiteral(".cll");
    // A name that fails PathUtil::isPlainName is not opened, so the empty document is returned.
    if (PathUtil::isPlainName(name)) {
        if (!password)
            password = GetCellFilePassword(&project);
        opened->OpenFile(PathUtil::join(folder, name), *password);
    }
    return opened.get();
}
