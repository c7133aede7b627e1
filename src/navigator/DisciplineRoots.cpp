/*
 * Reads the keys of the template library's top-level records, those whose Fpt is 0, in Pt index
 * order into the fixed-size roots array.
 */
#include "navigator/DisciplineRoots.h"

#include "core/MessageBox.h"
#include "core/Sysdatadef.h"
#include "platform/table/Field.h"
#include "platform/table/Table.h"
#include "platform/table/TableError.h"

#include <QCoreApplication>

bool DisciplineRoots::Read(Table& library, const QString& libraryDir, std::array<int, count>& roots)
{
    library.SetTableName(templateTableName);
    library.SetIndexFieldNames(QStringLiteral("Pt"));
    if (!Table::Exists(libraryDir, templateTableName)) {
        const MessageResult answer = ShowMessageBox(
            QString(), QStringLiteral("严重错误：没有找到库文件！请重新安装程序。"),
            MessageKind::Confirmation, MessageButton::Cancel | MessageButton::Ignore);
        // Any answer but Ignore queues a quit, so it runs once control is back in the event loop
        // and the caller still sees false.
        if (answer != MessageResult::Ignore)
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        return false;
    }
    try {
        library.Open();
        library.SetFilter(TableFilter::Equals(QStringLiteral("Fpt"), 0));
        library.SetFiltered(true);
        library.First();
        // Records fill the slots in key order; slots past the last record get -1, and records past
        // the last slot are not read.
        for (int& root : roots) {
            if (library.Eof()) {
                root = -1;
                continue;
            }
            root = library.FieldByName(QStringLiteral("Pt")).AsInteger();
            library.Next();
        }
        // The filter is cleared before closing so the table is left unfiltered.
        library.SetFiltered(false);
        library.SetFilter(TableFilter());
        library.Close();
        return true;
    } catch (const TableError& error) {
        library.Close();
        ShowMessageBox(QString(), QStringLiteral("严重错误：没有找到库文件！请重新安装程序。"),
                       MessageKind::Error, MessageButton::OK, error.text());
        return false;
    }
}
