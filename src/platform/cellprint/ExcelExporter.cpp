#include "platform/cellprint/ExcelExporter.h"

#include "platform/cell/CellDocument.h"
#include "platform/cellprint/CellGeometry.h"
#include "platform/cellprint/CellPainter.h"
#include "platform/paths/FileReplace.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <cstdio>
#include <map>
#include <memory>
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

uint8_t borderStyle(int style)
{
    switch (style) {
    case 1:
        return LXW_BORDER_THIN;
    case 2:
        return LXW_BORDER_MEDIUM;
    case 3:
        return LXW_BORDER_THICK;
    case 4:
        return LXW_BORDER_DASHED;
    case 5:
        return LXW_BORDER_DOTTED;
    case 6:
        return LXW_BORDER_DOUBLE;
    default:
        return LXW_BORDER_NONE;
    }
}

// Plain numbers become Excel numbers; codes with leading zeros and long digit strings stay
// texts so they read the same.
bool isPlainNumber(const QString& text, double* value)
{
    static const QRegularExpression number(QStringLiteral("^-?(0|[1-9][0-9]{0,14})(\\.[0-9]+)?$"));
    if (!number.match(text).hasMatch())
        return false;
    bool ok = false;
    *value = text.toDouble(&ok);
    return ok;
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
    SheetWriter(lxw_workbook* workbook, const CellDocument& document, int sheet)
        : m_workbook(workbook), m_document(document), m_sheet(sheet),
          m_cells(*document.sheet(sheet)), m_painter(document)
    {
    }

    bool write(lxw_worksheet* ws);

private:
    lxw_format* format(const Cell& cell, int diagonal);
    void writeCell(lxw_worksheet* ws, int col, int row, lxw_format* f);
    void writePicture(lxw_worksheet* ws, const CellRange& area, const Cell& cell);
    int diagonalAt(int col, int row) const;
    lxw_color_t color(int index, QRgb fallback) const;

    lxw_workbook* m_workbook;
    const CellDocument& m_document;
    int m_sheet;
    const CellSheet& m_cells;
    CellPainter m_painter;
    std::map<QString, lxw_format*> m_formats;
    // libxlsxwriter reads picture buffers when the workbook closes.
    std::vector<std::unique_ptr<QByteArray>> m_pictures;
};

lxw_color_t SheetWriter::color(int index, QRgb fallback) const
{
    const QRgb rgb = index >= 0 && index < m_document.book().colors.size()
                         ? m_document.GetColor(index)
                         : fallback;
    return lxw_color_t(rgb & 0xFFFFFF);
}

int SheetWriter::diagonalAt(int col, int row) const
{
    int kinds = 0;
    for (const CellDiagonal& d : m_cells.diagonals) {
        const CellRange r = d.range.normalized();
        if (r.col1 == col && r.row1 == row)
            kinds |= d.kind == CellDiagonal::Slash ? 1 : 2;
    }
    return kinds;
}

lxw_format* SheetWriter::format(const Cell& cell, int diagonal)
{
    const CellStyle& s = cell.style;
    const QString fontName = m_document.GetFontName(s.font);
    const double size = s.fontSize > 0 ? s.fontSize : CellDocument::defaultFontSize();
    QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                      .arg(fontName)
                      .arg(size)
                      .arg(s.fontStyle)
                      .arg(color(s.textColor, 0))
                      .arg(s.backColor >= 0 ? qint64(color(s.backColor, 0xFFFFFF)) : -1)
                      .arg(s.align)
                      .arg(s.textStyle)
                      .arg(s.orientation)
                      .arg(diagonal);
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
    format_set_align(f, (s.align & 4)   ? LXW_ALIGN_CENTER
                        : (s.align & 2) ? LXW_ALIGN_RIGHT
                                        : LXW_ALIGN_LEFT);
    format_set_align(f, (s.align & 32)  ? LXW_ALIGN_VERTICAL_CENTER
                        : (s.align & 8) ? LXW_ALIGN_VERTICAL_TOP
                                        : LXW_ALIGN_VERTICAL_BOTTOM);
    if (s.textStyle == 2)
        format_set_text_wrap(f);
    else if (s.textStyle == 3)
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
    if (diagonal) {
        format_set_diag_type(f, diagonal == 1   ? LXW_DIAGONAL_BORDER_UP
                                : diagonal == 2 ? LXW_DIAGONAL_BORDER_DOWN
                                                : LXW_DIAGONAL_BORDER_UP_DOWN);
        format_set_diag_border(f, LXW_BORDER_THIN);
    }
    m_formats.emplace(key, f);
    return f;
}

void SheetWriter::writeCell(lxw_worksheet* ws, int col, int row, lxw_format* f)
{
    const QString text = m_document.GetCellString(col, row, m_sheet).left(kMaxExcelText);
    double number = 0;
    if (text.isEmpty())
        worksheet_write_blank(ws, lxw_row_t(row), lxw_col_t(col), f);
    else if (isPlainNumber(text, &number))
        worksheet_write_number(ws, lxw_row_t(row), lxw_col_t(col), number, f);
    else
        worksheet_write_string(ws, lxw_row_t(row), lxw_col_t(col), text.toUtf8().constData(), f);
}

void SheetWriter::writePicture(lxw_worksheet* ws, const CellRange& area, const Cell& cell)
{
    // The picture as the cell shows it: drawn over the cell's area, the rest transparent.
    const CellGeometry geometry(m_cells, 1.0, area.col1, area.row1);
    const QSize size = geometry.rangeRect(area).size().toSize();
    if (size.isEmpty() || size.width() > 8000 || size.height() > 8000)
        return;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    m_painter.paintPicture(painter, cell, QRectF(QPointF(0, 0), QSizeF(size)), 1.0);
    painter.end();
    auto png = std::make_unique<QByteArray>();
    QBuffer buffer(png.get());
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return;
    lxw_image_options options{};
    options.x_scale = 1;
    options.y_scale = 1;
    worksheet_insert_image_buffer_opt(ws, lxw_row_t(area.row1), lxw_col_t(area.col1),
                                      reinterpret_cast<const unsigned char*>(png->constData()),
                                      size_t(png->size()), &options);
    m_pictures.push_back(std::move(png));
}

bool SheetWriter::write(lxw_worksheet* ws)
{
    const CellSheet& s = m_cells;
    for (int col = 0; col < s.cols; ++col)
        worksheet_set_column_pixels(ws, lxw_col_t(col), lxw_col_t(col), uint32_t(s.colWidth(col)),
                                    nullptr);
    worksheet_set_default_row(ws, CellSheet::kDefaultRowHeight * 0.75, LXW_FALSE);
    for (const auto& [row, height] : s.rowHeights())
        if (row < s.rows)
            worksheet_set_row_pixels(ws, lxw_row_t(row), uint32_t(height), nullptr);

    for (const CellRange& merge : s.merges()) {
        const Cell* anchor = s.find(merge.col1, merge.row1);
        const Cell cell = anchor ? *anchor : Cell();
        lxw_format* f = format(cell, diagonalAt(merge.col1, merge.row1));
        worksheet_merge_range(ws, lxw_row_t(merge.row1), lxw_col_t(merge.col1),
                              lxw_row_t(merge.row2), lxw_col_t(merge.col2), "", f);
        writeCell(ws, merge.col1, merge.row1, f);
        if (anchor && anchor->image.index >= 0)
            writePicture(ws, merge, cell);
    }
    for (const auto& [key, cell] : s.cells()) {
        const int col = CellSheet::colOf(key);
        const int row = CellSheet::rowOf(key);
        if (const CellRange* merge = s.mergeAt(col, row)) {
            // Cells inside a merged area keep their own borders.
            if (merge->col1 != col || merge->row1 != row)
                worksheet_write_blank(ws, lxw_row_t(row), lxw_col_t(col), format(cell, 0));
            continue;
        }
        writeCell(ws, col, row, format(cell, diagonalAt(col, row)));
        if (cell.image.index >= 0)
            writePicture(ws, CellRange{col, row, col, row}, cell);
    }

    if (!s.showGridLine)
        worksheet_gridlines(ws, LXW_HIDE_ALL_GRIDLINES);
    const CellPrintSetup& print = m_document.printSetup();
    worksheet_set_margins(ws, print.margins[0] / 254.0, print.margins[2] / 254.0,
                          print.margins[1] / 254.0, print.margins[3] / 254.0);
    worksheet_set_paper(ws, uint8_t(std::clamp(print.paper, 0, 255)));
    if (print.orientation == 1)
        worksheet_set_landscape(ws);
    if (print.centerHorizontally)
        worksheet_center_horizontally(ws);
    if (print.centerVertically)
        worksheet_center_vertically(ws);
    worksheet_set_print_scale(ws, uint16_t(std::clamp(int(print.scale * 100 + 0.5), 10, 400)));
    if (print.usePageBreaks && !s.rowBreaks.empty()) {
        std::vector<lxw_row_t> breaks(s.rowBreaks.begin(), s.rowBreaks.end());
        breaks.resize(std::min<size_t>(breaks.size(), 1023));
        breaks.push_back(0);
        worksheet_set_h_pagebreaks(ws, breaks.data());
    }
    return true;
}

} // namespace

QString ExcelExporter::fileFilter()
{
    return QStringLiteral("Excel文件 (*.xlsx);;所有文件 (*.*)");
}

QString ExcelExporter::defaultSuffix()
{
    return QStringLiteral("xlsx");
}

int ExcelExporter::ExportExcelFile(const CellDocument& document, const QString& path,
                                   QString* error)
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
            writers.push_back(std::make_unique<SheetWriter>(workbook.get(), document, sheet));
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
