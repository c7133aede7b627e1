/*
 * Tells whether a worksheet key still has a worksheet row in a project's table. InProject reads
 * the open project's table in its work folder. InFile extracts only the project-table entry of a
 * project archive into a new temporary folder and reads that copy. Both end in InTable, which
 * filters rows by key. Any failure to find, extract or read gives Unknown rather than Gone.
 */
#include "core/WorksheetPresence.h"

#include "archive/TDirItem.h"
#include "archive/TFXCDirManager.h"
#include "archive/TFlexCompress.h"
#include "core/NodeRec.h"
#include "core/ProjectFile.h"
#include "core/ProjectOwnEntries.h"
#include "core/Utility.h"
#include "platform/paths/PathUtil.h"
#include "platform/table/Field.h"
#include "platform/table/Table.h"
#include "platform/table/TableError.h"
#include "platform/table/TableFilter.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <exception>
#include <fstream>

namespace {

// Fixed name for the extracted table, so InTable can open it whatever name the archive holds.
const QString probeTable = QStringLiteral("PROBE.DB");

} // namespace

WorksheetPresence::Answer WorksheetPresence::InTable(const QString& folder, const QString& name,
                                                     double pt)
{
    try {
        Table table(folder, name);
        table.OpenWhere(TableFilter::Equals(QStringLiteral("Pt"), pt));
        // A key may match several rows: Present as soon as any row has the worksheet type, Gone
        // only when none does.
        for (table.First(); !table.Eof(); table.Next()) {
            if (table.FieldByName(QStringLiteral("Type")).AsInteger() == NodeType::Worksheet)
                return Answer::Present;
        }
        return Answer::Gone;
    } catch (const TableError&) {
        return Answer::Unknown;
    }
}

WorksheetPresence::Answer WorksheetPresence::InProject(ProjectFile& project, double pt)
{
    return InTable(project.GetWorkDir(), project.GetTableName(), pt);
}

WorksheetPresence::Answer WorksheetPresence::InFile(const QString& projectFile, double pt)
{
    const QString real = PathUtil::realPath(projectFile);
    if (!QFileInfo(real).isFile())
        return Answer::Unknown;
    // Inside the run's own temporary folder, which the clean-up of an ended run takes.
    const QString temp = GetTempDir();
    if (temp.isEmpty())
        return Answer::Unknown;
    // The XXXXXX becomes a unique suffix; the folder and the extracted table are removed when
    // folder goes out of scope, after InTable has read them.
    QTemporaryDir folder(temp + QStringLiteral("probe-XXXXXX"));
    if (!folder.isValid())
        return Answer::Unknown;
    // Only the project table comes out, under a name of ours.
    try {
        TFlexCompress archive;
        archive.FileName = real.toStdString();
        archive.OpenArchive(TFlexCompress::fmOpenRead);
        const int table = ProjectOwnEntries::Table(archive.DirManager()->CurrentDir);
        if (table < 0)
            return Answer::Unknown;
        std::ofstream out(QFile::encodeName(folder.filePath(probeTable)).toStdString(),
                          std::ios::binary);
        archive.ExtractItemToStream(size_t(table), out);
        out.close();
        if (!out)
            return Answer::Unknown;
    } catch (const std::exception&) {
        return Answer::Unknown;
    }
    return InTable(folder.path(), probeTable, pt);
}
