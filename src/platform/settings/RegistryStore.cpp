/*
 * Maps a registry-like key tree onto an IniFile. Each key's full path, with every component
 * escaped and joined by backslashes, names a section. Each value is a line whose name is escaped
 * and whose data carries an "s:" or "f:" tag. Paths first pass through resolve, which joins a
 * relative path to the current key, and then through sectionOf before any IniFile call. m_current
 * is the shared state: openKey and writeKey set it, deleteKey and closeKey clear it, and every
 * value read, write and delete works on it. Failures go through fail, which records an errno code
 * and a text for lastError and errorString.
 */
#include "platform/settings/RegistryStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>

namespace {

// escape never changes this character, because every component it sees comes from splitPath and so
// holds none.
const QChar separator = QLatin1Char('\\');
// These tags go in front of the data so a read can tell text from a number; readString and
// readFloat give nothing when the tag is not theirs.
const QString stringTag = QStringLiteral("s:");
const QString floatTag = QStringLiteral("f:");

// Percent-escapes "%", line breaks, NUL and the characters the INI layer would read as
// structure or trim: "=", "]", a leading "[" or ";", and blanks at either end.
QString escape(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Blanks are escaped only at either end, where the INI layer would trim them: " a b"
        // becomes "%20a b".
        const bool edge = i == 0 || i == text.size() - 1;
        const bool blank = c == QLatin1Char(' ') || c == QLatin1Char('\t');
        const bool special =
            c == QLatin1Char('%') || c == QLatin1Char('\r') || c == QLatin1Char('\n') ||
            c.unicode() == 0 || c == QLatin1Char('=') || c == QLatin1Char(']') ||
            (i == 0 && (c == QLatin1Char('[') || c == QLatin1Char(';'))) || (edge && blank);
        // Every escaped character is below 0x80, so its code fills exactly two hex digits: "="
        // becomes "%3D".
        if (special)
            out += QLatin1Char('%') +
                   QString::number(c.unicode(), 16).rightJustified(2, QLatin1Char('0')).toUpper();
        else
            out += c;
    }
    return out;
}

QString unescape(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A "%" is read as an escape only when two characters follow it and they parse as hex;
        // otherwise it is copied as it is.
        if (text.at(i) == QLatin1Char('%') && i + 2 < text.size()) {
            bool ok = false;
            const ushort code = text.mid(i + 1, 2).toUShort(&ok, 16);
            if (ok) {
                out += QChar(code);
                i += 2;
                continue;
            }
        }
        out += text.at(i);
    }
    return out;
}

// Empty components are dropped, so a path with leading, trailing or doubled backslashes still
// gives only its names.
QStringList splitPath(const QString& path)
{
    QStringList parts;
    for (const QString& part : path.split(separator, Qt::SkipEmptyParts))
        parts << part;
    return parts;
}

// The section that holds a key: its path components, escaped.
QString sectionOf(const QString& path)
{
    QStringList parts;
    for (const QString& part : splitPath(path))
        parts << escape(part);
    return parts.join(separator);
}

// True only for a strict descendant, compared without case. Below "A\B" lies "a\b\C", but neither
// "A\B" itself nor "A\BC" does. An empty parent holds every section.
bool isBelow(const QString& section, const QString& parent)
{
    if (parent.isEmpty())
        return true;
    return section.size() > parent.size() && section.at(parent.size()) == separator &&
           section.left(parent.size()).compare(parent, Qt::CaseInsensitive) == 0;
}

} // namespace

RegistryStore::RegistryStore() : RegistryStore(defaultFileName()) {}

RegistryStore::RegistryStore(const QString& fileName) : m_ini(fileName) {}

QString RegistryStore::defaultFileName()
{
    // An empty or relative XDG_CONFIG_HOME is ignored, and ~/.config is used instead.
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/tolvane/registry.ini");
}

bool RegistryStore::fail(int code, const QString& text) const
{
    // fail is const and its fields are mutable, so a const method may also record a failure.
    m_lastError = code;
    m_errorText = text;
    return false;
}

QString RegistryStore::resolve(const QString& path) const
{
    // An absolute path, or no current key, resolves from the root; otherwise the path is appended
    // to the current key.
    if (path.startsWith(separator) || m_current.isEmpty())
        return splitPath(path).join(separator);
    return splitPath(m_current + separator + path).join(separator);
}

bool RegistryStore::openKey(const QString& path, bool canCreate)
{
    const QString full = resolve(path);
    // An empty result is the root, which always exists and needs no section.
    if (full.isEmpty()) {
        m_current.clear();
        return true;
    }
    // The leading "\" makes keyExists resolve the full path from the root rather than again below
    // the current key.
    if (!keyExists(QLatin1Char('\\') + full)) {
        if (!canCreate)
            return fail(ENOENT, QStringLiteral("注册表项“%1”不存在。").arg(full));
        // A missing folder is created and limited to its owner before the file is first written.
        const QString folder = QFileInfo(m_ini.fileName()).path();
        if (!QFileInfo::exists(folder) && QDir().mkpath(folder))
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // One section per level, so "A\B\C" gives "A", "A\B" and "A\B\C" and every key above
        // exists; ensureSections adds only the missing headers, in one write.
        QStringList sections;
        QString partial;
        for (const QString& part : splitPath(full)) {
            partial += (partial.isEmpty() ? QString() : QString(separator)) + part;
            sections << sectionOf(partial);
        }
        if (!m_ini.ensureSections(sections))
            return fail(EIO, m_ini.errorString());
    }
    m_current = full;
    m_lastError = 0;
    return true;
}

bool RegistryStore::keyExists(const QString& path) const
{
    const QString full = resolve(path);
    // A bare header counts, so a key made by openKey exists before it holds any value.
    return full.isEmpty() || m_ini.hasSectionHeader(sectionOf(full));
}

bool RegistryStore::deleteKey(const QString& path)
{
    const QString full = resolve(path);
    if (full.isEmpty())
        return fail(EINVAL, QStringLiteral("不能删除注册表的根。"));
    const QString section = sectionOf(full);
    if (!m_ini.hasSectionHeader(section))
        return fail(ENOENT, QStringLiteral("注册表项“%1”不存在。").arg(full));
    // The key's own section and every section below it, matched without case, are erased in one
    // call.
    QStringList doomed;
    for (const QString& name : m_ini.readSections()) {
        if (name.compare(section, Qt::CaseInsensitive) == 0 || isBelow(name, section))
            doomed << name;
    }
    if (!m_ini.eraseSections(doomed))
        return fail(EIO, m_ini.errorString());
    // A current key inside the deleted tree falls back to the root.
    if (isBelow(m_current, full) || m_current.compare(full, Qt::CaseInsensitive) == 0)
        m_current.clear();
    return true;
}

QStringList RegistryStore::getKeyNames() const
{
    const QString parent = sectionOf(m_current);
    QStringList names;
    for (const QString& section : m_ini.readSections()) {
        if (!isBelow(section, parent))
            continue;
        // The first component past the parent is the direct child. With parent "A", the sections
        // "A\B", "A\B\C" and "A\D" give "B" and "D", each once, in the order readSections lists
        // them.
        const QString rest = parent.isEmpty() ? section : section.mid(parent.size() + 1);
        const QString child = unescape(rest.section(separator, 0, 0));
        const bool seen = std::any_of(names.cbegin(), names.cend(), [&](const QString& name) {
            return name.compare(child, Qt::CaseInsensitive) == 0;
        });
        if (!seen && !child.isEmpty())
            names << child;
    }
    return names;
}

QStringList RegistryStore::getValueNames() const
{
    QStringList names;
    // The root holds no values.
    if (m_current.isEmpty())
        return names;
    for (const QString& name : m_ini.readSection(sectionOf(m_current)))
        names << unescape(name);
    return names;
}

bool RegistryStore::valueExists(const QString& name) const
{
    return !m_current.isEmpty() && m_ini.valueExists(sectionOf(m_current), escape(name));
}

std::optional<QString> RegistryStore::readString(const QString& name) const
{
    if (!valueExists(name))
        return std::nullopt;
    const QString data = m_ini.readString(sectionOf(m_current), escape(name));
    // A number stored under this name lacks the "s:" tag, so it reads as missing rather than as
    // its digits.
    if (!data.startsWith(stringTag))
        return std::nullopt;
    return unescape(data.mid(stringTag.size()));
}

std::optional<double> RegistryStore::readFloat(const QString& name) const
{
    if (!valueExists(name))
        return std::nullopt;
    const QString data = m_ini.readString(sectionOf(m_current), escape(name));
    if (!data.startsWith(floatTag))
        return std::nullopt;
    bool ok = false;
    // QLocale::c() keeps "." as the decimal point whatever the user's locale.
    const double value = QLocale::c().toDouble(data.mid(floatTag.size()), &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

bool RegistryStore::writeRaw(const QString& name, const QString& data)
{
    // Values live only in an opened key, because the root has no section of its own.
    if (m_current.isEmpty())
        return fail(EINVAL, QStringLiteral("没有打开注册表项。"));
    if (!m_ini.writeString(sectionOf(m_current), escape(name), data))
        return fail(EIO, m_ini.errorString());
    m_lastError = 0;
    return true;
}

bool RegistryStore::writeKey(const QString& path,
                             const std::vector<std::pair<QString, Value>>& values)
{
    const QString full = resolve(path);
    const QStringList parts = splitPath(full);
    if (parts.isEmpty())
        return fail(EINVAL, QStringLiteral("没有打开注册表项。"));
    // The keys above first; the key itself appears with all its values at once.
    const QString previous = m_current;
    // Only the keys above are created through openKey; the key's own section is written afterwards
    // by replaceSection, together with its values.
    if (parts.size() > 1 &&
        !openKey(QLatin1Char('\\') + QStringList(parts.mid(0, parts.size() - 1)).join(separator),
                 true)) {
        m_current = previous;
        return false;
    }
    std::vector<std::pair<QString, QString>> entries;
    for (const auto& [name, value] : values) {
        const QString data =
            std::holds_alternative<QString>(value)
                ? stringTag + escape(std::get<QString>(value))
                : floatTag + QLocale::c().toString(std::get<double>(value), 'g', 17);
        entries.emplace_back(escape(name), data);
    }
    // replaceSection drops any value of the key not in the list, keeps the key's place in the file
    // and writes once.
    if (!m_ini.replaceSection(sectionOf(full), entries)) {
        m_current = previous;
        return fail(EIO, m_ini.errorString());
    }
    m_current = full;
    m_lastError = 0;
    return true;
}

bool RegistryStore::writeString(const QString& name, const QString& value)
{
    // writeRaw escapes the name; only the data is escaped here, after the tag.
    return writeRaw(name, stringTag + escape(value));
}

bool RegistryStore::writeFloat(const QString& name, double value)
{
    return writeRaw(name, floatTag + QLocale::c().toString(value, 'g', 17));
}

bool RegistryStore::deleteValue(const QString& name)
{
    // This also fails with ENOENT when no key is open, since valueExists is then false.
    if (!valueExists(name))
        return fail(ENOENT, QStringLiteral("注册表值“%1”不存在。").arg(name));
    if (!m_ini.deleteKey(sectionOf(m_current), escape(name)))
        return fail(EIO, m_ini.errorString());
    return true;
}
