/*
 * A dialog for the active project's properties: the TframeProjProp frame above, OK and Cancel
 * below. Execute loads the frame from the project and runs the dialog modally through Prompt.
 * After OK it stores the frame's values back and tells the open documents that properties changed.
 */
#include "app/mainwindow/TformProjectPropertySet.h"

#include "core/CenterController.h"
#include "core/ProjectFile.h"
#include "core/Prompt.h"
#include "core/TformWithButton.h"
#include "core/TframeProjProp.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TformProjectPropertySet::TformProjectPropertySet(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formProjectPropertySet"));
    setWindowTitle(QStringLiteral("工程属性"));
    resize(408, 313);
    frmProjProp = new TframeProjProp(this);
    btnOK = new QPushButton(QStringLiteral("确定(O)"), this);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    // Stretch factor 1 gives the frame all extra height when the dialog grows; the stretch added
    // before the buttons keeps them on the right.
    layout->addWidget(frmProjProp, 1);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    // The dialog opens on its buttons; a click into the grid starts editing.
    btnOK->setFocus();
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TformProjectPropertySet::LoadProjectProperties(const ProjectFile& project)
{
    frmProjProp->LoadProjectProperties(project);
}

int TformProjectPropertySet::Execute(const CenterController& controller, QWidget* owner)
{
    ProjectFile* project = controller.ActiveProject();
    if (!project)
        return 0;
    TformProjectPropertySet dialog(owner);
    dialog.LoadProjectProperties(*project);
    if (Prompt::current().exec(dialog) != QDialog::Accepted)
        return 0;
    const bool stored = dialog.frmProjProp->StoreProjectProperties(*project);
    // After OK, every non-null document of every open project is notified, whether or not storing
    // succeeded; only the return value reports a failed store.
    for (int i = 0; i < controller.ProjectCount(); ++i) {
        if (const ProjectFile* open = controller.GetProject(i)) {
            for (const auto& window : open->Documents()) {
                if (window)
                    window->PropertiesChanged();
            }
        }
    }
    return stored ? 1 : 0;
}
