/*
 * Shows one outside-document node of a project in an MDI window and writes changes to an embedded
 * document back into the project. RegisterDocumentFactory installs a factory for the document node
 * types. The factory creates the window, loads the record through OpenDocumentRecord, frames it in
 * the MDI area, stores the project and key, and only then shows it. OpenDocumentRecord branches on
 * kind: kinds 0 and 1 get a file panel whose Open button passes openPath to the replaceable opener
 * (an embedded file is first copied into a private temporary folder); kind 2 gets text; other
 * kinds get a message. IsModified compares the copy's time and size with those RememberCopy
 * recorded, and SaveDocument stores the copy's bytes in the record's LinkResource field.
 */
#include "navigator/TformOLEDoc.h"

#include "core/CenterController.h"
#include "core/MainWindowHost.h"
#include "core/MessageBox.h"
#include "core/ProjectFile.h"
#include "core/TolvaneApplication.h"
#include "navigator/OutsideDocuments.h"
#include "platform/paths/WholeFileWriter.h"
#include "platform/table/Field.h"
#include "platform/table/Table.h"
#include "platform/table/TableError.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringDecoder>
#include <QStyle>
#include <QTemporaryDir>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// A function-local static, so the default opener is created on first use and SetOpener replaces it
// for every window. The default hands the path to the desktop as a local-file URL.
TformOLEDoc::Opener& opener()
{
    static TformOLEDoc::Opener open = [](const QString& path) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };
    return open;
}

// Keeps the UTF-8 result only when no invalid sequence was met. Otherwise it decodes as GB18030,
// or as Latin-1 when that codec is unavailable, so some text is always returned.
QString decodeText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder legacy("GB18030");
    return legacy.isValid() ? legacy(bytes) : QString::fromLatin1(bytes);
}

} // namespace

void TformOLEDoc::SetOpener(Opener open)
{
    opener() = std::move(open);
}

void TformOLEDoc::RegisterDocumentFactory()
{
    ProjectFile::SetDocumentFactory(
        [](ProjectFile& project, double key, QTreeWidgetItem*, qint16) -> TformWithButton* {
            // The window deletes itself when closed. A record that cannot be loaded is deleted
            // here instead, reported, and answered with null.
            auto* window = new TformOLEDoc(nullptr);
            window->setAttribute(Qt::WA_DeleteOnClose);
            if (!window->OpenDocumentRecord(*project.table, key)) {
                delete window;
                ShowSystemMessageBox(QStringLiteral("没有定位到工作表节点。"),
                                     TolvaneApplication::title(), QMessageBox::Critical);
                return nullptr;
            }
            // Without an MDI area the window stays top-level. The frame also deletes itself on
            // close, and as the window's parent it takes the window with it.
            if (QMdiArea* area = MainWindowHost::current().MdiArea()) {
                QMdiSubWindow* frame = area->addSubWindow(window);
                frame->setAttribute(Qt::WA_DeleteOnClose);
            }
            // SaveDocument finds the record again through project and pt, so both are set before
            // ShowDocument makes the window usable.
            window->project = &project;
            window->pt = key;
            if (CenterController* controller = MainWindowHost::current().Controller())
                controller->AddDocButton(window);
            window->ShowDocument();
            return window;
        },
        NodeType::FirstDocument, NodeType::LastDocument);
}

TformOLEDoc::TformOLEDoc(QWidget* owner) : TformWithButton(owner)
{
    setObjectName(QStringLiteral("formOLEDoc"));
    // Its own caption until the document's title replaces it.
    setWindowTitle(QStringLiteral("外部文档"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pnlText = new QWidget(this);
    pnlText->setObjectName(QStringLiteral("pnlText"));
    layout->addWidget(pnlText);
    auto* grid = new QGridLayout(pnlText);
    imgIcon = new QLabel(pnlText);
    lblTitle = new QLabel(pnlText);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont big = lblTitle->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    lblTitle->setFont(big);
    lblFile = new QLabel(pnlText);
    lblFile->setObjectName(QStringLiteral("lblFile"));
    lblFile->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblSize = new QLabel(pnlText);
    lblSize->setObjectName(QStringLiteral("lblSize"));
    btnOpen = new QPushButton(QStringLiteral("打开"), pnlText);
    btnOpen->setObjectName(QStringLiteral("btnOpen"));
    grid->addWidget(imgIcon, 0, 0, 3, 1, Qt::AlignTop);
    grid->addWidget(lblTitle, 0, 1);
    grid->addWidget(lblFile, 1, 1);
    grid->addWidget(lblSize, 2, 1);
    grid->addWidget(btnOpen, 3, 1, Qt::AlignLeft);
    lblMessage = new QLabel(pnlText);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setAlignment(Qt::AlignCenter);
    lblMessage->setWordWrap(true);
    grid->addWidget(lblMessage, 4, 0, 1, 2);
    grid->setRowStretch(5, 1);
    grid->setColumnStretch(1, 1);
    memo = new QPlainTextEdit(this);
    memo->setObjectName(QStringLiteral("memo"));
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(memo);
    memo->hide();
    // Every panel part starts hidden. ShowFile, ShowMessage and ShowText then reveal only the
    // parts for the case OpenDocumentRecord picks.
    for (QWidget* w : {static_cast<QWidget*>(imgIcon), static_cast<QWidget*>(lblTitle),
                       static_cast<QWidget*>(lblFile), static_cast<QWidget*>(lblSize),
                       static_cast<QWidget*>(btnOpen), static_cast<QWidget*>(lblMessage)})
        w->hide();
    // Titles and paths are the user's text, never markup.
    for (QLabel* label : {lblTitle, lblFile, lblSize, lblMessage})
        label->setTextFormat(Qt::PlainText);
    connect(btnOpen, &QPushButton::clicked, this, &TformOLEDoc::btnOpenClick);
}

TformOLEDoc::~TformOLEDoc() = default;

void TformOLEDoc::ShowMessage(const QString& text)
{
    lblMessage->setText(text);
    lblMessage->show();
}

void TformOLEDoc::ShowFile(const QString& fileName, qint64 size)
{
    imgIcon->setPixmap(style()->standardIcon(QStyle::SP_FileIcon).pixmap(48, 48));
    lblTitle->setText(title);
    lblFile->setText(fileName);
    // Sizes are formatted in the system locale's units, so 1536 bytes shows as "1.50 KiB".
    lblSize->setText(QLocale::system().formattedDataSize(size));
    for (QWidget* w : {static_cast<QWidget*>(imgIcon), static_cast<QWidget*>(lblTitle),
                       static_cast<QWidget*>(lblFile), static_cast<QWidget*>(lblSize),
                       static_cast<QWidget*>(btnOpen)})
        w->show();
}

void TformOLEDoc::ShowText(const QByteArray& bytes)
{
    ShowText(decodeText(bytes));
}

void TformOLEDoc::ShowText(const QString& text)
{
    // The text view replaces the whole panel, so a text document never shows the icon, the file
    // label or the Open button.
    pnlText->hide();
    memo->setPlainText(text);
    memo->show();
}

bool TformOLEDoc::MakeCopy(const QByteArray& bytes, QString& reason)
{
    // Each call replaces the temporary folder, and releasing the old unique_ptr removes the
    // previous folder. The copy is named "document." plus the kind's extension.
    copyDir = std::make_unique<QTemporaryDir>();
    if (!copyDir->isValid()) {
        reason = copyDir->errorString();
        return false;
    }
    const QString path =
        copyDir->filePath(QStringLiteral("document.") + OutsideDocuments::Extension(kind));
    WholeFileWriter writer(path);
    if (!writer.Save(bytes)) {
        // When the disk is full, the folder's native path is put before the writer's reason so the
        // message names the location.
        reason = writer.NoSpace() ? QStringLiteral("磁盘空间不足：") +
                                        QDir::toNativeSeparators(copyDir->path()) +
                                        QStringLiteral("\n") + writer.Reason()
                                  : writer.Reason();
        return false;
    }
    // Only after a successful write does the copy get owner read and write permission, become the
    // file Open hands over, and have its time and size recorded as the unmodified baseline.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    openPath = path;
    RememberCopy();
    return true;
}

void TformOLEDoc::RememberCopy()
{
    // IsModified compares against this baseline, and both SetModified(false) and
    // SaveDocument(false) reset it.
    const QFileInfo info(openPath);
    copyTime = info.lastModified();
    copySize = info.size();
}

// Returns false only on a table error or a missing key. Every outcome that is displayed, messages
// included, returns true.
bool TformOLEDoc::OpenDocumentRecord(Table& table, double key)
{
    QByteArray resource;
    qint16 type = 0;
    try {
        if (!table.Active())
            table.Open();
        // Clearing the filter lets FindKey see every record, and the filter is left off
        // afterwards.
        table.SetFiltered(false);
        if (!table.FindKey(key))
            return false;
        SetTitle(table.FieldByName(QStringLiteral("Title")).AsString());
        type = qint16(table.FieldByName(QStringLiteral("Type")).AsInteger());
        // LinkResource is optional: without that field, resource stays empty.
        if (const std::optional<Field> field = table.FindField(QStringLiteral("LinkResource")))
            resource = field->AsBytes();
    } catch (const TableError&) {
        return false;
    }
    kind = OutsideDocuments::KindOf(type);
    embedded = OutsideDocuments::IsEmbedded(type);
    // For a linked document, the resource bytes hold the path in the local 8-bit encoding. For an
    // embedded one, they are the document itself.
    const QString path = embedded ? QString() : QString::fromLocal8Bit(resource);
    if (kind == 0 || kind == 1) {
        if (embedded) {
            // For an embedded kind 0 or 1, the label shows the title plus the kind's extension and
            // the stored byte count. If the copy fails, openPath stays empty and only the message
            // appears.
            if (QString reason; !MakeCopy(resource, reason))
                ShowMessage(QStringLiteral("无法建立文档的临时副本。\n") + reason);
            else
                ShowFile(title + QLatin1Char('.') + OutsideDocuments::Extension(kind),
                         resource.size());
        } else if (const QString problem = OutsideDocuments::LinkProblem(path, kind);
                   !problem.isEmpty()) {
            // A missing linked file gets a message box as well as the panel message. Other link
            // problems get the panel message alone.
            if (!QFileInfo::exists(path))
                ShowMessageBox(QStringLiteral("文件不存在"), problem, MessageKind::Error,
                               MessageButton::OK);
            ShowMessage(problem);
        } else {
            openPath = path;
            ShowFile(path, QFileInfo(path).size());
        }
    } else if (kind == 2) {
        if (embedded) {
            // Text is capped at OutsideDocuments::maxText bytes, both embedded and read from a
            // linked file, before it is decoded.
            ShowText(resource.left(OutsideDocuments::maxText));
        } else if (!QFileInfo::exists(path)) {
            // For kind 2 a missing file is reported inside the text view, not with a box.
            ShowText(QStringLiteral("没有找到文件\"") + path + QLatin1Char('"'));
        } else if (const QString problem = OutsideDocuments::LinkProblem(path, kind);
                   !problem.isEmpty()) {
            ShowMessage(problem);
        } else {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                ShowText(file.read(OutsideDocuments::maxText));
            else
                ShowMessage(QStringLiteral("没有找到文件\"") + path + QLatin1Char('"'));
        }
    } else {
        ShowMessage(QStringLiteral("文件格式不能支持。"));
    }
    return true;
}

void TformOLEDoc::btnOpenClick()
{
    // openPath is empty when there is no file to hand over, such as after a failed copy or a
    // linked file with a problem, and then clicking does nothing.
    if (openPath.isEmpty())
        return;
    // A false result from the opener means no application took the file. The path goes to the box
    // as its detail.
    if (!opener()(openPath))
        ShowMessageBox(QStringLiteral("错误"), QStringLiteral("没有找到能打开此文档的程序。"),
                       MessageKind::Error, MessageButton::OK, openPath);
}

// Only false has an effect: it resets the baseline, so the copy's current edits stop counting as
// changes. True is ignored.
void TformOLEDoc::SetModified(bool value)
{
    // Declining to save keeps the copy's changes out of the project.
    if (!value && copyDir)
        RememberCopy();
}

bool TformOLEDoc::IsModified() const
{
    // Linked documents never count as modified here. An embedded copy counts only while it still
    // exists and its time or size differs from the baseline.
    if (!embedded || !copyDir)
        return false;
    const QFileInfo info(openPath);
    return info.exists() && (info.lastModified() != copyTime || info.size() != copySize);
}

// Returns 1 when nothing needed saving or the save succeeded, and 0 otherwise. The copy is read
// completely before the table is touched, so a read failure leaves the record unchanged. With
// keepModified true the baseline is not reset, so the document still counts as modified.
int TformOLEDoc::SaveDocument(bool keepModified)
{
    if (!IsModified())
        return 1;
    QString error;
    const std::optional<QByteArray> bytes = OutsideDocuments::ReadFile(openPath, error);
    if (!bytes) {
        ShowMessageBox(QStringLiteral("错误"), error, MessageKind::Error, MessageButton::OK);
        return 0;
    }
    if (!project)
        return 0;
    Table& table = *project->table;
    try {
        if (!table.Active())
            table.Open();
        table.SetFiltered(false);
        if (!table.FindKey(pt))
            throw TableError(QStringLiteral("没有定位到工作表节点。"));
        table.Edit();
        table.FieldByName(QStringLiteral("LinkResource")).SetBytes(*bytes);
        table.Post();
    } catch (const TableError& e) {
        // A pending edit is cancelled so the table is not left in edit state. A key that is not
        // found throws before Edit, so the table stays in Browse and nothing is cancelled.
        if (table.Active() && table.GetState() != Table::State::Browse)
            table.Cancel();
        ShowMessageBox(QStringLiteral("错误"), e.text(), MessageKind::Error, MessageButton::OK);
        return 0;
    }
    // Marking the project modified lets the project's own save persist the new field value.
    project->SetModified(true);
    lblSize->setText(QLocale::system().formattedDataSize(bytes->size()));
    if (!keepModified)
        RememberCopy();
    return 1;
}

void TformOLEDoc::closeEvent(QCloseEvent* event)
{
    // Cancel, or Yes followed by a failed save, keeps the window open. No closes it without
    // writing the copy back.
    if (IsModified()) {
        const MessageResult answer = ShowMessageBox(
            QStringLiteral("确认保存"), QStringLiteral("文档已经被修改，是否需要保存？"),
            MessageKind::Confirmation,
            MessageButton::Yes | MessageButton::No | MessageButton::Cancel);
        if (answer == MessageResult::Cancel ||
            (answer == MessageResult::Yes && SaveDocument(false) != 1)) {
            event->ignore();
            return;
        }
    }
    TformWithButton::closeEvent(event);
}
