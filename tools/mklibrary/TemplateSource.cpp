/*
 * Turns a template layout text into a TemplateSpec in two passes. First, expand flattens the text
 * and any included parts into one list of lines, each keeping its file and line number for
 * SourceError messages. Then run reads the statements in order: sheet opens a sheet, cols fixes
 * its widths, title and row/line add rows, and tips takes a text block. place lays cells left to
 * right on the sheet's occupancy grid (taken), so row spans block the columns below them, and a
 * title read before cols waits in pendingTitle. The order must be sheet, then cols, then rows.
 */
#include "mklibrary/TemplateSource.h"

#include "mklibrary/SourceError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Parts may nest four levels below the template; the limit also ends a part that includes itself.
constexpr int kMaxIncludeDepth = 4;
constexpr int kMaxCols = 64;
// Caps rows per sheet, and with it row repeats and row spans.
constexpr int kMaxRows = 500;
constexpr int kTitleHeight = 40;

// Accepts only positive integers; "0", "-3" or "x" leave ok false.
int toNumber(const QString& text, bool& ok)
{
    const int value = text.toInt(&ok);
    ok = ok && value > 0;
    return value;
}

} // namespace

QString TemplateSource::readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw SourceError(QStringLiteral("%1: cannot be read: %2").arg(path, file.errorString()));
    return QString::fromUtf8(file.readAll());
}

TemplateSpec TemplateSource::readFile(const QString& path)
{
    const QFileInfo info(path);
    // Parts are read from a "parts" folder beside the template, and "ab01.tpl" yields the name
    // "ab01".
    return parse(info.completeBaseName(), readText(path), info.dir().filePath("parts"));
}

TemplateSpec TemplateSource::parse(const QString& name, const QString& text,
                                   const QString& partsDir)
{
    TemplateSource source(name, partsDir);
    // Expansion must finish first, because run walks the flat line list that expand fills.
    source.expand(name + ".tpl", text, {}, 0);
    source.run();
    return source.layout;
}

TemplateSource::TemplateSource(const QString& name, const QString& partsDir) : partsDir(partsDir)
{
    layout.name = name;
}

void TemplateSource::expand(const QString& file, const QString& text, const QStringList& args,
                            int depth)
{
    const QStringList rows = text.split('\n');
    for (int i = 0; i < rows.size(); ++i) {
        Line line{file, i + 1, rows[i].trimmed()};
        // Arguments replace $1, $2 and so on in order. For example, "include frame 120 Total" sets
        // $1=120 and $2=Total throughout frame.part.
        for (int a = 0; a < args.size(); ++a)
            line.text.replace(QStringLiteral("$%1").arg(a + 1), args[a]);
        if (!line.text.startsWith(QLatin1String("include ")) || depth < 0) {
            lines.push_back(line);
            continue;
        }
        // depth counts include levels with the template at 0, so a part at depth 4 may not include
        // another.
        if (depth >= kMaxIncludeDepth)
            fail(line, QStringLiteral("parts are included too deeply"));
        QStringList words = line.text.mid(8).split(' ', Qt::SkipEmptyParts);
        const QString part = words.takeFirst();
        // A name with no slash and no leading dot can only name a file directly in partsDir.
        if (part.contains('/') || part.contains('\\') || part.startsWith('.'))
            fail(line, QStringLiteral("bad part name \"%1\"").arg(part));
        const QString path = QDir(partsDir).filePath(part + ".part");
        // Each part line carries the part's file name and its own line number, so errors point
        // into the part.
        expand(part + ".part", readText(path), words, depth + 1);
    }
}

void TemplateSource::run()
{
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        if (line.text.isEmpty() || line.text.startsWith('#'))
            continue;
        // The first word picks the statement, and rest is the trimmed remainder, empty when there
        // is none.
        const qsizetype blank = line.text.indexOf(' ');
        const QString word = blank < 0 ? line.text : line.text.left(blank);
        const QString rest = blank < 0 ? QString() : line.text.mid(blank + 1).trimmed();
        if (word == "tips") {
            if (rest != "<<")
                fail(line, QStringLiteral("tips must be followed by <<"));
            QStringList tips;
            // Lines up to an exact ">>" are taken as they stand, including blank and "#" lines; a
            // later tips block replaces an earlier one.
            while (++i < lines.size() && lines[i].text != ">>")
                tips << lines[i].text;
            if (i == lines.size())
                fail(line, QStringLiteral("tips without their closing >>"));
            layout.tips = tips.join('\n');
        } else if (word == "sheet") {
            startSheet(line, rest);
        } else if (word == "cols") {
            readCols(line, rest);
        } else if (word == "height") {
            bool ok = false;
            // This sets the height for later rows that give none.
            defaultHeight = toNumber(rest, ok);
            if (!ok)
                fail(line, QStringLiteral("bad height"));
        } else if (word == "title") {
            addTitle(line, rest);
        } else if (word.startsWith("row") || word.startsWith("line")) {
            const qsizetype bar = line.text.indexOf('|');
            if (bar < 0)
                fail(line, QStringLiteral("a row needs its cells between bars"));
            readRow(line, line.text.left(bar).trimmed(), line.text.mid(bar));
        } else {
            fail(line, QStringLiteral("unknown word \"%1\"").arg(word));
        }
    }
    // A title still waiting for columns is reported at its own line, and a span below the last
    // sheet's rows is reported at the final line.
    if (pendingTitle)
        fail(pendingTitle->first, QStringLiteral("a title without columns"));
    if (!lines.empty())
        checkSpansEnd(lines.back());
    if (layout.sheets.isEmpty())
        throw SourceError(layout.name + ".tpl: no sheet");
    for (const TemplateSheet& s : layout.sheets) {
        if (s.rows() == 0)
            throw SourceError(
                QStringLiteral("%1.tpl: sheet %2 has no rows").arg(layout.name, s.label));
    }
}

void TemplateSource::startSheet(const Line& line, const QString& rest)
{
    QStringList words = rest.split(' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        fail(line, QStringLiteral("a sheet needs a label"));
    TemplateSheet s;
    s.label = words.takeFirst();
    for (const QString& w : words) {
        if (w != "landscape")
            fail(line, QStringLiteral("unknown sheet option \"%1\"").arg(w));
        s.landscape = true;
    }
    if (pendingTitle)
        fail(pendingTitle->first, QStringLiteral("a title without columns"));
    // Before a new sheet opens, the previous sheet's spans must end inside it. The occupancy grid
    // restarts because it describes only the current sheet.
    checkSpansEnd(line);
    layout.sheets << s;
    taken.clear();
}

void TemplateSource::readCols(const Line& line, const QString& rest)
{
    TemplateSheet& s = sheet(line);
    if (!s.colWidths.isEmpty())
        fail(line, QStringLiteral("the columns are given twice"));
    // "120 80*3" gives widths 120, 80, 80, 80; widths and counts must be positive, and a width may
    // be at most 2000.
    for (const QString& w : rest.split(' ', Qt::SkipEmptyParts)) {
        const QStringList parts = w.split('*');
        bool ok = false;
        const int width = toNumber(parts[0], ok);
        int count = 1;
        bool countOk = true;
        if (parts.size() == 2)
            count = toNumber(parts[1], countOk);
        if (!ok || !countOk || parts.size() > 2 || width > 2000)
            fail(line, QStringLiteral("bad column width \"%1\"").arg(w));
        for (int i = 0; i < count; ++i)
            s.colWidths << width;
    }
    if (s.colWidths.isEmpty() || s.cols() > kMaxCols)
        fail(line, QStringLiteral("1 to %1 columns").arg(kMaxCols));
    // A title read before the columns is placed now, since it spans every column and needs their
    // count.
    if (pendingTitle) {
        const auto [titleLine, text] = *pendingTitle;
        pendingTitle.reset();
        addTitle(titleLine, text);
    }
}

void TemplateSource::addTitle(const Line& line, const QString& text)
{
    if (sheet(line).colWidths.isEmpty()) {
        if (pendingTitle)
            fail(line, QStringLiteral("two titles before the columns"));
        pendingTitle = std::pair{line, text};
        return;
    }
    TemplateCell cell;
    cell.text = text;
    cell.title = true;
    cell.bold = true;
    cell.bordered = false;
    // A title is one unbordered bold cell across the whole sheet, on a single row of kTitleHeight.
    cell.colSpan = sheet(line).cols();
    place(line, {cell}, kTitleHeight, 1);
}

void TemplateSource::readRow(const Line& line, const QString& head, const QString& cells)
{
    // Heads are "row", "row:30" (height 30), "row*4" (four identical rows) and "line:20*2". row
    // gives bordered cells and line unbordered ones; with no height given, the current default
    // height applies.
    static const QRegularExpression form(QStringLiteral("^(row|line)(?::(\\d+))?(?:\\*(\\d+))?$"));
    const QRegularExpressionMatch m = form.match(head);
    if (!m.hasMatch())
        fail(line, QStringLiteral("bad row head \"%1\"").arg(head));
    bool ok = true;
    const int height = m.captured(2).isEmpty() ? defaultHeight : toNumber(m.captured(2), ok);
    bool repeatOk = true;
    const int repeat = m.captured(3).isEmpty() ? 1 : toNumber(m.captured(3), repeatOk);
    if (!ok || !repeatOk || height > 1000 || repeat > kMaxRows)
        fail(line, QStringLiteral("bad row height or count"));
    place(line, readCells(line, cells, m.captured(1) == "row"), height, repeat);
}

QList<TemplateCell> TemplateSource::readCells(const Line& line, const QString& cells, bool bordered)
{
    QString body = cells.trimmed();
    if (body.startsWith('|'))
        body.remove(0, 1);
    if (body.endsWith('|'))
        body.chop(1);
    QList<TemplateCell> result;
    static const QRegularExpression repeatForm(QStringLiteral("^(\\d+)\\*(.*)$"));
    // Each bar-separated token is one cell, and "3*?" repeats the cell "?" three times.
    for (const QString& raw : body.split('|')) {
        QString token = raw.trimmed();
        int repeat = 1;
        const QRegularExpressionMatch m = repeatForm.match(token);
        if (m.hasMatch()) {
            bool ok = false;
            repeat = toNumber(m.captured(1), ok);
            if (!ok || repeat > kMaxCols)
                fail(line, QStringLiteral("bad repeat \"%1\"").arg(token));
            token = m.captured(2);
        }
        const TemplateCell cell = readCell(line, token, bordered);
        for (int i = 0; i < repeat; ++i)
            result << cell;
    }
    return result;
}

TemplateCell TemplateSource::readCell(const Line& line, QString token, bool bordered)
{
    TemplateCell cell;
    cell.bordered = bordered;
    // The span prefix "2:" takes two columns and "2x3:" takes two columns and three rows;
    // "2x3:!Name" then continues as "!Name".
    static const QRegularExpression spanForm(QStringLiteral("^(\\d+)(?:x(\\d+))?:(.*)$"));
    const QRegularExpressionMatch m = spanForm.match(token);
    if (m.hasMatch()) {
        bool ok = false;
        bool rowsOk = true;
        cell.colSpan = toNumber(m.captured(1), ok);
        if (!m.captured(2).isEmpty())
            cell.rowSpan = toNumber(m.captured(2), rowsOk);
        if (!ok || !rowsOk || cell.colSpan > kMaxCols || cell.rowSpan > kMaxRows)
            fail(line, QStringLiteral("bad span \"%1\"").arg(token));
        token = m.captured(3);
    }
    // Flag characters may come in any order: < left, > right, ^ top, ! bold, * small, ~ no border.
    // The first other character ends them, so flags must come before the text and the note.
    for (;;) {
        const QChar c = token.isEmpty() ? QChar() : token.front();
        if (c == '<')
            cell.align = TemplateCell::Align::Left;
        else if (c == '>')
            cell.align = TemplateCell::Align::Right;
        else if (c == '^')
            cell.top = true;
        else if (c == '!')
            cell.bold = true;
        else if (c == '*')
            cell.small = true;
        else if (c == '~')
            cell.bordered = false;
        else
            break;
        token.remove(0, 1);
    }
    // The text between the first "{" and the final "}" is passed on as the note, and the braced
    // part is cut from the token.
    const qsizetype brace = token.indexOf('{');
    if (brace >= 0) {
        if (!token.endsWith('}'))
            fail(line, QStringLiteral("a note must close the cell: \"%1\"").arg(token));
        readNote(line, token.mid(brace + 1, token.size() - brace - 2), cell);
        token = token.left(brace);
    }
    // The token's kind decides the cell: "_text" is fixed text, and "@Name" is a property cell
    // whose note starts with Type=Name. "?" is a drop-down of three symbols with an
    // UnQualifiedWords note, "-" is an empty cell, and anything else is a label.
    if (token.startsWith('_')) {
        cell.label = false;
        cell.text = token.mid(1);
    } else if (token.startsWith('@')) {
        cell.label = false;
        if (token.size() < 2)
            fail(line, QStringLiteral("@ needs a property name"));
        cell.note.prepend("Type=" + token.mid(1));
    } else if (token == "?") {
        cell.label = false;
        cell.items = QStringList{"√", "×", "/"};
        cell.dropDown = true;
        cell.note << "UnQualifiedWords=×";
    } else if (token == "-") {
        cell.text.clear();
    } else {
        // A label's only rule is whether it prints.
        const bool printRuleOnly =
            cell.note.size() == 1 && cell.note[0].startsWith("PrintVisible=");
        if ((!cell.note.isEmpty() && !printRuleOnly) || cell.dropDown || cell.checkBox)
            fail(line,
                 QStringLiteral("a label carries no note but PrintVisible: \"%1\"").arg(token));
        cell.text = token;
    }
    // The two-character escape \n in the text becomes a line break once the kind is chosen.
    cell.text.replace(QLatin1String("\\n"), QLatin1String("\n"));
    return cell;
}

void TemplateSource::readNote(const Line& line, const QString& note, TemplateCell& cell)
{
    // Items are separated by ";": "check" makes a check box and "list=A,B" sets the items. Every
    // other name=value is kept in the note in order; for example, "{list=A,B;DropDownList=X}"
    // gives items A and B plus note DropDownList=X.
    for (const QString& pair : note.split(';', Qt::SkipEmptyParts)) {
        const QString item = pair.trimmed();
        if (item == "check") {
            cell.checkBox = true;
            continue;
        }
        const qsizetype eq = item.indexOf('=');
        // eq <= 0 rejects both a missing "=" and an empty name.
        if (eq <= 0)
            fail(line, QStringLiteral("a note item needs name=value: \"%1\"").arg(item));
        const QString name = item.left(eq);
        const QString value = item.mid(eq + 1);
        if (name == "list")
            cell.items = value.split(',', Qt::SkipEmptyParts);
        else
            cell.note << name + "=" + value;
        // The named list only reaches drop-down cells.
        if (name == "list" || name == "DropDownList")
            cell.dropDown = true;
    }
}

void TemplateSource::place(const Line& line, QList<TemplateCell> cells, int height, int repeat)
{
    TemplateSheet& s = sheet(line);
    if (s.colWidths.isEmpty())
        fail(line, QStringLiteral("cols must come before the rows"));
    // Each repetition appends a fresh row at the sheet's end and places the same cells again.
    for (int r = 0; r < repeat; ++r) {
        const int row = s.rows();
        if (row >= kMaxRows)
            fail(line, QStringLiteral("too many rows"));
        s.rowHeights << height;
        // The grid holds one bool per column. Rows already added by spans from above stay as they
        // are, so the resize only grows it.
        taken.resize(std::max<size_t>(taken.size(), row + 1), std::vector<bool>(s.cols()));
        int col = 0;
        for (TemplateCell cell : cells) {
            // Cells flow past columns held by spans from above. With 3 columns, "row | 1x2:A | B |
            // C |" followed by "row | D | E |" lets A hold column 1 in both rows, so D and E land
            // in columns 2 and 3.
            while (col < s.cols() && taken[row][col])
                ++col;
            if (col + cell.colSpan > s.cols())
                fail(line, QStringLiteral("the cells are wider than the %1 columns").arg(s.cols()));
            cell.col = col;
            cell.row = row;
            taken.resize(std::max<size_t>(taken.size(), row + cell.rowSpan),
                         std::vector<bool>(s.cols()));
            for (int rr = row; rr < row + cell.rowSpan; ++rr) {
                for (int cc = col; cc < col + cell.colSpan; ++cc) {
                    if (taken[rr][cc])
                        fail(line, QStringLiteral("cells overlap at column %1").arg(cc + 1));
                    taken[rr][cc] = true;
                }
            }
            col += cell.colSpan;
            s.cells << cell;
        }
        // Every column must end up covered, either by this row's cells or by a span from above.
        for (int c = 0; c < s.cols(); ++c) {
            if (!taken[row][c])
                fail(line, QStringLiteral("the cells fill %1 of the %2 columns")
                               .arg(std::count(taken[row].begin(), taken[row].end(), true))
                               .arg(s.cols()));
        }
    }
}

void TemplateSource::checkSpansEnd(const Line& line) const
{
    // taken grows with row spans, so having more grid rows than sheet rows means a span reaches
    // past the last row.
    if (!layout.sheets.isEmpty() && taken.size() > size_t(layout.sheets.last().rows()))
        fail(line, QStringLiteral("a cell spans below the last row of sheet %1")
                       .arg(layout.sheets.last().label));
}

TemplateSheet& TemplateSource::sheet(const Line& line)
{
    if (layout.sheets.isEmpty())
        fail(line, QStringLiteral("sheet must come first"));
    return layout.sheets.last();
}

// fail always throws, so every check above may assume its condition held once the call is passed.
void TemplateSource::fail(const Line& line, const QString& text) const
{
    throw SourceError(line.file, line.number, text);
}
