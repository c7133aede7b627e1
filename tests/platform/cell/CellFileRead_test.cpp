/*
 * Tests reading the cell file format: saving a document and opening the bytes must return the same
 * sheets, cells, merges and pictures, with or without a password. Other tests edit the header and
 * compressed stream of a saved file by hand to check which streams the reader accepts and which it
 * rejects as damaged. Further tests read the same bytes on several threads at once, and check that
 * editing one read cell in place leaves cells with equal text unchanged. Files start with a
 * 32-byte header holding the body size at offset 16 and the stream size at offset 24, followed by
 * the compressed stream.
 */
#include "platform/cell/CellDocument.h"
#include "platform/cell/CellFile.h"

#include <QtEndian>

#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Worksheets of the kinds clerks keep, built through the document's own setters.
struct Sheetful
{
    // Label printed with each failed expectation, so the failure names the worksheet.
    const char* what;
    // Fills an empty document; each test case builds a fresh document with it.
    std::function<void(CellDocument&)> build;
};

// Each cell holds the text "row-column", so a reader can check any cell without the source.
// Without a shared style each cell gets a font size of 8 + (r*cols + c) % 40, from 8 to 47; with
// 12 columns, the cell at r=1, c=3 gets 8 + 15 = 23.
void denseGrid(CellDocument& doc, int cols, int rows, bool sharedStyle)
{
    doc.SetCols(cols, 0);
    doc.SetRows(rows, 0);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            doc.SetCellString(c, r, 0, QStringLiteral("%1-%2").arg(r).arg(c));
            doc.SetCellFontSize(c, r, 0, sharedStyle ? 10.5 : 8 + (r * cols + c) % 40);
        }
    }
}

std::vector<Sheetful> worksheets()
{
    return {
        {"styles shared by every cell", [](CellDocument& d) { denseGrid(d, 12, 40, true); }},
        {"a style per cell", [](CellDocument& d) { denseGrid(d, 12, 40, false); }},
        {"notes, input types and cell types",
         [](CellDocument& d) {
             d.SetCols(6, 0);
             d.SetRows(30, 0);
             for (int r = 0; r < 30; r += 2) {
                 // Only even rows get a note, input and droplist, and only odd rows get a type and
                 // a formula text, so neighbouring rows differ.
                 d.SetCellNote(1, r, 0, QStringLiteral("Type=工程名称\r\nmax=%1\r\n").arg(r));
                 d.SetCellInput(0, r, 0, 5);
                 d.SetDroplistCell(2, r, 0, QStringLiteral("合格\r\n不合格"), 0);
                 d.SetCellType(3, r + 1, 0, 4);
                 d.SetCellString(4, r + 1, 0, QStringLiteral("=A1+%1").arg(r));
             }
         }},
        {"merged cells and diagonals",
         [](CellDocument& d) {
             d.MergeCells(0, 0, 9, 1, 0);
             d.MergeCells(2, 5, 3, 9, 0);
             d.SetCellString(0, 0, 0, QStringLiteral("检验批质量验收记录"));
             d.SetCellString(2, 5, 0, QStringLiteral("合格"));
             d.DrawGridLine(0, 10, 3, 12, 6, 1, -1);
         }},
        {"pictures in cells",
         [](CellDocument& d) {
             // Image a is placed in two cells, so the book holds two pictures but three cell
             // references.
             const int a = d.addImageData("GIF89a-one", QStringLiteral("gif"));
             const int b = d.addImageData("\x89PNG-two", QStringLiteral("png"));
             d.SetCellImage(1, 1, 0, a, 1, 2, 2);
             d.SetCellImage(4, 7, 0, b, 2, 1, 3);
             d.SetCellImage(5, 7, 0, a, 0, 0, 0);
         }},
        {"empty sheet and far-apart cells",
         [](CellDocument& d) {
             d.InsertSheet(1, 1);
             // Only three of this sheet's 100,000 cells hold text, spread over its first, middle
             // and last rows.
             d.SetRows(5000, 1);
             d.SetCols(20, 1);
             d.SetCellString(0, 0, 1, QStringLiteral("first"));
             d.SetCellString(19, 4999, 1, QStringLiteral("last"));
             d.SetCellString(7, 3000, 1, QStringLiteral("middle"));
         }},
        {"ragged rows",
         [](CellDocument& d) {
             d.SetCols(30, 0);
             d.SetRows(80, 0);
             // Row r starts at column r % 7 and steps by 1 + r % 4; row 9 therefore fills columns
             // 2, 4, …, 28.
             for (int r = 0; r < 80; ++r)
                 for (int c = r % 7; c < 30; c += 1 + r % 4)
                     d.SetCellString(c, r, 0, QString::number(r * 100 + c));
         }},
        {"big sheets",
         [](CellDocument& d) {
             d.InsertSheet(1, 2);
             for (int s = 0; s < 3; ++s) {
                 d.SetCols(60, s);
                 d.SetRows(200, s);
                 // Cells where (r + c + s) % 5 is zero stay empty, and the gaps shift from sheet
                 // to sheet.
                 for (int r = 0; r < 200; ++r)
                     for (int c = 0; c < 60; ++c)
                         if ((r + c + s) % 5)
                             d.SetCellString(c, r, s, QString::number(r * c + s));
             }
         }},
    };
}

// Every value of every cell, read in the order given, equals the source's.
void expectSameCells(const CellDocument& back, const CellDocument& source, bool columnsFirst,
                     const char* what)
{
    // ASSERT in a void helper returns only from the helper, so the caller's later checks still
    // run.
    ASSERT_EQ(back.GetTotalSheets(), source.GetTotalSheets()) << what;
    for (int s = 0; s < source.GetTotalSheets(); ++s) {
        ASSERT_EQ(back.GetCols(s), source.GetCols(s)) << what;
        ASSERT_EQ(back.GetRows(s), source.GetRows(s)) << what;
        // The same cells are visited either column by column or row by row, chosen by
        // columnsFirst.
        const int outer = columnsFirst ? source.GetCols(s) : source.GetRows(s);
        const int inner = columnsFirst ? source.GetRows(s) : source.GetCols(s);
        int differing = 0;
        for (int i = 0; i < outer; ++i) {
            for (int j = 0; j < inner; ++j) {
                const int c = columnsFirst ? i : j;
                const int r = columnsFirst ? j : i;
                // The getters and whole-cell equality are both compared, and differences are
                // counted so each sheet fails at most once instead of once per cell.
                if (back.GetCellString(c, r, s) != source.GetCellString(c, r, s) ||
                    back.GetCellNote(c, r, s) != source.GetCellNote(c, r, s) ||
                    back.GetCellInput(c, r, s) != source.GetCellInput(c, r, s) ||
                    back.GetCellType(c, r, s) != source.GetCellType(c, r, s) ||
                    !(back.cell(c, r, s) == source.cell(c, r, s)))
                    ++differing;
            }
        }
        EXPECT_EQ(differing, 0) << what << ", sheet " << s;
        EXPECT_EQ(back.sheet(s)->merges(), source.sheet(s)->merges()) << what;
        EXPECT_EQ(back.sheet(s)->cells(), source.sheet(s)->cells()) << what;
    }
    EXPECT_EQ(back.book().pictures.size(), source.book().pictures.size()) << what;
}

} // namespace

TEST(CellFileRead, ReadsBackExactlyWhatWasWritten)
{
    for (const Sheetful& w : worksheets()) {
        CellDocument source;
        w.build(source);
        source.CalculateAll();
        // Every worksheet is saved twice, once unprotected and once with the password "pw".
        for (const QString& password : {QString(), QStringLiteral("pw")}) {
            source.SetFilePassword(password);
            const QByteArray bytes = source.saveData();
            CellDocument back;
            // openData returns 1 when the file opens.
            ASSERT_EQ(back.openData(bytes, password), 1) << w.what;
            // Columns first is how callers scan a worksheet; rows first is the stored order.
            expectSameCells(back, source, true, w.what);
            if (password.isEmpty())
                expectSameCells(back, source, false, w.what);
            // Written again, the file body is the same.
            back.SetFilePassword(QString());
            source.SetFilePassword(QString());
            EXPECT_EQ(back.saveData(), source.saveData()) << w.what;
        }
    }
}

namespace {

// The file with its compressed stream replaced by stream, and the body size given.
QByteArray withStream(const QByteArray& file, const QByteArray& stream, quint64 bodySize)
{
    // Keeps only the 32-byte header, then rewrites the body size and stream length in it.
    QByteArray f = file.left(32);
    qToLittleEndian<quint64>(bodySize, f.data() + 16);
    qToLittleEndian<quint64>(quint64(stream.size()), f.data() + 24);
    return f + stream;
}

QByteArray deflateAt(const QByteArray& body, int level)
{
    // compressBound is the worst-case output size; compress2 replaces size with the real length,
    // which the resize keeps.
    uLongf size = compressBound(uLong(body.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
              reinterpret_cast<const Bytef*>(body.constData()), uLong(body.size()), level);
    out.resize(qsizetype(size));
    return out;
}

} // namespace

TEST(CellFileRead, CompressedStreamMustMatchTheHeaderExactly)
{
    CellDocument source;
    denseGrid(source, 8, 20, false);
    const QByteArray good = source.saveData();
    // The good stream is inflated back to its body so it can be compressed again at other levels.
    const quint64 bodySize = qFromLittleEndian<quint64>(good.constData() + 16);
    QByteArray body(qsizetype(bodySize), Qt::Uninitialized);
    uLongf size = uLongf(bodySize);
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(body.data()), &size,
                         reinterpret_cast<const Bytef*>(good.constData() + 32),
                         uLong(good.size() - 32)),
              Z_OK);
    const QByteArray stream = good.mid(32);
    QByteArray badChecksum = stream;
    // A zlib stream ends with its Adler-32 checksum, so flipping the last bit breaks only the
    // checksum.
    badChecksum[badChecksum.size() - 1] = char(badChecksum.back() ^ 1);
    QByteArray presetDictionary = stream;
    // 0x20 is the FDICT flag in the zlib header's second byte.
    presetDictionary[1] = char(presetDictionary[1] | 0x20);
    struct Case
    {
        const char* what;
        QByteArray bytes;
        CellFileError expected;
    };
    // A stream declaring a 256-byte window whose back references reach further: zlib reads
    // it with its full window, and so does the reader.
    QByteArray smallWindow = stream;
    // 0x08 means deflate with CINFO 0, which declares a 256-byte window.
    smallWindow[0] = char(0x08);
    // The check bits make CMF*256 + FLG a multiple of 31: 2048 % 31 = 2, so FLG = 29 and 2048 + 29
    // = 2077 = 31 * 67.
    smallWindow[1] = char(31 - (0x08 * 256) % 31);
    const Case cases[] = {
        {"as written", good, CellFileError::None},
        {"back references past the declared window", withStream(good, smallWindow, bodySize),
         CellFileError::None},
        {"stored blocks only", withStream(good, deflateAt(body, 0), bodySize), CellFileError::None},
        {"best compression", withStream(good, deflateAt(body, 9), bodySize), CellFileError::None},
        {"body one byte shorter than said", withStream(good, stream, bodySize + 1),
         CellFileError::Damaged},
        {"body one byte longer than said", withStream(good, stream, bodySize - 1),
         CellFileError::Damaged},
        {"bytes after the stream", withStream(good, stream + QByteArray(1, '\0'), bodySize),
         CellFileError::Damaged},
        {"stream cut short", withStream(good, stream.left(stream.size() - 5), bodySize),
         CellFileError::Damaged},
        {"checksum wrong", withStream(good, badChecksum, bodySize), CellFileError::Damaged},
        {"preset dictionary asked", withStream(good, presetDictionary, bodySize),
         CellFileError::Damaged},
    };
    for (const Case& c : cases) {
        CellDocument back;
        // The return value is ignored here; lastError carries the outcome for both accepted and
        // rejected cases.
        back.openData(c.bytes, QString());
        EXPECT_EQ(back.lastError(), c.expected) << c.what;
        if (c.expected == CellFileError::None) {
            // Only accepted streams are compared, since the body is the same whatever the
            // compression level or declared window.
            EXPECT_EQ(back.sheet(0)->cells(), source.sheet(0)->cells()) << c.what;
        }
    }
}

TEST(CellFileRead, WorkerThreadsOpenAndDropDocumentsAtOnce)
{
    CellDocument source;
    denseGrid(source, 20, 60, false);
    const QByteArray bytes = source.saveData();
    constexpr int kThreads = 4;
    constexpr int kRounds = 6;
    // Each worker opens and reads its own documents; every second round it also reads a
    // book that outlives the thread and is dropped here, so cell storage changes threads.
    std::vector<std::unique_ptr<CellBook>> kept(kThreads * kRounds);
    // Each thread counts into its own slot, so no counter is shared while the threads run.
    std::vector<int> wrong(kThreads, 0);
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                CellDocument doc;
                // When opening fails, the cell checks are skipped and the failure counts once.
                if (!doc.openData(bytes, QString())) {
                    ++wrong[t];
                    continue;
                }
                for (int c = 0; c < 20; ++c)
                    for (int r = 0; r < 60; ++r)
                        if (doc.GetCellString(c, r, 0) != QStringLiteral("%1-%2").arg(r).arg(c))
                            ++wrong[t];
                // Odd rounds 1, 3 and 5 keep a book, so each thread keeps three and twelve are
                // kept in all.
                if (i % 2) {
                    auto book = std::make_unique<CellBook>();
                    if (CellFile::read(bytes, QString(), *book) != CellFileError::None)
                        ++wrong[t];
                    // The slot t*kRounds + i is unique per thread and round; for example t=2, i=3
                    // gives 15.
                    kept[t * kRounds + i] = std::move(book);
                }
            }
        });
    }
    // Joining first ensures every worker has finished writing wrong and kept before they are read.
    for (std::thread& w : workers)
        w.join();
    EXPECT_EQ(wrong, std::vector<int>(kThreads, 0));
    // Unfilled slots stay null; the kept books are destroyed at the end of the test, on this
    // thread.
    for (const auto& book : kept) {
        if (book) {
            EXPECT_EQ(book->sheets.at(0).cells(), source.sheet(0)->cells());
        }
    }
}

TEST(CellFileRead, CellsReadWithEqualTextsChangeOneAtATime)
{
    CellDocument source;
    source.SetCols(4, 0);
    source.SetRows(50, 0);
    for (int r = 0; r < 50; ++r) {
        source.SetCellString(0, r, 0, QStringLiteral("合格"));
        source.SetCellNote(1, r, 0, QStringLiteral("Type=工程名称\r\n"));
        source.SetCellString(2, r, 0, QStringLiteral("检验批%1").arg(r % 3));
    }
    CellBook book;
    ASSERT_EQ(CellFile::read(source.saveData(), QString(), book), CellFileError::None);
    CellSheet& sheet = book.sheets.at(0);
    // In place, through the stored cells: the text, the note, and a text read later.
    sheet.at(0, 7).text[0] = u'不';
    sheet.at(1, 7).note.append(QStringLiteral("max=1"));
    // Row 3 holds "检验批0", the same text as rows 0, 6, 9 and so on, which must stay unchanged.
    sheet.at(2, 3).text.clear();
    for (int r = 0; r < 50; ++r) {
        // Only the edited rows may differ; every other row must still hold the text it was saved
        // with.
        EXPECT_EQ(sheet.find(0, r)->text, r == 7 ? QStringLiteral("不格") : QStringLiteral("合格"));
        EXPECT_EQ(sheet.find(1, r)->note, r == 7 ? QStringLiteral("Type=工程名称\r\nmax=1")
                                                 : QStringLiteral("Type=工程名称\r\n"));
        EXPECT_EQ(sheet.find(2, r)->text,
                  r == 3 ? QString() : QStringLiteral("检验批%1").arg(r % 3));
    }
}
