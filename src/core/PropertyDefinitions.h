#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The project property definitions shared by all projects: the settings file's section
// [可用类型], one key per property name whose value names the drop-down list offered for
// it (empty for free text). A property without a key there belongs to its project only.
class PropertyDefinitions
{
public:
    // Names in the section's order, and the same as name=list lines.
    static QStringList Names();
    static QStringList Lines();
    // The list of a defined property (possibly empty); nothing when it is not defined.
    static std::optional<QString> Find(const QString& name);
    static bool IsDefined(const QString& name) { return Find(name).has_value(); }
    // The list that values typed for the property go to: its definition's list, or the
    // property's own name when it is not defined.
    static QString ListNameOf(const QString& name);
    // Each false with the settings file's reason in error.
    static bool Define(const QString& name, const QString& list, QString* error = nullptr);
    static bool Remove(const QString& name, QString* error = nullptr);
    // name=list lines from elsewhere: each replaces the list of a property whose definition
    // names a list now; properties that are not defined, or are free text, stay as they are.
    // One write.
    static bool Redefine(const QStringList& lines, QString* error = nullptr);

    // A name fit for a property: not blank, no "=", "]" or line break, not starting with
    // "[" or ";" (it may also name a list). Values hold no line break.
    static bool IsValidName(const QString& name);
    static bool IsValidValue(const QString& value);
    static QString InvalidNameText();
    // "属性"name"已经存在。"
    static QString ExistsText(const QString& name);
};
