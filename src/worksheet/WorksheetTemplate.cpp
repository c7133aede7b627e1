/*
 * Finds the file of a library template from its key. It opens the template table in the library
 * folder, indexes it on Pt, locates originPt and builds the file name from the record's FileName
 * plus .cll.
 */
#include "worksheet/WorksheetTemplate.h"

#include "core/Sysdatadef.h"
#include "core/TemplateLibraryFolder.h"
#include "core/Utility.h"
#include "platform/paths/PathUtil.h"
#include "platform/table/Field.h"
#include "platform/table/Table.h"
#include "platform/table/TableError.h"

QString WorksheetTemplate::FilePath(double originPt)
{
    const QString folder = TemplateLibraryFolder::Read();
    try {
        // A missing table, an absent key or any TableError all give an empty path.
        if (!Table::Exists(folder, templateTableName))
            return {};
        Table library(folder, templateTableName);
        library.SetIndexFieldNames(QStringLiteral("Pt"));
        library.Open();
        if (!library.FindKey(originPt))
            return {};
        // The name comes from the library table: it must stay inside the library folder.
        const QString name =
            library.FieldByName(QStringLiteral("FileName")).AsString() + QStringLiteral(".cll");
        // FileName abc becomes abc.cll joined to the folder. A name that fails isPlainName gives
        // an empty path instead.
        return PathUtil::isPlainName(name) ? PathUtil::join(folder, name) : QString();
    } catch (const TableError&) {
        return {};
    }
}
