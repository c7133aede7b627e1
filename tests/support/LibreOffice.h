#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QString>
#include <QStringList>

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

} // namespace LibreOffice
