// Read from the sources: every class of the program has a name of its own. The libraries
// link into one program, where two classes of one name break the one-definition rule: the
// linker keeps one copy of their inline members (a destructor, say) for both of them.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

#include <map>

namespace {

QString programSources()
{
    return QDir::cleanPath(QStringLiteral(TOLVANE_TEST_DATA "/../../../src"));
}

// The classes, structs, unions and enums the text defines at namespace scope (at the start
// of a line, as formatted), qualified by their named namespaces; those of anonymous
// namespaces have names local to their file and are left out.
QStringList definedTypes(const QString& text)
{
    static const QRegularExpression opens(QStringLiteral("^namespace\\s*(\\w*)\\s*\\{"));
    static const QRegularExpression closes(QStringLiteral("^\\}\\s*//\\s*namespace"));
    static const QRegularExpression defines(
        QStringLiteral("^(?:class|struct|union|enum(?:\\s+class|\\s+struct)?)\\s+"
                       "(?:\\[\\[\\w+\\]\\]\\s+)?(\\w+)\\b(?!\\s*::)"));
    QStringList names;
    QStringList scopes;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (const QRegularExpressionMatch open = opens.match(line); open.hasMatch()) {
            scopes << open.captured(1);
            continue;
        }
        if (closes.match(line).hasMatch()) {
            if (!scopes.isEmpty())
                scopes.removeLast();
            continue;
        }
        const QRegularExpressionMatch type = defines.match(line);
        const QString head = line.section(QLatin1Char('{'), 0, 0);
        // Declarations and functions returning a struct define nothing.
        const bool declaration = line.trimmed().endsWith(QLatin1Char(';')) && head == line;
        if (!type.hasMatch() || declaration || head.contains(QLatin1Char('(')) ||
            scopes.contains(QString()))
            continue;
        names << (scopes + QStringList{type.captured(1)}).join(QStringLiteral("::"));
    }
    return names;
}

} // namespace

TEST(ClassNames, TheScanFindsDefinitionsOnly)
{
    const QString text = QStringLiteral("class Declared;\n"
                                        "class Defined : public QObject\n"
                                        "struct Short { int a; };\n"
                                        "enum class Kind : int { A };\n"
                                        "struct Outer::Inner\n"
                                        "struct tm* clock(int);\n"
                                        "namespace {\n"
                                        "struct Local\n"
                                        "} // namespace\n"
                                        "namespace Pdf {\n"
                                        "struct Word\n"
                                        "} // namespace Pdf\n");
    EXPECT_EQ(definedTypes(text),
              (QStringList{QStringLiteral("Defined"), QStringLiteral("Short"),
                           QStringLiteral("Kind"), QStringLiteral("Pdf::Word")}));
}

TEST(ClassNames, NoTwoClassesOfTheProgramShareAName)
{
    std::map<QString, QStringList> files;
    QDirIterator it(programSources(), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    int read = 0;
    while (it.hasNext()) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        ++read;
        const QString path = QDir(programSources()).relativeFilePath(file.fileName());
        for (const QString& name : definedTypes(QString::fromUtf8(file.readAll())))
            files[name] << path;
    }
    EXPECT_GT(read, 100) << programSources().toStdString();
    EXPECT_TRUE(files.count(QStringLiteral("TformMain"))) << "the scan finds the main window";
    for (const auto& [name, where] : files)
        EXPECT_EQ(where.size(), 1) << name.toStdString() << ": " << where.join(", ").toStdString();
}
