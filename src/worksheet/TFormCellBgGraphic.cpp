/*
 * A picture chooser dialog. A folder tree over the file system feeds SetFolder, which fills the
 * file list with that folder's picture files. Selecting a list item draws a scaled preview, and OK
 * accepts only when SelectedPath names an existing file. The folder stored by SetFolder is shared
 * by the list, SelectedPath and the preview. cbAutoSizeClick switches between automatic sizing,
 * which has its aspect-ratio box, and manual placement (placed or tiled, with positions),
 * disabling the other set. Style, Horizontal and Vertical read these choices back after the dialog
 * closes.
 */
#include "worksheet/TFormCellBgGraphic.h"

#include "core/MessageBox.h"
#include "core/TolvaneApplication.h"
#include "platform/picture/Picture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

constexpr int previewSize = 180;

} // namespace

TFormCellBgGraphic::TFormCellBgGraphic(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormCellBgGraphic"));
    setWindowTitle(QStringLiteral("设置单元格图片"));
    auto* layout = new QHBoxLayout(this);
    folders = new QFileSystemModel(this);
    // Directories only, without "." and "..", so the tree never shows files; files appear in the
    // list instead.
    folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    // An empty root path makes the model cover the file system from its top level.
    folders->setRootPath(QString());
    PTShellTree1 = new QTreeView(this);
    PTShellTree1->setObjectName(QStringLiteral("PTShellTree1"));
    PTShellTree1->setModel(folders);
    // Only column 0, the name, stays visible; the size, type and date columns are hidden.
    for (int c = 1; c < folders->columnCount(); ++c)
        PTShellTree1->hideColumn(c);
    PTShellTree1->header()->setVisible(false);
    layout->addWidget(PTShellTree1);
    PTShellList1 = new QListWidget(this);
    PTShellList1->setObjectName(QStringLiteral("PTShellList1"));
    layout->addWidget(PTShellList1);

    auto* side = new QVBoxLayout;
    auto* previewBox = new QGroupBox(QStringLiteral("图片预览区"), this);
    auto* previewLayout = new QVBoxLayout(previewBox);
    Image1 = new QLabel(previewBox);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(previewSize, previewSize);
    previewLayout->addWidget(Image1);
    side->addWidget(previewBox);
    cbAutoSize = new QCheckBox(QStringLiteral("自动调整图片大小"), this);
    cbAutoSize->setObjectName(QStringLiteral("cbAutoSize"));
    cbConstrainPorp = new QCheckBox(QStringLiteral("保持图片长宽比一致"), this);
    cbConstrainPorp->setObjectName(QStringLiteral("cbConstrainPorp"));
    // Disabled until automatic size is ticked, matching what cbAutoSizeClick sets.
    cbConstrainPorp->setEnabled(false);
    side->addWidget(cbAutoSize);
    side->addWidget(cbConstrainPorp);
    RadioGroup1 = new QGroupBox(QStringLiteral("图片位置"), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    auto* radios = new QVBoxLayout(RadioGroup1);
    rbPlaced = new QRadioButton(QStringLiteral("指定位置"), RadioGroup1);
    rbTiled = new QRadioButton(QStringLiteral("图片平铺"), RadioGroup1);
    rbPlaced->setChecked(true);
    radios->addWidget(rbPlaced);
    radios->addWidget(rbTiled);
    side->addWidget(RadioGroup1);
    horizontalPosition = new QComboBox(this);
    horizontalPosition->setObjectName(QStringLiteral("horizontalPosition"));
    horizontalPosition->addItems(
        {QStringLiteral("水平居左"), QStringLiteral("水平居中"), QStringLiteral("水平居右")});
    verticalPosition = new QComboBox(this);
    verticalPosition->setObjectName(QStringLiteral("verticalPosition"));
    verticalPosition->addItems(
        {QStringLiteral("垂直居上"), QStringLiteral("垂直居中"), QStringLiteral("垂直居下")});
    // Vertical starts on 垂直居中 (item 1); horizontal stays on item 0, 水平居左.
    verticalPosition->setCurrentIndex(1);
    side->addWidget(horizontalPosition);
    side->addWidget(verticalPosition);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    side->addLayout(buttons);
    side->addStretch();
    layout->addLayout(side);

    // OK goes through OKBtnClick rather than straight to accept, so a missing file is refused.
    connect(ok, &QPushButton::clicked, this, &TFormCellBgGraphic::OKBtnClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cbAutoSize, &QCheckBox::toggled, this, &TFormCellBgGraphic::cbAutoSizeClick);
    connect(PTShellList1, &QListWidget::itemSelectionChanged, this,
            &TFormCellBgGraphic::PTShellList1SelectItem);
    connect(PTShellTree1, &QTreeView::clicked, this,
            [this](const QModelIndex& index) { SetFolder(folders->filePath(index)); });
    resize(720, 420);
}

void TFormCellBgGraphic::SetFolder(const QString& path)
{
    folder = path;
    PTShellList1->clear();
    // Only these extensions are listed, sorted by name ignoring case.
    const QStringList files = QDir(path).entryList(
        {QStringLiteral("*.bmp"), QStringLiteral("*.gif"), QStringLiteral("*.jpg"),
         QStringLiteral("*.wmf"), QStringLiteral("*.emf"), QStringLiteral("*.jpeg")},
        QDir::Files, QDir::Name | QDir::IgnoreCase);
    PTShellList1->addItems(files);
    // An invalid index, for a path the model does not know, leaves the tree's selection as it was;
    // otherwise the tree follows a folder set from code.
    const QModelIndex index = folders->index(path);
    if (index.isValid())
        PTShellTree1->setCurrentIndex(index);
}

QString TFormCellBgGraphic::SelectedPath() const
{
    const QListWidgetItem* item = PTShellList1->currentItem();
    // A current item that has been deselected counts as no choice, as does an empty folder.
    if (folder.isEmpty() || !item || !item->isSelected())
        return {};
    return QDir(folder).filePath(item->text());
}

int TFormCellBgGraphic::Style() const
{
    return (cbAutoSize->isChecked() ? 1 : 0) + (cbConstrainPorp->isChecked() ? 2 : 0) +
           (rbTiled->isChecked() ? 4 : 0);
}

int TFormCellBgGraphic::Horizontal() const
{
    return horizontalPosition->currentIndex() + 1;
}

int TFormCellBgGraphic::Vertical() const
{
    return verticalPosition->currentIndex() + 1;
}

void TFormCellBgGraphic::PTShellList1SelectItem()
{
    const QString path = SelectedPath();
    // The preview is rebuilt white on each change, so a deselection leaves a blank box.
    QPixmap preview(Image1->size());
    preview.fill(Qt::white);
    if (!path.isEmpty()) {
        QPainter painter(&preview);
        const Picture picture = Picture::fromFile(path);
        const QSizeF size = picture.size();
        if (picture.isNull() || size.isEmpty()) {
            // A damaged or unknown file shows no picture.
            painter.drawText(preview.rect().center() - QPoint(10, 10), QStringLiteral("无预览图"));
        } else {
            // Shrinks to fit but never enlarges. Example: a 360×90 picture gives min(0.5, 2, 1) =
            // 0.5 and is drawn 180×45 at the top-left.
            const double scale = std::min({double(preview.width()) / size.width(),
                                           double(preview.height()) / size.height(), 1.0});
            picture.draw(painter, QRectF(QPointF(0, 0), size * scale));
        }
    }
    Image1->setPixmap(preview);
    // Records whether a path was behind the preview, including the 无预览图 case.
    Image1->setProperty("previewed", !path.isEmpty());
}

void TFormCellBgGraphic::cbAutoSizeClick()
{
    const bool automatic = cbAutoSize->isChecked();
    cbConstrainPorp->setEnabled(automatic);
    // Automatic size turns off every placement control, and manual placement turns off the
    // aspect-ratio box.
    RadioGroup1->setEnabled(!automatic);
    horizontalPosition->setEnabled(!automatic);
    verticalPosition->setEnabled(!automatic);
}

void TFormCellBgGraphic::OKBtnClick()
{
    const QString path = SelectedPath();
    // isFile also refuses a file removed since it was listed.
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        accept();
        return;
    }
    // The dialog stays open so another file can be chosen.
    ShowSystemMessageBox(QStringLiteral("请选择一个存在的文件。"), TolvaneApplication::title(),
                         QMessageBox::Critical);
}
