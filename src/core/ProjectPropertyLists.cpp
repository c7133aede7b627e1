#include "core/ProjectPropertyLists.h"

#include "core/NameValueList.h"
#include "core/ProjectPassword.h"
#include "platform/text/Gb18030.h"

namespace {

// The lists match names as NameValueList does (letter case ignored, the first line wins) but
// store any name and value as given.
QString valueOf(const QStringList& list, const QString& name)
{
    return NameValueList(list).value(name);
}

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
    for (int i; (i = NameValueList(list).indexOf(name)) >= 0;)
        list.removeAt(i);
}

} // namespace

QStringList ProjectPropertyLists::Parse(const std::string& legacy)
{
    QString text = QString::fromStdString(Gb18030::toUtf8(legacy));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

std::string ProjectPropertyLists::Join(const QStringList& lines)
{
    QString text;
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
    setValue(properties, name, value);
}

void ProjectPropertyLists::SetSys(const QString& name, const QString& value)
{
    setValue(sysProps, name, value);
}

void ProjectPropertyLists::Remove(const QString& name)
{
    removeValue(properties, name);
}

bool ProjectPropertyLists::Append(const QString& name)
{
    if (NameValueList(properties).contains(name))
        return false;
    properties << name + QLatin1Char('=');
    return true;
}

bool ProjectPropertyLists::HasPassword() const
{
    return !GetSys(ProjectPassword::hashKey).isEmpty() ||
           !GetSys(QStringLiteral("Password")).isEmpty();
}

bool ProjectPropertyLists::CheckPassword(const QString& password) const
{
    const QString hash = GetSys(ProjectPassword::hashKey);
    if (!hash.isEmpty())
        return ProjectPassword::Verify(password, hash);
    return ProjectPassword::EqualPlain(password, GetSys(QStringLiteral("Password")));
}

void ProjectPropertyLists::SetPassword(const QString& password)
{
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
    SetSys(ProjectPassword::hashKey, ProjectPassword::Hash(plain));
    removeValue(sysProps, QStringLiteral("Password"));
}
