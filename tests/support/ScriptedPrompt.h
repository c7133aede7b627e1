#pragma once

#include "core/Prompt.h"

#include <QAbstractButton>
#include <QDialog>
#include <QList>
#include <QPrinter>
#include <QTest>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <variant>

// Answers the program's modal interactions from a script, in the order they come, for as
// long as it lives. A dialog is shown without a modal loop and handed to its step, which
// works it through its real widgets and returns its result. A question that the script
// did not expect, or an answer that was never asked for, fails the test.
class ScriptedPrompt : public Prompt
{
public:
    using DialogStep = std::function<int(QDialog&)>;

    ScriptedPrompt() : m_previous(Prompt::install(this)) {}
    ~ScriptedPrompt() override
    {
        Prompt::install(m_previous);
        if (!m_steps.empty())
            ADD_FAILURE() << m_steps.size() << " scripted answer(s) were never asked for";
    }
    ScriptedPrompt(const ScriptedPrompt&) = delete;
    ScriptedPrompt& operator=(const ScriptedPrompt&) = delete;

    void onDialog(DialogStep step) { m_steps.emplace_back(std::move(step)); }
    // The next dialog: press the button with this text.
    void pressButton(const QString& text)
    {
        onDialog([text](QDialog& dialog) { return click(dialog, text); });
    }
    // The next file or folder dialog returns path; an empty path cancels it.
    void answerFile(const QString& path) { m_steps.emplace_back(QStringList{path}); }
    void answerFiles(const QStringList& paths) { m_steps.emplace_back(paths); }
    void answerColor(std::optional<QColor> color) { m_steps.emplace_back(color); }
    void answerFont(std::optional<FontChoice> font) { m_steps.emplace_back(font); }
    // The next print dialog prints into the PDF file pdf, copies times when copies > 0;
    // an empty path cancels it.
    void answerPrinter(const QString& pdf, int copies = 0)
    {
        m_steps.emplace_back(PrinterAnswer{pdf, copies});
    }
    void cancelPrinter() { answerPrinter(QString()); }

    // Clicks the visible button whose text is text and returns the dialog's result.
    static int click(QDialog& dialog, const QString& text)
    {
        for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
            if (button->text() == text && button->isVisible()) {
                QTest::mouseClick(button, Qt::LeftButton);
                return dialog.result();
            }
        }
        ADD_FAILURE() << "no button " << text.toStdString() << " in the dialog";
        return QDialog::Rejected;
    }

    int exec(QDialog& dialog) override
    {
        // Taken out of the script first: the step may open further dialogs.
        const std::optional<DialogStep> step =
            next<DialogStep>("dialog " + dialog.windowTitle().toStdString());
        if (!step)
            return QDialog::Rejected;
        ++dialogsShown;
        dialog.setResult(0);
        dialog.show();
        const int result = (*step)(dialog);
        dialog.hide();
        return result;
    }
    QString openFileName(const FileRequest& request) override { return files(request).value(0); }
    QStringList openFileNames(const FileRequest& request) override { return files(request); }
    QString saveFileName(const FileRequest& request) override { return files(request).value(0); }
    QString existingDirectory(const FileRequest& request) override
    {
        return files(request).value(0);
    }
    std::optional<QColor> color(const QColor&, QWidget*, const QString& title) override
    {
        return next<std::optional<QColor>>("colour dialog " + title.toStdString())
            .value_or(std::nullopt);
    }
    std::optional<FontChoice> font(const FontChoice&, QWidget*, const QString& title) override
    {
        return next<std::optional<FontChoice>>("font dialog " + title.toStdString())
            .value_or(std::nullopt);
    }

    bool choosePrinter(QPrinter& printer, QWidget*) override
    {
        ++printersChosen;
        const std::optional<PrinterAnswer> answer = next<PrinterAnswer>("print dialog");
        if (!answer || answer->pdf.isEmpty())
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(answer->pdf);
        if (answer->copies > 0)
            printer.setCopyCount(answer->copies);
        return true;
    }

    int dialogsShown = 0;
    int printersChosen = 0;
    QList<FileRequest> fileRequests;

private:
    struct PrinterAnswer
    {
        QString pdf;
        int copies = 0;
    };
    using Step = std::variant<DialogStep, QStringList, std::optional<QColor>,
                              std::optional<FontChoice>, PrinterAnswer>;

    // The next step, when it is of kind T.
    template <typename T>
    std::optional<T> next(const std::string& what)
    {
        if (m_steps.empty() || !std::holds_alternative<T>(m_steps.front())) {
            ADD_FAILURE() << "unexpected " << what;
            return std::nullopt;
        }
        T step = std::get<T>(std::move(m_steps.front()));
        m_steps.pop_front();
        return step;
    }

    QStringList files(const FileRequest& request)
    {
        fileRequests << request;
        const std::optional<QStringList> answer =
            next<QStringList>("file dialog " + request.title.toStdString());
        if (!answer || answer->value(0).isEmpty())
            return {};
        return *answer;
    }

    Prompt* m_previous;
    std::deque<Step> m_steps;
};
