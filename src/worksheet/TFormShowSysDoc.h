#pragma once

#include <QDialog>

#include <memory>

class QMenu;
class QPushButton;
class QTextEdit;
class QTreeWidget;
class QTreeWidgetItem;
class Table;

// "常用文档资料": the common documents of the library; the chosen text (the selection, or
// the whole document) is appended to the current cell.
class TFormShowSysDoc : public QDialog
{
    Q_OBJECT

public:
    // folder and name of the documents table; by default the library's "sysdoc.db".
    explicit TFormShowSysDoc(QWidget* owner = nullptr, const QString& folder = QString(),
                             const QString& name = QString());
    ~TFormShowSysDoc() override;

    // False when the table could not be read (ErrorText says why); the tree stays empty.
    bool Loaded() const { return loaded; }
    QString ErrorText() const { return errorText; }
    // Shows the document of the selected node.
    void ShowSelectedDocument();
    // The selected text, else the whole text.
    QString TextToInsert() const { return textToInsert; }
    void OKBtnClick();
    void pm1Popup();

    QTreeWidget* TreeView1 = nullptr;
    QTextEdit* redt1 = nullptr;
    QMenu* pm1 = nullptr;
    QAction* mnuCopy = nullptr;
    QAction* mnuSelectAll = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

private:
    void LoadDocTree(const QString& folder, const QString& name);
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::unique_ptr<Table> Table1;
    std::unique_ptr<Table> Table2;
    bool loaded = false;
    QString errorText;
    QString textToInsert;
};
