#pragma once

#include <QDialog>
#include <QStringList>

class QPushButton;
class QTableWidget;

// The second step of a new project ("工程属性"): one row per property definition of the
// settings file, with an empty value to fill in. Closes with 1 (OK), 3 (back to the
// disciplines) or 2 (cancel); the rows survive going back and forth.
class ProjectPropertyPage : public QDialog
{
    Q_OBJECT

public:
    explicit ProjectPropertyPage(QWidget* parent = nullptr);

    // One row per key of [可用类型], in the section's order.
    void LoadDefinitions();
    // The rows as name=value lines, in row order; rows without a name are left out.
    QStringList Lines() const;

    QTableWidget* vlstedtProjectProp = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnPreviewSetup = nullptr;
    QPushButton* btnCancel = nullptr;
};
