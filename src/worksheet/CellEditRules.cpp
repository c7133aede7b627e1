/*
 * Applies the worksheet's editing rules when a cell value is typed, pasted, picked from a
 * drop-down or cleared. EditFinish is the common path: read-only cells keep their stored text, and
 * a value the confirm hook rejects changes nothing. Otherwise SetMax/SetMin rules rewrite other
 * cells' limits, drop-down lists and remarks may learn the text, and the signed text is evaluated.
 * Work outside the document goes through the optional Hooks, and each hook is skipped when unset.
 */
#include "worksheet/CellEditRules.h"

#include "core/CellNoteProps.h"
#include "core/CustomDropDownList.h"
#include "core/MessageBox.h"
#include "core/NameValueList.h"
#include "core/Utility.h"
#include "platform/cell/CellDocument.h"
#include "worksheet/Unitpfunction.h"

#include <cmath>
#include <utility>

namespace {

const QChar quote = QLatin1Char('"');
// The GetCellType value for which drop-down lists are learned.
constexpr int dropDownCell = 3;

bool isYes(const QString& text, const QString& caption = QStringLiteral("确认"))
{
    return ShowMessageBox(caption, text, MessageKind::Confirmation,
                          MessageButton::Yes | MessageButton::No) == MessageResult::Yes;
}

bool toNumber(const QString& text, double* value)
{
    bool ok = false;
    *value = text.toDouble(&ok);
    // A text that parses to an infinite or NaN value counts as no number.
    return ok && std::isfinite(*value);
}

// Replaces every "{label}" by the text of that cell on sheet, newText for the edited one.
// A "{" without "}" stays as it is; inserted texts are not expanded again.
QString expandReferences(const CellDocument& doc, int sheet, int col, int row,
                         const QString& newText, QString expression)
{
    qsizetype from = 0;
    for (;;) {
        const qsizetype open = expression.indexOf(QLatin1Char('{'), from);
        if (open < 0)
            break;
        const qsizetype close = expression.indexOf(QLatin1Char('}'), open);
        if (close < 0)
            break;
        const QString label = expression.mid(open + 1, close - open - 1);
        int rc = -1;
        int rr = -1;
        QString value;
        // For the edited cell, newText is used instead of the stored text, so a rule sees the
        // value being entered. A label that names no cell is replaced by nothing.
        if (doc.LabelToCell(label, rc, rr))
            value =
                TypedNumber(rc == col && rr == row ? newText : doc.GetCellString(rc, rr, sheet));
        expression.replace(open, close - open + 1, value);
        from = open + value.size();
    }
    return expression;
}

void propagate(CellDocument& doc, int sheet, int col, int row, const QString& newText,
               const QString& sourceKey, const QString& targetKey)
{
    const QString items = CellNoteProps::GetCellNoteValue(doc, sheet, col, row, sourceKey);
    if (items.isEmpty())
        return;
    // Items are separated by "@" and read as "area;expression". An item without ";" has an empty
    // area and takes effect only if LabelToArea accepts it. The expression is expanded,
    // calculated, wrapped in brackets and written as targetKey into the note of every cell of the
    // area.
    for (const QString& item : items.split(QLatin1Char('@'))) {
        const qsizetype semicolon = item.indexOf(QLatin1Char(';'));
        const QString area = semicolon < 0 ? QString() : item.left(semicolon);
        QString expression = expandReferences(doc, sheet, col, row, newText,
                                              semicolon < 0 ? item : item.mid(semicolon + 1));
        int c1, r1, c2, r2;
        if (!doc.LabelToArea(area, c1, r1, c2, r2))
            continue;
        Unitpfunction::CalculateStr(expression, 4);
        const QString limit = QLatin1Char('[') + expression + QLatin1Char(']');
        for (int c = c1; c <= c2; ++c)
            for (int r = r1; r <= r2; ++r)
                CellNoteProps::SetCellNoteValue(doc, sheet, c, r, targetKey, limit);
    }
}

} // namespace

CellEditRules::CellEditRules(CellDocument& document, Hooks hooks)
    : dropDownFile(CustomDropDownList::defaultFileName()), doc(document), hooks(std::move(hooks))
{
}

int CellEditRules::EditFinish(int col, int row, int sheet, QString& text)
{
    // A read-only cell gets its stored text back and the edit still returns 1, so it ends without
    // a change.
    if (CellNoteProps::IsReadOnlyCell(doc, sheet, col, row)) {
        text = doc.GetCellString(col, row, sheet);
        return 1;
    }
    // The confirm hook sees the signed form that will be stored. Limits, lists, properties and
    // remarks still get the text as typed.
    const QString signedText =
        text.isEmpty() ? text : SignFormat(text, fillSigned, fillSignNewLine);
    // A declined warning must leave limits, lists, properties and remarks as they were.
    if (!text.isEmpty() && hooks.confirmValue && !hooks.confirmValue(col, row, sheet, signedText))
        return 0;

    // Limits propagate before the empty check, so erasing a cell's text also rewrites the
    // SetMax/SetMin targets, and the confirm hook is skipped.
    PropagateLimits(doc, sheet, col, row, text);
    if (text.isEmpty())
        return 1;
    learnDropDown(col, row, sheet, text);
    if (hooks.askPropertyUpdate)
        hooks.askPropertyUpdate(col, row, sheet, text);
    if (CellNoteProps::GetCellNoteValue(doc, sheet, col, row, QStringLiteral("name")) ==
            QStringLiteral("评语") &&
        hooks.learnRemark)
        hooks.learnRemark(col, row, text);
    // Only evaluate and the caller see the signed form: a typed "5" with both sign options on
    // comes back as "+\r\n5".
    text = signedText;
    if (hooks.evaluate)
        hooks.evaluate(col, row, sheet, text);
    return 1;
}

int CellEditRules::PasteText(int col, int row, int sheet, const QString& text)
{
    // The read-only check here refuses the paste, whereas EditFinish would return 1 with the
    // stored text.
    if (CellNoteProps::IsReadOnlyCell(doc, sheet, col, row))
        return 0;
    QString value = text;
    if (!EditFinish(col, row, sheet, value))
        return 0;
    // EditFinish leaves storing to its caller, so the paste writes the finished text itself.
    doc.SetCellString(col, row, sheet, value);
    return 1;
}

void CellEditRules::learnDropDown(int col, int row, int sheet, const QString& text)
{
    if (doc.GetCellType(col, row, sheet) != dropDownCell)
        return;
    if (hooks.isUnqualifiedWord)
        hooks.isUnqualifiedWord(col, row, sheet, text);
    const QString listName =
        CellNoteProps::GetCellNoteValue(doc, sheet, col, row, QStringLiteral("DropDownList"));
    if (listName.isEmpty())
        return;
    CustomDropDownList lists(dropDownFile);
    const QStringList items = lists.Items(listName);
    // A text that cannot be kept as an item is not offered for learning.
    if (CustomDropDownList::Contains(items, text) || text.trimmed().isEmpty() ||
        text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) ||
        text.contains(QLatin1Char('=')) || text.trimmed().startsWith(QLatin1Char('[')) ||
        text.trimmed().startsWith(QLatin1Char(';')))
        return;
    if (!isYes(QStringLiteral("是否将") + quote + text + quote +
               QStringLiteral("保存到列表中，以便下次选择录入该信息？")))
        return;
    // The cell's list is set from the items read before Learn, and an empty list is not written.
    if (!items.isEmpty())
        doc.SetDroplistCell(col, row, sheet, CustomDropDownList::ToCellText(items), 0xffff);
    lists.Learn(listName, text);
}

int CellEditRules::DropCellSelected(int col, int row, int sheet)
{
    const QString value = doc.GetCellString(col, row, sheet);
    // Unlike EditFinish, the value checked is the one already stored in the cell.
    if (hooks.confirmValue && !hooks.confirmValue(col, row, sheet, value))
        return 0;
    const QStringList items =
        CustomDropDownList::FromCellText(doc.GetDroplistCellItemString(col, row, sheet));
    if (hooks.isUnqualifiedWord)
        hooks.isUnqualifiedWord(col, row, sheet, value);
    const QString listName =
        CellNoteProps::GetCellNoteValue(doc, sheet, col, row, QStringLiteral("DropDownList"));
    // Only an empty or already listed value is refused here. On success the cell gets the list
    // read back after Learn.
    if (doc.GetCellType(col, row, sheet) == dropDownCell && !listName.isEmpty() &&
        !CustomDropDownList::Contains(items, value) && !value.trimmed().isEmpty()) {
        if (isYes(QStringLiteral("是否将") + value +
                  QStringLiteral("保存到列表中，以便下次选择录入该信息？"))) {
            CustomDropDownList lists(dropDownFile);
            if (lists.Learn(listName, value)) {
                const QStringList learned = lists.Items(listName);
                if (!learned.isEmpty())
                    doc.SetDroplistCell(col, row, sheet, CustomDropDownList::ToCellText(learned),
                                        0xffff);
            }
        }
    }
    if (hooks.askPropertyUpdate)
        hooks.askPropertyUpdate(col, row, sheet, value);
    if (hooks.setModified)
        hooks.setModified();
    if (hooks.evaluate)
        hooks.evaluate(col, row, sheet, value);
    return 1;
}

int CellEditRules::AllowClearCell(int col, int row, int sheet)
{
    // Clearing refuses locked cells as well as read-only ones.
    if (CellNoteProps::IsReadOnlyCell(doc, sheet, col, row) ||
        CellNoteProps::IsCellLocked(doc, sheet, col, row))
        return 0;
    // A deleted value takes its verdict and mark with it.
    if (hooks.evaluate)
        hooks.evaluate(col, row, sheet, QString());
    return 1;
}

void CellEditRules::PropagateLimits(CellDocument& doc, int sheet, int col, int row,
                                    const QString& newText)
{
    propagate(doc, sheet, col, row, newText, QStringLiteral("SetMax"), QStringLiteral("max"));
    propagate(doc, sheet, col, row, newText, QStringLiteral("SetMin"), QStringLiteral("min"));
}

QString CellEditRules::SignFormat(const QString& text, bool fillSigned, bool fillSignNewLine)
{
    double value = 0;
    if (!toNumber(text, &value))
        return text;
    QString result = text;
    // A text with "+" anywhere gets no second one, and only a leading sign is split: "-2" becomes
    // "-\r\n2" while "1e+3" stays as typed.
    if (fillSigned && value > 0 && !result.contains(QLatin1Char('+')))
        result.prepend(QLatin1Char('+'));
    if (fillSignNewLine &&
        (result.startsWith(QLatin1Char('+')) || result.startsWith(QLatin1Char('-'))))
        result.insert(1, QStringLiteral("\r\n"));
    return result;
}

void CellEditRules::AskPropertyUpdate(
    const CellDocument& doc, int sheet, int col, int row, const QString& value,
    const std::function<void(const QString& name, const QString& value)>& applyProperty,
    const std::function<void()>& lockCell)
{
    const QString name = CellNoteProps::GetCellPropertyName(doc, sheet, col, row);
    // Properties are kept as name=value lines.
    if (name.isEmpty() || !NameValueList::isValidValue(value))
        return;
    // A yes to updating the property applies it and ends. A no leads to the lock question, which
    // is asked even when lockCell is unset.
    if (isYes(QStringLiteral("是否修改“工程属性”中") + quote + name + quote +
              QStringLiteral("属性内容？"))) {
        if (applyProperty)
            applyProperty(name, value);
        return;
    }
    if (isYes(QStringLiteral("是否锁定该单元格？（锁定后禁止依据工程属性内容自动修改）")) &&
        lockCell)
        lockCell();
}
