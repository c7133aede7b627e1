/*
 * Checks ProjectPropertyLists' revision for each name. Every case starts from the same two lines,
 * makes one write, and compares each name's revision before and after against the names the case
 * lists as renewed. A second part sets one name to a, b and then a again, and puts back a line
 * with a given revision through PutLine.
 */
#include "core/ProjectPropertyLists.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

// A write that changes a property's line gives it a revision never given before, also when
// the value goes back to an earlier one; a write that leaves the line keeps its revision.
TEST(ProjectPropertyLists, EveryChangeOfALineAndOnlyThatRenewsItsRevision)
{
    const QString unit = QStringLiteral("施工单位");
    const QString site = QStringLiteral("工程名称");
    const QString supervisor = QStringLiteral("监理");
    struct Case
    {
        const char* name;
        std::function<void(ProjectPropertyLists&)> write;
        QStringList renewed;
    };
    // The start is unit=甲 and site=x. So writing 甲 again renews nothing, SetLines with site=X
    // renews site alone (letter case counts in values), and the same two lines in another order
    // renew nothing.
    const Case cases[] = {
        {"Set, another value", [&](auto& p) { p.Set(unit, QStringLiteral("乙")); }, {unit}},
        {"Set, the same value", [&](auto& p) { p.Set(unit, QStringLiteral("甲")); }, {}},
        {"Set, empty", [&](auto& p) { p.Set(unit, QString()); }, {unit}},
        {"Remove", [&](auto& p) { p.Remove(site); }, {site}},
        {"Append of a new name", [&](auto& p) { p.Append(supervisor); }, {supervisor}},
        {"Append of a name it has", [&](auto& p) { p.Append(unit); }, {}},
        {"SetLines, one value changed",
         [&](auto& p) {
             p.SetLines({unit + QStringLiteral("=甲"), site + QStringLiteral("=X")});
         },
         {site}},
        {"SetLines, as they are", [](auto& p) { p.SetLines(p.Lines()); }, {}},
        {"SetLines, reordered",
         [&](auto& p) {
             p.SetLines({site + QStringLiteral("=x"), unit + QStringLiteral("=甲")});
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectPropertyLists props;
        // A fresh object for each case, so one case's write cannot shift what the next case starts
        // from.
        props.SetLines({unit + QStringLiteral("=甲"), site + QStringLiteral("=x")});
        std::map<QString, quint64> was;
        for (const QString& name : {unit, site, supervisor})
            was[name] = props.Revision(name);
        c.write(props);
        for (const QString& name : {unit, site, supervisor})
            EXPECT_EQ(props.Revision(name) != was[name], c.renewed.contains(name))
                << name.toStdString();
    }

    ProjectPropertyLists props;
    props.Set(QStringLiteral("Site"), QStringLiteral("a"));
    // Writing "Site" and reading "site" and "SITE" requires names to match without regard to
    // letter case.
    const quint64 first = props.Revision(QStringLiteral("site"));
    props.Set(QStringLiteral("Site"), QStringLiteral("b"));
    const quint64 second = props.Revision(QStringLiteral("SITE"));
    props.Set(QStringLiteral("Site"), QStringLiteral("a"));
    EXPECT_NE(props.Revision(QStringLiteral("Site")), first) << "A-B-A";
    EXPECT_NE(props.Revision(QStringLiteral("Site")), second);

    // Put back: the line and the revision it had.
    props.PutLine(QStringLiteral("Site"), QStringLiteral("Site=b"), second);
    EXPECT_EQ(props.Get(QStringLiteral("Site")), QStringLiteral("b"));
    EXPECT_EQ(props.Revision(QStringLiteral("Site")), second);
    // No line and revision 0 removes the property: Lines is then empty and the name reports 0.
    props.PutLine(QStringLiteral("Site"), std::nullopt, 0);
    EXPECT_TRUE(props.Lines().isEmpty());
    EXPECT_EQ(props.Revision(QStringLiteral("Site")), 0u);
}
