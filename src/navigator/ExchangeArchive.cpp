/*
 * Reads and writes the archives behind exported worksheets and templates in memory, checking each
 * declared size before allocating. Read extracts the property entry, then the worksheet entry,
 * then optionally the drawings, each through a buffer that refuses bytes past the declared size.
 * It fills content only after every part and the parsed property succeed. Write builds a temporary
 * archive beside the target and commits it only when each entry went in. MakeReadable re-saves
 * worksheet data under the caller's password when it opens only with the built-in one or none.
 */
#include "navigator/ExchangeArchive.h"

#include "archive/EFXCException.h"
#include "archive/TFlexCompress.h"
#include "core/CellDrawingFile.h"
#include "core/CellFilePassword.h"
#include "platform/cell/CellDocument.h"
#include "platform/paths/FileReplace.h"

#include <QFile>
#include <QFileInfo>
#include <sstream>
#include <stdexcept>
#include <streambuf>

namespace {

// Collects at most limit bytes; more fails the extraction.
class BoundedBuffer : public std::streambuf
{
public:
    explicit BoundedBuffer(qint64 limit) : limit(limit) {}
    QByteArray bytes;

protected:
    // A single character goes through xsputn so it meets the same limit; eof is passed through as
    // success.
    int overflow(int c) override
    {
        if (c == traits_type::eof())
            return traits_type::not_eof(c);
        const char ch = char(c);
        return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
    }
    std::streamsize xsputn(const char* data, std::streamsize n) override
    {
        // Throws rather than failing quietly, so more bytes than the entry declared abort the
        // whole read.
        if (bytes.size() + n > limit)
            throw std::length_error("entry larger than declared");
        bytes.append(data, qsizetype(n));
        return n;
    }

private:
    qint64 limit;
};

// The entry's bytes, or false when it is missing or larger than limit.
bool extract(TFlexCompress& archive, const std::string& mask, qint64 limit, QByteArray& out,
             QString& reason, const QString& what)
{
    TFXCArchiveItem item;
    if (!archive.FindFirst(mask, item)) {
        reason = QStringLiteral("缺少%1。").arg(what);
        return false;
    }
    // The declared size is checked against the caller's limit before any byte is read; the buffer
    // then holds it to the declared size.
    if (item.UncompressedSize > quint64(limit)) {
        reason = QStringLiteral("%1太大。").arg(what);
        return false;
    }
    BoundedBuffer buffer(qint64(item.UncompressedSize));
    std::ostream stream(&buffer);
    // With badbit in the exception mask the stream rethrows the buffer's length_error, which Read
    // turns into the reason.
    stream.exceptions(std::ios::badbit);
    archive.ExtractToStream(item.StoredPath + item.FileName, stream);
    // Fewer bytes than declared marks a truncated or damaged entry.
    if (buffer.bytes.size() != qsizetype(item.UncompressedSize)) {
        reason = QStringLiteral("%1已损坏。").arg(what);
        return false;
    }
    out = std::move(buffer.bytes);
    return true;
}

// The entries named as cell drawings, within the limits.
bool extractDrawings(TFlexCompress& archive, ExchangeContent& content, QString& reason)
{
    std::vector<std::string> names;
    TFXCArchiveItem item;
    // Only entries at the archive's top level, with no stored path, count as drawings.
    for (bool found = archive.FindFirst("*", item); found; found = archive.FindNext(item)) {
        if (item.StoredPath.empty() &&
            CellDrawingFile::IsName(QString::fromStdString(item.FileName)))
            names.push_back(item.FileName);
    }
    // The count is checked before any drawing is read.
    if (names.size() > size_t(ExchangeArchive::maxDrawings)) {
        reason = QStringLiteral("绘图项太多。");
        return false;
    }
    qint64 total = 0;
    for (const std::string& name : names) {
        QByteArray bytes;
        if (!extract(archive, name, ExchangeArchive::maxDrawingBytes, bytes, reason,
                     QStringLiteral("绘图项")))
            return false;
        total += bytes.size();
        // The running total keeps all drawings within the worksheet limit: with 16 MiB drawings
        // the seventeenth brings 272 MiB, past 256 MiB, and fails.
        if (total > ExchangeArchive::maxCellBytes) {
            reason = QStringLiteral("绘图项太大。");
            return false;
        }
        content.drawings.append({QString::fromStdString(name), std::move(bytes)});
    }
    return true;
}

} // namespace

bool ExchangeArchive::Read(const QString& path, const QString& cellMask, ExchangeContent& content,
                           QString& reason, bool drawings, bool keysRequired)
{
    const QFileInfo info(path);
    if (!info.isFile()) {
        reason = QStringLiteral("文件不存在或不是普通文件。");
        return false;
    }
    try {
        TFlexCompress archive;
        archive.FileName = path.toStdString();
        archive.OpenArchive(TFlexCompress::fmOpenRead);
        QByteArray property;
        QByteArray cell;
        // The worksheet is looked for only after the property was read; && stops at the first
        // failure, whose reason stays.
        const bool ok = extract(archive, "property", ExchangeProperty::maxBytes, property, reason,
                                QStringLiteral("属性项")) &&
                        extract(archive, cellMask.toStdString(), maxCellBytes, cell, reason,
                                QStringLiteral("工作表项"));
        // Drawings go to a scratch content so a failed read leaves the caller's content untouched.
        ExchangeContent read;
        const bool drawingsOk = !ok || !drawings || extractDrawings(archive, read, reason);
        archive.CloseArchive();
        if (!ok || !drawingsOk)
            return false;
        const std::optional<ExchangeProperty> parsed =
            ExchangeProperty::parse(property, &reason, keysRequired);
        if (!parsed)
            return false;
        content.cell = std::move(cell);
        content.property = *parsed;
        content.drawings = std::move(read.drawings);
        return true;
    } catch (const std::exception& error) {
        reason = QString::fromStdString(error.what());
        return false;
    }
}

bool ExchangeArchive::Write(const QString& path, const QString& cellName,
                            const ExchangeContent& content, QString& reason)
{
    const QString temp = FileReplace::TempBeside(path);
    if (temp.isEmpty()) {
        reason = QStringLiteral("无法在目标文件夹中写入文件。");
        return false;
    }
    bool ok = false;
    try {
        TFlexCompress archive;
        archive.FileName = temp.toStdString();
        archive.OpenArchive(TFlexCompress::fmCreate);
        std::istringstream cell(content.cell.toStdString());
        const QByteArray propertyBytes = content.property.toBytes();
        std::istringstream property(propertyBytes.toStdString());
        ok = archive.AddFromStream(cellName.toStdString(), cell, 0, 0, TFlexCompress::faArchive,
                                   0) == TFXCOutcome::Completed &&
             archive.AddFromStream("property", property, 0, 0, TFlexCompress::faArchive, 0) ==
                 TFXCOutcome::Completed;
        for (const auto& [name, bytes] : content.drawings) {
            std::istringstream drawing(bytes.toStdString());
            // Once ok is false the && skips every later entry. A drawing whose name is not a
            // cell-drawing name fails the write, as Read would not pick it up.
            ok = ok && CellDrawingFile::IsName(name) &&
                 archive.AddFromStream(name.toStdString(), drawing, 0, 0, TFlexCompress::faArchive,
                                       0) == TFXCOutcome::Completed;
        }
        archive.CloseArchive();
        if (!ok)
            reason = QStringLiteral("无法写入文件。");
    } catch (const std::exception& error) {
        reason = QString::fromStdString(error.what());
        ok = false;
    }
    if (ok && !FileReplace::Commit(temp, path)) {
        reason = QStringLiteral("无法替换目标文件。");
        ok = false;
    }
    // On any failure the temporary file is removed.
    if (!ok)
        QFile::remove(temp);
    return ok;
}

bool ExchangeArchive::MakeReadable(QByteArray& cell, const QString& password, QString& reason)
{
    CellDocument doc;
    // A result of 1 means the data opened with the wanted password, and it is returned unchanged.
    if (doc.openData(cell, password) == 1)
        return true;
    reason = doc.lastErrorText();
    // The built-in password and then none are tried, skipping whichever equals the one already
    // tried; the first error text stays as the reason.
    for (const QString& other : {GetBuiltInCellPassword(), QString()}) {
        if (other == password || doc.openData(cell, other) != 1)
            continue;
        doc.SetFilePassword(password);
        cell = doc.saveData();
        // An empty save counts as failure.
        return !cell.isEmpty();
    }
    if (reason.isEmpty())
        reason = QStringLiteral("工作表数据无法打开。");
    return false;
}
