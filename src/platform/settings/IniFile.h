#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// An INI file in the legacy 8-bit encoding with the rules of the Windows profile calls:
// section and key names match without regard to case, the first match wins, the file keeps
// its order, comments and blank lines, a section may be empty and values are never cut.
// Blanks around names and values are not part of them.
// The file is read when the object is made; every write reads it again, applies the change
// and replaces the file atomically, so two objects on one file do not undo each other.
//
// Names and values that would change the structure of the file are refused: a line break
// anywhere, "]" in a section name, "=" in a key name, or a key name that starts with "["
// or ";". Such a write returns false and leaves the file as it was.
//
// With a defaults file, the file is the user's layer over it: a section the file holds is
// read from the file alone, any other from the defaults. The defaults are never written; the
// first change of a section copies its defaults into the file, and erasing a section that the
// defaults hold leaves its bare header so that the defaults stay hidden.
class IniFile
{
public:
    explicit IniFile(const QString& fileName);
    IniFile(const QString& fileName, const QString& defaultsFileName);
    ~IniFile();
    IniFile(IniFile&&) noexcept;
    IniFile& operator=(IniFile&&) noexcept;

    QString fileName() const { return m_fileName; }
    // False when the file exists but could not be read; reads then give the defaults and
    // writes are refused, so a damaged or unreadable file is never overwritten.
    bool isReadable() const { return m_readable; }
    // The reason of the last failure, in words for the user.
    QString errorString() const { return m_error; }

    QString readString(const QString& section, const QString& key,
                       const QString& fallback = {}) const;
    // Decimal, or hexadecimal after "$" or "0x"; anything else gives the default.
    int readInteger(const QString& section, const QString& key, int fallback) const;
    bool readBool(const QString& section, const QString& key, bool fallback) const;
    // "." is the decimal point whatever the locale.
    double readFloat(const QString& section, const QString& key, double fallback) const;

    bool writeString(const QString& section, const QString& key, const QString& value);
    bool writeInteger(const QString& section, const QString& key, int value);
    bool writeBool(const QString& section, const QString& key, bool value);
    // The shortest general form, up to 15 significant digits, with "." as decimal point.
    bool writeFloat(const QString& section, const QString& key, double value);

    // Section names in file order, empty sections included; each name once.
    QStringList readSections() const;
    // Key names of the section in file order.
    QStringList readSection(const QString& section) const;
    // "name=value" lines of the section in file order.
    QStringList readSectionValues(const QString& section) const;
    // True when the section holds at least one key.
    bool sectionExists(const QString& section) const;
    // True when a header of the section is present, also with no key under it.
    bool hasSectionHeader(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;

    bool eraseSection(const QString& section);
    bool eraseSections(const QStringList& sections);
    bool deleteKey(const QString& section, const QString& key);
    // Replaces the keys of a section in one write, keeping its place in the file; an empty
    // list leaves a bare section header.
    bool replaceSection(const QString& section,
                        const std::vector<std::pair<QString, QString>>& entries);

    // Adds a bare header for each section that is not there yet, in one write.
    bool ensureSections(const QStringList& sections);

    // Changes collected to be written together: apply() checks them all, then replaces the
    // file once, so either every change reaches it or none.
    class Batch
    {
    public:
        // As writeString.
        void writeString(const QString& section, const QString& key, const QString& value);
        // Erases every header of the section with its keys and appends the section anew at
        // the end of the file; no entries leave a bare header.
        void rewriteSection(const QString& section,
                            std::vector<std::pair<QString, QString>> entries);

    private:
        // Only the file it is applied to reads the collected steps.
        friend class IniFile;
        struct Step
        {
            QString section;
            QString key;
            QString value;
            std::vector<std::pair<QString, QString>> entries;
            bool rewrite = false;
        };
        std::vector<Step> steps;
    };
    bool apply(const Batch& batch);

    static bool isValidSectionName(const QString& section);
    static bool isValidKeyName(const QString& key);
    static bool isValidValue(const QString& value);
    // Decimal with an optional sign, or hexadecimal after "$"; leading blanks allowed.
    // Empty when the text is no 32-bit integer.
    static std::optional<int> toInteger(const QString& text);

    // Files larger than this are refused as damaged.
    static constexpr qint64 maxFileSize = 64 * 1024 * 1024;

    class Document;

private:
    // Reads the file again, takes over the defaults of the sections it is about to change,
    // applies change and writes the file when change returns true.
    bool update(const std::function<bool(Document&)>& change, const QStringList& sections = {});
    // The document a read of the section looks at.
    const Document& view(const QString& section) const;
    bool definedByDefaults(const QString& section) const;
    bool load(Document& document) const;
    bool loadFrom(const QString& fileName, Document& document) const;
    bool save(const Document& document);
    bool refuse(const QString& reason);

    QString m_fileName;
    std::unique_ptr<Document> m_document;
    std::unique_ptr<Document> m_defaults;
    bool m_readable = true;
    mutable QString m_error;
};
