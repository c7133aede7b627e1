/*
 * Lets the user tick worksheets of another project file and imports them into the active project.
 * Execute runs the whole command: it asks for a file, then OpenSourceProject points the node table
 * tbl1 at the source's folder and builds a checkable tree from it. If the file is already open,
 * the table is read from that project's work folder. Otherwise the file is unpacked into a private
 * ProjectFile kept in source, after a password check. Once the dialog is accepted, the ticked
 * records, the table and the folder go to ProjectImporter.
 */
#include "navigator/TformImportFromProject.h"

#include "archive/TFlexCompress.h"
#include "core/CenterController.h"
#include "core/DialogButtons.h"
#include "core/LongStep.h"
#include "core/MessageBox.h"
#include "core/ProjectFile.h"
#include "core/Prompt.h"
#include "core/TPasswordDlg.h"
#include "core/UserFolders.h"
#include "navigator/ProjectImporter.h"
#include "navigator/TreeChecks.h"
#include "platform/table/Table.h"
#include "platform/table/TableError.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString badFormat = QStringLiteral("工程文件的格式不正确！");

// Falls back to the absolute path when canonicalFilePath is empty, for example for a file that
// does not exist, so two such paths can still be compared.
QString canonical(const QString& path)
{
    const QString found = QFileInfo(path).canonicalFilePath();
    return found.isEmpty() ? QFileInfo(path).absoluteFilePath() : found;
}

} // namespace

TformImportFromProject::TformImportFromProject(const NodeTreeOptions& options, QWidget* parent)
    : QDialog(parent), options(options), tbl1(std::make_unique<Table>())
{
    setObjectName(QStringLiteral("formImportFromProject"));
    setWindowTitle(QStringLiteral("导入工作表"));
    resize(352, 360);
    auto* layout = new QVBoxLayout(this);
    tvProjectStructure = new QTreeWidget(this);
    tvProjectStructure->setObjectName(QStringLiteral("tvProjectStructure"));
    tvProjectStructure->setHeaderHidden(true);
    tvProjectStructure->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeChecks::Attach(tvProjectStructure);
    layout->addWidget(tvProjectStructure, 1);
    chkShowTrash = new QCheckBox(QStringLiteral("显示已经删除的工作表"), this);
    chkShowTrash->setObjectName(QStringLiteral("chkShowTrash"));
    layout->addWidget(chkShowTrash);
    connect(chkShowTrash, &QCheckBox::clicked, this, &TformImportFromProject::chkShowTrashClick);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    const DialogButtons::OkCancel okCancel = DialogButtons::addOkCancel(this, buttons);
    btnOK = okCancel.ok;
    btnCancel = okCancel.cancel;
    layout->addLayout(buttons);
}

TformImportFromProject::~TformImportFromProject()
{
    // The table is closed first, so it is no longer open on files in the folder that goes away
    // with source.
    tbl1->Close();
    // The unpacked source goes with its private folder.
    source.reset();
}

bool TformImportFromProject::OpenSourceProject(const QString& fileName,
                                               CenterController& controller)
{
    // Matches named open projects by canonical path. If more than one matches, the last one found
    // is used.
    const QString wanted = canonical(fileName);
    ProjectFile* open = nullptr;
    for (int i = 0; i < controller.ProjectCount(); ++i) {
        ProjectFile* project = controller.GetProject(i);
        if (project && project->IsNamed() && canonical(project->GetFileName()) == wanted)
            open = project;
    }
    if (open && open == controller.ActiveProject()) {
        ShowMessageBox(QString(), QStringLiteral("不能从本工程导入工作表到自己！"),
                       MessageKind::Error, MessageButton::OK);
        return false;
    }
    if (!open)
        return OpenClosedProject(fileName);
    // An open project is read in place: nothing is unpacked, and the source tree is built with
    // deleted mode 0.
    sourceExtracted = false;
    folder = open->GetWorkDir();
    try {
        tbl1->SetDatabaseName(folder);
        tbl1->SetTableName(open->GetTableName());
        tbl1->SetIndexFieldNames(QStringLiteral("Pt"));
        tbl1->Open();
        BuildTree(0);
    } catch (const TableError& error) {
        ShowMessageBox(QString(), badFormat, MessageKind::Error, MessageButton::OK, error.text());
        return false;
    }
    return true;
}

// True at once when the project has no password. Cancelling and a wrong password both give the
// same error and return false.
bool TformImportFromProject::AskPassword(const ProjectFile& project)
{
    if (!project.HasProjectPassword())
        return true;
    TPasswordDlg dialog(parentWidget());
    dialog.SetLabel(QStringLiteral("源工程已被加密，请输入源工程的密码："));
    if (Prompt::current().exec(dialog) == QDialog::Accepted &&
        project.CheckProjectPassword(dialog.Password->text()))
        return true;
    ShowMessageBox(QStringLiteral("密码错误"), QStringLiteral("输入的密码错误！"),
                   MessageKind::Error, MessageButton::OK);
    return false;
}

bool TformImportFromProject::OpenClosedProject(const QString& fileName)
{
    source = std::make_unique<ProjectFile>(nullptr, nullptr);
    source->SetFileName(QFileInfo(fileName).absoluteFilePath());
    // Shows the format error, plus the project's own reason unless that reason is the same text.
    // It stays silent when the project has already shown its error. It then drops the half-opened
    // source.
    const auto refuse = [this]() {
        const QString reason = source->ErrorText();
        if (!source->ErrorTold())
            ShowMessageBox(QString(), badFormat, MessageKind::Error, MessageButton::OK,
                           reason == badFormat ? QString() : reason);
        source.reset();
        return false;
    };
    // Only "sysProp" matters here; a project table must be there before a password is asked.
    if (!HasNodeTable(fileName) || !source->ReadProperties(true))
        return refuse();
    if (!AskPassword(*source)) {
        source.reset();
        return false;
    }
    // Only now is the archive unpacked, after the file and its password have passed.
    if (!source->OpenForReading(true))
        return refuse();
    sourceExtracted = true;
    folder = source->GetWorkDir();
    try {
        tbl1->SetDatabaseName(folder);
        tbl1->SetTableName(source->GetTableName());
        tbl1->SetIndexFieldNames(QStringLiteral("Pt"));
        tbl1->Open();
        BuildTree(2);
    } catch (const TableError& error) {
        ShowMessageBox(QString(), badFormat, MessageKind::Error, MessageButton::OK, error.text());
        source.reset();
        return false;
    }
    return true;
}

// True when the archive holds a *.DB entry with an empty stored path, meaning one at the archive's
// root. The search stops at the first such entry. Any exception, such as an unreadable file,
// counts as no table.
bool TformImportFromProject::HasNodeTable(const QString& fileName)
{
    try {
        TFlexCompress archive;
        archive.FileName = fileName.toStdString();
        archive.OpenArchive(TFlexCompress::fmOpenRead);
        TFXCArchiveItem item;
        bool found = false;
        for (bool more = archive.FindFirst("*.DB", item); more && !found;
             more = archive.FindNext(item))
            found = item.StoredPath.empty();
        archive.CloseArchive();
        return found;
    } catch (const std::exception&) {
        return false;
    }
}

void TformImportFromProject::BuildTree(int deletedMode)
{
    // Clears any filter left on the table, so the tree is built from all of its records.
    tbl1->SetFiltered(false);
    BuildDbTree(tvProjectStructure, *tbl1, QStringLiteral("Title"), deletedMode, options);
    TreeChecks::AddBoxes(tvProjectStructure);
}

// Does nothing until a source table is open. After that it rebuilds the tree with mode 1 when the
// box is checked and mode 2 when it is not.
void TformImportFromProject::chkShowTrashClick()
{
    if (tbl1->Active())
        BuildTree(chkShowTrash->isChecked() ? 1 : 2);
}

std::vector<NodeRec> TformImportFromProject::CollectCheckedSheets(bool allKinds) const
{
    return TreeChecks::CheckedRecords(tvProjectStructure, allKinds);
}

// Returns silently when there is no active project, when the file dialog is cancelled, or when the
// source cannot be opened. The dialog is destroyed when the call ends, which also closes the table
// and any unpacked source.
void TformImportFromProject::Execute(CenterController& controller, const NodeTreeOptions& options,
                                     const StatusSink& status, QWidget* parent)
{
    ProjectFile* target = controller.ActiveProject();
    if (!target)
        return;
    // The project stays open until the command ends, whatever its dialogs let through.
    const LongStep step(QStringLiteral("导入工作表"));
    FileRequest request;
    request.parent = parent;
    request.title = QStringLiteral("请选择工程文件");
    request.filter = ProjectFile::FileFilter();
    request.directory = UserFolders::projectDialogDir();
    const QString fileName = Prompt::current().openFileName(request);
    if (fileName.isEmpty())
        return;
    TformImportFromProject dialog(options, parent);
    if (!dialog.OpenSourceProject(fileName, controller) ||
        Prompt::current().exec(dialog) != QDialog::Accepted)
        return;
    // Passing false asks TreeChecks::CheckedRecords for the ticked records without allKinds.
    const std::vector<NodeRec> sheets = dialog.CollectCheckedSheets(false);
    // The dialog may outlive the project only as long as the command runs.
    if (controller.ActiveProject() != target)
        return;
    ProjectImporter importer(*target, options, status);
    const ProjectImporter::Result result =
        importer.Import(dialog.SourceTable(), dialog.SourceFolder(), sheets);
    // A non-empty error means nothing was imported; the message says the project is unchanged and
    // adds the importer's text.
    if (!result.error.isEmpty()) {
        ShowMessageBox(QStringLiteral("错误"), QStringLiteral("工作表没有导入，工程没有改变。"),
                       MessageKind::Error, MessageButton::OK, result.error);
        return;
    }
    ShowMessageBox(QString(), ProjectImporter::Summary(result), MessageKind::Information,
                   MessageButton::OK);
}
