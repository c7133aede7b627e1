/*
 * Converts an old-format project into a new archive at target. ConvertOldFormat extracts the old
 * project, copies an empty project table into a temporary folder and has ConvertRecords add one
 * row per worksheet or document record, writing each worksheet's content through WriteWorksheet as
 * a .cll file in that folder. It then updates the properties, packs the folder with both property
 * texts into an archive beside target and replaces target with it. Every failure shows state's
 * error text and returns 0; success returns 1.
 */
#include "core/OldFormatConverter.h"

#include "archive/TFlexCompress.h"
#include "core/BusyCursor.h"
#include "core/CellFilePassword.h"
#include "core/LongStep.h"
#include "core/MainWindowHost.h"
#include "core/MessageBox.h"
#include "core/ProjectArchiveWriter.h"
#include "core/ProjectFile.h"
#include "core/ProjectOpener.h"
#include "core/Sysdatadef.h"
#include "core/TemplateLibraryFolder.h"
#include "core/TolvaneApplication.h"
#include "core/Utility.h"
#include "platform/cell/CellDocument.h"
#include "platform/paths/FileReplace.h"
#include "platform/paths/WholeFileBatch.h"
#include "platform/paths/WholeFileWriter.h"
#include "platform/table/Field.h"
#include "platform/table/Table.h"
#include "platform/table/TableError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sstream>

namespace {

bool WriteEmptyFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

} // namespace

bool OldFormatConverter::WriteWorksheet(const QString& file, const QString& password,
                                        WholeFileBatch& batch)
{
    // Without a Content column every worksheet still gets a file, empty unless it already exists.
    if (!project.table->FindField(QStringLiteral("Content"))) {
        if (!QFileInfo::exists(file) && !WriteEmptyFile(file))
            return state.Fail(QStringLiteral("无法写入文件") + file);
        return true;
    }
    QByteArray bytes = project.table->FieldByName(QStringLiteral("Content")).AsBytes();
    // Protected before it is written: each file is written once.
    if (!password.isEmpty() && !bytes.isEmpty()) {
        CellDocument cell;
        // Both calls must return 1; any other result, or an empty save, fails the conversion with
        // the record's Title.
        if (cell.openData(bytes, QString()) == 1 && cell.SetFilePassword(password) == 1)
            bytes = cell.saveData();
        else
            bytes.clear();
        if (bytes.isEmpty())
            return state.Fail(QStringLiteral("工作表转换失败：") +
                              project.table->FieldByName(QStringLiteral("Title")).AsString());
    }
    WholeFileWriter writer(file, &batch);
    if (!writer.Save(bytes))
        return state.Fail(QStringLiteral("不能写入文件 %1：%2")
                              .arg(QDir::toNativeSeparators(file), writer.Reason()));
    return true;
}

bool OldFormatConverter::ConvertRecords(const QString& folder, Table& target, bool protect)
{
    const QString password = GetBuiltInCellPassword();
    // The worksheet files all go into folder: it is synced once, at the end.
    WholeFileBatch batch;
    project.table->SetFiltered(false);
    project.table->Refresh();
    const int count = project.table->RecordCount();
    int number = 0;
    int nextName = 1;
    // Copies a value only when both tables have the column, so either side may lack any of them.
    const auto copyField = [&](const QString& to, const QString& from) {
        if (target.FindField(to) && project.table->FindField(from))
            target.FieldByName(to).SetValue(project.table->FieldByName(from).Value());
    };
    for (project.table->First(); !project.table->Eof(); project.table->Next()) {
        ++number;
        const Field type = project.table->FieldByName(QStringLiteral("Type"));
        const qint64 kind = type.AsInteger();
        // A record with a null Type is neither; records of other kinds, folders and templates
        // among them, get no row in target.
        const bool worksheet = !type.IsNull() && kind == NodeType::Worksheet;
        const bool document = !type.IsNull() && kind >= NodeType::FirstDocument;
        if (worksheet || document) {
            QString baseName;
            if (worksheet) {
                // Names run W1, W2, ... across the worksheets, skipping any name already taken in
                // folder: with W1.cll present, the first worksheet becomes W2.
                do {
                    baseName = QStringLiteral("W%1").arg(nextName++);
                } while (QFileInfo::exists(folder + baseName + QStringLiteral(".cll")));
                const QString file = folder + baseName + QStringLiteral(".cll");
                if (!WriteWorksheet(file, protect ? password : QString(), batch))
                    return false;
            }
            // The row is appended only after its worksheet file is written, so a failed write
            // leaves no half-filled row.
            target.Append();
            for (const char* name :
                 {"Pt", "Fpt", "TempID", "Jj", "Title", "Deleted", "Type", "OriginPt"})
                copyField(QString::fromLatin1(name), QString::fromLatin1(name));
            copyField(QStringLiteral("CreateTime"), QStringLiteral("ModifyTime"));
            if (worksheet)
                target.FieldByName(QStringLiteral("FileName")).SetString(baseName);
            else if (target.FindField(QStringLiteral("LinkResource")) &&
                     project.table->FindField(QStringLiteral("Content")) &&
                     !project.table->FieldByName(QStringLiteral("Content")).AsBytes().isEmpty())
                copyField(QStringLiteral("LinkResource"), QStringLiteral("Content"));
            target.Post();
        }
        const int p = count > 0 ? number * 100 / count : 100;
        MainWindowHost::current().SetStatus(
            QStringLiteral("正在转换...") + QString::number(double(p), 'f', 2) + QLatin1Char('%'),
            p);
    }
    return true;
}

int OldFormatConverter::ConvertOldFormat(const QString& target)
{
    const LongStep step(QStringLiteral("转换工程"));
    // Every failure path runs this: it closes the tables, removes the extracted work folder, stops
    // the busy state and shows state.errorText with the message, returning 0.
    const auto fail = [this]() {
        state.CloseTables();
        state.RemoveWorkDir();
        state.workDir.clear();
        MainWindowHost::current().StopBusy(QString());
        ShowMessageBox(QStringLiteral("错误"), QStringLiteral("工程格式转换失败。"),
                       MessageKind::Error, MessageButton::OK, state.errorText);
        return 0;
    };
    if (!project.ReadProperties() || !ProjectOpener(project, state).ExtractArchive())
        return fail();
    const BusyCursor cursor;
    // A private folder of our own, removed with this object.
    QTemporaryDir conversion(GetTempDir() + projectDirName + QStringLiteral("/XXXXXXXX"));
    if (!conversion.isValid())
        return fail();
    const QString folder = conversion.path() + QLatin1Char('/');
    const QString newTable = RandomLetters(8) + QStringLiteral(".DB");
    const QString source =
        Table::FindTableFile(TemplateLibraryFolder::Read(), projectTableTemplateName);
    if (source.isEmpty() || !QFile::copy(source, folder + newTable)) {
        state.Fail(QStringLiteral("没有找到空工程表：") + projectTableTemplateName);
        return fail();
    }
    // QFile::copy keeps the source's permissions; the copy is made readable and writable for its
    // owner so the table can be written.
    QFile::setPermissions(folder + newTable, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const bool hadPassword =
        project.GetSysProperty(QStringLiteral("HasPassword")).toLower() == QLatin1String("y") ||
        project.GetProperty(QStringLiteral("HasPassword")).toLower() == QLatin1String("y");
    MainWindowHost::current().StartBusy(QStringLiteral("正在转换"));
    try {
        Table converted(folder, newTable);
        converted.SetIndexFieldNames(QStringLiteral("Pt"));
        converted.Open();
        // Worksheets get the built-in password only when the project had none of its own.
        if (!ConvertRecords(folder, converted, !hadPassword))
            return fail();
        converted.Close();
    } catch (const TableError& error) {
        state.Fail(error.text());
        return fail();
    }
    MainWindowHost::current().StopBusy(QStringLiteral("转换完成"));
    // From here the properties describe the converted project: HasPassword leaves the user
    // properties and is set to "y" among the system ones, with version 2.
    state.props.Remove(QStringLiteral("HasPassword"));
    project.SetSysProperty(QStringLiteral("version"), QStringLiteral("2"));
    project.SetSysProperty(QStringLiteral("HasPassword"), QStringLiteral("y"));
    state.props.MigratePassword();
    // The converted archive replaces the target only when it is complete.
    const QString temp = FileReplace::TempBeside(target);
    bool ok = !temp.isEmpty();
    // The property texts are taken now, after the changes above, and packed as the streams
    // "properties" and "sysProp".
    std::istringstream userLines(state.props.LinesText());
    std::istringstream sysLines(state.props.SysLinesText());
    try {
        if (ok)
            ok = ProjectArchiveWriter::WriteUpdate(temp, folder, {}, [&](TFlexCompress& archive) {
                const auto complete = [](TFXCOutcome outcome) {
                    return outcome == TFXCOutcome::Completed;
                };
                // Each addition must report Completed; the first that does not stops the rest, and
                // the update fails.
                return complete(archive.AddFiles("*.*")) &&
                       complete(archive.AddFromStream("properties", userLines, 0, 0,
                                                      TFlexCompress::faArchive, 0)) &&
                       complete(archive.AddFromStream("sysProp", sysLines, 0, 0,
                                                      TFlexCompress::faArchive, 0));
            });
    } catch (const std::exception& error) {
        ok = state.Fail(QString::fromStdString(error.what()));
    }
    // A failed replace gets its own system message instead of the fail path's box, with the same
    // cleanup; the busy state was already stopped.
    if (ok && !FileReplace::Commit(temp, target)) {
        ShowSystemMessageBox(QStringLiteral("删除文件失败."), TolvaneApplication::title(),
                             QMessageBox::Critical);
        state.CloseTables();
        state.RemoveWorkDir();
        state.workDir.clear();
        return 0;
    }
    if (!ok) {
        // The unfinished archive beside the target is deleted before the fail path runs.
        QFile::remove(temp);
        return fail();
    }
    // The old project's work folder has served; Open makes the project's own.
    state.CloseTables();
    state.RemoveWorkDir();
    state.workDir.clear();
    state.fileName = target;
    return 1;
}
