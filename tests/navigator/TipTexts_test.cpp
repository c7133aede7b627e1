// The tips of the day name the commands as the menus, buttons and tree menus do.
#include "NavigatorFixture.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>

namespace {

// A caption as the tips write it: no mnemonic, no trailing dots.
QString plain(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
    text.remove(QLatin1Char('&'));
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text.trimmed();
}

QStringList quotedTerms()
{
    QFile file(QStringLiteral(TOLVANE_DATA_DIR "/tables/tips.txt"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    QStringList terms;
    const QRegularExpression quoted(QStringLiteral("“([^”]*)”"));
    for (auto it = quoted.globalMatch(text); it.hasNext();)
        terms << it.next().captured(1);
    return terms;
}

class TipTextsTest : public NavigatorTest
{
};

TEST_F(TipTextsTest, EveryNamedCommandExists)
{
    // Menu paths "菜单－命令" of the main window.
    QMap<QString, QStringList> menus;
    for (QAction* top : main->menuBar()->actions()) {
        if (!top->menu())
            continue;
        for (QAction* item : top->menu()->actions())
            menus[plain(top->text())] << plain(item->text());
    }
    // Commands and buttons by caption or hint, in the main window and the navigator.
    QStringList commands;
    for (QObject* owner : {static_cast<QObject*>(main.get()), static_cast<QObject*>(content)}) {
        for (const QAction* action : owner->findChildren<QAction*>())
            commands << plain(action->text()) << plain(action->toolTip());
    }
    // Commands of the worksheet window's cell menu, and words of the worksheets themselves.
    const QStringList elsewhere{
        QStringLiteral("单元格锁定"), QStringLiteral("常用词语"), QStringLiteral("插入特殊符号"),
        QStringLiteral("自动填写样板数据"), QStringLiteral("评语..."), QStringLiteral("示范..."),
        QStringLiteral("不合格"), QStringLiteral("_统表"), QStringLiteral("+"),
        QStringLiteral("－"), QStringLiteral("工程质量评价"), QStringLiteral("工程质量评价汇总表"),
        // Tree commands of the summaries and the contents sheets.
        QStringLiteral("汇总"), QStringLiteral("生成目录")};

    const QStringList terms = quotedTerms();
    ASSERT_FALSE(terms.isEmpty());
    for (const QString& term : terms) {
        const QStringList path = term.split(QStringLiteral("－"));
        if (path.size() == 2 && !path[0].isEmpty()) {
            EXPECT_TRUE(menus.value(path[0]).contains(path[1])) << term.toStdString();
            continue;
        }
        EXPECT_TRUE(commands.contains(term) || elsewhere.contains(term)) << term.toStdString();
    }
}

} // namespace
