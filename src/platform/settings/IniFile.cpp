/*
 * Reads and writes an INI settings file stored in GB18030. Every unchanged line keeps its original
 * bytes, so comments, spacing and unrecognised lines survive a save. The file is parsed into
 * IniLine entries held in a Document. An optional second Document holds defaults, which are used
 * for any section whose header is absent from the user's file. Every write goes through update: it
 * rereads the file, copies in any default section being written, applies the change, saves only if
 * something changed, and only after a successful save replaces the in-memory document. Section and
 * key names are trimmed of spaces and tabs and compared without case.
 */
#include "platform/settings/IniFile.h"

#include "platform/paths/WholeFileWriter.h"
#include "platform/text/Gb18030.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>

namespace {

bool isBlank(QChar c)
{
    // Only spaces and tabs count as blanks; other whitespace stays part of a name or value.
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

QString trimBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && isBlank(text.at(first)))
        ++first;
    while (last > first && isBlank(text.at(last - 1)))
        --last;
    return text.mid(first, last - first);
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool hasLineBreak(const QString& text)
{
    // NUL is refused along with CR and LF.
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) ||
           text.contains(QChar(0));
}

QString decode(const QByteArray& bytes)
{
    // Bytes are converted through Gb18030 into a UTF-8 std::string and from there into a QString;
    // encode goes the opposite way.
    return QString::fromStdString(Gb18030::toUtf8(std::string_view(bytes.data(), bytes.size())));
}

QByteArray encode(const QString& text)
{
    const std::string bytes = Gb18030::fromUtf8(text.toStdString());
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace

// One line of the file: its bytes as read, plus its parsed kind, trimmed name and value.
struct IniLine
{
    enum Kind { Other, Section, Key };
    QByteArray raw; // the bytes as read, written back unchanged unless the line changed
    Kind kind = Other;
    QString name;
    QString value;
    bool changed = false;

    // Lines are classed on the trimmed text: empty or ';' lines are Other, '[' lines are sections,
    // and anything else is a key. For example, "  [Main] ; x" gives section "Main", " a = b "
    // gives key "a" with value "b", and a line without '=' is a key with an empty value.
    static IniLine parse(const QByteArray& raw, const QString& text)
    {
        IniLine line;
        line.raw = raw;
        const QString trimmed = trimBlanks(text);
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')))
            return line;
        if (trimmed.startsWith(QLatin1Char('['))) {
            const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
            line.kind = Section;
            // Without a closing bracket, the rest of the line is the name. Anything after the
            // first ']' is dropped.
            line.name = trimBlanks(trimmed.mid(1, close < 0 ? -1 : close - 1));
            return line;
        }
        const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
        line.kind = Key;
        line.name = trimBlanks(trimmed.left(equals < 0 ? trimmed.size() : equals));
        line.value = equals < 0 ? QString() : trimBlanks(trimmed.mid(equals + 1));
        return line;
    }

    static IniLine makeSection(const QString& name)
    {
        IniLine line;
        line.kind = Section;
        line.name = name;
        line.changed = true;
        return line;
    }

    static IniLine makeKey(const QString& name, const QString& value)
    {
        IniLine line;
        line.kind = Key;
        line.name = name;
        line.value = value;
        line.changed = true;
        return line;
    }

    // Changed lines are rebuilt as "[name]" or "name=value", so the spacing and trailing comment
    // of the old line are lost.
    QByteArray bytes() const
    {
        if (!changed)
            return raw;
        if (kind == Section)
            return encode(QLatin1Char('[') + name + QLatin1Char(']'));
        return encode(name + QLatin1Char('=') + value);
    }
};

// The file as an ordered list of lines. Every lookup scans the list from the top.
class IniFile::Document
{
public:
    std::vector<IniLine> lines;

    // Index of the first header of the section, or -1.
    qsizetype findSection(const QString& section) const
    {
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].kind == IniLine::Section && sameName(lines[i].name, section))
                return static_cast<qsizetype>(i);
        }
        return -1;
    }

    // One past the last line of the section whose header is at header.
    qsizetype sectionEnd(qsizetype header) const
    {
        // A section runs until the next header of any name, so keys under a second header with the
        // same name are never reached through findSection.
        qsizetype i = header + 1;
        while (i < static_cast<qsizetype>(lines.size()) && lines[i].kind != IniLine::Section)
            ++i;
        return i;
    }

    qsizetype findKey(const QString& section, const QString& key) const
    {
        const qsizetype header = findSection(section);
        if (header < 0)
            return -1;
        const qsizetype end = sectionEnd(header);
        for (qsizetype i = header + 1; i < end; ++i) {
            if (lines[i].kind == IniLine::Key && sameName(lines[i].name, key))
                return i;
        }
        return -1;
    }

    std::vector<const IniLine*> keysOf(const QString& section) const
    {
        std::vector<const IniLine*> keys;
        const qsizetype header = findSection(section);
        if (header < 0)
            return keys;
        const qsizetype end = sectionEnd(header);
        for (qsizetype i = header + 1; i < end; ++i) {
            if (lines[i].kind == IniLine::Key)
                keys.push_back(&lines[i]);
        }
        return keys;
    }

    // Where a new key of the section goes: after its last key, before trailing blank lines.
    qsizetype insertionPoint(qsizetype header) const
    {
        // Example: the lines [A], a=1, a blank line, [B] give 2, so a new key lands before the
        // blank line. A section with no keys gets the new key straight after its header.
        qsizetype at = header + 1;
        const qsizetype end = sectionEnd(header);
        for (qsizetype i = header + 1; i < end; ++i) {
            if (lines[i].kind == IniLine::Key)
                at = i + 1;
        }
        return at;
    }

    qsizetype ensureSection(const QString& section)
    {
        qsizetype header = findSection(section);
        if (header < 0) {
            // A missing section is appended at the end of the file.
            lines.push_back(IniLine::makeSection(section));
            header = static_cast<qsizetype>(lines.size()) - 1;
        }
        return header;
    }

    void setValue(const QString& section, const QString& key, const QString& value)
    {
        const qsizetype at = findKey(section, key);
        if (at >= 0) {
            // An existing key is replaced in place. It keeps its position, but the line is rebuilt
            // from the name passed in, so the old spelling and spacing are lost.
            lines[at] = IniLine::makeKey(key, value);
            return;
        }
        const qsizetype header = ensureSection(section);
        lines.insert(lines.begin() + insertionPoint(header), IniLine::makeKey(key, value));
    }

    // Removes every header of the section with its lines; returns where the first one was.
    qsizetype removeSection(const QString& section)
    {
        qsizetype first = -1;
        // findSection runs again after each erase, because erasing shifts the indexes. The loop
        // ends once no header of that name is left.
        for (qsizetype header = findSection(section); header >= 0; header = findSection(section)) {
            if (first < 0)
                first = header;
            lines.erase(lines.begin() + header, lines.begin() + sectionEnd(header));
        }
        return first;
    }
};

IniFile::IniFile(const QString& fileName)
    : m_fileName(fileName), m_document(std::make_unique<Document>())
{
    // A failed load leaves the document empty and the reason in m_error.
    m_readable = load(*m_document);
}

IniFile::~IniFile() = default;
IniFile::IniFile(IniFile&&) noexcept = default;
IniFile& IniFile::operator=(IniFile&&) noexcept = default;

IniFile::IniFile(const QString& fileName, const QString& defaultsFileName) : IniFile(fileName)
{
    m_defaults = std::make_unique<Document>();
    // Defaults that cannot be read count as none; the user's own file still works.
    const QString error = m_error;
    if (!loadFrom(defaultsFileName, *m_defaults))
        m_defaults->lines.clear();
    m_error = error;
}

bool IniFile::load(Document& document) const
{
    return loadFrom(m_fileName, document);
}

bool IniFile::loadFrom(const QString& fileName, Document& document) const
{
    // The document is cleared first, so every failure path leaves it empty.
    document.lines.clear();
    QFile file(fileName);
    // A missing file gives an empty document, not an error.
    if (!file.exists())
        return true;
    if (file.size() > maxFileSize) {
        m_error = QStringLiteral("设置文件“%1”过大，可能已经损坏。").arg(fileName);
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("无法读取设置文件“%1”：%2").arg(fileName, file.errorString());
        return false;
    }
    // Read what the file holds (plus one byte to see it grow past the limit); a read of
    // the whole limit would allocate it on every open.
    const QByteArray data = file.read(qMin(file.size(), maxFileSize) + 1);
    if (data.size() > maxFileSize || file.error() != QFileDevice::NoError) {
        m_error = QStringLiteral("无法读取设置文件“%1”：%2").arg(fileName, file.errorString());
        return false;
    }
    QList<QByteArray> rawLines = data.split('\n');
    // A file ending in a line feed gives an empty last piece. It is dropped so that a save, which
    // ends every line with CRLF, does not add a blank line.
    if (!rawLines.isEmpty() && rawLines.last().isEmpty())
        rawLines.removeLast();
    for (QByteArray& raw : rawLines) {
        if (raw.endsWith('\r'))
            raw.chop(1);
    }
    // One conversion for the whole file; a line feed byte is never part of a multi-byte
    // character, so the decoded lines match the raw ones.
    const QStringList texts = decode(data).split(QLatin1Char('\n'));
    // If decoding gives fewer pieces than the raw split, each line is decoded on its own instead.
    const bool aligned = texts.size() >= rawLines.size();
    document.lines.reserve(rawLines.size());
    for (qsizetype i = 0; i < rawLines.size(); ++i) {
        QString text = aligned ? texts.at(i) : decode(rawLines.at(i));
        if (text.endsWith(QLatin1Char('\r')))
            text.chop(1);
        document.lines.push_back(IniLine::parse(rawLines.at(i), text));
    }
    return true;
}

bool IniFile::save(const Document& document)
{
    if (m_defaults)
        QDir().mkpath(QFileInfo(m_fileName).absolutePath());
    QByteArray data;
    for (const IniLine& line : document.lines) {
        data += line.bytes();
        // Every line, including the last, is written with CRLF, whatever ending it was read with.
        data += "\r\n";
    }
    WholeFileWriter file(m_fileName);
    if (!file.Save(data)) {
        m_error = QStringLiteral("无法写入设置文件“%1”：%2").arg(m_fileName, file.Reason());
        return false;
    }
    return true;
}

bool IniFile::refuse(const QString& reason)
{
    m_error = reason;
    return false;
}

const IniFile::Document& IniFile::view(const QString& section) const
{
    // The defaults serve only a section with no header at all in the user's file; an empty header
    // there hides them.
    if (m_defaults && m_document->findSection(section) < 0)
        return *m_defaults;
    return *m_document;
}

bool IniFile::definedByDefaults(const QString& section) const
{
    return m_defaults && m_defaults->findSection(section) >= 0;
}

bool IniFile::update(const std::function<bool(Document&)>& change, const QStringList& sections)
{
    // Reading from disk again picks up what was saved since the last load. If the file cannot be
    // read, nothing is written and the current document stays.
    auto fresh = std::make_unique<Document>();
    if (!load(*fresh))
        return false;
    bool adopted = false;
    for (const QString& section : sections) {
        const QString name = trimBlanks(section);
        // A default section is copied in only when the user's file has no header for it. Writing
        // one key then keeps the other default keys rather than hiding them behind a new header.
        if (!definedByDefaults(name) || fresh->findSection(name) >= 0)
            continue;
        fresh->lines.push_back(IniLine::makeSection(name));
        for (const IniLine* key : m_defaults->keysOf(name))
            fresh->lines.push_back(IniLine::makeKey(key->name, key->value));
        adopted = true;
    }
    // change always runs. A copied-in section is on its own a reason to save.
    const bool changed = change(*fresh) || adopted;
    // If the save fails, m_document is left as it was.
    if (changed && !save(*fresh))
        return false;
    for (IniLine& line : fresh->lines) {
        if (line.changed) {
            // After saving, rebuilt lines take their new bytes as raw, so later saves write them
            // back unchanged.
            line.raw = line.bytes();
            line.changed = false;
        }
    }
    m_document = std::move(fresh);
    m_readable = true;
    return true;
}

bool IniFile::isValidSectionName(const QString& section)
{
    const QString name = trimBlanks(section);
    // A ']' in the name would end the header early when the file is read back.
    return !name.isEmpty() && !hasLineBreak(name) && !name.contains(QLatin1Char(']'));
}

bool IniFile::isValidKeyName(const QString& key)
{
    const QString name = trimBlanks(key);
    // An empty key passes this check. A '=' would split the key, and a leading '[' or ';' would
    // make the line read back as a header or a comment.
    return !hasLineBreak(name) && !name.contains(QLatin1Char('=')) &&
           !name.startsWith(QLatin1Char('[')) && !name.startsWith(QLatin1Char(';'));
}

bool IniFile::isValidValue(const QString& value)
{
    return !hasLineBreak(value);
}

// Accepts leading spaces, an optional sign, an optional '$' for hexadecimal, then digits only. Any
// other character, including a trailing space, gives nullopt.
std::optional<int> IniFile::toInteger(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    if (i < text.size() && text.at(i) == QLatin1Char('$')) {
        base = 16;
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    // Hexadecimal may use all 32 bits ("$FFFFFFFF" is -1); decimal must fit a signed int.
    const qint64 limit = base == 16 ? 0xFFFFFFFFLL : (negative ? 0x80000000LL : 0x7FFFFFFFLL);
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        int digit = 0;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return std::nullopt;
        // The limit is checked after each digit, which rejects overflow: "2147483648" fails while
        // "-2147483648" passes.
        value = value * base + digit;
        if (value > limit)
            return std::nullopt;
    }
    if (base == 16)
        value = static_cast<qint32>(static_cast<quint32>(value));
    return static_cast<int>(negative ? -value : value);
}

QString IniFile::readString(const QString& section, const QString& key,
                            const QString& fallback) const
{
    const QString name = trimBlanks(section);
    const Document& document = view(name);
    const qsizetype at = document.findKey(name, trimBlanks(key));
    return at < 0 ? fallback : document.lines[at].value;
}

int IniFile::readInteger(const QString& section, const QString& key, int fallback) const
{
    QString text = readString(section, key);
    // A "0x" prefix is rewritten as '$', so "0x1F" reads as 31. A sign before "0x" is not
    // rewritten, so "-0x1" gives the fallback.
    if (text.size() > 2 && text.startsWith(QLatin1Char('0')) &&
        (text.at(1) == QLatin1Char('x') || text.at(1) == QLatin1Char('X')))
        text = QLatin1Char('$') + text.mid(2);
    return toInteger(text).value_or(fallback);
}

bool IniFile::readBool(const QString& section, const QString& key, bool fallback) const
{
    // Any non-zero integer is true. Text that is not an integer gives the fallback.
    return readInteger(section, key, fallback ? 1 : 0) != 0;
}

double IniFile::readFloat(const QString& section, const QString& key, double fallback) const
{
    bool ok = false;
    // A missing key gives an empty string, which does not convert, so the fallback is returned.
    const double value = readString(section, key).toDouble(&ok);
    return ok ? value : fallback;
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    const QString sectionName = trimBlanks(section);
    const QString keyName = trimBlanks(key);
    if (!isValidSectionName(sectionName))
        return refuse(QStringLiteral("设置的节名“%1”无效。").arg(section));
    if (!isValidKeyName(keyName))
        return refuse(QStringLiteral("设置的名称“%1”无效。").arg(key));
    if (!isValidValue(value))
        return refuse(QStringLiteral("设置“%1”的值含有换行符。").arg(key));
    // The section is passed so that writing into a section known only from the defaults first
    // copies that section in.
    return update(
        [&](Document& document) {
            document.setValue(sectionName, keyName, value);
            return true;
        },
        {sectionName});
}

bool IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::writeFloat(const QString& section, const QString& key, double value)
{
    // Written with 15 significant digits in 'g' format, so a value reads back only to that
    // precision.
    return writeString(section, key, QString::number(value, 'g', 15));
}

QStringList IniFile::readSections() const
{
    QStringList names;
    QSet<QString> seen;
    // User sections come first, then any defaults not already listed. Duplicates are matched by
    // case folding, and the first spelling is kept.
    for (const Document* document : {m_document.get(), m_defaults.get()}) {
        if (!document)
            continue;
        for (const IniLine& line : document->lines) {
            if (line.kind != IniLine::Section)
                continue;
            const QString folded = line.name.toCaseFolded();
            if (seen.contains(folded))
                continue;
            seen.insert(folded);
            names << line.name;
        }
    }
    return names;
}

QStringList IniFile::readSection(const QString& section) const
{
    QStringList names;
    const QString name = trimBlanks(section);
    for (const IniLine* line : view(name).keysOf(name))
        names << line->name;
    return names;
}

QStringList IniFile::readSectionValues(const QString& section) const
{
    QStringList values;
    const QString name = trimBlanks(section);
    for (const IniLine* line : view(name).keysOf(name))
        values << line->name + QLatin1Char('=') + line->value;
    return values;
}

bool IniFile::sectionExists(const QString& section) const
{
    const QString name = trimBlanks(section);
    // True only when the section has at least one key; hasSectionHeader also counts an empty
    // header.
    return !view(name).keysOf(name).empty();
}

bool IniFile::hasSectionHeader(const QString& section) const
{
    const QString name = trimBlanks(section);
    return view(name).findSection(name) >= 0;
}

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    const QString name = trimBlanks(section);
    return view(name).findKey(name, trimBlanks(key)) >= 0;
}

bool IniFile::eraseSection(const QString& section)
{
    return eraseSections({section});
}

bool IniFile::eraseSections(const QStringList& sections)
{
    // No section list is passed, so defaults are not copied in. The bare header appended below is
    // what hides them.
    return update([&](Document& document) {
        bool erased = false;
        for (const QString& section : sections) {
            const QString name = trimBlanks(section);
            // Example: erasing "A" when it exists in both the file and the defaults removes the
            // file's lines and appends an empty [A], so reads of A then find nothing.
            erased = document.removeSection(name) >= 0 || erased;
            // A bare header hides what the defaults hold.
            if (definedByDefaults(name)) {
                document.lines.push_back(IniLine::makeSection(name));
                erased = true;
            }
        }
        return erased;
    });
}

bool IniFile::deleteKey(const QString& section, const QString& key)
{
    const QString sectionName = trimBlanks(section);
    const QString keyName = trimBlanks(key);
    // The section is passed so that a key held only by the defaults is removed after its section
    // is copied in; the other default keys stay. A missing key can still cause a save when that
    // copy happened.
    return update(
        [&](Document& document) {
            const qsizetype at = document.findKey(sectionName, keyName);
            if (at < 0)
                return false;
            document.lines.erase(document.lines.begin() + at);
            return true;
        },
        {sectionName});
}

bool IniFile::replaceSection(const QString& section,
                             const std::vector<std::pair<QString, QString>>& entries)
{
    const QString name = trimBlanks(section);
    if (!isValidSectionName(name))
        return refuse(QStringLiteral("设置的节名“%1”无效。").arg(section));
    for (const auto& [key, value] : entries) {
        if (!isValidKeyName(key))
            return refuse(QStringLiteral("设置的名称“%1”无效。").arg(key));
        if (!isValidValue(value))
            return refuse(QStringLiteral("设置“%1”的值含有换行符。").arg(key));
    }
    return update([&](Document& document) {
        // The new block takes the place of the first removed header, or goes at the end when there
        // was none. Every other header of that name is removed.
        qsizetype at = document.removeSection(name);
        if (at < 0)
            at = static_cast<qsizetype>(document.lines.size());
        std::vector<IniLine> block;
        block.reserve(entries.size() + 1);
        block.push_back(IniLine::makeSection(name));
        for (const auto& [key, value] : entries)
            block.push_back(IniLine::makeKey(trimBlanks(key), value));
        document.lines.insert(document.lines.begin() + at, block.begin(), block.end());
        return true;
    });
}

bool IniFile::ensureSections(const QStringList& sections)
{
    QStringList names;
    for (const QString& section : sections) {
        const QString name = trimBlanks(section);
        if (!isValidSectionName(name))
            return refuse(QStringLiteral("设置的节名“%1”无效。").arg(section));
        names << name;
    }
    // Sections defined by the defaults are copied in with their keys by update. The others get an
    // empty header at the end.
    return update(
        [&](Document& document) {
            bool added = false;
            for (const QString& name : std::as_const(names)) {
                if (document.findSection(name) < 0) {
                    document.lines.push_back(IniLine::makeSection(name));
                    added = true;
                }
            }
            return added;
        },
        names);
}

void IniFile::Batch::writeString(const QString& section, const QString& key, const QString& value)
{
    // Steps are only recorded here. Nothing is checked or written until apply.
    steps.push_back({section, key, value, {}, false});
}

void IniFile::Batch::rewriteSection(const QString& section,
                                    std::vector<std::pair<QString, QString>> entries)
{
    steps.push_back({section, QString(), QString(), std::move(entries), true});
}

bool IniFile::apply(const Batch& batch)
{
    // Every step is checked before update runs, so a single bad step means nothing is written.
    for (const Batch::Step& step : batch.steps) {
        if (!isValidSectionName(step.section))
            return refuse(QStringLiteral("设置的节名“%1”无效。").arg(step.section));
        std::vector<std::pair<QString, QString>> keys = step.entries;
        if (!step.rewrite)
            keys.emplace_back(step.key, step.value);
        for (const auto& [key, value] : keys) {
            // A plain write needs a non-empty key; a rewrite's entries may include an empty one.
            if (!isValidKeyName(key) || (!step.rewrite && trimBlanks(key).isEmpty()))
                return refuse(QStringLiteral("设置的名称“%1”无效。").arg(key));
            if (!isValidValue(value))
                return refuse(QStringLiteral("设置“%1”的值含有换行符。").arg(key));
        }
    }
    QStringList sections;
    // Only plain writes cause default sections to be copied in; a rewrite replaces its section
    // anyway.
    for (const Batch::Step& step : batch.steps) {
        if (!step.rewrite)
            sections << step.section;
    }
    return update(
        [&](Document& document) {
            for (const Batch::Step& step : batch.steps) {
                const QString section = trimBlanks(step.section);
                if (!step.rewrite) {
                    document.setValue(section, trimBlanks(step.key), step.value);
                    continue;
                }
                // Unlike replaceSection, a rewritten section moves to the end of the file. Steps
                // run in order, so a write after a rewrite of the same section lands in the new
                // block.
                document.removeSection(section);
                document.lines.push_back(IniLine::makeSection(section));
                for (const auto& [key, value] : step.entries)
                    document.lines.push_back(IniLine::makeKey(trimBlanks(key), value));
            }
            return true;
        },
        sections);
}
