/*
 * Builds the property step of a new project: a two-column table and three buttons that close the
 * dialog with distinct codes. LoadDefinitions fills the table from the settings file. Lines reads
 * the table back as text once the dialog has closed.
 */
#include "navigator/ProjectPropertyPage.h"

#include "core/Settings.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

ProjectPropertyPage::ProjectPropertyPage(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formProjectProperty"));
    setWindowTitle(QStringLiteral("工程属性"));
    resize(408, 309);
    auto* layout = new QVBoxLayout(this);
    // The table starts with no rows. Column 0 holds the property name and column 1 its value.
    vlstedtProjectProp = new QTableWidget(0, 2, this);
    vlstedtProjectProp->setObjectName(QStringLiteral("vlstedtProjectProp"));
    vlstedtProjectProp->setHorizontalHeaderLabels(
        {QStringLiteral("工程属性"), QStringLiteral("属性内容")});
    vlstedtProjectProp->verticalHeader()->hide();
    vlstedtProjectProp->setColumnWidth(0, 129);
    vlstedtProjectProp->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(vlstedtProjectProp);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOK->setDefault(true);
    btnPreviewSetup = new QPushButton(QStringLiteral("上一步(&P)"), this);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    for (QPushButton* button : {btnOK, btnPreviewSetup, btnCancel})
        buttons->addWidget(button);
    layout->addLayout(buttons);
    // Closing through done with 1, 3 or 2 lets the caller tell OK, back and cancel apart. Escape
    // or the close box still ends through reject with 0.
    connect(btnOK, &QPushButton::clicked, this, [this] { done(1); });
    connect(btnPreviewSetup, &QPushButton::clicked, this, [this] { done(3); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
}

void ProjectPropertyPage::LoadDefinitions()
{
    const QStringList names =
        Settings().ini().readSection(QString::fromUtf8(SettingKeys::PropertyTypes));
    // Clearing first makes a second call replace the rows instead of appending to them; values
    // typed earlier are lost.
    vlstedtProjectProp->setRowCount(0);
    for (const QString& name : names) {
        const int row = vlstedtProjectProp->rowCount();
        vlstedtProjectProp->insertRow(row);
        auto* nameItem = new QTableWidgetItem(name);
        // Only the name column is read-only; the value column starts as an empty, editable item.
        nameItem->setFlags(nameItem->flags() & ~Qt::ItemIsEditable);
        vlstedtProjectProp->setItem(row, 0, nameItem);
        vlstedtProjectProp->setItem(row, 1, new QTableWidgetItem(QString()));
    }
}

QStringList ProjectPropertyPage::Lines() const
{
    QStringList lines;
    for (int row = 0; row < vlstedtProjectProp->rowCount(); ++row) {
        const QTableWidgetItem* name = vlstedtProjectProp->item(row, 0);
        const QTableWidgetItem* value = vlstedtProjectProp->item(row, 1);
        // A row with a name but no value item still yields a line with an empty value, for example
        // "Owner=".
        if (name && !name->text().isEmpty())
            lines << name->text() + QLatin1Char('=') + (value ? value->text() : QString());
    }
    return lines;
}
