#pragma once

#include <QString>
#include <QStringList>
#include <string>

// A project's two property lists as name=value lines: "properties", the user's, and
// "sysProp", the program's, which also keeps the project password. Names match without
// regard to case.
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
    void SetLines(const QStringList& lines) { properties = lines; }
    void SetSysLines(const QStringList& lines) { sysProps = lines; }
    // Appends name= unless the list already holds the name; false then.
    bool Append(const QString& name);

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

    QStringList properties;
    QStringList sysProps;
};
