#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

// The values of a workbook's cells as openpyxl, which nobody here wrote, reads them
// (cells.py), by "sheet!A1"; empty when it cannot.
inline QJsonObject workbookCells(const QString& path)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(TOLVANE_TEST_SUPPORT "/cells.py"), path});
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << "cells.py: " << python.readAllStandardError().toStdString();
        return {};
    }
    const QJsonArray books = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    return books.isEmpty() ? QJsonObject()
                           : books[0].toObject()[QStringLiteral("cells")].toObject();
}
