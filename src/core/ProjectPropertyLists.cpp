#include "core/ProjectPropertyLists.h"

#include "core/ProjectPassword.h"
#include "platform/text/Gb18030.h"

namespace {

QString valueOf(const QStringList& list, const QString& name)
{
    for (const QString& line : list) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && line.left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return {};
}

void setValue(QStringList& list, const QString& name, const QString& value)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        const qsizetype eq = list[i].indexOf(QLatin1Char('='));
        if (eq >= 0 && list[i].left(eq).compare(name, Qt::CaseInsensitive) == 0) {
            if (value.isEmpty())
                list.removeAt(i);
            else
                list[i] = name + QLatin1Char('=') + value;
            return;
        }
    }
    list << name + QLatin1Char('=') + value;
}

void removeValue(QStringList& list, const QString& name)
{
    list.removeIf([&](const QString& line) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        return eq >= 0 && line.left(eq).compare(name, Qt::CaseInsensitive) == 0;
    });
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
    for (const QString& line : std::as_const(properties)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && line.left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return false;
    }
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
