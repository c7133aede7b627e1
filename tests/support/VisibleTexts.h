#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QStringList>
#include <QTabBar>
#include <QTableView>
#include <QTextDocumentFragment>
#include <QTreeView>
#include <gtest/gtest.h>
#include <string>

// What a person reads in a window: its caption, labels, buttons, group and tab captions,
// list entries and the visible columns and headings of its views.
inline QStringList visibleTexts(QWidget& window)
{
    QStringList texts{window.windowTitle()};
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisible())
            continue;
        if (auto* label = qobject_cast<QLabel*>(w))
            texts << (Qt::mightBeRichText(label->text())
                          ? QTextDocumentFragment::fromHtml(label->text()).toPlainText()
                          : label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            texts << button->text();
        if (auto* group = qobject_cast<QGroupBox*>(w))
            texts << group->title();
        if (auto* combo = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
        if (auto* tabs = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                texts << tabs->tabText(i);
        if (auto* header = qobject_cast<QHeaderView*>(w)) {
            for (int i = 0; i < header->count(); ++i)
                if (!header->isSectionHidden(i))
                    texts << header->model()->headerData(i, header->orientation()).toString();
        } else if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->model()) {
            const auto* tree = qobject_cast<QTreeView*>(view);
            const auto* table = qobject_cast<QTableView*>(view);
            const QAbstractItemModel& model = *view->model();
            for (int r = 0; r < model.rowCount(view->rootIndex()); ++r)
                for (int c = 0; c < model.columnCount(view->rootIndex()); ++c)
                    if (!(tree && tree->isColumnHidden(c)) && !(table && table->isColumnHidden(c)))
                        texts << model.index(r, c, view->rootIndex()).data().toString();
        }
    }
    return texts;
}

// The one-letter faces of the bold, italic and underline buttons, as every office program
// shows them.
inline bool isStyleGlyph(const QString& text)
{
    return text == QStringLiteral("B") || text == QStringLiteral("I") ||
           text == QStringLiteral("U");
}

// Texts with Latin letters and no Chinese, leaving out the names given (file names), paths
// addresses, style glyphs and numbers (a colour's "#ff0000" and quantities such as "3 KB"
// included).
inline QStringList latinOnly(const QStringList& texts, const QStringList& names = {})
{
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    static const QRegularExpression hex(QStringLiteral("^#[0-9a-fA-F]{6}$"));
    // A quantity: "3 KB", "210.00mm".
    static const QRegularExpression quantity(QStringLiteral("^[-+]?[0-9.,]+ ?[A-Za-z]{1,3}$"));
    // An address: "https://…", "someone@example.org".
    static const QRegularExpression address(QStringLiteral("^\\S+(://|@)\\S+$"));
    QStringList found;
    for (QString text : texts) {
        text.remove(QLatin1Char('&'));
        text = text.trimmed();
        if (!text.contains(latin) || text.contains(han) || names.contains(text) ||
            text.startsWith(QLatin1Char('/')) || text.contains(hex) || text.contains(quantity) ||
            text.contains(address) || isStyleGlyph(text))
            continue;
        found << text;
    }
    return found;
}

inline std::string joinedTexts(const QStringList& texts)
{
    return texts.join(QStringLiteral(" | ")).toStdString();
}

// Fails the test for every Latin-only text of window, naming its class and all its texts.
inline void expectNoLatinOnlyText(QWidget& window, const QStringList& names = {})
{
    const QStringList texts = visibleTexts(window);
    EXPECT_EQ(latinOnly(texts, names), QStringList())
        << window.metaObject()->className() << ": " << joinedTexts(texts);
}
