/*
 * A Prompt that returns target for every save-file request and an empty or false answer for every
 * other dialog. Installed during project creation, it makes the save dialog resolve to a fixed
 * path without user input.
 */
#pragma once

#include "core/Prompt.h"

// Answers a save dialog with one fixed file and cancels everything else.
class BenchPrompt : public Prompt
{
public:
    explicit BenchPrompt(QString target) : target(std::move(target)) {}
    // Returns 0 for every dialog shown through exec.
    int exec(QDialog&) override { return 0; }
    QString openFileName(const FileRequest&) override { return {}; }
    QStringList openFileNames(const FileRequest&) override { return {}; }
    QString saveFileName(const FileRequest&) override { return target; }
    QString existingDirectory(const FileRequest&) override { return {}; }
    std::optional<QColor> color(const QColor&, QWidget*, const QString&) override { return {}; }
    std::optional<FontChoice> font(const FontChoice&, QWidget*, const QString&) override
    {
        return {};
    }
    bool choosePrinter(QPrinter&, QWidget*) override { return false; }

private:
    QString target;
};
