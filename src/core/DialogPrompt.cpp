#include "core/DialogPrompt.h"

#include "core/ChineseFileDialog.h"
#include "core/FontColorDialog.h"

#include <QColorDialog>
#include <QDialog>
#include <QPrintDialog>

namespace {

QStringList runFileDialog(const FileRequest& request, QFileDialog::FileMode mode,
                          QFileDialog::AcceptMode accept)
{
    ChineseFileDialog dialog(request, mode, accept);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

} // namespace

int DialogPrompt::exec(QDialog& dialog)
{
    // The modal loop serves events, a close request among them: a command that holds a
    // project across a dialog runs as a LongStep, and the main window refuses to close then.
    return dialog.exec();
}

QString DialogPrompt::openFileName(const FileRequest& request)
{
    const QStringList files =
        runFileDialog(request, QFileDialog::ExistingFile, QFileDialog::AcceptOpen);
    return files.value(0);
}

QStringList DialogPrompt::openFileNames(const FileRequest& request)
{
    return runFileDialog(request, QFileDialog::ExistingFiles, QFileDialog::AcceptOpen);
}

QString DialogPrompt::saveFileName(const FileRequest& request)
{
    return runFileDialog(request, QFileDialog::AnyFile, QFileDialog::AcceptSave).value(0);
}

QString DialogPrompt::existingDirectory(const FileRequest& request)
{
    return runFileDialog(request, QFileDialog::Directory, QFileDialog::AcceptOpen).value(0);
}

std::optional<QColor> DialogPrompt::color(const QColor& initial, QWidget* parent,
                                          const QString& title)
{
    // Qt's own dialog, which speaks the program's language whatever the desktop's.
    const QColor chosen =
        QColorDialog::getColor(initial, parent, title, QColorDialog::DontUseNativeDialog);
    return chosen.isValid() ? std::optional<QColor>(chosen) : std::nullopt;
}

std::optional<FontChoice> DialogPrompt::font(const FontChoice& initial, QWidget* parent,
                                             const QString& title)
{
    return FontColorDialog::ask(initial, parent, title, *this);
}

bool DialogPrompt::choosePrinter(QPrinter& printer, QWidget* parent)
{
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}
