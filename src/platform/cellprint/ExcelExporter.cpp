#include "platform/cellprint/ExcelExporter.h"

#include "platform/cell/CellDocument.h"
#include "platform/cellprint/CellGeometry.h"
#include "platform/cellprint/CellPageEngine.h"
#include "platform/cellprint/CellPainter.h"
#include "platform/cellprint/CellPrintScope.h"
#include "platform/formula/FormulaParser.h"
#include "platform/paths/FileReplace.h"
#include "platform/picture/FontNames.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

constexpr int kMaxExcelText = 32767;

struct WorkbookCloser
{
    void operator()(lxw_workbook* workbook) const
    {
        if (workbook)
            workbook_close(workbook);
    }
};

// Line codes: 1 the control's own thin line; the tool bar's 2 细线, 3 中线, 4 粗线, 5 划线,
// 6 点线, 7 点划线, 8 点点划线.
uint8_t borderStyle(int style)
{
    switch (style) {
    case 1:
    case 2:
        return LXW_BORDER_THIN;
    case 3:
        return LXW_BORDER_MEDIUM;
    case 4:
        return LXW_BORDER_THICK;
    case 5:
        return LXW_BORDER_DASHED;
    case 6:
        return LXW_BORDER_DOTTED;
    case 7:
        return LXW_BORDER_DASH_DOT;
    case 8:
        return LXW_BORDER_DASH_DOT_DOT;
    default:
        return LXW_BORDER_NONE;
    }
}

// Excel keeps 15 significant digits; a list validation holds at most 255 characters.
constexpr int kExcelDigits = 15;
// The room a picture leaves round each line of its cell's text, in sheet pixels.
constexpr double kReaderTextRoom = 2;
constexpr int kMaxListLength = 255;
// The smallest size a number is set at to fit its cell; below it the reader shrinks it.
constexpr double kMinNumberPoints = 6;

// A typed number as Excel shows it: the value and the format that keeps its decimals.
// Codes with leading zeros, more digits than Excel keeps and other texts are no numbers.
bool isPlainNumber(const QString& text, double* value, QString* numberFormat)
{
    static const QRegularExpression number(QStringLiteral("^-?(0|[1-9][0-9]*)(?:\\.([0-9]+))?$"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch())
        return false;
    QString digits = match.captured(1) + match.captured(2);
    digits.remove(QRegularExpression(QStringLiteral("^0+")));
    if (digits.size() > kExcelDigits)
        return false;
    bool ok = false;
    *value = text.toDouble(&ok);
    const int decimals = int(match.captured(2).size());
    // The number must come back as it was typed.
    if (!ok || QString::number(*value, 'f', decimals) != text)
        return false;
    *numberFormat = decimals > 0 ? QStringLiteral("0.") + QString(decimals, QLatin1Char('0'))
                                 : QStringLiteral("0");
    return true;
}

// A signed number as the worksheet writes it, "+" or "-" in front and maybe on a line of its
// own: the number, and a format that shows it the same way (with oneLine, the sign in front),
// so that formulas read the number.
bool isSignedNumber(const QString& text, double* value, QString* numberFormat, bool oneLine)
{
    const QChar sign = text.isEmpty() ? QChar() : text.front();
    if (sign != u'+' && sign != u'-')
        return false;
    const bool ownLine = text.mid(1, 2) == QStringLiteral("\r\n");
    const QString digits = text.mid(ownLine ? 3 : 1);
    if (digits.startsWith(u'-') || !isPlainNumber(digits, value, numberFormat) || *value == 0)
        return false;
    if (sign == u'-')
        *value = -*value;
    const QString shown = QStringLiteral("\"%1\"") +
                          (ownLine && !oneLine ? QStringLiteral("\n") : QString()) + *numberFormat;
    *numberFormat = shown.arg(QLatin1Char('+')) + QLatin1Char(';') + shown.arg(QLatin1Char('-'));
    return true;
}

// Excel breaks a text's line at a line feed alone; a carriage return is a character there,
// which some readers show as "_x000D_".
QByteArray excelText(const QString& text)
{
    return QString(text)
        .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(u'\r', u'\n')
        .toUtf8();
}

QString sheetName(const QString& label, int index, QSet<QString>& used)
{
    QString name = label;
    static const QRegularExpression invalid(QStringLiteral("[\\[\\]:*?/\\\\]"));
    name.replace(invalid, QStringLiteral("_"));
    name = name.trimmed().left(31);
    if (name.startsWith(QLatin1Char('\'')) || name.endsWith(QLatin1Char('\'')))
        name.replace(QLatin1Char('\''), QLatin1Char('_'));
    if (name.isEmpty())
        name = QStringLiteral("第%1页").arg(index + 1);
    QString unique = name;
    for (int n = 2; used.contains(unique.toLower()); ++n) {
        const QString suffix = QStringLiteral("(%1)").arg(n);
        unique = name.left(31 - suffix.size()) + suffix;
    }
    used.insert(unique.toLower());
    return unique;
}

class SheetWriter
{
public:
    SheetWriter(lxw_workbook* workbook, const CellDocument& document, int sheet,
                const ExcelExportOptions& options)
        : m_workbook(workbook), m_document(document), m_sheet(sheet),
          m_cells(*document.sheet(sheet)), m_painter(document), m_options(options)
    {
    }

    void write(lxw_worksheet* ws);

private:
    struct Look
    {
        // Diagonals drawn as the cell's own border (a single or merged cell).
        int diagonalKinds = 0;
        const CellDiagonal* diagonal = nullptr;
        QString numberFormat;
        // The font size in points where the text is shown smaller than its cell's own.
        double fontSize = 0;
        // Shrunk further by the reader where its faces run wider.
        bool shrink = false;
        // Set on one line whatever the cell's wrapping: a reader shrinks no wrapped text.
        bool unwrapped = false;
    };

    bool hidden(int col, int row) const;
    void collectLeftOut();
    bool readsLeftOut(const Cell& cell) const;
    lxw_format* format(const Cell& cell, const Look& look);
    // True when every reader sets the cell's text on one line, whatever line breaks it has
    // here: a number whose format breaks no line.
    bool writeCell(lxw_worksheet* ws, const CellRange& area, const Cell& cell, Look look);
    bool fits(const QString& text, const Cell& cell, const CellRange& area,
              double points = 0) const;
    double shownSize(const QString& text, const Cell& cell, const CellRange& area) const;
    bool fitNumber(const QString& text, const Cell& cell, const CellRange& area, Look& look) const;
    void writeValidation(lxw_worksheet* ws, const CellRange& area, const Cell& cell);
    void writePicture(lxw_worksheet* ws, const CellRange& area,
                      const std::function<void(QPainter&, const QRectF&, double)>& paint,
                      bool clearPaper = false);
    bool isDrawing(const Cell& cell) const;
    void placeDiagonals();
    void writePrintSetup(lxw_worksheet* ws);
    lxw_color_t color(int index, QRgb fallback) const;

    lxw_workbook* m_workbook;
    const CellDocument& m_document;
    int m_sheet;
    const CellSheet& m_cells;
    CellPainter m_painter;
    const ExcelExportOptions& m_options;
    std::map<QString, lxw_format*> m_formats;
    // Diagonals kept as borders, by the key of their cell; the others become pictures.
    std::map<qint64, Look> m_diagonalLooks;
    std::vector<const CellDiagonal*> m_drawnDiagonals;
    // Cells left out of the workbook that hold a value (merged areas whole).
    std::vector<CellRange> m_leftOut;
    // libxlsxwriter reads picture buffers when the workbook closes.
    std::vector<std::unique_ptr<QByteArray>> m_pictures;
    std::vector<std::unique_ptr<std::vector<std::string>>> m_lists;
};

qint64 cellKey(int col, int row)
{
    return (qint64(row) << 32) | quint32(col);
}

lxw_color_t SheetWriter::color(int index, QRgb fallback) const
{
    const QRgb rgb = index >= 0 && index < m_document.book().colors.size()
                         ? m_document.GetColor(index)
                         : fallback;
    return lxw_color_t(rgb & 0xFFFFFF);
}

bool SheetWriter::hidden(int col, int row) const
{
    const Cell* cell = m_cells.find(col, row);
    if (cell && cell->style.printHide)
        return true;
    return m_options.hiddenCell && m_options.hiddenCell(m_sheet, col, row);
}

void SheetWriter::collectLeftOut()
{
    for (const auto& [key, cell] : m_cells.cells()) {
        const int col = CellSheet::colOf(key);
        const int row = CellSheet::rowOf(key);
        if (cell.displayText().isEmpty() || !hidden(col, row))
            continue;
        const CellRange* merge = m_cells.mergeAt(col, row);
        if (!merge)
            m_leftOut.push_back(CellRange{col, row, col, row});
        else if (merge->col1 == col && merge->row1 == row)
            m_leftOut.push_back(*merge);
    }
}

// Whether a formula reads a cell the workbook leaves out: there it would read an empty
// cell and show another value than the worksheet.
bool SheetWriter::readsLeftOut(const Cell& cell) const
{
    if (m_leftOut.empty())
        return false;
    const std::optional<FormulaNode> tree = FormulaParser::parse(QStringView(cell.text).mid(1));
    if (!tree)
        return false;
    const auto reaches = [this](const FormulaNode& node, const auto& self) -> bool {
        if (node.kind == FormulaNode::Kind::Reference || node.kind == FormulaNode::Kind::Range) {
            const CellRange read = node.kind == FormulaNode::Kind::Range
                                       ? CellRange{node.col1, node.row1, node.col2, node.row2}
                                       : CellRange{node.col1, node.row1, node.col1, node.row1};
            for (const CellRange& out : m_leftOut)
                if (read.intersects(out))
                    return true;
        }
        for (const FormulaNode& child : node.children)
            if (self(child, self))
                return true;
        return false;
    };
    return reaches(*tree, reaches);
}

void SheetWriter::placeDiagonals()
{
    for (const CellDiagonal& d : m_cells.diagonals) {
        const CellRange r = d.range.normalized();
        if (hidden(r.col1, r.row1))
            continue;
        const CellRange* merge = m_cells.mergeAt(r.col1, r.row1);
        const bool ownCell = merge ? *merge == r : r.isSingleCell();
        if (!ownCell) {
            m_drawnDiagonals.push_back(&d);
            continue;
        }
        Look& look = m_diagonalLooks[cellKey(r.col1, r.row1)];
        look.diagonalKinds |= d.kind == CellDiagonal::Slash ? 1 : 2;
        if (!look.diagonal || d.style > look.diagonal->style)
            look.diagonal = &d;
    }
}

lxw_format* SheetWriter::format(const Cell& cell, const Look& look)
{
    const CellStyle& s = cell.style;
    const QString fontName = m_document.GetFontName(s.font);
    const double size = look.fontSize > 0 ? look.fontSize
                        : s.fontSize > 0  ? s.fontSize
                                          : CellDocument::defaultFontSize();
    QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                      .arg(fontName)
                      .arg(size)
                      .arg(s.fontStyle)
                      .arg(color(s.textColor, 0))
                      .arg(s.backColor >= 0 ? qint64(color(s.backColor, 0xFFFFFF)) : -1)
                      .arg(s.align)
                      .arg(s.textStyle)
                      .arg(s.orientation)
                      .arg(look.numberFormat);
    if (look.shrink)
        key += QStringLiteral("|shrink");
    if (look.unwrapped)
        key += QStringLiteral("|unwrapped");
    if (look.diagonal)
        key += QStringLiteral("|d%1/%2/%3")
                   .arg(look.diagonalKinds)
                   .arg(look.diagonal->style)
                   .arg(color(look.diagonal->color, 0));
    for (const CellBorderLine& line : s.borders)
        key += QStringLiteral("|%1/%2").arg(line.style).arg(color(line.color, 0));
    auto found = m_formats.find(key);
    if (found != m_formats.end())
        return found->second;

    lxw_format* f = workbook_add_format(m_workbook);
    format_set_font_name(f, fontName.toUtf8().constData());
    format_set_font_size(f, size);
    if (s.fontStyle & 2)
        format_set_bold(f);
    if (s.fontStyle & 4)
        format_set_italic(f);
    if (s.fontStyle & 8)
        format_set_underline(f, LXW_UNDERLINE_SINGLE);
    if (s.textColor >= 0)
        format_set_font_color(f, color(s.textColor, 0));
    if (s.backColor >= 0) {
        format_set_pattern(f, LXW_PATTERN_SOLID);
        format_set_bg_color(f, color(s.backColor, 0xFFFFFF));
    }
    if (!look.numberFormat.isEmpty())
        format_set_num_format(f, look.numberFormat.toUtf8().constData());
    format_set_align(f, (s.align & 4)   ? LXW_ALIGN_CENTER
                        : (s.align & 2) ? LXW_ALIGN_RIGHT
                                        : LXW_ALIGN_LEFT);
    format_set_align(f, (s.align & 32)  ? LXW_ALIGN_VERTICAL_CENTER
                        : (s.align & 8) ? LXW_ALIGN_VERTICAL_TOP
                                        : LXW_ALIGN_VERTICAL_BOTTOM);
    if (s.textStyle == 2 && !look.unwrapped)
        format_set_text_wrap(f);
    if (s.textStyle == 3 || look.shrink)
        format_set_shrink(f);
    if (s.orientation == 2)
        format_set_rotation(f, 90);
    else if (s.orientation == 3)
        format_set_rotation(f, -90);
    const CellBorderLine* b = s.borders.data();
    if (b[0].style > 0) {
        format_set_left(f, borderStyle(b[0].style));
        format_set_left_color(f, color(b[0].color, 0));
    }
    if (b[1].style > 0) {
        format_set_top(f, borderStyle(b[1].style));
        format_set_top_color(f, color(b[1].color, 0));
    }
    if (b[2].style > 0) {
        format_set_right(f, borderStyle(b[2].style));
        format_set_right_color(f, color(b[2].color, 0));
    }
    if (b[3].style > 0) {
        format_set_bottom(f, borderStyle(b[3].style));
        format_set_bottom_color(f, color(b[3].color, 0));
    }
    if (look.diagonal) {
        format_set_diag_type(f, look.diagonalKinds == 1   ? LXW_DIAGONAL_BORDER_UP
                                : look.diagonalKinds == 2 ? LXW_DIAGONAL_BORDER_DOWN
                                                          : LXW_DIAGONAL_BORDER_UP_DOWN);
        format_set_diag_border(f, borderStyle(std::max(1, look.diagonal->style)));
        format_set_diag_color(f, color(look.diagonal->color, 0));
    }
    m_formats.emplace(key, f);
    return f;
}

// Whether each line of a text fits its cell's width at a font size (0: the cell's own).
bool SheetWriter::fits(const QString& text, const Cell& cell, const CellRange& area,
                       double points) const
{
    if (cell.style.textStyle == 3)
        return true;
    QFont font(FontNames::family(m_document.GetFontName(cell.style.font)));
    if (points <= 0)
        points = cell.style.fontSize > 0 ? cell.style.fontSize : CellDocument::defaultFontSize();
    font.setPixelSize(std::max(1, qRound(points * 96 / 72)));
    font.setBold(cell.style.fontStyle & 2);
    double width = 0;
    for (int col = area.col1; col <= area.col2; ++col)
        width += m_cells.colWidth(col);
    constexpr double padding = 6;
    const QFontMetricsF metrics(font);
    for (const QString& line : text.split(QStringLiteral("\r\n")))
        if (metrics.horizontalAdvance(line) + padding > width)
            return false;
    return true;
}

// Where the worksheet shows a text smaller than its cell's font so that every character fits
// (on screen and paper alike), the workbook gets that size: wrapping alone would cut it.
double SheetWriter::shownSize(const QString& text, const Cell& cell, const CellRange& area) const
{
    const CellStyle& s = cell.style;
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    if (lines.isEmpty() || s.textStyle == 3 || s.orientation > 1 ||
        CellPainter::runsOn(s, lines, area.isSingleCell()))
        return 0;
    const QFont own = CellPainter::fontOf(m_document, s, 1.0);
    const QFont shown = CellPainter::shownFont(
        m_document, s, lines, CellGeometry(m_cells, 1.0, area.col1, area.row1).rangeRect(area),
        1.0);
    if (shown.pixelSize() >= own.pixelSize())
        return 0;
    // Whole half points, rounded down: another reader's faces run a little wider.
    return std::max(1.0, std::floor(shown.pixelSize() * 72.0 / 96 * 2) / 2);
}

// Excel shows "####" for a number wider than its cell, and LibreOffice sets the line break of
// a format on one line: a number gets the size at which it fits on one line, sign in front,
// but never below a size that can be read; the reader shrinks it where it still runs wider.
// false: it fits only by the reader's shrink.
bool SheetWriter::fitNumber(const QString& text, const Cell& cell, const CellRange& area,
                            Look& look) const
{
    const double own =
        cell.style.fontSize > 0 ? cell.style.fontSize : CellDocument::defaultFontSize();
    const double readable = std::min(own, kMinNumberPoints);
    if (look.fontSize > 0 && look.fontSize < readable) {
        look.fontSize = readable;
        look.shrink = true;
    }
    const QString line = QString(text).remove(QStringLiteral("\r\n"));
    if (fits(line, cell, area, look.fontSize))
        return true;
    look.shrink = true;
    if (cell.style.orientation > 1)
        return true;
    double size = std::floor((look.fontSize > 0 ? look.fontSize : own) * 2) / 2;
    while (size > readable && !fits(line, cell, area, size))
        size -= 0.5;
    look.fontSize = std::max(size, readable);
    return fits(line, cell, area, look.fontSize);
}

bool SheetWriter::writeCell(lxw_worksheet* ws, const CellRange& area, const Cell& cell, Look look)
{
    const lxw_row_t row = lxw_row_t(area.row1);
    const lxw_col_t col = lxw_col_t(area.col1);
    if (cell.style.type == CellStyle::kCheckBox) {
        const QString box =
            CellPainter::isChecked(cell.text) ? QStringLiteral("\u2611") : QStringLiteral("\u2610");
        worksheet_write_string(ws, row, col, box.toUtf8().constData(), format(cell, look));
        return false;
    }
    if (cell.isFormula() && !readsLeftOut(cell)) {
        look.fontSize = shownSize(cell.value, cell, area);
        const QByteArray formula = cell.text.mid(1).left(8000).toUtf8();
        double number = 0;
        QString numberFormat;
        if (isPlainNumber(cell.value, &number, &numberFormat))
            worksheet_write_formula_num(ws, row, col, formula.constData(), format(cell, look),
                                        number);
        else
            worksheet_write_formula_str(ws, row, col, formula.constData(), format(cell, look),
                                        excelText(cell.value.left(kMaxExcelText)).constData());
        return false;
    }
    // A formula over left-out cells goes as the value it has here.
    const QString text = cell.displayText().left(kMaxExcelText);
    look.fontSize = shownSize(text, cell, area);
    double number = 0;
    if (text.isEmpty()) {
        worksheet_write_blank(ws, row, col, format(cell, look));
        return false;
    }
    // The picture over a number is cut round the number's glyphs, so every reader must set it
    // on the same lines: not all of them break a line of a format.
    const bool oneLine = cell.image.index >= 0 && CellPainter::liesUnderText(cell.image);
    if (isPlainNumber(text, &number, &look.numberFormat) ||
        isSignedNumber(text, &number, &look.numberFormat, oneLine)) {
        if (!fitNumber(text, cell, area, look)) {
            // Every reader then sets it on one line, sign in front, and shrinks it.
            look.unwrapped = true;
            if (look.numberFormat.contains(u'\n'))
                isSignedNumber(text, &number, &look.numberFormat, true);
        }
        worksheet_write_number(ws, row, col, number, format(cell, look));
        return !look.numberFormat.contains(u'\n');
    }
    look.numberFormat.clear();
    worksheet_write_string(ws, row, col, excelText(text).constData(), format(cell, look));
    return false;
}

void SheetWriter::writeValidation(lxw_worksheet* ws, const CellRange& area, const Cell& cell)
{
    if (cell.style.type != CellStyle::kDropDown)
        return;
    const QStringList items = QString(cell.dropItems)
                                  .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Excel keeps a list of at most 255 characters, commas between the items.
    if (items.isEmpty() || items.join(QLatin1Char(',')).size() > kMaxListLength)
        return;
    auto strings = std::make_unique<std::vector<std::string>>();
    for (const QString& item : items) {
        if (item.contains(QLatin1Char(',')) || item.contains(QLatin1Char('"')))
            return;
        strings->push_back(item.toStdString());
    }
    std::vector<char*> list;
    for (std::string& item : *strings)
        list.push_back(item.data());
    list.push_back(nullptr);
    lxw_data_validation validation{};
    validation.validate = LXW_VALIDATION_TYPE_LIST;
    validation.value_list = list.data();
    validation.error_type = LXW_VALIDATION_ERROR_TYPE_WARNING;
    worksheet_data_validation_range(ws, lxw_row_t(area.row1), lxw_col_t(area.col1),
                                    lxw_row_t(area.row2), lxw_col_t(area.col2), &validation);
    m_lists.push_back(std::move(strings));
}

// A metafile in a cell is a drawing of the drawing editor on its white paper.
bool SheetWriter::isDrawing(const Cell& cell) const
{
    const auto& pictures = m_document.book().pictures;
    if (cell.image.index < 0 || size_t(cell.image.index) >= pictures.size())
        return false;
    const PictureFormat format = detectPictureFormat(pictures[size_t(cell.image.index)].data);
    return format == PictureFormat::Emf || format == PictureFormat::Wmf;
}

// Here a cell's text, borders and diagonals are painted over its picture; in a workbook the
// picture lies over the cell. The white of the paper becomes transparent, and lighter
// colours let what lies below show through as much as they are light.
void clearWhite(QImage& image)
{
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            const int alpha = qAlpha(pixel);
            if (alpha == 0)
                continue;
            const int ink = 255 - std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)});
            if (ink == 0) {
                line[x] = qRgba(0, 0, 0, 0);
                continue;
            }
            const auto channel = [ink](int value) { return 255 - (255 - value) * 255 / ink; };
            line[x] = qRgba(channel(qRed(pixel)), channel(qGreen(pixel)), channel(qBlue(pixel)),
                            alpha * ink / 255);
        }
    }
}

void SheetWriter::writePicture(lxw_worksheet* ws, const CellRange& area,
                               const std::function<void(QPainter&, const QRectF&, double)>& paint,
                               bool clearPaper)
{
    // Drawn over the area at the export's resolution, the rest transparent; the file's
    // pixel density makes it take the area's size.
    const CellGeometry geometry(m_cells, 1.0, area.col1, area.row1);
    const QSizeF size = geometry.rangeRect(area).size();
    if (size.isEmpty())
        return;
    constexpr double maxPixels = 40e6;
    double dpi = std::max(96.0, m_options.pictureDpi);
    const double factor = std::min(dpi / 96, std::sqrt(maxPixels / (size.width() * size.height())));
    if (factor < 1)
        return;
    dpi = 96 * factor;
    const QSize pixels = (size * factor).toSize();
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const int dotsPerMeter = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    QPainter painter(&image);
    paint(painter, QRectF(QPointF(0, 0), QSizeF(pixels)), factor);
    painter.end();
    if (clearPaper)
        clearWhite(image);
    auto png = std::make_unique<QByteArray>();
    QBuffer buffer(png.get());
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return;
    // The writer shows the picture at its pixels times 96 / the file's density; the scale
    // takes out what the whole dots per metre round off.
    const double fileDpi = dotsPerMeter * 0.0254;
    lxw_image_options options{};
    options.x_scale = size.width() * fileDpi / (96 * pixels.width());
    options.y_scale = size.height() * fileDpi / (96 * pixels.height());
    options.object_position = LXW_OBJECT_MOVE_AND_SIZE;
    worksheet_insert_image_buffer_opt(ws, lxw_row_t(area.row1), lxw_col_t(area.col1),
                                      reinterpret_cast<const unsigned char*>(png->constData()),
                                      size_t(png->size()), &options);
    m_pictures.push_back(std::move(png));
}

void SheetWriter::writePrintSetup(lxw_worksheet* ws)
{
    const CellSheet& s = m_cells;
    const CellPrintSetup& print = m_document.printSetup();
    const bool printGrid = s.showGridLine && !(print.sheetOptions & 1);
    worksheet_gridlines(ws, uint8_t((s.showGridLine ? LXW_SHOW_SCREEN_GRIDLINES : 0) |
                                    (printGrid ? LXW_SHOW_PRINT_GRIDLINES : 0)));
    worksheet_set_margins(ws, print.margins[0] / 254.0, print.margins[2] / 254.0,
                          print.margins[1] / 254.0, print.margins[3] / 254.0);
    worksheet_set_paper(ws, uint8_t(std::clamp(print.paper, 0, 255)));
    if (print.orientation == 1)
        worksheet_set_landscape(ws);
    if (print.centerHorizontally)
        worksheet_center_horizontally(ws);
    if (print.centerVertically)
        worksheet_center_vertically(ws);

    // Excel measures columns by its own font: a sheet that prints one page wide here is
    // told to stay one page wide there.
    CellPageEngine engine(m_document);
    engine.setScope(CellPrintScope::oneSheet(m_sheet));
    engine.layout(CellPageEngine::pageLayout(print).fullRectPoints().size(), 72);
    std::set<int> across;
    for (const CellPageEngine::Page& page : engine.pages())
        across.insert(page.range.col1);
    if (across.size() == 1)
        worksheet_fit_to_pages(ws, 1, 0);
    else
        worksheet_set_print_scale(ws, uint16_t(std::clamp(int(print.scale * 100 + 0.5), 10, 400)));
    if (print.usePageBreaks && !s.rowBreaks.empty()) {
        std::vector<lxw_row_t> breaks(s.rowBreaks.begin(), s.rowBreaks.end());
        breaks.resize(std::min<size_t>(breaks.size(), 1023));
        breaks.push_back(0);
        worksheet_set_h_pagebreaks(ws, breaks.data());
    }
}

void SheetWriter::write(lxw_worksheet* ws)
{
    const CellSheet& s = m_cells;
    for (int col = 0; col < s.cols; ++col)
        worksheet_set_column_pixels(ws, lxw_col_t(col), lxw_col_t(col), uint32_t(s.colWidth(col)),
                                    nullptr);
    worksheet_set_default_row(ws, CellSheet::kDefaultRowHeight * 0.75, LXW_FALSE);
    // Every used row gets its height: the writer places pictures by the rows it knows and
    // counts other rows that cells create at its own default.
    const CellRange used = CellPageEngine(m_document).usedRange(m_sheet);
    for (int row = 0; row <= used.row2; ++row)
        worksheet_set_row_pixels(ws, lxw_row_t(row), uint32_t(s.rowHeight(row)), nullptr);

    placeDiagonals();
    collectLeftOut();
    auto lookOf = [this](int col, int row) {
        const auto found = m_diagonalLooks.find(cellKey(col, row));
        return found == m_diagonalLooks.end() ? Look() : found->second;
    };
    // A picture lies over its cell's text there: one that lies under it here leaves the text
    // clear, with room for the other reader's faces.
    auto picture = [this](const Cell& cell, const CellRange& area, bool oneLine) {
        return [this, cell, area, oneLine](QPainter& painter, const QRectF& rect, double scale) {
            m_painter.paintPicture(painter, cell, rect, scale,
                                   CellPainter::liesUnderText(cell.image)
                                       ? m_painter.textArea(painter.device(), m_sheet, area, rect,
                                                            scale, kReaderTextRoom, oneLine)
                                       : QPainterPath());
        };
    };

    for (const CellRange& merge : s.merges()) {
        if (hidden(merge.col1, merge.row1))
            continue;
        const Cell* anchor = s.find(merge.col1, merge.row1);
        const Cell cell = anchor ? *anchor : Cell();
        const Look look = lookOf(merge.col1, merge.row1);
        worksheet_merge_range(ws, lxw_row_t(merge.row1), lxw_col_t(merge.col1),
                              lxw_row_t(merge.row2), lxw_col_t(merge.col2), "", format(cell, look));
        const bool oneLine = writeCell(ws, merge, cell, look);
        writeValidation(ws, merge, cell);
        if (cell.image.index >= 0)
            writePicture(ws, merge, picture(cell, merge, oneLine), isDrawing(cell));
    }
    for (const auto& [key, cell] : s.cells()) {
        const int col = CellSheet::colOf(key);
        const int row = CellSheet::rowOf(key);
        if (const CellRange* merge = s.mergeAt(col, row)) {
            // Cells inside a merged area keep their own borders.
            if ((merge->col1 != col || merge->row1 != row) && !hidden(merge->col1, merge->row1))
                worksheet_write_blank(ws, lxw_row_t(row), lxw_col_t(col), format(cell, Look()));
            continue;
        }
        if (hidden(col, row))
            continue;
        const CellRange area{col, row, col, row};
        const bool oneLine = writeCell(ws, area, cell, lookOf(col, row));
        writeValidation(ws, area, cell);
        if (cell.image.index >= 0)
            writePicture(ws, area, picture(cell, area, oneLine), isDrawing(cell));
    }
    // Diagonals over cells that hold nothing else.
    for (const auto& [key, look] : m_diagonalLooks) {
        const int col = int(quint32(key));
        const int row = int(key >> 32);
        if (!s.find(col, row) && !s.mergeAt(col, row))
            worksheet_write_blank(ws, lxw_row_t(row), lxw_col_t(col), format(Cell(), look));
    }
    for (const CellDiagonal* d : m_drawnDiagonals) {
        const CellDiagonal line = *d;
        writePicture(ws, d->range.normalized(),
                     [this, line](QPainter& painter, const QRectF& rect, double scale) {
                         m_painter.paintDiagonal(painter, line, rect, scale);
                     });
    }
    writePrintSetup(ws);
}

} // namespace

QString ExcelExporter::fileFilter()
{
    return QStringLiteral("Excel文件(*.xlsx)|*.xlsx|所有文件(*.*)|*.*");
}

QString ExcelExporter::defaultSuffix()
{
    return QStringLiteral("xlsx");
}

int ExcelExporter::ExportExcelFile(const CellDocument& document, const QString& path,
                                   QString* error, const ExcelExportOptions& options)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("无法导出Excel文件“%1”：%2")
                         .arg(QDir::toNativeSeparators(path), why);
        return 0;
    };
    const QFileInfo target(path);
    if (path.isEmpty() || target.fileName().isEmpty())
        return fail(QStringLiteral("文件名为空。"));
    if (!target.absoluteDir().exists())
        return fail(QStringLiteral("目标文件夹不存在。"));
    if (target.isDir())
        return fail(QStringLiteral("目标是一个文件夹。"));

    QTemporaryFile temporary(target.absolutePath() + QStringLiteral("/.tolvane-") +
                             FileReplace::OwnerTag() + QStringLiteral("-XXXXXX.xlsx"));
    if (!temporary.open())
        return fail(QStringLiteral("不能在目标文件夹中写入文件。"));
    const QByteArray temporaryName = QFile::encodeName(temporary.fileName());
    temporary.close();

    lxw_error result = LXW_NO_ERROR;
    {
        std::unique_ptr<lxw_workbook, WorkbookCloser> workbook(
            workbook_new(temporaryName.constData()));
        if (!workbook)
            return fail(QStringLiteral("不能创建工作簿。"));
        QSet<QString> names;
        std::vector<std::unique_ptr<SheetWriter>> writers;
        for (int sheet = 0; sheet < document.GetTotalSheets(); ++sheet) {
            const QString name = sheetName(document.GetSheetLabel(sheet), sheet, names);
            lxw_worksheet* ws = workbook_add_worksheet(workbook.get(), name.toUtf8().constData());
            if (!ws)
                return fail(QStringLiteral("工作表名称无效。"));
            writers.push_back(
                std::make_unique<SheetWriter>(workbook.get(), document, sheet, options));
            writers.back()->write(ws);
        }
        result = workbook_close(workbook.release());
    }
    if (result != LXW_NO_ERROR)
        return fail(QString::fromUtf8(lxw_strerror(result)));
    // The workbook keeps the mode of the file it replaces; a new one follows the umask.
    if (!FileReplace::Commit(temporary.fileName(), target.absoluteFilePath())) {
        temporary.setAutoRemove(false);
        return fail(QStringLiteral("不能替换目标文件。"));
    }
    temporary.setAutoRemove(false);
    return 1;
}
