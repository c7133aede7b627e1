#pragma once

#include "core/Prompt.h"
#include "support/RealDesktop.h"

#include <QAbstractButton>
#include <QDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <deque>
#include <functional>
#include <gtest/gtest.h>

// Answers the program's dialogs on a real desktop, in the order they come, for as long as
// it lives: each dialog runs its own modal loop as it does for a clerk, and its step runs
// inside that loop once the window manager has made the dialog the active window. The step
// works the dialog with real pointer and key events (RealDesktop); a dialog it leaves open
// fails the test and is rejected, so the test goes on.
class DesktopPrompt : public Prompt
{
public:
    using Step = std::function<void(QDialog&)>;

    DesktopPrompt() : m_previous(Prompt::install(this)) {}
    ~DesktopPrompt() override
    {
        Prompt::install(m_previous);
        if (!m_steps.empty() || !m_files.empty())
            ADD_FAILURE() << m_steps.size() + m_files.size()
                          << " dialog step(s) were never reached";
    }
    DesktopPrompt(const DesktopPrompt&) = delete;
    DesktopPrompt& operator=(const DesktopPrompt&) = delete;

    void onDialog(Step step) { m_steps.push_back({std::move(step), QString()}); }
    // The next dialog is the print dialog, with its printer set to print into pdf.
    void onPrinter(const QString& pdf, Step step) { m_steps.push_back({std::move(step), pdf}); }

    int exec(QDialog& dialog) override { return run(dialog); }
    bool choosePrinter(QPrinter& printer, QWidget* parent) override
    {
        if (!m_steps.empty() && !m_steps.front().pdf.isEmpty()) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(m_steps.front().pdf);
        }
        QPrintDialog dialog(&printer, parent);
        return run(dialog) == QDialog::Accepted;
    }
    // The next open-file dialog chooses path, as the clerk picks it there.
    void onOpenFile(const QString& path) { m_files.push_back(path); }

    QString openFileName(const FileRequest& request) override
    {
        if (m_files.empty())
            return unexpected(request);
        const QString path = m_files.front();
        m_files.pop_front();
        return path;
    }
    QStringList openFileNames(const FileRequest& request) override { return {unexpected(request)}; }
    QString saveFileName(const FileRequest& request) override { return unexpected(request); }
    QString existingDirectory(const FileRequest& request) override { return unexpected(request); }
    std::optional<QColor> color(const QColor&, QWidget*, const QString& title) override
    {
        ADD_FAILURE() << "unexpected colour dialog " << title.toStdString();
        return std::nullopt;
    }
    std::optional<FontChoice> font(const FontChoice&, QWidget*, const QString& title) override
    {
        ADD_FAILURE() << "unexpected font dialog " << title.toStdString();
        return std::nullopt;
    }

    // The button of dialog showing text, for the pointer to click.
    static QAbstractButton* button(QDialog& dialog, const QString& text)
    {
        for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
            if (button->text() == text && button->isVisible())
                return button;
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }

    int dialogsShown = 0;

private:
    struct Entry
    {
        Step step;
        QString pdf;
    };

    int run(QDialog& dialog)
    {
        const std::string title = dialog.windowTitle().toStdString();
        if (m_steps.empty()) {
            ADD_FAILURE() << "unexpected dialog " << title;
            return QDialog::Rejected;
        }
        Step step = std::move(m_steps.front().step);
        m_steps.pop_front();
        ++dialogsShown;
        QTimer::singleShot(0, &dialog, [&dialog, step, title] {
            if (const testing::AssertionResult active = RealDesktop::waitActive(&dialog))
                step(dialog);
            else
                ADD_FAILURE() << "dialog " << title << ": " << active.message();
            if (!RealDesktop::waitFor([&dialog] { return !dialog.isVisible(); })) {
                ADD_FAILURE() << "dialog " << title << " is still open";
                dialog.reject();
            }
        });
        return dialog.exec();
    }

    QString unexpected(const FileRequest& request)
    {
        ADD_FAILURE() << "unexpected file dialog " << request.title.toStdString();
        return {};
    }

    Prompt* m_previous;
    std::deque<Entry> m_steps;
    std::deque<QString> m_files;
};
