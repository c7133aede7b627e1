/*
 * Adds, edits and exports outside documents as nodes of the project tree. The static helpers map
 * between node types, kinds, extensions and names, and check files before they are linked or
 * embedded. The three commands act on the tree's current node through the project's table,
 * positioned by locate. Add and EditProperties take the resource from the dialog before the table
 * is touched, then write Type, Title and LinkResource in one Edit and Post. Export writes an
 * embedded document's stored bytes to a file the user picks.
 */
#include "navigator/OutsideDocuments.h"

#include "core/MessageBox.h"
#include "core/NodeTree.h"
#include "core/ProjectFile.h"
#include "core/Prompt.h"
#include "core/TformWithButton.h"
#include "navigator/TformLinkDoc.h"
#include "platform/paths/WholeFileWriter.h"
#include "platform/table/Field.h"
#include "platform/table/Table.h"
#include "platform/table/TableError.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>

namespace {

// Shown when the table cannot be positioned on a node's key.
const QString notLocated = QStringLiteral("没有定位到工作表节点。");

void fail(const QString& text, const QString& detail = {})
{
    ShowMessageBox(QStringLiteral("错误"), text, MessageKind::Error, MessageButton::OK, detail);
}

// Positions the table on key; the caller switches the filter off again.
bool locate(Table& table, double key)
{
    // A closed table is opened, and the filter is switched off so FindKey can reach records the
    // filter would hide.
    if (!table.Active())
        table.Open();
    table.SetFiltered(false);
    return table.FindKey(key);
}

} // namespace

// The embedded flag is the low bit of the offset and the kind the rest: kind 1 embedded gives
// FirstDocument + 3.
qint16 OutsideDocuments::TypeOf(int kind, bool embedded)
{
    return qint16(NodeType::FirstDocument + (embedded ? 1 : 0) + 2 * kind);
}

// Integer division drops the embedded bit: FirstDocument + 3 and FirstDocument + 2 both give kind
// 1.
int OutsideDocuments::KindOf(qint16 type)
{
    return (type - NodeType::FirstDocument) / 2;
}

int OutsideDocuments::KindOfFile(const QString& path)
{
    // QFileInfo::suffix is what follows the last dot, so "report.DOC" gives 0, "a.docx" gives 3
    // and "a.tar.txt" gives 2.
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (int kind = 0; kind < 3; ++kind) {
        if (suffix == Extension(kind))
            return kind;
    }
    return 3;
}

QString OutsideDocuments::Extension(int kind)
{
    switch (kind) {
    case 0:
        return QStringLiteral("doc");
    case 1:
        return QStringLiteral("xls");
    case 2:
        return QStringLiteral("txt");
    default:
        // Kind 3 and any kind out of range have no extension, which Export uses to leave a file
        // name as it is.
        return {};
    }
}

QString OutsideDocuments::KindName(int kind)
{
    switch (kind) {
    case 0:
        return QStringLiteral("MSWord文档");
    case 1:
        return QStringLiteral("MSExcel文档");
    case 2:
        return QStringLiteral("纯文本文档");
    default:
        return QStringLiteral("其他文档");
    }
}

std::optional<QByteArray> OutsideDocuments::ReadFile(const QString& path, QString& error)
{
    const QFileInfo info(path);
    // isFile is false for a missing file and for a directory; both give the "does not exist"
    // reason.
    if (!info.isFile()) {
        error = QStringLiteral("\"") + path + QStringLiteral("\"文件不存在！");
        return std::nullopt;
    }
    // The size is checked before opening, so a file known to be too large is never read.
    if (info.size() > maxEmbedded) {
        error = QStringLiteral("文件太大，不能嵌入。");
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("无法读取文件") + path;
        return std::nullopt;
    }
    // The size is checked again on what was read: the file may grow meanwhile.
    QByteArray bytes = file.read(maxEmbedded + 1);
    if (bytes.size() > maxEmbedded) {
        error = QStringLiteral("文件太大，不能嵌入。");
        return std::nullopt;
    }
    return bytes;
}

QString OutsideDocuments::LinkProblem(const QString& path, int kind)
{
    const QFileInfo info(path);
    // The checks run in this order and the first that fails gives the reason.
    if (!info.exists())
        return QStringLiteral("文件\"") + path + QStringLiteral("\"不存在！");
    // isFile follows a symbolic link, so a link to a regular file is caught by isSymLink.
    if (info.isSymLink() || !info.isFile())
        return QStringLiteral("\"") + path + QStringLiteral("\"不是普通文件，不能打开。");
    if (info.isExecutable())
        return QStringLiteral("\"") + path + QStringLiteral("\"是可执行文件，不能打开。");
    // Kind 3 accepts any extension; kinds 0 to 2 need the matching one, without regard to case.
    if (kind < 3 && KindOfFile(path) != kind)
        return QStringLiteral("\"") + path + QStringLiteral("\"的扩展名与文档类型不符，不能打开。");
    return {};
}

OutsideDocuments::OutsideDocuments(ProjectFile& project, const NodeTreeOptions& options,
                                   QWidget* parent)
    : project(project), options(options), parent(parent)
{
}

QTreeWidget* OutsideDocuments::tree() const
{
    // May be null; each command then does nothing and returns false.
    return project.TreeView();
}

std::optional<QByteArray> OutsideDocuments::Resource(const TformLinkDoc& dialog)
{
    const QString path = dialog.lbledtDocFile->text();
    // A linked document stores its path in the local 8-bit encoding, which EditProperties reads
    // back with fromLocal8Bit.
    if (!dialog.Embedded())
        return path.toLocal8Bit();
    QString error;
    std::optional<QByteArray> bytes = ReadFile(path, error);
    if (!bytes)
        fail(error);
    return bytes;
}

bool OutsideDocuments::Add()
{
    QTreeWidget* t = tree();
    // Without a current node there is nowhere to add the document.
    if (!t || !t->currentItem())
        return false;
    TformLinkDoc dialog(parent);
    if (Prompt::current().exec(dialog) != QDialog::Accepted)
        return false;
    // The file is read before anything is added.
    const std::optional<QByteArray> resource = Resource(dialog);
    if (!resource)
        return false;
    // The combo box index is taken as the kind, so its entries run in the kind order 0 to 3.
    const qint16 type = TypeOf(dialog.imgcbbFileType->currentIndex(), dialog.Embedded());
    Table& table = *project.table;
    // -1 stands for "no record yet": the cleanup below deletes a record only when InsertTreeRecord
    // has set a key.
    double key = -1;
    QTreeWidgetItem* node = nullptr;
    try {
        node = InsertTreeRecord(t, table, true, QStringLiteral("Title"), dialog.lbledtName->text(),
                                &key, type, -1, options);
        // A node or record that cannot be found again is treated as a table error, so the same
        // cleanup runs.
        if (!node || !locate(table, key))
            throw TableError(notLocated);
        table.Edit();
        table.FieldByName(QStringLiteral("Type")).SetInteger(type);
        table.FieldByName(QStringLiteral("LinkResource")).SetBytes(*resource);
        table.Post();
    } catch (const TableError& error) {
        // A document without its resource is no use: record and node go again.
        try {
            // A pending edit is cancelled first, since the record cannot be deleted while it is
            // being edited.
            if (table.Active() && table.GetState() != Table::State::Browse)
                table.Cancel();
            if (key >= 0 && locate(table, key))
                table.Delete();
        } catch (const TableError&) {
        }
        delete node;
        fail(QStringLiteral("发生错误，未能正确引入工作表,请与软件供应商联系。"), error.text());
        return false;
    }
    project.SetModified(true);
    return true;
}

bool OutsideDocuments::EditProperties()
{
    QTreeWidget* t = tree();
    QTreeWidgetItem* node = t ? t->currentItem() : nullptr;
    if (!node)
        return false;
    const NodeRec rec = GetNodeRec(node);
    Table& table = *project.table;
    if (!locate(table, rec.Pt)) {
        fail(notLocated);
        return false;
    }
    TformLinkDoc dialog(parent);
    const qint16 type = qint16(table.FieldByName(QStringLiteral("Type")).AsInteger());
    dialog.imgcbbFileType->setCurrentIndex(KindOf(type));
    dialog.SetEmbedded(IsEmbedded(type));
    dialog.lbledtName->setText(table.FieldByName(QStringLiteral("Title")).AsString());
    // Only a linked document's path is filled in; an embedded one's bytes are not turned back into
    // a path.
    if (!IsEmbedded(type))
        dialog.lbledtDocFile->setText(
            QString::fromLocal8Bit(table.FieldByName(QStringLiteral("LinkResource")).AsBytes()));
    if (Prompt::current().exec(dialog) != QDialog::Accepted)
        return false;
    const std::optional<QByteArray> resource = Resource(dialog);
    if (!resource)
        return false;
    // Its open window shows the old document: it closes first.
    TformWithButton* window = project.WindowOf(rec.Pt);
    // A window that refuses to close stops the command with the record unchanged.
    if (window && !window->CloseWindow())
        return false;
    const qint16 newType = TypeOf(dialog.imgcbbFileType->currentIndex(), dialog.Embedded());
    try {
        // The record is located again after the dialog and the window closing, so Edit acts on
        // this node's record.
        if (!locate(table, rec.Pt))
            throw TableError(notLocated);
        table.Edit();
        table.FieldByName(QStringLiteral("Type")).SetInteger(newType);
        table.FieldByName(QStringLiteral("Title")).SetString(dialog.lbledtName->text());
        table.FieldByName(QStringLiteral("LinkResource")).SetBytes(*resource);
        table.Post();
    } catch (const TableError& error) {
        if (table.Active() && table.GetState() != Table::State::Browse)
            table.Cancel();
        fail(error.text());
        return false;
    }
    // The node follows the record only after Post has succeeded; the image is chosen anew because
    // kind or embedding may have changed.
    NodeRec changed = rec;
    changed.Type = newType;
    SetNodeRec(node, changed);
    node->setText(0, dialog.lbledtName->text());
    if (const std::optional<int> image = NodeImageIndex(changed))
        SetNodeImage(node, *image, options.images);
    project.SetModified(true);
    return true;
}

bool OutsideDocuments::Export()
{
    QTreeWidget* t = tree();
    QTreeWidgetItem* node = t ? t->currentItem() : nullptr;
    if (!node)
        return false;
    Table& table = *project.table;
    if (!locate(table, GetNodeRec(node).Pt)) {
        fail(notLocated);
        return false;
    }
    const qint16 type = qint16(table.FieldByName(QStringLiteral("Type")).AsInteger());
    // A linked document has nothing stored to export, and the command returns false without a
    // message.
    if (!IsEmbedded(type))
        return false;
    const int kind = KindOf(type);
    FileRequest request;
    request.parent = parent;
    request.title = QStringLiteral("导出文档");
    request.fileName = table.FieldByName(QStringLiteral("Title")).AsString();
    static const QString filters[] = {QStringLiteral("word文档(*.doc)|*.doc|所有文件(*.*)|*.*"),
                                      QStringLiteral("Excel文档(*.xls)|*.xls|所有文件(*.*)|*.*"),
                                      QStringLiteral("纯文本文件(*.txt)|*.txt|所有文件(*.*)|*.*"),
                                      QStringLiteral("所有文件(*.*)|*.*")};
    // qBound keeps a kind out of range inside the array, falling back to "all files".
    request.filter = filters[qBound(0, kind, 3)];
    const QString extension = Extension(kind);
    // A title without the kind's extension gets it: kind 1 titled "Budget" is offered as
    // "Budget.xls", while "Budget.XLS" stays as it is.
    if (!extension.isEmpty() && QFileInfo(request.fileName).suffix().toLower() != extension)
        request.fileName += QLatin1Char('.') + extension;
    const QByteArray bytes = table.FieldByName(QStringLiteral("LinkResource")).AsBytes();
    const QString target = Prompt::current().saveFileName(request);
    // An empty name means the user cancelled.
    if (target.isEmpty())
        return false;
    // Written beside the target and renamed over it: a failure leaves the old file.
    WholeFileWriter out(target);
    if (!out.Save(bytes)) {
        fail(QStringLiteral("无法写入文件") + target, out.Reason());
        return false;
    }
    ShowMessageBox(QString(), QStringLiteral("成功导出文件。"), MessageKind::Information,
                   MessageButton::OK);
    return true;
}
