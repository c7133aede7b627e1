/*
 * Reads worksheets by key. Read prefers the document of an edit window for that key and otherwise
 * opens the worksheet's file into the caller's scratch document. OpenFile finds the record,
 * locates its ".cll" file in any letter case, and tries the project password and then the built-in
 * one. TemplateFile looks a library template up in the library folder.
 */
#include "navigator/WorksheetReader.h"

#include "core/CellFilePassword.h"
#include "core/ProjectFile.h"
#include "core/Sysdatadef.h"
#include "core/TemplateLibraryFolder.h"
#include "core/Utility.h"
#include "navigator/WorksheetFiles.h"
#include "platform/cell/CellDocument.h"
#include "platform/cellview/TCell.h"
#include "platform/table/Field.h"
#include "platform/table/Table.h"
#include "platform/table/TableError.h"
#include "worksheet/TformDocument.h"

const CellDocument* WorksheetReader::Read(double pt, CellDocument& scratch) const
{
    for (const auto& window : project.Documents()) {
        auto* document = qobject_cast<TformDocument*>(window.data());
        // Only a document window in mode 1 with a cell view counts; any other window falls through
        // to the file.
        if (document && document->pt == pt && document->GetMode() == 1 && document->docCell)
            return document->docCell->document();
    }
    try {
        // A table error gives null, just like a missing record or file.
        return OpenFile(project, pt, scratch) ? &scratch : nullptr;
    } catch (const TableError&) {
        return nullptr;
    }
}

bool WorksheetReader::OpenFile(ProjectFile& project, double pt, CellDocument& doc, QString* path)
{
    Table& table = *project.table;
    if (!table.Active())
        table.Open();
    // The filter is switched off so any record can be found; the table is left unfiltered and
    // positioned on that record.
    table.SetFiltered(false);
    if (!table.FindKey(pt))
        return false;
    const QString base = table.FieldByName(QStringLiteral("FileName")).AsString();
    const QString file = WorksheetFiles::FindCll(project.GetWorkDir(), base);
    if (file.isEmpty())
        return false;
    // A file copied from the library, still under the built-in password, opens on the second try;
    // a result of 1 means opened.
    for (const QString& candidate : {GetCellFilePassword(&project), GetBuiltInCellPassword()}) {
        if (doc.OpenFile(file, candidate) == 1) {
            if (path)
                *path = file;
            return true;
        }
    }
    return false;
}

QString WorksheetReader::TemplateFile(double libraryPt)
{
    const QString folder = TemplateLibraryFolder::Read();
    try {
        if (!Table::Exists(folder, templateTableName))
            return QString();
        Table library(folder, templateTableName);
        // Indexes on Pt so that FindKey searches by template key.
        library.SetIndexFieldNames(QStringLiteral("Pt"));
        library.Open();
        if (!library.FindKey(libraryPt))
            return QString();
        return WorksheetFiles::FindCll(folder,
                                       library.FieldByName(QStringLiteral("FileName")).AsString());
    } catch (const TableError&) {
        return QString();
    }
}
