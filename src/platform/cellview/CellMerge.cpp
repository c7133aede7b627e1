/*
 * Works out what a document part becomes when undo or redo puts one state of a step onto it: a
 * part still equal to the state being left takes the state being put, and anything else keeps its
 * current value. Cells merge field by field through follow, styles field by field with each border
 * side on its own, and notes line by line by name. A text bound to an outside source also follows
 * when its source gives it up.
 */
#include "platform/cellview/CellMerge.h"

#include <QRegularExpression>
#include <QStringList>

#include <optional>

namespace {

// The lines of a note, split at CR LF, CR or LF; a final line break ends the last line.
QStringList noteLines(const QString& text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|\\r|\\n"));
    // Splitting "a\r\nb\r\n" gives a, b and an empty last piece, which is dropped; an empty text
    // splits into one empty piece, also dropped, leaving no lines.
    QStringList lines = text.split(lineBreak);
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

QString lineName(const QString& line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // A line without "=" is all name.
    return eq < 0 ? line : line.left(eq);
}

// The index of the first line named name, or -1.
qsizetype findLine(const QStringList& lines, const QString& name)
{
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lineName(lines[i]).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The value of the first line named name (what follows its "="), if there is one.
std::optional<QString> valueOf(const QStringList& lines, const QString& name)
{
    const qsizetype i = findLine(lines, name);
    if (i < 0)
        return std::nullopt;
    const qsizetype eq = lines[i].indexOf(QLatin1Char('='));
    // A named line with no "=" gives an empty value, which differs from no line at all (nullopt).
    return eq < 0 ? QString() : lines[i].mid(eq + 1);
}

void mergeStyle(CellStyle& now, const CellStyle& from, const CellStyle& to)
{
    CellMerge::follow(now.input, from.input, to.input);
    CellMerge::follow(now.type, from.type, to.type);
    CellMerge::follow(now.font, from.font, to.font);
    CellMerge::follow(now.fontSize, from.fontSize, to.fontSize);
    CellMerge::follow(now.fontStyle, from.fontStyle, to.fontStyle);
    CellMerge::follow(now.textColor, from.textColor, to.textColor);
    CellMerge::follow(now.backColor, from.backColor, to.backColor);
    CellMerge::follow(now.align, from.align, to.align);
    CellMerge::follow(now.textStyle, from.textStyle, to.textStyle);
    CellMerge::follow(now.orientation, from.orientation, to.orientation);
    for (size_t side = 0; side < now.borders.size(); ++side)
        CellMerge::follow(now.borders[side], from.borders[side], to.borders[side]);
    CellMerge::follow(now.printHide, from.printHide, to.printHide);
}

// Whether now shows what from's source wrote there, and to gives that source up.
bool sourceGoes(const Cell& now, const Cell& from, const Cell& to,
                const CellMerge::TextSource& source)
{
    // Without a source function the text has no outside source.
    if (!source)
        return false;
    const QString was = source(from);
    // Example: from shows "5" from its source, now still shows "5" and to's source gives something
    // else, so the text goes; an empty source value never counts.
    return !was.isEmpty() && source(now) == was && source(to) != was;
}

} // namespace

Cell CellMerge::cell(const Cell& now, const Cell& from, const Cell& to, const TextSource& source)
{
    // An untouched cell takes to whole.
    if (now == from)
        return to;
    Cell merged = now;
    // A formula's value goes with its text.
    if (now.text == from.text || sourceGoes(now, from, to, source)) {
        merged.text = to.text;
        merged.value = to.value;
    }
    merged.note = note(now.note, from.note, to.note);
    follow(merged.dropItems, from.dropItems, to.dropItems);
    mergeStyle(merged.style, from.style, to.style);
    follow(merged.image, from.image, to.image);
    return merged;
}

QString CellMerge::note(const QString& now, const QString& from, const QString& to)
{
    if (now == from)
        return to;
    if (from == to)
        return now;
    const QStringList before = noteLines(from);
    const QStringList after = noteLines(to);
    QStringList merged = noteLines(now);
    QStringList names;
    // Names from before and after, each once in first-seen order, compared without regard to case;
    // empty lines give no name.
    for (const QStringList* lines : {&before, &after})
        for (const QString& line : *lines)
            if (!line.isEmpty() && findLine(names, lineName(line)) < 0)
                names.append(lineName(line));
    for (const QString& name : std::as_const(names)) {
        const std::optional<QString> was = valueOf(before, name);
        const std::optional<QString> becomes = valueOf(after, name);
        // Skipped when the step did not change the name, or when the current note's value differs
        // from before: with from "a=1", to "a=2" and now holding a=1 and b=3, a becomes 2 and b
        // stays.
        if (was == becomes || valueOf(merged, name) != was)
            continue;
        // Removed when to has no such line, appended when now lacks it, otherwise replaced with
        // the current line's own spelling of the name kept.
        const qsizetype at = findLine(merged, name);
        if (!becomes)
            merged.removeAt(at);
        else if (at < 0)
            merged.append(name + QLatin1Char('=') + *becomes);
        else
            merged[at] = lineName(merged[at]) + QLatin1Char('=') + *becomes;
    }
    QString text;
    // Every line, the last too, ends in CR LF; no lines give an empty text.
    for (const QString& line : std::as_const(merged))
        text += line + QStringLiteral("\r\n");
    return text;
}

void CellMerge::keepView(CellSheet& put, const CellSheet& now)
{
    put.showTopLabel = now.showTopLabel;
    put.showSideLabel = now.showSideLabel;
    put.showSheetLabel = now.showSheetLabel;
    put.showGridLine = now.showGridLine;
    put.screenScale = now.screenScale;
}

bool CellMerge::samePictures(const std::vector<CellPicture>& a, const std::vector<CellPicture>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // The same data pointer and size mean both share the same bytes, so the byte compare is
        // skipped.
        const bool shared =
            a[i].data.constData() == b[i].data.constData() && a[i].data.size() == b[i].data.size();
        if (a[i].suffix != b[i].suffix || (!shared && a[i].data != b[i].data))
            return false;
    }
    return true;
}
