#pragma once

#include <QDialog>
#include <QStringList>

class QPushButton;
class TframeProjProp;

// "工程属性", the second step of a new project: one row per property definition with an
// empty value to fill in. Closes with 1 (OK), 3 (back to the disciplines) or 2 (cancel);
// the rows survive going back and forth.
class TformProjectProperty : public QDialog
{
    Q_OBJECT

public:
    explicit TformProjectProperty(QWidget* parent = nullptr);

    void LoadDefinitions();
    // The new project's properties: every named row, empty values too.
    QStringList Lines() const;

    TframeProjProp* frmProjProp = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnPreviewSetup = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    // Tall enough for every row, as far as the screen allows.
    void fitRows();
};
