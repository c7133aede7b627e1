#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// "增加属性名称": the name of a new property, the drop-down list it offers, and whether it
// belongs to the current project only.
class TformAddProjectProperty : public QDialog
{
    Q_OBJECT

public:
    // rows: the names the property editor already shows; none of them may be taken again.
    explicit TformAddProjectProperty(QWidget* parent = nullptr, QStringList rows = {});

    QString PropertyName() const;
    // The chosen list; empty for free text.
    QString ListName() const;
    bool OnlyCurrentProject() const;

    QLabel* lblPropertyName = nullptr;
    QLineEdit* lbledtPropertyName = nullptr;
    QCheckBox* chkUseDropDown = nullptr;
    QLabel* lblList = nullptr;
    QComboBox* cbbDropDownList = nullptr;
    QToolButton* btnNewDropDownList = nullptr;
    QCheckBox* chkApplyOnlyCurrentProject = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void btnOKClick();
    void chkUseDropDownClick();
    bool Refuse(const QString& text);

    QStringList rows;
};
