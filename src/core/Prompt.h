#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <optional>

class QDialog;
class QPrinter;
class QWidget;

// What a file or folder dialog asks for.
struct FileRequest
{
    QWidget* parent = nullptr;
    QString title;
    // Folder the dialog starts in, and the file name it proposes.
    QString directory;
    QString fileName;
    // As the system writes it: "资料管理工程文件(*.kpj)|*.kpj|所有文件(*.*)|*.*".
    QString filter;
    // Added to a typed name without extension; no dot.
    QString defaultSuffix;
    // Save dialogs ask before a file is replaced.
    bool overwritePrompt = true;

    // The filter in the toolkit's form: "a (*.kpj);;b (*)".
    QString nameFilters() const;
};

// A font together with the text colour chosen with it.
struct FontChoice
{
    QFont font;
    QColor color;
};

// Every modal interaction of the program goes through the current prompt: its forms
// (message boxes, questions, input boxes and every dialog), the file and folder dialogs
// and the colour and font dialogs. The program uses the real dialogs; a test installs a
// prompt that answers from a script and never waits for a person.
class Prompt
{
public:
    virtual ~Prompt() = default;

    // Shows a fully built dialog modally and returns its result code.
    virtual int exec(QDialog& dialog) = 0;
    // The chosen path(s); empty when the dialog was cancelled.
    virtual QString openFileName(const FileRequest& request) = 0;
    virtual QStringList openFileNames(const FileRequest& request) = 0;
    virtual QString saveFileName(const FileRequest& request) = 0;
    virtual QString existingDirectory(const FileRequest& request) = 0;
    // Empty when the dialog was cancelled.
    virtual std::optional<QColor> color(const QColor& initial, QWidget* parent,
                                        const QString& title) = 0;
    virtual std::optional<FontChoice> font(const FontChoice& initial, QWidget* parent,
                                           const QString& title) = 0;
    // The print dialog over printer, which it sets up; false when it was cancelled.
    virtual bool choosePrinter(QPrinter& printer, QWidget* parent) = 0;

    // The installed prompt, or the one that shows the real dialogs.
    static Prompt& current();
    // Installs a prompt (not owned; null restores the real dialogs) and returns the one
    // it replaces.
    static Prompt* install(Prompt* prompt);
};
