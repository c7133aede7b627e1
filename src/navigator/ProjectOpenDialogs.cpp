/*
 * Runs the questions asked before a project opens and the two dialogs that describe a new project.
 * Unlock goes through three steps in order: it reads the properties, then asks for the password,
 * then offers the old-format conversion. It stops at the first step that fails or is cancelled.
 * AskNew moves back and forth between the disciplines dialog and the property dialog until the
 * property dialog accepts or the clerk cancels.
 */
#include "navigator/ProjectOpenDialogs.h"

#include "core/MessageBox.h"
#include "core/ProjectFile.h"
#include "core/Prompt.h"
#include "core/TPasswordDlg.h"
#include "core/TformProjectProperty.h"
#include "core/TolvaneApplication.h"
#include "navigator/TformProjectSubItems.h"

#include <QLineEdit>

namespace {

// The application title, used as the caption of the system message boxes.
QString appTitle()
{
    return TolvaneApplication::title();
}

} // namespace

bool ProjectOpenDialogs::Unlock(ProjectFile& project)
{
    if (!project.ReadProperties()) {
        // The format message is shown only if ErrorTold returns false.
        if (!project.ErrorTold())
            ShowSystemMessageBox(QStringLiteral("工程文件的格式不正确！"), appTitle(),
                                 QMessageBox::Critical);
        return false;
    }
    if (project.HasProjectPassword()) {
        TPasswordDlg dialog(parent);
        // Any result but Accepted stops the opening without a message.
        if (Prompt::current().exec(dialog) != QDialog::Accepted)
            return false;
        if (!project.CheckProjectPassword(dialog.Password->text())) {
            ShowMessageBox(QStringLiteral("错误"),
                           QStringLiteral("你输入的工程密码错误，不能打开工程。"),
                           MessageKind::Error, MessageButton::OK);
            return false;
        }
    }
    // A project in the current format is unlocked at once; an old one opens only if the conversion
    // succeeds.
    return !project.IsOldFormat() || convertOldFormat(project);
}

bool ProjectOpenDialogs::convertOldFormat(ProjectFile& project)
{
    if (ShowSystemMessageBox(
            QStringLiteral("工程文件格式需要进行转换后才能使用，现在进行格式转换吗？"), appTitle(),
            QMessageBox::Question, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return false;
    // Yes converts over the project's own file, No asks for a new file name, and Cancel leaves
    // target empty.
    const QMessageBox::StandardButton answer = ShowSystemMessageBox(
        QStringLiteral("新文件是否覆盖原文件？"), appTitle(), QMessageBox::Question,
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QString target;
    if (answer == QMessageBox::Yes) {
        target = project.GetFileName();
    } else if (answer == QMessageBox::No) {
        target = Prompt::current().saveFileName(
            ProjectFile::SaveRequest(parent, QStringLiteral("选择一个新的工程文件名")));
    }
    // An empty target, from Cancel or an empty name from the save prompt, fails without
    // converting. ConvertOldFormat must return exactly 1 to count as success.
    return !target.isEmpty() && project.ConvertOldFormat(target) == 1;
}

std::optional<ProjectOpenDialogs::NewProject> ProjectOpenDialogs::AskNew()
{
    // Both dialogs outlive the loop, so their entries survive going back. The definitions are
    // loaded once, before the first showing.
    TformProjectSubItems subItems(parent);
    TformProjectProperty properties(parent);
    properties.LoadDefinitions();
    // The disciplines dialog must return 1 to go on. After it, a property result of 1 finishes, 3
    // returns to the disciplines dialog, and any other result cancels.
    for (;;) {
        if (Prompt::current().exec(subItems) != 1)
            return std::nullopt;
        const int result = Prompt::current().exec(properties);
        if (result == 1)
            break;
        if (result != 3)
            return std::nullopt;
    }
    return NewProject{subItems.mask(), properties.Lines()};
}
