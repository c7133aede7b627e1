/*
 * Sets up the application object and catches any exception that escapes an event handler. The
 * exception's text is shown in a critical message box, and event processing then carries on.
 */
#include "core/TolvaneApplication.h"

#include "core/InterfaceFont.h"
#include "core/MessageBox.h"
#include "core/ProgramIcon.h"
#include "platform/language/InterfaceLanguage.h"
#include "platform/table/TableError.h"

#include <exception>

TolvaneApplication::TolvaneApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    applyIdentity();
    InterfaceLanguage::install();
    InterfaceFont::install();
}

void TolvaneApplication::applyIdentity()
{
    setWindowIcon(ProgramIcon::icon());
}

bool TolvaneApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        // When the handler throws, the return value false means the event was not handled, and the
        // loop goes on with the next event.
        return QApplication::notify(receiver, event);
    } catch (...) {
        showException(currentExceptionText());
        return false;
    }
}

void TolvaneApplication::showException(const QString& text)
{
    ShowSystemMessageBox(text, title(), QMessageBox::Critical);
}

// This only works inside a catch block. The bare throw rethrows the exception being handled, and
// with none active the language calls std::terminate.
QString TolvaneApplication::currentExceptionText()
{
    try {
        throw;
    } catch (const TableError& error) {
        return error.text();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("程序发生了未知错误。");
    }
}
