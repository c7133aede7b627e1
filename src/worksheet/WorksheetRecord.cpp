/*
 * Reads and writes one worksheet's row in a project table. Each method opens the table if it is
 * inactive and then positions the current record with FindKey(pt), so the field reads and writes
 * that follow act on that row. Read copies the row and reports problems in a message box. WriteJj
 * changes only Jj and leaves table errors to its caller. Key fetches one numeric field.
 */
#include "worksheet/WorksheetRecord.h"

#include "core/MessageBox.h"
#include "platform/table/Field.h"
#include "platform/table/Table.h"
#include "platform/table/TableError.h"

bool WorksheetRecord::Read(Table& table, double pt, WorksheetRecord& record)
{
    try {
        if (!table.Active())
            table.Open();
        if (!table.FindKey(pt)) {
            ShowMessageBox(QStringLiteral("错误"), QStringLiteral("没有定位到工作表节点。"),
                           MessageKind::Error, MessageButton::OK);
            return false;
        }
        record.title = table.FieldByName(QStringLiteral("Title")).AsString();
        record.deleted = table.FieldByName(QStringLiteral("Deleted")).AsBoolean();
        // CreateTime and ModifyTime are looked up with FindField, so a table without them leaves
        // those members as the caller set them.
        if (const auto field = table.FindField(QStringLiteral("CreateTime")))
            record.createTime = field->AsDateTime();
        if (const auto field = table.FindField(QStringLiteral("ModifyTime")))
            record.modifyTime = field->AsDateTime();
        record.originPt = table.FieldByName(QStringLiteral("OriginPt")).AsFloat();
        record.jj = table.FieldByName(QStringLiteral("Jj")).AsBoolean();
        record.fpt = table.FieldByName(QStringLiteral("Fpt")).AsFloat();
        record.fileName = table.FieldByName(QStringLiteral("FileName")).AsString();
    } catch (const TableError& error) {
        ShowMessageBox(QStringLiteral("错误"), QStringLiteral("无法读取工作表记录。"),
                       MessageKind::Error, MessageButton::OK, error.text());
        return false;
    }
    return true;
}

bool WorksheetRecord::WriteJj(Table& table, double pt, bool jj)
{
    if (!table.Active())
        table.Open();
    if (!table.FindKey(pt))
        return false;
    // Edit opens the row that FindKey positioned for change, and Post commits it.
    table.Edit();
    table.FieldByName(QStringLiteral("Jj")).SetBoolean(jj);
    table.Post();
    return true;
}

std::optional<double> WorksheetRecord::Key(Table& table, double pt, const QString& field)
{
    try {
        if (!table.Active())
            table.Open();
        // Filtering is lifted for the lookup and then put back, so a key is found even when the
        // filter hides its row.
        const bool filtered = table.Filtered();
        table.SetFiltered(false);
        std::optional<double> key;
        if (table.FindKey(pt))
            key = table.FieldByName(field).AsFloat();
        table.SetFiltered(filtered);
        return key;
    } catch (const TableError&) {
        return std::nullopt;
    }
}
