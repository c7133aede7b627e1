#pragma once

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <gtest/gtest.h>

// Reads workbooks through LibreOffice, which nobody here wrote.
namespace LibreOffice {

// Per workbook (file names of their own), as recalc.py gives it: its formula cells, each
// with its formula, the value the file holds and the value LibreOffice computes when it
// recalculates the workbook on loading it, and its cells' values as openpyxl reads them:
// [{"file", "formulas": [{"sheet", "cell", "formula", "stored", "recalculated"}, ...],
//   "cells": {"sheet!A1": value, ...}}, ...].
inline QJsonArray recalculate(const QStringList& paths)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 QStringList{QStringLiteral(TOLVANE_TEST_SUPPORT "/recalc.py")} + paths);
    if (!python.waitForFinished(300000) || python.exitCode() != 0) {
        ADD_FAILURE() << "recalc.py: " << python.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

// Prints a workbook to PDF in folder work, with a LibreOffice profile of its own there so
// that runs side by side do not meet; the PDF's path, empty when it failed.
inline QString toPdf(const QString& path, const QString& work)
{
    const QString profile = QDir(work).filePath(QStringLiteral("profile"));
    const QString out = QDir(work).filePath(QStringLiteral("out"));
    QDir().mkpath(profile);
    QDir().mkpath(out);
    QString program = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (program.isEmpty())
        program = QStringLiteral("/usr/bin/soffice");
    QProcess soffice;
    soffice.start(program, {QStringLiteral("-env:UserInstallation=") +
                                QUrl::fromLocalFile(profile).toString(),
                            QStringLiteral("--headless"), QStringLiteral("--norestore"),
                            QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                            QStringLiteral("--outdir"), out, path});
    const QString pdf = QDir(out).filePath(QFileInfo(path).completeBaseName() + ".pdf");
    if (!soffice.waitForFinished(300000) || soffice.exitCode() != 0 || !QFileInfo::exists(pdf)) {
        ADD_FAILURE() << "soffice: " << soffice.readAllStandardError().toStdString();
        return {};
    }
    return pdf;
}

} // namespace LibreOffice
