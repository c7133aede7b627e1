/*
 * Wraps one CellBook (data) in a QObject and serves a get/set API by column, row and sheet. Most
 * mutators check the sheet and place, tell the optional recorder (changes) before touching data so
 * it can still read the old state, write, then emit cellsChanged or structureChanged. Replacing
 * the whole book also emits contentReplaced and currentSheetChanged. Formula values are cached in
 * the cells: writes that may affect formulas set the sheet's calculationPending flag, and reads
 * through cell, GetCellString or GetRowBestHeight call ensureCalculated, which runs the formula
 * engine once per set flag. Files go through CellFile, and the last result stays in error and
 * systemError for lastErrorText.
 */
#include "platform/cell/CellDocument.h"

#include "platform/cell/CellFile.h"
#include "platform/cell/CellFormulaSheet.h"
#include "platform/formula/CellLabel.h"
#include "platform/formula/FormulaEngine.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace {

// Pictures larger than this are refused when added.
constexpr qint64 kMaxPictureSize = qint64(64) * 1024 * 1024;

bool readPicture(const QString& path, QByteArray& bytes)
{
    QFile file(path);
    // An unopenable file, an empty one, or one above kMaxPictureSize fails before any read; bytes
    // is assigned only after these checks pass.
    if (!file.open(QIODevice::ReadOnly) || file.size() <= 0 || file.size() > kMaxPictureSize)
        return false;
    bytes = file.readAll();
    return !bytes.isEmpty();
}

} // namespace

CellDocument::CellDocument(QObject* parent) : QObject(parent) {}

CellDocument::~CellDocument() = default;

bool CellDocument::validSheet(int sheet) const
{
    // Negative or past-the-end sheets are rejected here; in this file only GetRowBestHeight first
    // turns a negative sheet into the current one.
    return sheet >= 0 && sheet < int(data.sheets.size());
}

int CellDocument::resolveSheet(int sheet) const
{
    return sheet < 0 ? data.currentSheet : sheet;
}

const CellSheet* CellDocument::sheet(int sheet) const
{
    return validSheet(sheet) ? &data.sheets[sheet] : nullptr;
}

const Cell* CellDocument::findCell(int col, int row, int sheet) const
{
    if (!validSheet(sheet))
        return nullptr;
    const CellSheet& s = data.sheets[sheet];
    // Null for a place outside the sheet's size as well as where find has no stored cell, so
    // getters fall back to their defaults.
    return s.contains(col, row) ? s.find(col, row) : nullptr;
}

CellSheet* CellDocument::writableSheet(int col, int row, int sheet)
{
    // Gate for single-cell writes. The recorder is told before the sheet is handed out, so it can
    // still read the cell as it was. A caller that then changes nothing has still reported the
    // cell.
    if (!validSheet(sheet) || !data.sheets[sheet].contains(col, row))
        return nullptr;
    if (changes)
        changes->cellChanging(sheet, col, row);
    return &data.sheets[sheet];
}

void CellDocument::changedCell(int col, int row, int sheet)
{
    emit cellsChanged(sheet, col, row, col, row);
}

template <typename Fn>
void CellDocument::editStyle(int col, int row, int sheet, Fn&& fn)
{
    // at() may create a stored cell just to edit its style, so tidy runs even when the style came
    // out equal. Only a real change emits cellsChanged.
    CellSheet* s = writableSheet(col, row, sheet);
    if (!s)
        return;
    Cell& cell = s->at(col, row);
    const CellStyle before = cell.style;
    fn(cell.style);
    if (cell.style == before) {
        s->tidy(col, row);
        return;
    }
    s->tidy(col, row);
    changedCell(col, row, sheet);
}

Cell CellDocument::cell(int col, int row, int sheet) const
{
    // Pending formulas are computed first so value is current; a place with no stored cell yields
    // a default Cell by value.
    ensureCalculated(sheet);
    const Cell* c = findCell(col, row, sheet);
    return c ? *c : Cell();
}

void CellDocument::setCell(int col, int row, int sheet, const Cell& cell)
{
    CellSheet* s = writableSheet(col, row, sheet);
    if (!s)
        return;
    s->at(col, row) = cell;
    // Told whether the new text is a formula before tidy runs. A sheet holding any formula is
    // marked pending, since the new cell may be one of its inputs.
    s->noteTextChanged(col, row, cell.isFormula());
    s->tidy(col, row);
    if (!s->formulaKeys().empty())
        s->calculationPending = true;
    changedCell(col, row, sheet);
}

CellSheet::Layout CellDocument::sheetLayout(int sheet) const
{
    return validSheet(sheet) ? data.sheets[sheet].layout() : CellSheet::Layout();
}

void CellDocument::setSheetLayout(int sheet, const CellSheet::Layout& layout)
{
    if (!validSheet(sheet))
        return;
    // Recorded as a whole-sheet change. The pending flag is recomputed from the formulas left
    // after setLayout rather than kept.
    if (changes)
        changes->sheetChanging(sheet);
    CellSheet& s = data.sheets[sheet];
    s.setLayout(layout);
    s.calculationPending = !s.formulaKeys().empty();
    emit structureChanged(sheet);
}

void CellDocument::replaceSheet(int sheet, const CellSheet& content)
{
    if (!validSheet(sheet))
        return;
    if (changes)
        changes->sheetChanging(sheet);
    data.sheets[sheet] = content;
    // The flag of the given content is overwritten: whatever it says, a sheet with formulas is
    // recalculated on the next read.
    data.sheets[sheet].calculationPending = !content.formulaKeys().empty();
    emit structureChanged(sheet);
}

void CellDocument::replaceSheets(const std::vector<CellSheet>& sheets)
{
    // An empty list is ignored, so the book never ends up with no sheets.
    if (sheets.empty())
        return;
    if (changes)
        changes->sheetsChanging();
    const int before = data.currentSheet;
    data.sheets = sheets;
    for (CellSheet& s : data.sheets)
        s.calculationPending = !s.formulaKeys().empty();
    // The current sheet is clamped to the last one, e.g. current 4 with 3 new sheets becomes 2;
    // only then is currentSheetChanged emitted.
    if (!validSheet(data.currentSheet))
        data.currentSheet = GetTotalSheets() - 1;
    emit structureChanged(-1);
    if (before != data.currentSheet)
        emit currentSheetChanged(data.currentSheet);
}

void CellDocument::setSizes(int sheet, bool rowsAxis, const std::vector<std::pair<int, int>>& sizes)
{
    if (!validSheet(sheet) || sizes.empty())
        return;
    CellSheet& s = data.sheets[sheet];
    for (const auto& [index, size] : sizes) {
        // The recorder hears of each index separately, before that size is written, so it can keep
        // every old size.
        if (changes)
            changes->sizeChanging(sheet, rowsAxis, index);
        rowsAxis ? s.setRowHeight(index, size) : s.setColWidth(index, size);
    }
    emit structureChanged(sheet);
}

void CellDocument::setSheetOutline(int sheet, const std::vector<CellRange>& merges,
                                   const std::set<int>& rowBreaks, const std::set<int>& colBreaks,
                                   const std::vector<CellDiagonal>& diagonals)
{
    if (!validSheet(sheet))
        return;
    if (changes)
        changes->outlineChanging(sheet);
    CellSheet& s = data.sheets[sheet];
    // Starts from the current layout so only merges, breaks and diagonals are replaced and the
    // rest is kept.
    CellSheet::Layout layout = s.layout();
    layout.merges = merges;
    layout.rowBreaks = rowBreaks;
    layout.colBreaks = colBreaks;
    layout.diagonals = diagonals;
    s.setLayout(layout);
    s.calculationPending = !s.formulaKeys().empty();
    emit structureChanged(sheet);
}

// --- Files ---

int CellDocument::loadBook(CellFileError result, CellBook& loaded, bool isProtected,
                           const QString& usedPassword)
{
    error = result;
    // On a read error only error changes; the document keeps its content and 0 is returned.
    if (result != CellFileError::None)
        return 0;
    // The recorder is told before loaded is moved into data, while the old sheets and pictures can
    // still be read.
    if (changes) {
        changes->sheetsChanging();
        changes->picturesChanging();
    }
    data = std::move(loaded);
    if (!validSheet(data.currentSheet))
        data.currentSheet = 0;
    // Values read from the file are used as stored; nothing is recalculated until an edit or
    // CalculateAll sets a flag.
    for (CellSheet& s : data.sheets)
        s.calculationPending = false;
    // The password is kept only for a protected file, so saveData and SaveFile write it back
    // protected.
    password = isProtected ? usedPassword : QString();
    emit structureChanged(-1);
    emit contentReplaced();
    emit currentSheetChanged(data.currentSheet);
    // A freshly loaded book counts as unmodified.
    SetModified(false);
    return 1;
}

int CellDocument::OpenFile(const QString& path, const QString& filePassword)
{
    CellBook loaded;
    bool isProtected = false;
    const CellFileError result = CellFile::readFile(path, filePassword, loaded, &isProtected);
    if (!loadBook(result, loaded, isProtected, filePassword))
        return 0;
    // fileName is set only on success; openData loads from memory and leaves fileName as it was.
    fileName = path;
    return 1;
}

int CellDocument::openData(const QByteArray& bytes, const QString& filePassword)
{
    CellBook loaded;
    bool isProtected = false;
    const CellFileError result = CellFile::read(bytes, filePassword, loaded, &isProtected);
    return loadBook(result, loaded, isProtected, filePassword);
}

int CellDocument::SetFilePassword(const QString& filePassword)
{
    // Takes effect only at the next SaveFile or saveData; nothing is written here.
    password = filePassword;
    return 1;
}

int CellDocument::SaveFile(const QString& path, int type, WholeFileBatch* batch)
{
    // Cleared first so an OS error from an earlier save does not reach lastErrorText.
    systemError = 0;
    // Only type 0 and 1 are known; any other type fails with WriteFailed and the disk is not
    // touched.
    if (path.isEmpty() || (type != 0 && type != 1)) {
        error = CellFileError::WriteFailed;
        return 0;
    }
    error = CellFile::writeFile(path, data, password, &systemError, batch);
    if (error != CellFileError::None)
        return 0;
    lastSaved = path;
    // Type 0 adopts the path as the document's file and clears modified; type 1 only writes a
    // copy, remembered in lastSaved.
    if (type == 0) {
        fileName = path;
        SetModified(false);
    }
    return 1;
}

QByteArray CellDocument::saveData() const
{
    return CellFile::write(data, password);
}

void CellDocument::copyContent(const CellDocument& other)
{
    // Copying onto itself returns at once, so the document keeps its file name and password.
    if (&other == this)
        return;
    if (changes) {
        changes->sheetsChanging();
        changes->picturesChanging();
    }
    // The content is copied but not the file name, saved path or password, so the result is a new
    // unsaved document.
    data = other.data;
    fileName.clear();
    lastSaved.clear();
    password.clear();
    error = CellFileError::None;
    emit structureChanged(-1);
    emit contentReplaced();
    emit currentSheetChanged(data.currentSheet);
    SetModified(false);
}

void CellDocument::closefile()
{
    // Only fileName is cleared; GetFileName then falls back to lastSaved.
    fileName.clear();
}

QString CellDocument::GetFileName() const
{
    return fileName.isEmpty() ? lastSaved : fileName;
}

int CellDocument::appendFrom(const QString& path, const QString& filePassword, int first, int count)
{
    CellBook other;
    // Read without isProtected: the appended sheets do not change this document's password.
    error = CellFile::readFile(path, filePassword, other);
    if (error != CellFileError::None)
        return 0;
    if (changes) {
        // The recorder gets the count from appendCount, the same count appendSheetsFrom will use,
        // since neither book changes between the two calls.
        changes->sheetsMoving(GetTotalSheets(), data.appendCount(other, first, count));
        changes->picturesChanging();
    }
    // 0 also when first is out of range or no sheet fits; error then stays None.
    if (data.appendSheetsFrom(other, first, count) <= 0)
        return 0;
    emit structureChanged(-1);
    return 1;
}

int CellDocument::AppendSheetFromFile(const QString& path, int first, int count)
{
    // Same as AppendSheetFromFileEx with an empty password.
    return appendFrom(path, QString(), first, count);
}

int CellDocument::AppendSheetFromFileEx(const QString& path, const QString& filePassword, int first,
                                        int count)
{
    return appendFrom(path, filePassword, first, count);
}

void CellDocument::ResetContent()
{
    if (changes) {
        changes->sheetsChanging();
        changes->picturesChanging();
    }
    // Back to the one-sheet default book, forgetting file, saved path, password and last error.
    data = CellBook();
    fileName.clear();
    lastSaved.clear();
    password.clear();
    error = CellFileError::None;
    emit structureChanged(-1);
    emit contentReplaced();
    emit currentSheetChanged(0);
    SetModified(false);
}

QString CellDocument::lastErrorText() const
{
    QString text = cellFileErrorText(error);
    if (lastSystemError() == 0)
        return text;
    // With an OS error, the last character of the base text is dropped and the OS message follows
    // a separator.
    text.chop(1);
    return text + QStringLiteral("：") + qt_error_string(systemError);
}

void CellDocument::SetModified(bool modified)
{
    // Emits modifiedChanged only when the flag actually flips.
    if (modifiedFlag == modified)
        return;
    modifiedFlag = modified;
    emit modifiedChanged(modified);
}

// --- Sheets ---

int CellDocument::GetTotalSheets() const
{
    return int(data.sheets.size());
}

int CellDocument::GetCurSheet() const
{
    return data.currentSheet;
}

void CellDocument::SetCurSheet(int sheet)
{
    // An invalid or unchanged sheet is ignored without a signal.
    if (!validSheet(sheet) || sheet == data.currentSheet)
        return;
    data.currentSheet = sheet;
    emit currentSheetChanged(sheet);
}

QString CellDocument::GetSheetLabel(int sheet) const
{
    return validSheet(sheet) ? data.sheets[sheet].label : QString();
}

void CellDocument::SetSheetLabel(int sheet, const QString& label)
{
    if (!validSheet(sheet) || data.sheets[sheet].label == label)
        return;
    // A label counts as outline for the recorder; structureChanged(-1) covers all sheets.
    if (changes)
        changes->outlineChanging(sheet);
    data.sheets[sheet].label = label;
    emit structureChanged(-1);
}

void CellDocument::InsertSheet(int sheet, int count)
{
    const int total = GetTotalSheets();
    // sheet may equal total, which appends at the end.
    if (sheet < 0 || sheet > total)
        return;
    // count is capped by the room left: 254 sheets plus 5 asked gives 2.
    count = std::min(count, CellBook::kMaxSheets - total);
    if (count <= 0)
        return;
    if (changes)
        changes->sheetsMoving(sheet, count);
    // New labels are numbered total+i+1 whatever their position, so 2 inserted at 0 into 3 sheets
    // are numbered 4 and 5.
    for (int i = 0; i < count; ++i)
        data.sheets.insert(data.sheets.begin() + sheet + i,
                           CellSheet(10, 20, QStringLiteral("第%1页").arg(total + i + 1)));
    // The first inserted sheet becomes current.
    data.currentSheet = sheet;
    emit structureChanged(-1);
    emit currentSheetChanged(sheet);
}

void CellDocument::DeleteSheet(int first, int count)
{
    const int total = GetTotalSheets();
    if (first < 0 || first >= total)
        return;
    count = std::min(count, total - first);
    // At least one sheet stays: deleting 5 from 0 of 3 removes only 2.
    count = std::min(count, total - 1); // the last sheet stays
    if (count <= 0)
        return;
    if (changes)
        changes->sheetsMoving(first, -count);
    data.sheets.erase(data.sheets.begin() + first, data.sheets.begin() + first + count);
    const int before = data.currentSheet;
    // Sheets after the range shift down, and a current sheet inside the range moves to first,
    // clamped to the last. With 5 sheets and 1..2 deleted, current 4 becomes 2 and current 2
    // becomes 1.
    if (data.currentSheet >= first + count)
        data.currentSheet -= count;
    else if (data.currentSheet >= first)
        data.currentSheet = std::min(first, GetTotalSheets() - 1);
    emit structureChanged(-1);
    // Also emitted when the index stayed the same but now names another sheet, i.e. the current
    // sheet was in or after the range.
    if (before != data.currentSheet || before >= first)
        emit currentSheetChanged(data.currentSheet);
}

void CellDocument::CopySheet(int target, int source)
{
    if (!validSheet(target) || !validSheet(source) || target == source)
        return;
    if (changes)
        changes->sheetChanging(target);
    // The target keeps its own label; everything else is taken from source.
    const QString label = data.sheets[target].label;
    data.sheets[target] = data.sheets[source];
    data.sheets[target].label = label;
    emit structureChanged(target);
}

// --- Rows and columns ---

int CellDocument::GetCols(int sheet) const
{
    return validSheet(sheet) ? data.sheets[sheet].cols : 0;
}

int CellDocument::GetRows(int sheet) const
{
    return validSheet(sheet) ? data.sheets[sheet].rows : 0;
}

void CellDocument::resizing(int sheet, bool rowsAxis, int size, int wanted)
{
    // pos is the smaller size and count the difference: 10 to 15 columns reports 5 inserted at 10,
    // and 15 to 10 reports -5 at 10. Callers call it only with a recorder set.
    changes->linesMoving(sheet, rowsAxis, std::min(size, wanted), wanted - size);
}

void CellDocument::SetCols(int cols, int sheet)
{
    if (!validSheet(sheet) || cols < 1)
        return;
    CellSheet& s = data.sheets[sheet];
    if (changes)
        resizing(sheet, false, s.cols, std::min(cols, CellSheet::kMaxCols));
    s.setSize(cols, s.rows);
    emit structureChanged(sheet);
}

void CellDocument::SetRows(int rows, int sheet)
{
    if (!validSheet(sheet) || rows < 1)
        return;
    CellSheet& s = data.sheets[sheet];
    if (changes)
        resizing(sheet, true, s.rows, std::min(rows, CellSheet::kMaxRows));
    s.setSize(s.cols, rows);
    emit structureChanged(sheet);
}

void CellDocument::InsertCol(int col, int count, int sheet, CellSheet::Rewritten* rewritten)
{
    if (!validSheet(sheet) || count <= 0)
        return;
    if (changes)
        changes->linesMoving(sheet, false, col, data.sheets[sheet].linesChanged(false, col, count));
    // rewritten is passed through to insertCols.
    data.sheets[sheet].insertCols(col, count, rewritten);
    data.sheets[sheet].calculationPending = !data.sheets[sheet].formulaKeys().empty();
    emit structureChanged(sheet);
}

void CellDocument::InsertRow(int row, int count, int sheet, CellSheet::Rewritten* rewritten)
{
    if (!validSheet(sheet) || count <= 0)
        return;
    if (changes)
        changes->linesMoving(sheet, true, row, data.sheets[sheet].linesChanged(true, row, count));
    data.sheets[sheet].insertRows(row, count, rewritten);
    data.sheets[sheet].calculationPending = !data.sheets[sheet].formulaKeys().empty();
    emit structureChanged(sheet);
}

void CellDocument::DeleteCol(int col, int count, int sheet, CellSheet::Rewritten* rewritten)
{
    // Refused when it would leave no column: 3 columns minus 3 gives 0.
    if (!validSheet(sheet) || count <= 0 || data.sheets[sheet].cols - count < 1)
        return;
    if (changes)
        changes->linesMoving(sheet, false, col,
                             data.sheets[sheet].linesChanged(false, col, -count));
    data.sheets[sheet].deleteCols(col, count, rewritten);
    data.sheets[sheet].calculationPending = !data.sheets[sheet].formulaKeys().empty();
    emit structureChanged(sheet);
}

void CellDocument::DeleteRow(int row, int count, int sheet, CellSheet::Rewritten* rewritten)
{
    if (!validSheet(sheet) || count <= 0 || data.sheets[sheet].rows - count < 1)
        return;
    if (changes)
        changes->linesMoving(sheet, true, row, data.sheets[sheet].linesChanged(true, row, -count));
    data.sheets[sheet].deleteRows(row, count, rewritten);
    data.sheets[sheet].calculationPending = !data.sheets[sheet].formulaKeys().empty();
    emit structureChanged(sheet);
}

int CellDocument::GetColWidth(int, int col, int sheet) const
{
    // The first argument is ignored; columns outside the sheet read as width 0.
    if (!validSheet(sheet) || col < 0 || col >= data.sheets[sheet].cols)
        return 0;
    return data.sheets[sheet].colWidth(col);
}

int CellDocument::GetRowHeight(int, int row, int sheet) const
{
    if (!validSheet(sheet) || row < 0 || row >= data.sheets[sheet].rows)
        return 0;
    return data.sheets[sheet].rowHeight(row);
}

void CellDocument::SetColWidth(int, int width, int col, int sheet)
{
    // A negative width is refused and widths above 10000 are capped.
    if (!validSheet(sheet) || col < 0 || col >= data.sheets[sheet].cols || width < 0)
        return;
    if (changes)
        changes->sizeChanging(sheet, false, col);
    data.sheets[sheet].setColWidth(col, std::min(width, 10000));
    emit structureChanged(sheet);
}

void CellDocument::SetRowHeight(int, int height, int row, int sheet)
{
    if (!validSheet(sheet) || row < 0 || row >= data.sheets[sheet].rows || height < 0)
        return;
    if (changes)
        changes->sizeChanging(sheet, true, row);
    data.sheets[sheet].setRowHeight(row, std::min(height, 10000));
    emit structureChanged(sheet);
}

int CellDocument::GetRowBestHeight(int row, int sheet) const
{
    // Here alone a negative sheet means the current one.
    sheet = resolveSheet(sheet);
    if (!validSheet(sheet))
        return 0;
    const CellSheet& s = data.sheets[sheet];
    if (row < 0 || row >= s.rows)
        return 0;
    ensureCalculated(sheet);
    double best = 0;
    // Without a QGuiApplication no font metrics are used; a plain estimate is taken instead.
    const bool haveFonts = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // Only stored cells of the row are measured: the scan starts at column 0 of the row and stops
    // when the row of the key changes, which needs keys ordered by row and then column.
    auto first = s.cells().lower_bound(CellSheet::key(0, row));
    for (auto it = first; it != s.cells().end() && CellSheet::rowOf(it->first) == row; ++it) {
        const Cell& c = it->second;
        const QString& text = c.displayText();
        const double points = c.style.fontSize > 0 ? c.style.fontSize : defaultFontSize();
        const int col = CellSheet::colOf(it->first);
        double height;
        if (haveFonts) {
            QFont font(GetFontName(c.style.font));
            font.setPointSizeF(points);
            // fontStyle bit 2 is bold and bit 4 italic.
            font.setBold(c.style.fontStyle & 2);
            font.setItalic(c.style.fontStyle & 4);
            const QFontMetricsF metrics(font);
            // Text style 2 wraps within the column width minus 4 (at least 1 pixel); an empty text
            // is measured as one space so it still takes a line.
            if (c.style.textStyle == 2) {
                const QRectF box = metrics.boundingRect(
                    QRectF(0, 0, std::max(1, s.colWidth(col) - 4), 1e6), Qt::TextWordWrap,
                    text.isEmpty() ? QStringLiteral(" ") : text);
                height = box.height();
            } else {
                // Otherwise the height is one line per newline-separated line, e.g. "a\nb" is two.
                height =
                    metrics.height() * std::max<qsizetype>(1, text.count(QLatin1Char('\n')) + 1);
            }
        } else {
            // Points to pixels at 96 dpi with 30% line spacing: 10pt gives about 17.33.
            height = points * 96.0 / 72.0 * 1.3;
        }
        // 4 pixels of padding: 10pt without fonts gives 21.33, rounded up to 22.
        best = std::max(best, height + 4);
    }
    // A row with no stored cell keeps its current height.
    return best > 0 ? int(std::ceil(best)) : s.rowHeight(row);
}

void CellDocument::SetRowPageBreak(int row, int flag, int sheet)
{
    // row may equal rows, a break after the last row; a nonzero flag sets the break and 0 clears
    // it.
    if (!validSheet(sheet) || row < 0 || row > data.sheets[sheet].rows)
        return;
    if (changes)
        changes->outlineChanging(sheet);
    if (flag)
        data.sheets[sheet].rowBreaks.insert(row);
    else
        data.sheets[sheet].rowBreaks.erase(row);
    emit structureChanged(sheet);
}

void CellDocument::SetColPageBreak(int col, int flag, int sheet)
{
    if (!validSheet(sheet) || col < 0 || col > data.sheets[sheet].cols)
        return;
    if (changes)
        changes->outlineChanging(sheet);
    if (flag)
        data.sheets[sheet].colBreaks.insert(col);
    else
        data.sheets[sheet].colBreaks.erase(col);
    emit structureChanged(sheet);
}

int CellDocument::GetRowPageBreak(int row, int sheet) const
{
    return validSheet(sheet) && data.sheets[sheet].rowBreaks.count(row) ? 1 : 0;
}

int CellDocument::GetColPageBreak(int col, int sheet) const
{
    return validSheet(sheet) && data.sheets[sheet].colBreaks.count(col) ? 1 : 0;
}

// --- Cell content ---

QString CellDocument::GetCellString(int col, int row, int sheet) const
{
    // Plain cells never trigger calculation; only reading a formula cell does.
    const Cell* c = findCell(col, row, sheet);
    if (!c)
        return QString();
    if (c->isFormula()) {
        ensureCalculated(sheet);
        return c->value;
    }
    return c->text;
}

void CellDocument::SetCellString(int col, int row, int sheet, const QString& text)
{
    CellSheet* s = writableSheet(col, row, sheet);
    if (!s)
        return;
    const Cell* existing = s->find(col, row);
    // Nothing happens when the text is unchanged, or when an empty text goes to a place with no
    // stored cell, so no empty cell is created.
    if (existing ? existing->text == text : text.isEmpty())
        return;
    Cell& c = s->at(col, row);
    c.text = text;
    // A plain text drops any value left from an earlier formula.
    if (!c.isFormula())
        c.value.clear();
    s->noteTextChanged(col, row, c.isFormula());
    s->tidy(col, row);
    changedCell(col, row, sheet);
    // With formulas on the sheet the whole sheet is repainted, since any formula may now differ;
    // the calculation waits until the next read.
    if (!s->formulaKeys().empty()) {
        s->calculationPending = true;
        emit cellsChanged(sheet, 0, 0, s->cols - 1, s->rows - 1);
    }
}

void CellDocument::D(int col, int row, int sheet, double value)
{
    // 15 significant digits in 'g' form, e.g. 0.1 becomes "0.1" and 1e20 becomes "1e+20".
    SetCellString(col, row, sheet, QString::number(value, 'g', 15));
}

double CellDocument::GetCellDouble(int col, int row, int sheet) const
{
    bool ok = false;
    // A computed formula value is read too; surrounding spaces are ignored and non-numeric text
    // reads as 0.
    const double v = GetCellString(col, row, sheet).trimmed().toDouble(&ok);
    return ok ? v : 0.0;
}

QString CellDocument::GetCellFormula(int col, int row, int sheet) const
{
    const Cell* c = findCell(col, row, sheet);
    return c && c->isFormula() ? c->text : QString();
}

QString CellDocument::GetCellNote(int col, int row, int sheet) const
{
    const Cell* c = findCell(col, row, sheet);
    return c ? c->note : QString();
}

void CellDocument::SetCellNote(int col, int row, int sheet, const QString& note)
{
    CellSheet* s = writableSheet(col, row, sheet);
    if (!s)
        return;
    const Cell* existing = s->find(col, row);
    // Same rule as SetCellString: an unchanged note, or an empty note on a missing cell, changes
    // nothing.
    if (existing ? existing->note == note : note.isEmpty())
        return;
    s->at(col, row).note = note;
    s->tidy(col, row);
    changedCell(col, row, sheet);
}

void CellDocument::ClearArea(int col1, int row1, int col2, int row2, int sheet)
{
    if (!validSheet(sheet))
        return;
    CellSheet& s = data.sheets[sheet];
    // Corners may come in any order.
    const CellRange r = CellRange{col1, row1, col2, row2}.normalized();
    // Keys are gathered first because erasing from the map while iterating it would break the
    // loop.
    std::vector<CellSheet::Key> doomed;
    for (const auto& [k, c] : s.cells())
        if (r.contains(CellSheet::colOf(k), CellSheet::rowOf(k)))
            doomed.push_back(k);
    for (CellSheet::Key k : doomed) {
        if (changes)
            changes->cellChanging(sheet, CellSheet::colOf(k), CellSheet::rowOf(k));
        // Whole cells are removed, style and picture included, not only their text.
        s.erase(CellSheet::colOf(k), CellSheet::rowOf(k));
    }
    if (!s.formulaKeys().empty())
        s.calculationPending = true;
    emit cellsChanged(sheet, r.col1, r.row1, r.col2, r.row2);
}

// --- Input and type ---

int CellDocument::GetCellInput(int col, int row, int sheet) const
{
    // A missing cell reads as input 1, not 0.
    const Cell* c = findCell(col, row, sheet);
    return c ? c->style.input : 1;
}

void CellDocument::SetCellInput(int col, int row, int sheet, int type)
{
    editStyle(col, row, sheet, [&](CellStyle& st) { st.input = type; });
}

int CellDocument::GetCellType(int col, int row, int sheet) const
{
    const Cell* c = findCell(col, row, sheet);
    return c ? c->style.type : 0;
}

void CellDocument::SetCellType(int col, int row, int sheet, int type)
{
    editStyle(col, row, sheet, [&](CellStyle& st) { st.type = type; });
}

void CellDocument::SetDroplistCell(int col, int row, int sheet, const QString& items, int)
{
    CellSheet* s = writableSheet(col, row, sheet);
    if (!s)
        return;
    Cell& c = s->at(col, row);
    // The last argument is ignored; the signal is skipped only when type and items were already
    // these.
    const bool same = c.style.type == 3 && c.dropItems == items;
    c.style.type = 3;
    c.dropItems = items;
    if (!same)
        changedCell(col, row, sheet);
}

QString CellDocument::GetDroplistCellItemString(int col, int row, int sheet) const
{
    const Cell* c = findCell(col, row, sheet);
    return c ? c->dropItems : QString();
}

// --- Format ---

int CellDocument::GetCellFont(int col, int row, int sheet) const
{
    const Cell* c = findCell(col, row, sheet);
    return c ? c->style.font : -1;
}

void CellDocument::SetCellFont(int col, int row, int sheet, int font)
{
    // -1 means the default font; any other index must exist in the palette.
    if (font < -1 || font >= data.fonts.size())
        return;
    editStyle(col, row, sheet, [&](CellStyle& st) { st.font = font; });
}

double CellDocument::GetCellFontSize(int col, int row, int sheet) const
{
    const Cell* c = findCell(col, row, sheet);
    return c && c->style.fontSize > 0 ? c->style.fontSize : defaultFontSize();
}

void CellDocument::SetCellFontSize(int col, int row, int sheet, double size)
{
    // The negated test also refuses NaN.
    if (!(size > 0 && size <= 4096))
        return;
    editStyle(col, row, sheet, [&](CellStyle& st) { st.fontSize = size; });
}

int CellDocument::GetCellFontStyle(int col, int row, int sheet) const
{
    const Cell* c = findCell(col, row, sheet);
    return c ? c->style.fontStyle : 0;
}

void CellDocument::SetCellFontStyle(int col, int row, int sheet, int style)
{
    // Only bits 2, 4 and 8 are kept, e.g. 7 becomes 6.
    editStyle(col, row, sheet, [&](CellStyle& st) { st.fontStyle = style & 14; });
}

int CellDocument::GetCellTextColor(int col, int row, int sheet) const
{
    const Cell* c = findCell(col, row, sheet);
    return c ? c->style.textColor : -1;
}

void CellDocument::SetCellTextColor(int col, int row, int sheet, int color)
{
    if (color < -1 || color >= data.colors.size())
        return;
    editStyle(col, row, sheet, [&](CellStyle& st) { st.textColor = color; });
}

int CellDocument::GetCellBackColor(int col, int row, int sheet) const
{
    const Cell* c = findCell(col, row, sheet);
    return c ? c->style.backColor : -1;
}

void CellDocument::SetCellBackColor(int col, int row, int sheet, int color)
{
    if (color < -1 || color >= data.colors.size())
        return;
    editStyle(col, row, sheet, [&](CellStyle& st) { st.backColor = color; });
}

int CellDocument::GetCellAlign(int col, int row, int sheet) const
{
    const Cell* c = findCell(col, row, sheet);
    return c ? c->style.align : 0;
}

void CellDocument::SetCellAlign(int col, int row, int sheet, int align)
{
    // Only the low six bits are kept, e.g. 70 becomes 6.
    editStyle(col, row, sheet, [&](CellStyle& st) { st.align = align & 63; });
}

int CellDocument::GetCellTextStyle(int col, int row, int sheet) const
{
    const Cell* c = findCell(col, row, sheet);
    return c ? c->style.textStyle : 0;
}

void CellDocument::SetCellTextStyle(int col, int row, int sheet, int style)
{
    if (style < 0 || style > 3)
        return;
    editStyle(col, row, sheet, [&](CellStyle& st) { st.textStyle = style; });
}

int CellDocument::GetCellTextOrientation(int col, int row, int sheet) const
{
    const Cell* c = findCell(col, row, sheet);
    return c ? c->style.orientation : 0;
}

void CellDocument::SetCellTextOrientation(int col, int row, int sheet, int orientation)
{
    if (orientation < 0 || orientation > 3)
        return;
    editStyle(col, row, sheet, [&](CellStyle& st) { st.orientation = orientation; });
}

int CellDocument::GetCellBorder(int col, int row, int sheet, int side) const
{
    const Cell* c = findCell(col, row, sheet);
    // Sides 0 to 3; any other side reads as 0.
    return c && side >= 0 && side < 4 ? c->style.borders[side].style : 0;
}

void CellDocument::SetCellBorder(int col, int row, int sheet, int side, int style)
{
    if (side < 0 || side > 3 || style < 0)
        return;
    editStyle(col, row, sheet, [&](CellStyle& st) { st.borders[side].style = style; });
}

int CellDocument::GetCellBorderColor(int col, int row, int sheet, int side) const
{
    const Cell* c = findCell(col, row, sheet);
    return c && side >= 0 && side < 4 ? c->style.borders[side].color : -1;
}

void CellDocument::SetCellBorderColor(int col, int row, int sheet, int side, int color)
{
    if (side < 0 || side > 3 || color < -1 || color >= data.colors.size())
        return;
    editStyle(col, row, sheet, [&](CellStyle& st) { st.borders[side].color = color; });
}

int CellDocument::GetCellPrintHide(int col, int row, int sheet) const
{
    const Cell* c = findCell(col, row, sheet);
    return c && c->style.printHide ? 1 : 0;
}

void CellDocument::SetCellPrintHide(int col, int row, int sheet, int hide)
{
    editStyle(col, row, sheet, [&](CellStyle& st) { st.printHide = hide != 0; });
}

void CellDocument::DrawGridLine(int col1, int row1, int col2, int row2, int kind, int style,
                                int color)
{
    // Always works on the current sheet, with the range clipped to it.
    const int sheet = data.currentSheet;
    if (!validSheet(sheet) || color < -1 || color >= data.colors.size())
        return;
    CellSheet& s = data.sheets[sheet];
    CellRange r = CellRange{col1, row1, col2, row2}.normalized();
    r.col1 = std::max(r.col1, 0);
    r.row1 = std::max(r.row1, 0);
    r.col2 = std::min(r.col2, s.cols - 1);
    r.row2 = std::min(r.row2, s.rows - 1);
    if (r.col2 < r.col1 || r.row2 < r.row1)
        return;
    // Kinds 6 and 7 edit diagonals: one of the same range and kind is replaced, and style 0 or
    // less only removes it.
    if (kind == CellDiagonal::Slash || kind == CellDiagonal::Backslash) {
        if (changes)
            changes->outlineChanging(sheet);
        std::erase_if(s.diagonals,
                      [&](const CellDiagonal& d) { return d.range == r && d.kind == kind; });
        if (style > 0)
            s.diagonals.push_back({r, kind, style, color});
        emit structureChanged(sheet);
        return;
    }
    // Style 0 or less clears the line and its colour.
    const CellBorderLine line{std::max(style, 0), style > 0 ? color : -1};
    for (int c = r.col1; c <= r.col2; ++c) {
        for (int row = r.row1; row <= r.row2; ++row) {
            if (changes)
                changes->cellChanging(sheet, c, row);
            // Every cell of the range is reported and may be created by at(), even for a kind that
            // changes no side.
            Cell& cell = s.at(c, row);
            auto& b = cell.style.borders;
            switch (kind) {
            // 0 sets all four sides of each cell; 1 draws the outline of the range: b[0] on the
            // first column, b[2] on the last, b[1] on the first row, b[3] on the last. For columns
            // 0..2 and rows 0..1, cell (1,0) gets only b[1]. Kinds 2 to 5 set one side of every
            // cell.
            case 0:
                b.fill(line);
                break;
            case 1:
                if (c == r.col1)
                    b[0] = line;
                if (c == r.col2)
                    b[2] = line;
                if (row == r.row1)
                    b[1] = line;
                if (row == r.row2)
                    b[3] = line;
                break;
            case 2:
                b[0] = line;
                break;
            case 3:
                b[2] = line;
                break;
            case 4:
                b[1] = line;
                break;
            case 5:
                b[3] = line;
                break;
            default:
                break;
            }
            s.tidy(c, row);
        }
    }
    emit cellsChanged(sheet, r.col1, r.row1, r.col2, r.row2);
}

void CellDocument::ClearGridLine(int col1, int row1, int col2, int row2, int kind)
{
    // Diagonals of this kind are removed when their range merely intersects the given one, not
    // only when equal.
    if (kind == CellDiagonal::Slash || kind == CellDiagonal::Backslash) {
        const int sheet = data.currentSheet;
        if (!validSheet(sheet))
            return;
        const CellRange r = CellRange{col1, row1, col2, row2}.normalized();
        if (changes)
            changes->outlineChanging(sheet);
        std::erase_if(data.sheets[sheet].diagonals, [&](const CellDiagonal& d) {
            return d.kind == kind && d.range.intersects(r);
        });
        emit structureChanged(sheet);
        return;
    }
    // Other kinds are cleared by drawing with style 0.
    DrawGridLine(col1, row1, col2, row2, kind, 0, -1);
}

// --- Merges ---

void CellDocument::MergeCells(int col1, int row1, int col2, int row2)
{
    MergeCells(col1, row1, col2, row2, data.currentSheet);
}

void CellDocument::MergeCells(int col1, int row1, int col2, int row2, int sheet)
{
    if (!validSheet(sheet))
        return;
    if (changes)
        changes->outlineChanging(sheet);
    // The recorder is told before the attempt; nothing is emitted when merge refuses.
    if (data.sheets[sheet].merge({col1, row1, col2, row2})) {
        data.sheets[sheet].calculationPending = !data.sheets[sheet].formulaKeys().empty();
        emit structureChanged(sheet);
    }
}

void CellDocument::UnmergeCells(int col1, int row1, int col2, int row2)
{
    UnmergeCells(col1, row1, col2, row2, data.currentSheet);
}

void CellDocument::UnmergeCells(int col1, int row1, int col2, int row2, int sheet)
{
    if (!validSheet(sheet))
        return;
    if (changes)
        changes->outlineChanging(sheet);
    data.sheets[sheet].unmerge({col1, row1, col2, row2});
    data.sheets[sheet].calculationPending = !data.sheets[sheet].formulaKeys().empty();
    emit structureChanged(sheet);
}

void CellDocument::GetMergeRange(int col, int row, int& col1, int& row1, int& col2, int& row2) const
{
    GetMergeRange(col, row, data.currentSheet, col1, row1, col2, row2);
}

void CellDocument::GetMergeRange(int col, int row, int sheet, int& col1, int& row1, int& col2,
                                 int& row2) const
{
    const CellRange* m = validSheet(sheet) ? data.sheets[sheet].mergeAt(col, row) : nullptr;
    // A cell in no merge reports itself as a one-cell range.
    const CellRange r = m ? *m : CellRange{col, row, col, row};
    col1 = r.col1;
    row1 = r.row1;
    col2 = r.col2;
    row2 = r.row2;
}

// --- Palettes ---

int CellDocument::FindColorIndex(QRgb color, int add)
{
    return data.findColorIndex(color, add != 0);
}

QRgb CellDocument::GetColor(int index) const
{
    // An index outside the palette reads as black.
    return index >= 0 && index < data.colors.size() ? data.colors[index] : qRgb(0, 0, 0);
}

int CellDocument::FindFontIndex(const QString& name, int add)
{
    return data.findFontIndex(name, add != 0);
}

QString CellDocument::GetFontName(int index) const
{
    // -1 or any index outside the palette gives the default font name.
    return index >= 0 && index < data.fonts.size() ? data.fonts[index] : defaultFontName();
}

QString CellDocument::defaultFontName()
{
    return QStringLiteral("宋体");
}

double CellDocument::defaultFontSize()
{
    return 10.0;
}

// --- Labels ---

int CellDocument::LabelToCell(const QString& label, int& col, int& row) const
{
    return CellLabel::fromLabel(QStringView(label).trimmed(), &col, &row) ? 1 : 0;
}

int CellDocument::LabelToArea(const QString& label, int& col1, int& row1, int& col2,
                              int& row2) const
{
    const QStringView text = QStringView(label).trimmed();
    // Without a colon the label names a one-cell area; with one, both sides are trimmed and
    // parsed, and either failing gives 0.
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    int c1, r1, c2, r2;
    if (colon < 0) {
        if (!CellLabel::fromLabel(text, &c1, &r1))
            return 0;
        c2 = c1;
        r2 = r1;
    } else if (!CellLabel::fromLabel(text.left(colon).trimmed(), &c1, &r1) ||
               !CellLabel::fromLabel(text.mid(colon + 1).trimmed(), &c2, &r2)) {
        return 0;
    }
    // Normalized, so the corners may be written in any order.
    const CellRange r = CellRange{c1, r1, c2, r2}.normalized();
    col1 = r.col1;
    row1 = r.row1;
    col2 = r.col2;
    row2 = r.row2;
    return 1;
}

QString CellDocument::CellToLabel(int col, int row) const
{
    // Negative places give an empty label.
    if (col < 0 || row < 0)
        return QString();
    return CellLabel::toLabel(col, row);
}

// --- Pictures ---

int CellDocument::AddImage(const QString& path)
{
    QByteArray bytes;
    if (!readPicture(path, bytes))
        return -1;
    // The suffix is lowercased; -1 when the file cannot be read.
    return addImageData(bytes, QFileInfo(path).suffix().toLower());
}

int CellDocument::addImageData(const QByteArray& bytes, const QString& suffix)
{
    if (bytes.isEmpty() || bytes.size() > kMaxPictureSize)
        return -1;
    if (changes)
        changes->picturesChanging();
    // No signal is emitted; the new picture's index is returned.
    data.pictures.push_back({bytes, suffix});
    return int(data.pictures.size()) - 1;
}

int CellDocument::UpdateImage(int index, const QString& path)
{
    // Only an existing index can be replaced.
    if (index < 0 || index >= GetImageCount())
        return 0;
    QByteArray bytes;
    if (!readPicture(path, bytes))
        return 0;
    setPicture(index, {bytes, QFileInfo(path).suffix().toLower()});
    return 1;
}

void CellDocument::setPicture(int index, const CellPicture& picture)
{
    if (index < 0 || index >= GetImageCount())
        return;
    if (changes)
        changes->picturesChanging();
    data.pictures[size_t(index)] = picture;
    emit structureChanged(-1);
}

void CellDocument::setPictures(const std::vector<CellPicture>& pictures)
{
    if (changes)
        changes->picturesChanging();
    data.pictures = pictures;
    emit structureChanged(-1);
}

int CellDocument::GetImageCount() const
{
    return int(data.pictures.size());
}

void CellDocument::SetCellImage(int col, int row, int sheet, int index, int style, int horizontal,
                                int vertical)
{
    CellSheet* s = writableSheet(col, row, sheet);
    // index -1 clears the cell's picture reference; any other index must name an existing picture.
    if (!s || index < -1 || index >= GetImageCount())
        return;
    Cell& c = s->at(col, row);
    c.image = index < 0 ? CellImageRef() : CellImageRef{index, style, horizontal, vertical};
    s->tidy(col, row);
    changedCell(col, row, sheet);
}

int CellDocument::GetCellImageIndex(int col, int row, int sheet) const
{
    const Cell* c = findCell(col, row, sheet);
    return c ? c->image.index : -1;
}

// --- Properties ---

int CellDocument::GetProperty(int index) const
{
    // Index 0 is rejected like any index outside the array.
    return index > 0 && index < CellBook::kPropertyCount ? data.properties[index] : 0;
}

void CellDocument::SetProperty(int index, int value)
{
    if (index <= 0 || index >= CellBook::kPropertyCount || data.properties[index] == value)
        return;
    data.properties[index] = value;
    emit structureChanged(-1);
}

// --- View options ---

void CellDocument::ShowTopLabel(int show, int sheet)
{
    if (validSheet(sheet)) {
        data.sheets[sheet].showTopLabel = show != 0;
        emit structureChanged(sheet);
    }
}

void CellDocument::ShowSideLabel(int show, int sheet)
{
    if (validSheet(sheet)) {
        data.sheets[sheet].showSideLabel = show != 0;
        emit structureChanged(sheet);
    }
}

void CellDocument::ShowSheetLabel(int show, int sheet)
{
    if (validSheet(sheet)) {
        data.sheets[sheet].showSheetLabel = show != 0;
        emit structureChanged(sheet);
    }
}

void CellDocument::ShowGridLine(int show, int sheet)
{
    if (validSheet(sheet)) {
        data.sheets[sheet].showGridLine = show != 0;
        emit structureChanged(sheet);
    }
}

void CellDocument::ShowPageBreak(int show)
{
    data.showPageBreaks = show != 0;
    emit structureChanged(-1);
}

int CellDocument::IsTopLabelShown(int sheet) const
{
    return validSheet(sheet) && data.sheets[sheet].showTopLabel ? 1 : 0;
}

int CellDocument::IsSideLabelShown(int sheet) const
{
    return validSheet(sheet) && data.sheets[sheet].showSideLabel ? 1 : 0;
}

int CellDocument::IsSheetLabelShown(int sheet) const
{
    return validSheet(sheet) && data.sheets[sheet].showSheetLabel ? 1 : 0;
}

int CellDocument::IsGridLineShown(int sheet) const
{
    return validSheet(sheet) && data.sheets[sheet].showGridLine ? 1 : 0;
}

int CellDocument::IsPageBreakShown() const
{
    return data.showPageBreaks ? 1 : 0;
}

void CellDocument::SetScreenScale(int sheet, double scale)
{
    // Scales outside 0.1 to 10 are ignored.
    if (validSheet(sheet) && scale >= 0.1 && scale <= 10.0) {
        data.sheets[sheet].screenScale = scale;
        emit structureChanged(sheet);
    }
}

double CellDocument::GetScreenScale(int sheet) const
{
    return validSheet(sheet) ? data.sheets[sheet].screenScale : 1.0;
}

// --- Print setup ---

int CellDocument::PrintGetMargin(int index) const
{
    return index >= 0 && index < 4 ? data.print.margins[index] : 0;
}

void CellDocument::PrintSetMargin(int top, int left, int bottom, int right)
{
    // Arguments come as top, left, bottom, right but are stored as left, top, right, bottom, each
    // clamped to 0..5000; PrintGetMargin reads in the stored order, so index 0 is left.
    auto clamp = [](int v) { return std::clamp(v, 0, 5000); };
    data.print.margins = {clamp(left), clamp(top), clamp(right), clamp(bottom)};
}

void CellDocument::PrintSetPaper(int paper)
{
    data.print.paper = paper;
}

int CellDocument::PrintGetPaper() const
{
    return data.print.paper;
}

void CellDocument::PrintSetOrient(int orientation)
{
    data.print.orientation = orientation ? 1 : 0;
}

int CellDocument::PrintGetOrient() const
{
    return data.print.orientation;
}

void CellDocument::PrintSetPrintCopies(int copies)
{
    // Clamped to 1..999.
    data.print.copies = std::clamp(copies, 1, 999);
}

int CellDocument::PrintGetPrintCopies() const
{
    return data.print.copies;
}

void CellDocument::PrintSetScale(double scale)
{
    if (scale >= 0.1 && scale <= 10.0)
        data.print.scale = scale;
}

double CellDocument::PrintGetScale() const
{
    return data.print.scale;
}

void CellDocument::PrintSetAlign(int horizontal, int vertical)
{
    data.print.centerHorizontally = horizontal != 0;
    data.print.centerVertically = vertical != 0;
}

void CellDocument::PrintSetSheetOpt(int options)
{
    // Only the low two bits are kept.
    data.print.sheetOptions = options & 3;
}

int CellDocument::PrintGetSheetOpt() const
{
    return data.print.sheetOptions;
}

void CellDocument::PrintPageBreak(int use)
{
    data.print.usePageBreaks = use != 0;
}

// --- Formulas ---

void CellDocument::ensureCalculated(int sheet) const
{
    if (!validSheet(sheet) || !data.sheets[sheet].calculationPending)
        return;
    // Values are a cache of the texts: computing them on read keeps reads const.
    CellSheet& s = const_cast<CellSheet&>(data.sheets[sheet]);
    // Cleared before the engine runs, so a read that comes back here during calculation returns at
    // once.
    s.calculationPending = false;
    CellFormulaSheet adapter(s);
    FormulaEngine::calculate(adapter, s.formulaCache());
}

void CellDocument::CalculateAll()
{
    for (int i = 0; i < GetTotalSheets(); ++i) {
        // The cache is dropped and every sheet with formulas is recalculated, even one that was
        // not pending; only those sheets are repainted.
        data.sheets[i].formulaCache().invalidate();
        data.sheets[i].calculationPending = !data.sheets[i].formulaKeys().empty();
        ensureCalculated(i);
        if (!data.sheets[i].formulaKeys().empty())
            emit cellsChanged(i, 0, 0, data.sheets[i].cols - 1, data.sheets[i].rows - 1);
    }
}
