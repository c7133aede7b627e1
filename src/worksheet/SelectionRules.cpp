/*
 * Applies check-box, drop-down and date helpers straight to a CellDocument, keeping each box's
 * state in its "Checked" note. Both check-box entry points end in applySelfSet, which writes the
 * box's "SelfSet" value into a labelled cell, and applyRadio, which unchecks every other checked
 * box named in its "radio" note; each reports whether a cell changed. RefillDropDown reads the
 * list file on every call.
 */
#include "worksheet/SelectionRules.h"

#include "core/CellNoteProps.h"
#include "core/CustomDropDownList.h"
#include "platform/cell/CellDocument.h"

namespace {

const QString keyChecked = QStringLiteral("Checked");

QString note(const CellDocument& doc, int sheet, int col, int row, const char* key)
{
    return CellNoteProps::GetCellNoteValue(doc, sheet, col, row, QString::fromLatin1(key));
}

bool isTrue(const QString& value)
{
    // Only "true" in any letter case counts, so an empty note reads as unchecked.
    return value.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
}

} // namespace

bool SelectionRules::CheckBoxSelected(CellDocument& doc, int sheet, int col, int row)
{
    if (doc.GetCellType(col, row, sheet) != checkBoxCell)
        return false;
    bool changed = false;
    if (IsChecked(doc, sheet, col, row)) {
        // Both rules run even when the first one changed something, because applyRadio stands left
        // of the || and is never skipped by short-circuit.
        changed = applySelfSet(doc, sheet, col, row);
        changed = applyRadio(doc, sheet, col, row) || changed;
    }
    return changed;
}

bool SelectionRules::CheckBoxToggled(CellDocument& doc, int sheet, int col, int row)
{
    if (doc.GetCellType(col, row, sheet) != checkBoxCell)
        return false;
    // Only the text "1" after trimming counts as checked; the note is written either way, so
    // unchecking records "false" and then stops without running the rules.
    const bool checked = doc.GetCellString(col, row, sheet).trimmed() == QStringLiteral("1");
    CellNoteProps::SetCellNoteValue(doc, sheet, col, row, keyChecked,
                                    checked ? QStringLiteral("true") : QStringLiteral("false"));
    if (!checked)
        return false;
    bool changed = applySelfSet(doc, sheet, col, row);
    changed = applyRadio(doc, sheet, col, row) || changed;
    return changed;
}

void SelectionRules::RefillDropDown(CellDocument& doc, int sheet, int col, int row,
                                    const QString& dropDownFile)
{
    if (doc.GetCellType(col, row, sheet) != dropDownCell ||
        CellNoteProps::IsReadOnlyCell(doc, sheet, col, row))
        return;
    const QString listName = note(doc, sheet, col, row, "DropDownList");
    if (listName.isEmpty())
        return;
    const CustomDropDownList lists(dropDownFile);
    if (!lists.HasList(listName))
        return;
    // The cell's current items go to Merge first and the named list's items second; an empty
    // result leaves the cell's items as they are.
    const QStringList merged = CustomDropDownList::Merge(
        CustomDropDownList::FromCellText(doc.GetDroplistCellItemString(col, row, sheet)),
        lists.Items(listName));
    if (!merged.isEmpty())
        doc.SetDroplistCell(col, row, sheet, CustomDropDownList::ToCellText(merged), 0xffff);
}

bool SelectionRules::IsChecked(const CellDocument& doc, int sheet, int col, int row)
{
    return isTrue(note(doc, sheet, col, row, "Checked"));
}

bool SelectionRules::IsDateCell(const CellDocument& doc, int sheet, int col, int row)
{
    const QString name = note(doc, sheet, col, row, "name");
    return name.compare(QStringLiteral("日期1"), Qt::CaseInsensitive) == 0 ||
           name.compare(QStringLiteral("日期2"), Qt::CaseInsensitive) == 0;
}

bool SelectionRules::IsRemarkCell(const CellDocument& doc, int sheet, int col, int row)
{
    return note(doc, sheet, col, row, "name") == QStringLiteral("评语");
}

QString SelectionRules::FormatPickedDate(const QDate& date)
{
    auto part = [](int n) {
        // A one-digit value gets a leading blank instead of a zero: 5 becomes " 5", while 12 stays
        // "12".
        return n >= 10 ? QString::number(n) : QLatin1Char(' ') + QString::number(n);
    };
    return QString::number(date.year()) + QStringLiteral("年") + part(date.month()) +
           QStringLiteral("月") + part(date.day()) + QStringLiteral("日");
}

bool SelectionRules::applySelfSet(CellDocument& doc, int sheet, int col, int row)
{
    const QString selfSet = note(doc, sheet, col, row, "SelfSet");
    if (selfSet.isEmpty())
        return false;
    // The note is split at its first colon, so "x:a:b" gives label "x" and value "a:b"; a note
    // without a colon gives an empty value.
    const qsizetype colon = selfSet.indexOf(QLatin1Char(':'));
    const QString label = colon < 0 ? selfSet : selfSet.left(colon);
    const QString value = colon < 0 ? QString() : selfSet.mid(colon + 1);
    int tc = 0;
    int tr = 0;
    // The label is resolved without a sheet, and the write then goes to that position on the given
    // sheet.
    if (!doc.LabelToCell(label, tc, tr))
        return false;
    // Writing only on a difference lets the callers tell whether anything changed.
    if (doc.GetCellString(tc, tr, sheet) == value)
        return false;
    doc.S(tc, tr, sheet, value);
    return true;
}

bool SelectionRules::applyRadio(CellDocument& doc, int sheet, int col, int row)
{
    const QString radio = note(doc, sheet, col, row, "radio");
    bool changed = false;
    // The note is a comma list of labels; empty entries, labels that do not resolve, the box
    // itself and members already unchecked are skipped, and every other member gets number 0 and
    // "Checked" set to "false".
    for (const QString& label : radio.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        int rc = 0;
        int rr = 0;
        if (!doc.LabelToCell(label, rc, rr) || (rc == col && rr == row) ||
            !IsChecked(doc, sheet, rc, rr))
            continue;
        doc.D(rc, rr, sheet, 0);
        CellNoteProps::SetCellNoteValue(doc, sheet, rc, rr, keyChecked, QStringLiteral("false"));
        changed = true;
    }
    return changed;
}
