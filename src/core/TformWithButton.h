#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

class CellDocument;
class DhSpeedButton;
class ProjectFile;
class WholeFileBatch;

// Base of the windows that stand for one document of a project (worksheets and outside
// documents): the window's button in the main window's bottom bar, its project, title,
// record key and index in the project's document list.
//
// The worksheet window overrides the document operations below; the project reaches its
// windows only through them, so the core does not depend on the worksheet editor.
class TformWithButton : public QWidget
{
    Q_OBJECT

public:
    explicit TformWithButton(QWidget* owner = nullptr);
    ~TformWithButton() override;

    void SetDocIndex(int index) { docIndex = index; }

    // A worksheet window (TformDocument) rather than an outside document.
    virtual bool IsWorksheet() const { return false; }
    // A worksheet open for editing, which its save command saves; previews are not.
    virtual bool IsEditing() const { return false; }
    virtual bool IsModified() const { return false; }
    // Ends an entry still open in the window as Enter would, so that what was typed counts
    // before the window is asked whether it changed.
    virtual void FinishEntry() {}
    virtual void SetModified(bool) {}
    // Saves the document into the project's work folder: 1 saved (or nothing to save), 0
    // failed after telling the user. keepModified, a save the user did not ask for (an
    // auto-save), leaves the window marked modified and DiscardUnsaved going back to the
    // user's last save.
    virtual int SaveDocument(bool keepModified);
    // SaveDocument as one of many windows saved at once: batch syncs the folders their files
    // went to, once each, at its end.
    virtual int SaveDocumentWith(WholeFileBatch& batch, bool keepModified);
    // The user chose not to save: its file and what the window keeps beside it (a
    // worksheet's drawing files) go back to the state of the user's last save.
    virtual void DiscardUnsaved() {}
    // A discard whose close did not go ahead: what the window keeps beside its file follows
    // what it shows again. Its file stays as last saved.
    virtual void ResumeUnsaved() {}
    // Brings the window up, maximised, with its button pressed.
    virtual void ShowDocument();
    // The window takes the keyboard where it had it last: the clerk opened it to type.
    virtual void TakeKeyboard();
    // The worksheet's verdict as the window holds it, unsaved edits included: true when no
    // cell holds a failed test. None for windows that do not judge.
    virtual std::optional<bool> Verdict() const { return std::nullopt; }
    // The worksheet as shown, unsaved edits included; null for other documents and for a
    // worksheet whose edits the user refused (its file holds it again).
    virtual const CellDocument* WorksheetContent() const { return nullptr; }
    // The project's properties changed: a worksheet open for editing shows the new values.
    virtual void PropertiesChanged() {}
    // The document as its file would hold it now, unsaved edits included; empty when the
    // window cannot tell (its file is then current).
    virtual QByteArray CurrentData() { return {}; }
    // Loads the document's file again; false when it could not be loaded.
    virtual bool ReloadDocument() { return false; }
    // A new title for the window, its frame and its button; the caller lays the bar out again.
    void SetTitle(const QString& text);
    // The window's save command. With a sender (a menu item, a button, the auto-save timer) the
    // modified mark clears; without one the file is saved and the mark stays. With batch, as
    // one of many windows (SaveDocumentWith).
    virtual void docSaveActionExecute(QObject* sender, WholeFileBatch* batch = nullptr);

    // Closes the window through its MDI frame when it has one.
    bool CloseWindow();
    // Closes the window of a document that is being removed for good: a worksheet is not
    // put on the recent list as it closes.
    bool CloseForRemoval();

    QPointer<DhSpeedButton> docButton;
    ProjectFile* project = nullptr;
    QString title;
    double pt = 0;
    int docIndex = -1;

signals:
    // The window's commands changed state: the main window shows them anew while the window
    // is in front.
    void commandsChanged();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Whether the window closes because its document is removed for good.
    bool RemovedOnClose() const { return removedOnClose; }
    // Takes the window out of its project's list and its button out of the bottom bar.
    void ReleaseFromProject();

private:
    bool removedOnClose = false;
};
