/*
 * Turns a setting, a title or typed text into export paths. Each function converts separators
 * through PathUtil and returns a cleaned path.
 */
#include "worksheet/ExcelExportTarget.h"

#include "platform/cellprint/ExcelExporter.h"
#include "platform/paths/PathUtil.h"

#include <QDir>
#include <QFileInfo>

QString ExcelExportTarget::DefaultFolder(const QString& setting, const QString& appDir)
{
    const QString folder = PathUtil::toNative(setting.trimmed());
    if (folder.isEmpty())
        return QDir::cleanPath(PathUtil::join(appDir, QStringLiteral("excel")));
    if (QDir::isAbsolutePath(folder))
        return QDir::cleanPath(folder);
    return QDir::cleanPath(PathUtil::join(appDir, folder));
}

QString ExcelExportTarget::SafeFileName(const QString& title)
{
    QString name;
    for (const QChar c : title.trimmed()) {
        // Characters below 0x20 and the nine listed characters each become one underscore, so the
        // name keeps its length; e.g. "a/b:c" becomes "a_b_c".
        const bool forbidden = c.unicode() < 0x20 || QStringLiteral("\\/:*?\"<>|").contains(c);
        name += forbidden ? QChar(u'_') : c;
    }
    // Names of only dots would name a folder.
    if (name.isEmpty() || name.count(u'.') == name.size())
        name = QStringLiteral("工作表");
    return name;
}

QString ExcelExportTarget::Resolve(const QString& typed, const QString& defaultFolder)
{
    QString path = PathUtil::toNative(typed.trimmed());
    if (path.isEmpty())
        return {};
    if (!QDir::isAbsolutePath(path))
        path = PathUtil::join(defaultFolder, path);
    const QFileInfo info(path);
    const QString suffix = QLatin1Char('.') + ExcelExporter::defaultSuffix();
    // The file is an .xlsx workbook whatever the old name asked for.
    if (info.suffix().compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0)
        path.chop(4);
    else if (!info.suffix().isEmpty())
        return QDir::cleanPath(path);
    if (path.endsWith(QLatin1Char('.')))
        path.chop(1);
    return QDir::cleanPath(path + suffix);
}
