/*
 * Collects the file a worksheet export is written to. The constructor places a label, an edit and
 * a browse button at fixed pixel positions and routes OK to btnOKClick. btnBrowseClick runs the
 * save dialog from the last used folder and proposes a name built from documentName. It remembers
 * that folder and records in confirmed a file whose replacement the save dialog already asked
 * about. btnOKClick resolves the typed text against the default folder and asks before replacing
 * an existing file unless it is the confirmed one; only then does it set target and accept.
 */
#include "worksheet/TformExportExcel.h"

#include "core/DialogButtons.h"
#include "core/InterfaceFont.h"
#include "core/MessageBox.h"
#include "core/Prompt.h"
#include "core/Settings.h"
#include "core/Utility.h"
#include "platform/cellprint/ExcelExporter.h"
#include "worksheet/ExcelExportTarget.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

TformExportExcel::TformExportExcel(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formExportExcel"));
    setWindowTitle(QStringLiteral("导出为Excel"));
    setFont(InterfaceFont::font(9));
    setFixedSize(400, 110);

    lblTargetFile = new QLabel(QStringLiteral("目标文件名："), this);
    lblTargetFile->setGeometry(12, 10, 200, 18);
    lbledtTargetFile = new QLineEdit(this);
    lbledtTargetFile->setObjectName(QStringLiteral("lbledtTargetFile"));
    lbledtTargetFile->setGeometry(12, 30, 346, 22);
    lblTargetFile->setBuddy(lbledtTargetFile);
    btnBrowse = new QToolButton(this);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    btnBrowse->setText(QStringLiteral("..."));
    btnBrowse->setGeometry(362, 30, 26, 22);

    // OK runs btnOKClick instead of closing directly, so the empty-name and overwrite checks come
    // first.
    const DialogButtons::OkCancel buttons =
        DialogButtons::placeOkCancel(this, QPoint(224, 72), [this] { btnOKClick(); });
    btnOK = buttons.ok;
    btnCancel = buttons.cancel;
    connect(btnBrowse, &QToolButton::clicked, this, &TformExportExcel::btnBrowseClick);
}

QString TformExportExcel::DefaultFolder()
{
    // A new Settings is read on each call, and ExcelExportTarget::DefaultFolder combines the
    // stored path with the application folder.
    const Settings settings;
    return ExcelExportTarget::DefaultFolder(settings.read(SettingKeys::DefaultExcelPath, QString()),
                                            GetAppDir());
}

void TformExportExcel::btnBrowseClick()
{
    const QString folder = DefaultFolder();
    // The default folder is made before the save dialog opens, so the fallback start folder
    // exists.
    QDir().mkpath(folder);
    FileRequest request;
    request.parent = this;
    request.title = QStringLiteral("导出为Excel");
    {
        const Settings settings;
        // The last export folder goes through the same DefaultFolder rule; when none is stored,
        // the default folder is the value read.
        request.directory = ExcelExportTarget::DefaultFolder(
            settings.read(SettingKeys::LastExcelDir, folder), GetAppDir());
    }
    request.fileName = ExcelExportTarget::SafeFileName(documentName) + QLatin1Char('.') +
                       ExcelExporter::defaultSuffix();
    request.filter = ExcelExporter::fileFilter();
    request.defaultSuffix = ExcelExporter::defaultSuffix();
    request.overwritePrompt = true;
    const QString chosen = Prompt::current().saveFileName(request);
    // An empty answer means the dialog was cancelled; the edit and confirmed keep their values.
    if (chosen.isEmpty())
        return;
    const QString file = ExcelExportTarget::Resolve(chosen, folder);
    Settings settings;
    settings.write(SettingKeys::LastExcelDir,
                   QDir::toNativeSeparators(QFileInfo(file).absolutePath()) + QDir::separator());
    // A name the dialog changed (".xls" to ".xlsx") was not the one it asked about.
    confirmed = file == QDir::cleanPath(chosen) ? file : QString();
    lbledtTargetFile->setText(QDir::toNativeSeparators(file));
}

void TformExportExcel::btnOKClick()
{
    const QString typed = lbledtTargetFile->text().trimmed();
    // The text is trimmed first, so an edit holding only blanks counts as empty.
    if (typed.isEmpty()) {
        ShowMessageBox(QStringLiteral("错误"), QStringLiteral("Excel目标文件名不能为空！"),
                       MessageKind::Error, MessageButton::OK);
        lbledtTargetFile->setFocus();
        return;
    }
    const QString folder = DefaultFolder();
    const QString file = ExcelExportTarget::Resolve(typed, folder);
    // Only the default folder is created here; a file resolved into any other folder gets no
    // folder made for it.
    if (QFileInfo(file).absolutePath() == folder)
        QDir().mkpath(folder);
    // A file the save dialog already confirmed is not asked about again; any answer but Yes leaves
    // the dialog open with focus on the edit.
    if (QFileInfo::exists(file) && file != confirmed &&
        ShowMessageBox(
            QStringLiteral("确认"),
            QStringLiteral("文件“%1”已存在，要替换它吗？").arg(QDir::toNativeSeparators(file)),
            MessageKind::Confirmation, MessageButton::Yes | MessageButton::No, {},
            MessageUse::DestroysData) != MessageResult::Yes) {
        lbledtTargetFile->setFocus();
        return;
    }
    // target is set only on this path, just before accept.
    target = file;
    accept();
}
