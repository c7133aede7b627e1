#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

// A workbook as openpyxl, which nobody here wrote, reads it (cells.py): "cells", its cells'
// values by "sheet!A1", and "carriageReturns", the cells whose text carries a carriage return;
// empty when it cannot.
inline QJsonObject workbookRead(const QString& path)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(TOLVANE_TEST_SUPPORT "/cells.py"), path});
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << "cells.py: " << python.readAllStandardError().toStdString();
        return {};
    }
    const QJsonArray books = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    return books.isEmpty() ? QJsonObject() : books[0].toObject();
}

// The values of a workbook's cells as openpyxl reads them, by "sheet!A1".
inline QJsonObject workbookCells(const QString& path)
{
    return workbookRead(path)[QStringLiteral("cells")].toObject();
}
