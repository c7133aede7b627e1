#pragma once

#include "core/TformWithButton.h"

#include <QByteArray>
#include <QDateTime>
#include <functional>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTemporaryDir;
class Table;

// The window of an outside document. Word and Excel documents show their icon, title, file
// and size with a button "打开" that hands the file to the desktop's application: a linked
// file in place, an embedded one as a private copy that lives with the window and whose
// changes are saved back into the project. Text shows read-only; other kinds say they
// cannot be shown.
class TformOLEDoc : public TformWithButton
{
    Q_OBJECT

public:
    // Opens a file with the desktop's application; true when it was handed over.
    using Opener = std::function<bool(const QString& path)>;
    static void SetOpener(Opener opener);
    // Registers the window as the project's opener of Types 50 to 57.
    static void RegisterDocumentFactory();

    explicit TformOLEDoc(QWidget* owner = nullptr);
    ~TformOLEDoc() override;

    // Loads the record keyed key; false when there is none (the window stays empty).
    bool OpenDocumentRecord(Table& table, double key);

    bool IsModified() const override;
    void SetModified(bool value) override;
    int SaveDocument(bool keepModified) override;
    void btnOpenClick();

    // The file "打开" hands over: the private copy or the linked file; empty when none.
    QString DocumentFile() const { return openPath; }
    int Kind() const { return kind; }

    QWidget* pnlText = nullptr;
    // The panel's caption: why the document cannot be shown.
    QLabel* lblMessage = nullptr;
    QLabel* imgIcon = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblFile = nullptr;
    QLabel* lblSize = nullptr;
    QPushButton* btnOpen = nullptr;
    QPlainTextEdit* memo = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowMessage(const QString& text);
    void ShowFile(const QString& fileName, qint64 size);
    void ShowText(const QByteArray& bytes);
    void ShowText(const QString& text);
    // reason: the system's, when the copy could not be made.
    bool MakeCopy(const QByteArray& bytes, QString& reason);
    void RememberCopy();

    int kind = 3;
    bool embedded = false;
    QString openPath;
    std::unique_ptr<QTemporaryDir> copyDir;
    QDateTime copyTime;
    qint64 copySize = -1;
};
