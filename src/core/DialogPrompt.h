/*
 * Answers the Prompt requests with real modal dialogs: file choices through ChineseFileDialog,
 * colours through Qt's non-native colour dialog, fonts through FontColorDialog and printers
 * through QPrintDialog. A cancelled file, colour or printer choice gives an empty result, nullopt
 * or false.
 */
#pragma once

#include "core/Prompt.h"

// The prompt of the running program: real modal dialogs.
class DialogPrompt : public Prompt
{
public:
    int exec(QDialog& dialog) override;
    QString openFileName(const FileRequest& request) override;
    QStringList openFileNames(const FileRequest& request) override;
    QString saveFileName(const FileRequest& request) override;
    QString existingDirectory(const FileRequest& request) override;
    std::optional<QColor> color(const QColor& initial, QWidget* parent,
                                const QString& title) override;
    std::optional<FontChoice> font(const FontChoice& initial, QWidget* parent,
                                   const QString& title) override;
    bool choosePrinter(QPrinter& printer, QWidget* parent) override;
};
