#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <string>

// A project's two property lists as name=value lines: "properties", the user's, and
// "sysProp", the program's, which also keeps the project password. Names match without
// regard to case. Each user property has a revision that tells whether it changed since.
class ProjectPropertyLists
{
public:
    QString Get(const QString& name) const;
    QString GetSys(const QString& name) const;
    // Replaces the value of name or appends name=value; an empty value removes a line the
    // name already has.
    void Set(const QString& name, const QString& value);
    void SetSys(const QString& name, const QString& value);
    void Remove(const QString& name);
    const QStringList& Lines() const { return properties; }
    const QStringList& SysLines() const { return sysProps; }
    // Kept as given, empty values too.
    void SetLines(const QStringList& lines);
    void SetSysLines(const QStringList& lines) { sysProps = lines; }
    // Appends name= unless the list already holds the name; false then.
    bool Append(const QString& name);
    // The revision of name's line: a new one, never given before, whenever the line changes
    // (its value, or the line added or removed), also back to a value it had; 0 while it
    // never changed. A write that leaves the line as it was keeps it.
    quint64 Revision(const QString& name) const;
    // Puts back a line of name that it held at revision (none: no line), with that revision:
    // one revision always stands for one line.
    void PutLine(const QString& name, const std::optional<QString>& line, quint64 revision);

    // The password is kept only as a salted hash; a legacy plain "Password" is accepted and
    // replaced by its hash at MigratePassword.
    bool HasPassword() const;
    bool CheckPassword(const QString& password) const;
    // An empty text removes the password.
    void SetPassword(const QString& password);
    void MigratePassword();

    // The lists as their archive entries hold them: legacy text, CR LF after every line.
    std::string LinesText() const { return Join(properties); }
    std::string SysLinesText() const { return Join(sysProps); }
    static QStringList Parse(const std::string& legacy);

private:
    static std::string Join(const QStringList& lines);
    static QString RevisionKey(const QString& name) { return name.toCaseFolded(); }
    // Gives every name whose line differs from the one it had in was a new revision.
    void Renew(const QStringList& was);

    QStringList properties;
    std::map<QString, quint64> revisions;
    quint64 lastRevision = 0;
    QStringList sysProps;
};
