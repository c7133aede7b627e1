/*
 * Finds the editor beside the application and launches it detached, with the template path as its
 * only argument; nothing waits for it or reads its result.
 */
#include "navigator/TemplateEditor.h"

#include "core/Utility.h"

#include <QFileInfo>
#include <QProcess>

QString TemplateEditor::ProgramPath()
{
    const QFileInfo info(GetAppDir() + QStringLiteral("vorex.exe"));
    if (!info.isFile() || !info.isExecutable())
        return QString();
    return info.absoluteFilePath();
}

bool TemplateEditor::Start(const QString& program, const QString& templateFile)
{
    // An empty working directory lets the editor start in this process's current folder.
    return QProcess::startDetached(program, {templateFile}, QString());
}

QString TemplateEditor::MissingText()
{
    return QStringLiteral("没有找到模板编辑器，请确定程序目录内存在vorex.exe文件。");
}
