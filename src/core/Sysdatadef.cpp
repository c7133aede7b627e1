/*
 * Defines the switchable table names and the recycle-bin flag; only the exact region text 宜兴
 * changes the names.
 */
#include "core/Sysdatadef.h"

QString templateTableName = QStringLiteral("tolvane.DB");
QString projectTableTemplateName = QStringLiteral("fznb.DB");
bool showDeletedDocs = false;

void ApplyRegionTableNames(const QString& region)
{
    if (region == QStringLiteral("宜兴")) {
        templateTableName = QStringLiteral("tolvane_yx.DB");
        projectTableTemplateName = QStringLiteral("fznb_yx.DB");
    }
}
