#pragma once

#include <QApplication>

// The program's application object: the one place where an error that no command caught
// is shown to the user, after which the program keeps running.
class TolvaneApplication : public QApplication
{
    Q_OBJECT

public:
    TolvaneApplication(int& argc, char** argv);

    // The application title, the caption of the program's own system message boxes. It is
    // not the toolkit's display name, which the desktop would append to every window title.
    static QString title() { return QStringLiteral("岱衡施工资料管理系统2"); }
    // What the desktop shows of the program: its own icon on every window.
    static void applyIdentity();

    bool notify(QObject* receiver, QEvent* event) override;

    // Shows the text of an error that reached a boundary of the program.
    static void showException(const QString& text);
    // The text of the exception being handled, for a catch (...) block.
    static QString currentExceptionText();
};
