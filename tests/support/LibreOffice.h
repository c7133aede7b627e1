#pragma once

#include "support/LibreOfficeProfile.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// Reads workbooks through LibreOffice, which nobody here wrote. Each call is one run of
// LibreOffice, on a profile kept from earlier runs: give it every workbook a test needs.
namespace LibreOffice {

// Every formula recalculated when a workbook is loaded.
inline const QString recalculating = QStringLiteral(
    R"(<item oor:path="/org.openoffice.Office.Calc/Formula/Load">)"
    R"(<prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value></prop></item>)"
    "\n"
    R"(<item oor:path="/org.openoffice.Office.Calc/Formula/Load">)"
    R"(<prop oor:name="ODFRecalcMode" oor:op="fuse"><value>0</value></prop></item>)"
    "\n");

// Per workbook (file names of their own), as recalc.py gives it: its formula cells, each
// with its formula, the value the file holds and the value LibreOffice computes when it
// recalculates the workbook on loading it, its cells' values as openpyxl reads them, and the
// cells whose text carries a carriage return (cells.py):
// [{"file", "formulas": [{"sheet", "cell", "formula", "stored", "recalculated"}, ...],
//   "cells": {"sheet!A1": value, ...}, "carriageReturns": ["sheet!A1", ...]}, ...].
inline QJsonArray recalculate(const QStringList& paths)
{
    const LibreOfficeProfile profile(QStringLiteral("recalc"), recalculating);
    if (profile.folder().isEmpty()) {
        ADD_FAILURE() << "no LibreOffice profile";
        return {};
    }
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 QStringList{QStringLiteral(TOLVANE_TEST_SUPPORT "/recalc.py"), profile.folder()} +
                     paths);
    if (!python.waitForFinished(300000) || python.exitCode() != 0) {
        ADD_FAILURE() << "recalc.py: " << python.readAllStandardError().toStdString();
        return {};
    }
    profile.keep();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

// Prints workbooks (file names of their own) to PDF in folder work; the PDFs' paths, in the
// order of paths, or none when it failed.
inline QStringList toPdf(const QStringList& paths, const QString& work)
{
    const LibreOfficeProfile profile(QStringLiteral("print"), QString());
    if (profile.folder().isEmpty()) {
        ADD_FAILURE() << "no LibreOffice profile";
        return {};
    }
    const QString out = QDir(work).filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    QString program = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (program.isEmpty())
        program = QStringLiteral("/usr/bin/soffice");
    QProcess soffice;
    soffice.start(program,
                  QStringList{profile.argument(), QStringLiteral("--headless"),
                              QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                              QStringLiteral("pdf"), QStringLiteral("--outdir"), out} +
                      paths);
    const bool ran = soffice.waitForFinished(300000) && soffice.exitCode() == 0;
    QStringList pdfs;
    for (const QString& path : paths)
        pdfs << QDir(out).filePath(QFileInfo(path).completeBaseName() + ".pdf");
    for (const QString& pdf : pdfs) {
        if (!ran || !QFileInfo::exists(pdf)) {
            ADD_FAILURE() << "soffice: " << soffice.readAllStandardError().toStdString();
            return {};
        }
    }
    profile.keep();
    return pdfs;
}

} // namespace LibreOffice
