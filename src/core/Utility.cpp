/*
 * Small helpers shared by the program: the program and per-process temporary folders, temporary
 * files, checks and conversions for typed text and numbers, a guarded recursive folder delete,
 * error texts and tool bar enabling. Every temporary name goes through GetTempDir, so all
 * temporary files live in one owner-only folder that is removed at exit.
 */
#include "core/Utility.h"

#include "core/Prompt.h"
#include "core/RandomSource.h"
#include "core/TformInputQuery.h"
#include "platform/paths/FileReplace.h"
#include "platform/paths/PathUtil.h"
#include "platform/settings/IniFile.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QWidget>
#include <cerrno>
#include <cmath>
#include <memory>

QString GetAppDir()
{
    return PathUtil::programDir();
}

QString GetTempDir()
{
    // Made on first use and removed by its destructor at exit; the folder is 0700 with an
    // unpredictable name, so names chosen inside it cannot be taken over by anyone else.
    static const std::unique_ptr<QTemporaryDir> folder = [] {
        auto dir =
            // Named after its owner, so a later run can tell a dead run's folder.
            std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tolvane-") +
                                            FileReplace::OwnerTag() + QStringLiteral("-XXXXXX"));
        return dir->isValid() ? std::move(dir) : nullptr;
    }();
    return folder ? folder->path() + QLatin1Char('/') : QString();
}

QString MakeTempFileName(const QString& ext)
{
    const QString dir = GetTempDir();
    if (dir.isEmpty())
        return {};
    // QTemporaryFile replaces the XXXXXX with random characters, and the extension goes after it.
    // With ext "xls" the pattern ends in "XXXXXX.xls".
    QString pattern = dir + QStringLiteral("XXXXXX");
    if (!ext.isEmpty())
        pattern += QLatin1Char('.') + ext;
    QTemporaryFile file(pattern);
    // Automatic removal is off, so the file outlives this object and the caller owns it. It is
    // closed when file goes out of scope.
    file.setAutoRemove(false);
    if (!file.open())
        return {};
    return file.fileName();
}

QString RandomLetters(int count)
{
    QString letters;
    for (int i = 0; i < count; ++i)
        letters += QChar(u'A' + RandomSource::bounded(0, 26));
    return letters;
}

bool InputQueryBox(const QString& caption, const QString& prompt, QString& text)
{
    TformInputQuery form;
    form.setWindowTitle(caption);
    form.lblprompt->setText(prompt);
    form.edtInputString->setText(text);
    // On cancel, text keeps the value it had.
    if (Prompt::current().exec(form) != QDialog::Accepted)
        return false;
    text = form.edtInputString->text();
    return true;
}

QString RemoveLineBreaks(const QString& text)
{
    // Trimmed like every text of the program: every character up to and including the blank.
    qsizetype first = 0;
    qsizetype last = text.size();
    // Every code unit at or below U+0020 counts as blank, control characters included. After
    // trimming, the inner blanks and line breaks are dropped too, so " 1 2\r\n" becomes "12".
    while (first < last && text.at(first).unicode() <= u' ')
        ++first;
    while (last > first && text.at(last - 1).unicode() <= u' ')
        --last;
    QString result = text.mid(first, last - first);
    result.remove(QLatin1Char('\n'));
    result.remove(QLatin1Char('\r'));
    result.remove(QLatin1Char(' '));
    return result;
}

bool IsNumeric(const QString& text)
{
    if (text.isEmpty())
        return false;
    int points = 0;
    // A "-" counts only at index 0, and the points are counted over the whole text. So "-12.5"
    // passes, "1-2" fails at the "-", and "1.2.3" fails at the end.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'.')
            ++points;
        else if (c == u'-' && i == 0)
            continue;
        else if (c < u'0' || c > u'9')
            return false;
    }
    return points <= 1;
}

QString TypedNumber(const QString& text)
{
    const QChar sign = text.isEmpty() ? QChar() : text.front();
    if (sign != u'+' && sign != u'-')
        return text;
    qsizetype start = 1;
    // The sign may be followed by CR LF or by LF alone. For "+\r\n96" start is 3 and number is
    // "96".
    if (text.mid(1, 2) == QStringLiteral("\r\n"))
        start = 3;
    else if (text.mid(1, 1) == QStringLiteral("\n"))
        start = 2;
    const QString number = text.mid(start);
    // The rest is a number without a sign of its own.
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok || !std::isfinite(value) || !(number.front().isDigit() || number.front() == u'.'))
        return text;
    // A "+" is dropped and a "-" is kept, so "+\n7" gives "7" and "-\r\n12" gives "-12".
    return sign == u'-' ? sign + number : number;
}

bool IsInteger(const QString& text)
{
    return IniFile::toInteger(text).has_value();
}

namespace {

bool removeTree(const QString& dir)
{
    // Hidden and System bring in dot files and special files. NoDotAndDotDot keeps the recursion
    // out of the folder itself and its parent.
    const QFileInfoList entries = QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                          QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // The link test comes before isDir because isDir follows links.
        if (entry.isSymLink()) {
            // The link goes, never what it points at.
            QFile::remove(entry.filePath());
        } else if (entry.isDir()) {
            if (!removeTree(entry.filePath()))
                return false;
        } else {
            // A failed file removal is not checked here; the rmdir of a folder that is not empty
            // then fails, and the whole call returns false.
            QFile::remove(entry.filePath());
        }
    }
    return QDir().rmdir(dir);
}

} // namespace

bool DeleteDirTree(const QString& dir)
{
    const QString native = PathUtil::toNative(dir);
    if (native.trimmed().isEmpty() || QDir::isRelativePath(native))
        return false;
    const QString clean = QDir::cleanPath(native);
    // cleanPath collapses forms such as "/tmp/.." to "/", so the root is refused however it is
    // written.
    if (clean == QStringLiteral("/"))
        return false;
    const QFileInfo info(clean);
    // The top folder itself is refused when it is a link, so removal never starts in a linked
    // folder.
    if (info.isSymLink() || !info.isDir())
        return false;
    return removeTree(clean);
}

QString GetLastErrorText()
{
    // errno must be read straight after the failing call, because any call in between may change
    // it.
    return qt_error_string(errno);
}

QString ThreadStartFailedText()
{
    return QStringLiteral(
        "系统资源不足（线程数或内存已达上限），无法启动新的线程。请关闭一些程序后重试。");
}

void EnableToolBar(QWidget* bar, bool enabled)
{
    if (!bar)
        return;
    // findChildren searches at every depth by default.
    for (QWidget* control : bar->findChildren<QWidget*>())
        control->setEnabled(enabled);
    // A tool button runs its action only while the action itself is enabled.
    for (QAction* action : bar->actions())
        action->setEnabled(enabled);
}

bool IsWinXPOrLater()
{
    return false;
}

bool IsWinXPBeforeSP2()
{
    return false;
}
