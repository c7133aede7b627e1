/*
 * Reads the text sources of the small library tables into plain records and throws SourceError
 * with the file and line at the first bad line. Tips and system documents are built from heading
 * lines, with the lines that follow joined by CRLF. Remarks come one per line. Both sample formats
 * are blocks opened by a "sample" head and closed by a line that reads "end".
 */
#include "mklibrary/TableSources.h"

#include "mklibrary/SourceError.h"

#include <QFile>
#include <QRegularExpression>

namespace {

QStringList readLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw SourceError(QStringLiteral("%1: cannot be read: %2").arg(path, file.errorString()));
    // Blank lines are kept so that index i is file line i + 1; trimming drops indentation and any
    // CR.
    QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    for (QString& line : lines)
        line = line.trimmed();
    return lines;
}

bool isComment(const QString& line)
{
    return line.startsWith("# ") && !line.startsWith("## ");
}

} // namespace

QList<TipEntry> TableSources::readTips(const QString& path)
{
    QList<TipEntry> tips;
    const QStringList lines = readLines(path);
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        // "# " lines are comments, "## title" opens a tip, and every other non-blank line adds to
        // the last tip's text. For example, "## Save" followed by "a" and "b" gives content
        // "a\r\nb".
        if (line.isEmpty() || line.startsWith("# "))
            continue;
        if (line.startsWith("## ")) {
            tips << TipEntry{line.mid(3), {}};
        } else {
            if (tips.isEmpty())
                throw SourceError(path, i + 1, QStringLiteral("text before the first tip"));
            tips.last().content += (tips.last().content.isEmpty() ? "" : "\r\n") + line;
        }
    }
    return tips;
}

QList<SysDocEntry> TableSources::readSysDocs(const QString& path)
{
    QList<SysDocEntry> docs;
    const QStringList lines = readLines(path);
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        // ";" lines are comments, "# " opens a folder, "## " opens a document, and text lines
        // belong to the last document.
        if (line.isEmpty() || line.startsWith(';'))
            continue;
        if (line.startsWith("## ")) {
            if (docs.isEmpty())
                throw SourceError(path, i + 1, QStringLiteral("a document outside a folder"));
            docs << SysDocEntry{line.mid(3), {}, false};
        } else if (line.startsWith("# ")) {
            docs << SysDocEntry{line.mid(2), {}, true};
        } else {
            // Text right after a folder heading is rejected, so folders always keep empty content.
            if (docs.isEmpty() || docs.last().folder)
                throw SourceError(path, i + 1, QStringLiteral("text outside a document"));
            docs.last().content += (docs.last().content.isEmpty() ? "" : "\r\n") + line;
        }
    }
    return docs;
}

QList<RemarkEntry> TableSources::readRemarks(const QString& path)
{
    static const QRegularExpression form(QStringLiteral(
        "^(general|special(?: (\\d+(?:\\.\\d+)?) ([A-Z]+\\d+))?) (合格|不合格|/) \\| (.+)$"));
    QList<RemarkEntry> remarks;
    const QStringList lines = readLines(path);
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].isEmpty() || isComment(lines[i]) || lines[i].startsWith('#'))
            continue;
        const QRegularExpressionMatch m = form.match(lines[i]);
        // The pattern also accepts a bare "special", which is rejected here because a special
        // remark needs its key and cell.
        if (!m.hasMatch() || (m.captured(1).startsWith("special") && m.captured(3).isEmpty()))
            throw SourceError(path, i + 1, QStringLiteral("not a remark line"));
        RemarkEntry r;
        r.type = m.captured(1) == "general" ? 1 : 2;
        // For a general remark the key text is empty and converts to 0, and cell stays empty.
        r.templatePt = m.captured(2).toDouble();
        r.cell = m.captured(3);
        r.qualified = m.captured(4);
        r.text = m.captured(5);
        remarks << r;
    }
    return remarks;
}

QList<CellSampleEntry> TableSources::readCellSamples(const QString& path)
{
    static const QRegularExpression form(
        QStringLiteral("^sample (\\d+(?:\\.\\d+)?) (\\d+)((?: [A-Z]+\\d+)+)$"));
    QList<CellSampleEntry> samples;
    const QStringList lines = readLines(path);
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].isEmpty() || lines[i].startsWith('#'))
            continue;
        const QRegularExpressionMatch m = form.match(lines[i]);
        if (!m.hasMatch())
            throw SourceError(path, i + 1, QStringLiteral("not a sample head"));
        CellSampleEntry s;
        s.templatePt = m.captured(1).toDouble();
        s.sheet = m.captured(2).toInt();
        s.cells = m.captured(3).split(' ', Qt::SkipEmptyParts);
        QStringList text;
        // After a head such as "sample 1.01 1 A1 B2" (key, sheet, cells A1 and B2), every line up
        // to "end" is content, even blank or "#" lines.
        while (++i < lines.size() && lines[i] != "end")
            text << lines[i];
        // Running out of lines before "end" is reported at the last line of the file.
        if (i == lines.size())
            throw SourceError(path, i, QStringLiteral("a sample without its end"));
        s.content = text.join("\r\n");
        samples << s;
    }
    return samples;
}

QList<SampleSheet> TableSources::readSamples(const QString& path)
{
    static const QRegularExpression head(
        QStringLiteral("^sample (\\d+(?:\\.\\d+)?) (\\d+) (\\w+) (\\w+)$"));
    static const QRegularExpression value(QStringLiteral("^([A-Z]+\\d+) = (.*)$"));
    QList<SampleSheet> samples;
    const QStringList lines = readLines(path);
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].isEmpty() || lines[i].startsWith('#'))
            continue;
        const QRegularExpressionMatch m = head.match(lines[i]);
        if (!m.hasMatch())
            throw SourceError(path, i + 1, QStringLiteral("not a sample head"));
        SampleSheet s{
            m.captured(1).toDouble(), m.captured(2).toInt(), m.captured(3), m.captured(4), {}};
        while (++i < lines.size() && lines[i] != "end") {
            const QRegularExpressionMatch v = value.match(lines[i]);
            // Blank and "#" lines inside a block fail here. Because lines are trimmed, a value
            // needs at least one character after " = ".
            if (!v.hasMatch())
                throw SourceError(path, i + 1, QStringLiteral("not a <cell> = <text> line"));
            s.values << std::pair{v.captured(1), v.captured(2)};
        }
        if (i == lines.size())
            throw SourceError(path, i, QStringLiteral("a sample without its end"));
        samples << s;
    }
    return samples;
}
