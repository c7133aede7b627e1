#pragma once

#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <vector>

// Reads PDF files through poppler's command-line tools, which nobody here wrote.
namespace PdfTools {

inline QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>")
            .arg(program, QString::fromUtf8(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of every page, pages separated by form feeds.
inline QString text(const QString& pdf)
{
    return run(QStringLiteral("pdftotext"),
               {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
}

// A word as pdftotext -bbox finds it: its text, page (from 0) and box in points from the
// page's top left.
struct Word
{
    QString text;
    int page = 0;
    QRectF box;
};

inline std::vector<Word> words(const QString& pdf)
{
    const QString html =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-enc"),
                                          QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    static const QRegularExpression item(
        QStringLiteral("<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" "
                       "xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    std::vector<Word> found;
    int page = -1;
    for (auto it = item.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (match.captured(0).startsWith(QStringLiteral("<page"))) {
            ++page;
            continue;
        }
        const QPointF topLeft(match.captured(1).toDouble(), match.captured(2).toDouble());
        const QPointF bottomRight(match.captured(3).toDouble(), match.captured(4).toDouble());
        QString text = match.captured(5);
        text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&apos;"), QStringLiteral("'"))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        found.push_back({text, std::max(page, 0), QRectF(topLeft, bottomRight)});
    }
    return found;
}

// pdffonts' table: name, type, encoding, emb, sub, uni.
inline QString fonts(const QString& pdf)
{
    return run(QStringLiteral("pdffonts"), {pdf});
}

// The number of pages pdfinfo reports; -1 when it cannot read the file.
inline int pages(const QString& pdf)
{
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    for (const QString& line : info.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed().toInt();
    }
    return -1;
}

// The page sizes in points, "w x h" per page.
inline QStringList pageSizes(const QString& pdf)
{
    const QString info =
        run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                        QStringLiteral("-l"), QStringLiteral("9999"), pdf});
    QStringList sizes;
    for (const QString& line : info.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("Page")) && line.contains(QStringLiteral("size:"))) {
            const QStringList parts =
                line.section(QStringLiteral("size:"), 1).simplified().split(QLatin1Char(' '));
            if (parts.size() >= 3)
                sizes << QStringLiteral("%1 x %2")
                             .arg(qRound(parts[0].toDouble()))
                             .arg(qRound(parts[2].toDouble()));
        }
    }
    return sizes;
}

} // namespace PdfTools
