/*
 * Builds and checks the dialog that collects an outside document's name, file, kind and way of
 * bringing it in (linked or embedded). The constructor lays the widgets out on a grid and connects
 * Browse, OK and Cancel. Browse fills in the path, sets the kind combo from the file through
 * OutsideDocuments::KindOfFile, and fills in the name only when the name is empty. OK accepts only
 * when the name is non-empty and the path is an existing regular file, so a caller that reads the
 * fields after an accepted exec() can rely on both.
 */
#include "navigator/TformLinkDoc.h"

#include "core/MessageBox.h"
#include "core/Prompt.h"
#include "navigator/OutsideDocuments.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

TformLinkDoc::TformLinkDoc(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formLinkDoc"));
    setWindowTitle(QStringLiteral("引入文档"));
    resize(419, 193);
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("文档名称："), this), 0, 0);
    lbledtName = new QLineEdit(this);
    lbledtName->setObjectName(QStringLiteral("lbledtName"));
    layout->addWidget(lbledtName, 0, 1, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("请选择需引入的文档："), this), 1, 0, 1, 3);
    lbledtDocFile = new QLineEdit(this);
    lbledtDocFile->setObjectName(QStringLiteral("lbledtDocFile"));
    layout->addWidget(lbledtDocFile, 2, 0, 1, 2);
    btnBrowse = new QPushButton(QStringLiteral("浏览"), this);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    layout->addWidget(btnBrowse, 2, 2);
    layout->addWidget(new QLabel(QStringLiteral("请选择文档的类型："), this), 3, 0);
    imgcbbFileType = new QComboBox(this);
    imgcbbFileType->setObjectName(QStringLiteral("imgcbbFileType"));
    // There is one standard icon for each of the four kinds 0 to 3, added in kind order. Combo
    // index i therefore stands for kind i, which btnBrowseClick relies on when it sets the index
    // straight from KindOfFile.
    const QStyle::StandardPixmap icons[] = {QStyle::SP_FileIcon, QStyle::SP_FileDialogDetailedView,
                                            QStyle::SP_FileDialogContentsView,
                                            QStyle::SP_FileLinkIcon};
    for (int kind = 0; kind < 4; ++kind)
        imgcbbFileType->addItem(style()->standardIcon(icons[kind]),
                                OutsideDocuments::KindName(kind));
    layout->addWidget(imgcbbFileType, 3, 1, 1, 2);
    auto* group = new QGroupBox(QStringLiteral("引入方式"), this);
    group->setObjectName(QStringLiteral("rgLinkType"));
    auto* way = new QHBoxLayout(group);
    rbLink = new QRadioButton(QStringLiteral("链接"), group);
    rbEmbed = new QRadioButton(QStringLiteral("嵌入"), group);
    // Linking is the default. The two radio buttons are sibling children of one group, so Qt keeps
    // them mutually exclusive.
    rbLink->setChecked(true);
    way->addWidget(rbLink);
    way->addWidget(rbEmbed);
    layout->addWidget(group, 4, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKBtn = new QPushButton(QStringLiteral("确定(&O)"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("取消(&C)"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons, 5, 0, 1, 3);
    connect(btnBrowse, &QPushButton::clicked, this, &TformLinkDoc::btnBrowseClick);
    connect(OKBtn, &QPushButton::clicked, this, &TformLinkDoc::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

bool TformLinkDoc::Embedded() const
{
    return rbEmbed->isChecked();
}

// Checking one button unchecks its sibling, so Embedded() afterwards returns exactly the value
// passed here.
void TformLinkDoc::SetEmbedded(bool embedded)
{
    (embedded ? rbEmbed : rbLink)->setChecked(true);
}

void TformLinkDoc::btnBrowseClick()
{
    FileRequest request;
    request.parent = this;
    request.title = QStringLiteral("请选择文档");
    // The filter is written as alternating label and pattern parts separated by "|", and the first
    // pair matches every file.
    request.filter = QStringLiteral("所有文档(*.*)|*.*|MSWord文档(*.doc)|*.doc|MSExcel文档(*.xls)|"
                                    "*.xls|纯文本文档(*.txt)|*.txt");
    // The path already in the field is passed to the picker as its starting file name.
    request.fileName = lbledtDocFile->text();
    const QString path = Prompt::current().openFileName(request);
    // An empty result means no file was chosen, and then the path, kind and name all stay as they
    // were.
    if (path.isEmpty())
        return;
    lbledtDocFile->setText(path);
    imgcbbFileType->setCurrentIndex(OutsideDocuments::KindOfFile(path));
    // The name is filled in only when it is empty, so a name typed before browsing survives. For
    // example, picking C:/docs/plan.txt with an empty name sets the name to "plan.txt".
    if (lbledtName->text().isEmpty())
        lbledtName->setText(QFileInfo(path).fileName());
}

void TformLinkDoc::OKBtnClick()
{
    // The name is checked first and gets the focus back. Returning early leaves the dialog open,
    // because accept() is never reached.
    if (lbledtName->text().isEmpty()) {
        ShowMessageBox(QStringLiteral("错误"), QStringLiteral("工作表档名称不能为空。"),
                       MessageKind::Error, MessageButton::OK);
        lbledtName->setFocus();
        return;
    }
    // isFile refuses both a missing path and a directory.
    if (!QFileInfo(lbledtDocFile->text()).isFile()) {
        ShowMessageBox(QStringLiteral("文件不存在"),
                       QStringLiteral("\"") + lbledtDocFile->text() +
                           QStringLiteral("\"文件不存在！"),
                       MessageKind::Error, MessageButton::OK);
        return;
    }
    accept();
}
