/*
 * Builds on disk everything the worksheet tests need. There is a library table with one template
 * record and its T100.cll, and a PROJ table in a temporary work folder with one worksheet record
 * and its W5.cll. There is also a project file with two properties, a tree holding a group node
 * and the worksheet node, and circle and triangle mark pictures at five depths under img/. SetUp
 * creates the tables before it writes records and saves the documents. TearDown releases the
 * project before clearing the tree, which the project was given a pointer to.
 */
#pragma once

#include "../support/TestEnvironment.h"
#include "core/ProjectFile.h"
#include "core/Sysdatadef.h"
#include "platform/cell/CellDocument.h"
#include "platform/picture/WmfWriter.h"
#include "platform/table/Field.h"
#include "platform/table/Table.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

// A project with one worksheet (key 5, made from the library template 100) in a work
// folder, the template in the library, and the two mark pictures in img/.
class WorksheetFixture : public ::testing::Test
{
protected:
    // Keys used by both the table records and the tree nodes; the worksheet record's OriginPt
    // points at the template key.
    static constexpr double worksheetPt = 5;
    static constexpr double templatePt = 100;

    void SetUp() override
    {
        ASSERT_TRUE(work.isValid());
        const QString appDir = TestEnvironment::programDir();
        // lib is removed and recreated each run, so no template from an earlier run survives.
        libDir = appDir + QStringLiteral("/lib");
        QDir(libDir).removeRecursively();
        QDir().mkpath(libDir);
        QDir().mkpath(appDir + QStringLiteral("/img"));
        writeMarks(appDir + QStringLiteral("/img"));

        // The library table keyed and indexed on Pt, with the template's file name and a blob of
        // tips.
        Table::CreateTable(libDir, templateTableName,
                           {{QStringLiteral("Pt"), FieldType::Float},
                            {QStringLiteral("FileName"), FieldType::Text, 60},
                            {QStringLiteral("tips"), FieldType::Blob}},
                           {{QStringLiteral("Pt"), {QStringLiteral("Pt")}, true, true}});
        Table library(libDir, templateTableName);
        library.Open();
        library.Append();
        library.FieldByName(QStringLiteral("Pt")).SetFloat(templatePt);
        library.FieldByName(QStringLiteral("FileName")).SetString(QStringLiteral("T100"));
        library.FieldByName(QStringLiteral("tips")).SetBytes(QByteArray("钢筋检验批填写说明"));
        library.Post();
        library.Close();

        CellDocument templ;
        fillTemplate(templ);
        // SaveFile returns 1 on success, so setup stops here if the template cannot be written.
        ASSERT_EQ(templ.SaveFile(libDir + QStringLiteral("/T100.cll"), 0), 1);

        Table::CreateTable(work.path(), QStringLiteral("PROJ"),
                           {{QStringLiteral("Pt"), FieldType::Float},
                            {QStringLiteral("Fpt"), FieldType::Float},
                            {QStringLiteral("OriginPt"), FieldType::Float},
                            {QStringLiteral("Title"), FieldType::Text, 120},
                            {QStringLiteral("FileName"), FieldType::Text, 60},
                            {QStringLiteral("Type"), FieldType::Integer},
                            {QStringLiteral("Jj"), FieldType::Boolean},
                            {QStringLiteral("Deleted"), FieldType::Boolean},
                            {QStringLiteral("CreateTime"), FieldType::DateTime},
                            {QStringLiteral("ModifyTime"), FieldType::DateTime}},
                           {{QStringLiteral("Pt"), {QStringLiteral("Pt")}, true, true}});
        // The project is given the tree and opened on PROJ in the work folder, indexed by Pt,
        // before the record is appended.
        project = std::make_unique<ProjectFile>(nullptr, &tree);
        project->table->SetDatabaseName(work.path() + QLatin1Char('/'));
        project->table->SetTableName(QStringLiteral("PROJ"));
        project->table->SetIndexFieldNames(QStringLiteral("Pt"));
        project->table->Open();
        addRecord(worksheetPt, QStringLiteral("钢筋检验批"), QStringLiteral("W5"));
        project->SetFileName(work.filePath(QStringLiteral("工程.kpj")));
        project->SetProperty(QStringLiteral("工程名称"), QStringLiteral("滨江花园"));
        project->SetProperty(QStringLiteral("施工单位"), QStringLiteral("一建"));

        CellDocument sheet;
        fillTemplate(sheet);
        // The worksheet differs from its template: the company cell is locked and holds hand-typed
        // text unlike the project's 施工单位 property.
        sheet.SetCellNote(1, 3, 0, QStringLiteral("Type=施工单位\r\nLocked=true"));
        sheet.SetCellString(1, 3, 0, QStringLiteral("手写单位"));
        ASSERT_EQ(sheet.SaveFile(worksheetFile(), 0), 1);

        auto* root = new QTreeWidgetItem(&tree, {QStringLiteral("检验批")});
        // The root node's key 3210 is the Fpt every record gets, and the worksheet node names it
        // as parent and 100 as its template.
        SetNodeRec(root, NodeRec{3210, 0, 0, true, 1, false});
        node = new QTreeWidgetItem(root, {QStringLiteral("钢筋检验批")});
        SetNodeRec(node, NodeRec{worksheetPt, 3210, templatePt, true, 0, false});
    }

    void TearDown() override
    {
        // The project goes first because it holds a pointer to the tree.
        project.reset();
        tree.clear();
    }

    // Appends and posts one PROJ record under the group 3210, made from the template, with Jj set
    // and not deleted.
    void addRecord(double pt, const QString& title, const QString& fileName)
    {
        Table& table = *project->table;
        table.Append();
        table.FieldByName(QStringLiteral("Pt")).SetFloat(pt);
        table.FieldByName(QStringLiteral("Fpt")).SetFloat(3210);
        table.FieldByName(QStringLiteral("OriginPt")).SetFloat(templatePt);
        table.FieldByName(QStringLiteral("Title")).SetString(title);
        table.FieldByName(QStringLiteral("FileName")).SetString(fileName);
        table.FieldByName(QStringLiteral("Type")).SetInteger(0);
        table.FieldByName(QStringLiteral("Jj")).SetBoolean(true);
        table.FieldByName(QStringLiteral("Deleted")).SetBoolean(false);
        table.Post();
    }

    // The template: a grey heading row, cells bound to project properties, a measured value
    // with a maximum and one with a minimum.
    static void fillTemplate(CellDocument& doc)
    {
        // Six columns by ten rows, so every cell used below, up to column 5 and row 5, lies inside
        // the sheet.
        doc.SetCols(6, 0);
        doc.SetRows(10, 0);
        // Cell colours are set by palette index, so the grey is looked up in the document's
        // palette first.
        const int grey = doc.FindColorIndex(qRgb(0xc0, 0xc0, 0xc0), 1);
        const QStringList heads = {QStringLiteral("项目"), QStringLiteral("内容"),
                                   QStringLiteral("允许偏差"), QStringLiteral("实测")};
        for (int c = 0; c < heads.size(); ++c) {
            doc.SetCellString(c, 0, 0, heads[c]);
            doc.SetCellBackColor(c, 0, 0, grey);
        }
        doc.DrawGridLine(0, 0, 5, 6, 0, 1, -1);
        doc.SetCellString(0, 2, 0, QStringLiteral("工程名称"));
        // Type= notes bind a cell to the project property of that name.
        doc.SetCellNote(1, 2, 0, QStringLiteral("Type=工程名称"));
        doc.SetCellString(0, 3, 0, QStringLiteral("施工单位"));
        doc.SetCellNote(1, 3, 0, QStringLiteral("Type=施工单位"));
        doc.SetCellString(0, 4, 0, QStringLiteral("长度偏差"));
        doc.SetCellString(2, 4, 0, QStringLiteral("≤10"));
        // max=[..] and min=[..] notes give the limits that evaluation and auto fill read: columns
        // 3 to 5 of row 4 and columns 3 to 4 of row 5.
        doc.SetCellNote(3, 4, 0, QStringLiteral("max=[10]"));
        doc.SetCellNote(4, 4, 0, QStringLiteral("max=[10]"));
        doc.SetCellNote(5, 4, 0, QStringLiteral("max=[10]"));
        doc.SetCellString(0, 5, 0, QStringLiteral("保护层厚度"));
        doc.SetCellString(2, 5, 0, QStringLiteral("≥5"));
        doc.SetCellNote(3, 5, 0, QStringLiteral("min=[5]"));
        doc.SetCellNote(4, 5, 0, QStringLiteral("min=[5]"));
        doc.SetSheetLabel(0, QString());
    }

    static void writeMarks(const QString& folder)
    {
        // One circle and one triangle for each depth 1 to 5; the depth is in the file name.
        for (int depth = 1; depth <= 5; ++depth) {
            WmfWriter circle(QSize(20, 20));
            circle.setPen(Qt::red, 2);
            circle.setBrush(QColor());
            circle.drawEllipse(QRect(2, 2, 16, 16));
            writeFile(folder + QStringLiteral("/circle%1.wmf").arg(depth), circle.finish());
            WmfWriter triangle(QSize(20, 20));
            triangle.setPen(Qt::blue, 2);
            triangle.setBrush(QColor());
            triangle.drawPolygon(QPolygon({QPoint(10, 2), QPoint(18, 17), QPoint(2, 17)}));
            writeFile(folder + QStringLiteral("/sanjiao%1.wmf").arg(depth), triangle.finish());
        }
    }

    // ASSERT_TRUE in a void helper ends only this helper on failure, so the test continues without
    // the file.
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Returns empty when the file cannot be opened.
    static QByteArray readFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString worksheetFile() const { return work.filePath(QStringLiteral("W5.cll")); }

    QTemporaryDir work;
    QString libDir;
    QTreeWidget tree;
    QTreeWidgetItem* node = nullptr;
    std::unique_ptr<ProjectFile> project;
};
