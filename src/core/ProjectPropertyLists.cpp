/*
 * Keeps a project's user and program property lists as name=value lines, reading and writing them
 * as GB18030 text with CR LF line ends. Every name lookup goes through NameValueList, so letter
 * case is ignored and the first matching line counts. Each change to the user list first copies
 * the old list and then hands it to Renew, which gives a fresh revision to every name whose first
 * line differs. Changes to the program list get no revisions. The password lives in the program
 * list as a hash, with a legacy plain value accepted until MigratePassword replaces it.
 */
#include "core/ProjectPropertyLists.h"

#include "core/NameValueList.h"
#include "core/ProjectPassword.h"
#include "platform/text/Gb18030.h"

#include <set>
#include <utility>

namespace {

// The lists match names as NameValueList does (letter case ignored, the first line wins) but
// store any name and value as given.
QString valueOf(const QStringList& list, const QString& name)
{
    return NameValueList(list).value(name);
}

// An empty value with no existing line still appends the line: setting "A" to "" on a list without
// A adds "A=".
void setValue(QStringList& list, const QString& name, const QString& value)
{
    const int i = NameValueList(list).indexOf(name);
    if (i < 0)
        list << name + QLatin1Char('=') + value;
    else if (value.isEmpty())
        list.removeAt(i);
    else
        list[i] = name + QLatin1Char('=') + value;
}

// Every line with the name.
void removeValue(QStringList& list, const QString& name)
{
    // The index is looked up again after each removal because removing a line shifts the ones
    // after it; the loop ends once no line matches.
    for (int i; (i = NameValueList(list).indexOf(name)) >= 0;)
        list.removeAt(i);
}

// The first line with the name, if there is one.
std::optional<QString> lineOf(const QStringList& list, const QString& name)
{
    const int i = NameValueList(list).indexOf(name);
    // The whole line is returned, name spelling included, so Renew also counts a change in the
    // name's letter case as a change.
    return i < 0 ? std::nullopt : std::optional<QString>(list[i]);
}

} // namespace

QStringList ProjectPropertyLists::Parse(const std::string& legacy)
{
    // Text in the legacy encoding becomes UTF-8 before Qt reads it. CR LF pairs become LF, while a
    // lone CR stays in its line.
    QString text = QString::fromStdString(Gb18030::toUtf8(legacy));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // Trailing empty lines are dropped, so the CR LF that Join puts after the last line adds no
    // line. "a=1\r\nb=2\r\n" gives ["a=1", "b=2"], and empty text gives an empty list.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

std::string ProjectPropertyLists::Join(const QStringList& lines)
{
    QString text;
    // An empty list gives empty text.
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return Gb18030::fromUtf8(text.toStdString());
}

QString ProjectPropertyLists::Get(const QString& name) const
{
    return valueOf(properties, name);
}

QString ProjectPropertyLists::GetSys(const QString& name) const
{
    return valueOf(sysProps, name);
}

void ProjectPropertyLists::Set(const QString& name, const QString& value)
{
    // The list as it was is copied before the change, so Renew can compare the old list with the
    // new one.
    const QStringList was = properties;
    setValue(properties, name, value);
    Renew(was);
}

void ProjectPropertyLists::SetSys(const QString& name, const QString& value)
{
    // The program list keeps no revisions.
    setValue(sysProps, name, value);
}

void ProjectPropertyLists::Remove(const QString& name)
{
    const QStringList was = properties;
    removeValue(properties, name);
    Renew(was);
}

void ProjectPropertyLists::SetLines(const QStringList& lines)
{
    const QStringList was = properties;
    properties = lines;
    Renew(was);
}

bool ProjectPropertyLists::Append(const QString& name)
{
    // The name check ignores letter case, so "Name" blocks "name".
    if (NameValueList(properties).contains(name))
        return false;
    const QStringList was = properties;
    properties << name + QLatin1Char('=');
    Renew(was);
    return true;
}

quint64 ProjectPropertyLists::Revision(const QString& name) const
{
    const auto it = revisions.find(RevisionKey(name));
    return it == revisions.end() ? 0 : it->second;
}

void ProjectPropertyLists::PutLine(const QString& name, const std::optional<QString>& line,
                                   quint64 revision)
{
    // Only the first line with the name is replaced, and it keeps its position. A name with no
    // line is added at the end. The given revision is stored as it is, and lastRevision is left
    // unchanged.
    const int i = NameValueList(properties).indexOf(name);
    if (i >= 0)
        properties.removeAt(i);
    if (line)
        properties.insert(i >= 0 ? i : properties.size(), *line);
    revisions[RevisionKey(name)] = revision;
}

void ProjectPropertyLists::Renew(const QStringList& was)
{
    // Both lists are walked, so names that were removed (only in was) and names that were added
    // (only in properties) are both checked. The set of case-folded keys ensures each name is
    // compared once. lastRevision is increased before it is stored, so the first revision is 1 and
    // 0 keeps meaning "never changed".
    std::set<QString> seen;
    for (const QStringList* list : {&was, &std::as_const(properties)}) {
        for (const QString& line : *list) {
            const QString name = NameValueList::nameOf(line);
            if (!name.isEmpty() && seen.insert(RevisionKey(name)).second &&
                lineOf(was, name) != lineOf(properties, name))
                revisions[RevisionKey(name)] = ++lastRevision;
        }
    }
}

bool ProjectPropertyLists::HasPassword() const
{
    return !GetSys(ProjectPassword::hashKey).isEmpty() ||
           !GetSys(QStringLiteral("Password")).isEmpty();
}

bool ProjectPropertyLists::CheckPassword(const QString& password) const
{
    // A stored hash takes precedence; the legacy plain value is compared only when there is no
    // hash.
    const QString hash = GetSys(ProjectPassword::hashKey);
    if (!hash.isEmpty())
        return ProjectPassword::Verify(password, hash);
    return ProjectPassword::EqualPlain(password, GetSys(QStringLiteral("Password")));
}

void ProjectPropertyLists::SetPassword(const QString& password)
{
    // Every line of both names is removed, not just the first, so no older value is left behind
    // the new hash.
    removeValue(sysProps, QStringLiteral("Password"));
    removeValue(sysProps, ProjectPassword::hashKey);
    if (!password.isEmpty())
        SetSys(ProjectPassword::hashKey, ProjectPassword::Hash(password));
}

void ProjectPropertyLists::MigratePassword()
{
    const QString plain = GetSys(QStringLiteral("Password"));
    if (plain.isEmpty())
        return;
    // The hash is written before the plain line is removed, and it replaces any hash line that is
    // already there.
    SetSys(ProjectPassword::hashKey, ProjectPassword::Hash(plain));
    removeValue(sysProps, QStringLiteral("Password"));
}
