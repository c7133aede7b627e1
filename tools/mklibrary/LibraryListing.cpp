/*
 * Counts the templates under each discipline in an installed node table. One pass in key order
 * records each key's parent, the top-level records and the keys of Type 2 records. Each template
 * is then counted under its top-level ancestor, giving one tab-separated line per top-level record
 * and a closing total.
 */
#include "mklibrary/LibraryListing.h"

#include "platform/table/Field.h"
#include "platform/table/Table.h"

#include <QHash>
#include <QList>

QStringList LibraryListing::list(const QString& libDir, const QString& tableName)
{
    Table t(libDir, tableName);
    t.SetIndexFieldNames("Pt");
    t.Open();
    QHash<double, double> parent;
    QList<std::pair<double, QString>> roots;
    QList<double> templates;
    for (t.First(); !t.Eof(); t.Next()) {
        const double pt = t.FieldByName("Pt").AsFloat();
        const double fpt = t.FieldByName("Fpt").AsFloat();
        parent[pt] = fpt;
        if (fpt == 0)
            roots << std::pair{pt, t.FieldByName("Title").AsString()};
        if (t.FieldByName("Type").AsInteger() == 2)
            templates << pt;
    }
    QHash<double, int> counts;
    for (double pt : templates) {
        // Climb to the discipline; the hop limit guards against a cycle of parents.
        for (int hops = 0; hops < 64 && parent.value(pt) != 0; ++hops)
            pt = parent.value(pt);
        // A parent key that is not in the table reads as 0, so the climb stops there. The count
        // then lands on a key that no root line prints, but the total still includes it.
        counts[pt] += 1;
    }
    QStringList lines;
    for (const auto& [pt, title] : roots)
        lines << QStringLiteral("%1\t%2").arg(title).arg(counts.value(pt));
    lines << QStringLiteral("合计\t%1").arg(templates.size());
    return lines;
}
