#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "引入文档": the name, file, kind and way (linked or embedded) of an outside document.
class TformLinkDoc : public QDialog
{
    Q_OBJECT

public:
    explicit TformLinkDoc(QWidget* parent = nullptr);

    bool Embedded() const;
    void SetEmbedded(bool embedded);

    void btnBrowseClick();
    void OKBtnClick();

    QLineEdit* lbledtName = nullptr;
    QLineEdit* lbledtDocFile = nullptr;
    QPushButton* btnBrowse = nullptr;
    QComboBox* imgcbbFileType = nullptr;
    QRadioButton* rbLink = nullptr;
    QRadioButton* rbEmbed = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
};
