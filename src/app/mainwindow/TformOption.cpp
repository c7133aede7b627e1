/*
 * Edits two settings: the default project folder and whether the project dialogs start in the last
 * folder used. The dialog has a fixed size, with its widgets placed at absolute positions. The
 * constructor builds the widgets and fills them from Settings, and the browse button puts in a
 * folder picked through Prompt. OK and Cancel only close the dialog; the values are written only
 * when the caller runs SaveSettings after an accepted run.
 */
#include "app/mainwindow/TformOption.h"

#include "core/InterfaceFont.h"
#include "core/Prompt.h"
#include "core/Settings.h"
#include "core/Utility.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TformOption::TformOption(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formOption"));
    setWindowTitle(QStringLiteral("默认工程路径"));
    setFont(InterfaceFont::font(9));
    setFixedSize(383, 154);

    lblPath = new QLabel(QStringLiteral("默认工程存放路径："), this);
    lblPath->setGeometry(12, 12, 200, 16);
    edtDefaultProjectPath = new QLineEdit(this);
    edtDefaultProjectPath->setObjectName(QStringLiteral("edtDefaultProjectPath"));
    edtDefaultProjectPath->setGeometry(12, 32, 330, 22);
    lblPath->setBuddy(edtDefaultProjectPath);

    btnBrowser = new QPushButton(QStringLiteral("..."), this);
    btnBrowser->setObjectName(QStringLiteral("btnBrowser"));
    btnBrowser->setGeometry(346, 32, 25, 22);
    // Not auto-default, so Enter in the path field reaches the default OK button and does not open
    // the folder picker.
    btnBrowser->setAutoDefault(false);
    connect(btnBrowser, &QPushButton::clicked, this, &TformOption::btnBrowserClick);

    chkRememberLastPath = new QCheckBox(QStringLiteral("记住上次打开工程的位置(&R)"), this);
    chkRememberLastPath->setObjectName(QStringLiteral("chkRememberLastPath"));
    chkRememberLastPath->setGeometry(12, 66, 300, 20);

    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(206, 118, 75, 25);
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(296, 118, 75, 25);
    btnCancel->setAutoDefault(false);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Read last, once every widget exists, so the dialog opens showing the stored values.
    const Settings settings;
    edtDefaultProjectPath->setText(settings.read(SettingKeys::DefaultProjectPath));
    chkRememberLastPath->setChecked(settings.read(SettingKeys::RememberLastPath));
}

bool TformOption::SaveSettings() const
{
    Settings settings;
    // The && stops at the first failed write: if the folder cannot be written, the switch is not
    // tried and the result is false.
    return settings.write(SettingKeys::DefaultProjectPath, edtDefaultProjectPath->text()) &&
           settings.write(SettingKeys::RememberLastPath, chkRememberLastPath->isChecked());
}

void TformOption::btnBrowserClick()
{
    FileRequest request;
    request.parent = this;
    request.title = QStringLiteral("默认工程存放路径");
    // The picker starts in the folder typed so far, even when that text is not a real folder.
    request.directory = edtDefaultProjectPath->text();
    const QString folder = Prompt::current().existingDirectory(request);
    // An empty result means the picker was cancelled, so the field keeps its text. A chosen folder
    // is shown with the platform's separators, so C:/Data becomes C:\Data on Windows.
    if (!folder.isEmpty())
        edtDefaultProjectPath->setText(QDir::toNativeSeparators(folder));
}
