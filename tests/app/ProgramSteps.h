#pragma once

#include "Program.h"
#include "core/NodeTree.h"
#include "core/TformInputQuery.h"
#include "support/ScriptedPrompt.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

// Steps a clerk takes in the program's tree: making a project, finding a node, adding a
// worksheet from a template and opening a worksheet again.

// 新建工程 with the disciplines of the given bits ticked and the properties left as offered;
// the new project, or null.
inline ProjectFile* makeProject(Program& program, const QSet<int>& disciplines)
{
    ScriptedPrompt prompt;
    prompt.onDialog([disciplines](QDialog& dialog) {
        const QList<QCheckBox*> boxes = dialog.findChildren<QCheckBox*>();
        for (int k = 0; k < boxes.size(); ++k) {
            if (boxes[k]->isChecked() != disciplines.contains(k))
                QTest::mouseClick(boxes[k], Qt::LeftButton, {}, QPoint(6, boxes[k]->height() / 2));
        }
        return ScriptedPrompt::click(dialog, QStringLiteral("下一步(&N)"));
    });
    prompt.pressButton(QStringLiteral("确定(&O)"));
    if (!program.content->NewProject())
        return nullptr;
    return program.content->ActiveProject();
}

// 新建工程 through the wizard: the disciplines of the bit mask ticked, the properties as
// proposed.
inline bool newProject(TformContent& content, int disciplines)
{
    ScriptedPrompt prompt;
    prompt.onDialog([disciplines](QDialog& dialog) {
        const QList<QCheckBox*> boxes = dialog.findChildren<QCheckBox*>();
        for (int k = 0; k < 18 && k < boxes.size(); ++k) {
            if (boxes[k]->isChecked() != bool((disciplines >> k) & 1))
                QTest::mouseClick(boxes[k], Qt::LeftButton, {}, QPoint(6, boxes[k]->height() / 2));
        }
        return ScriptedPrompt::click(dialog, QStringLiteral("下一步(&N)"));
    });
    prompt.onDialog(
        [](QDialog& dialog) { return ScriptedPrompt::click(dialog, QStringLiteral("确定(&O)")); });
    return content.NewProject();
}

// The node titled title; folders are opened until it shows.
inline QTreeWidgetItem* findNode(QTreeWidget* tree, const QString& title)
{
    for (int round = 0; round < 8; ++round) {
        const QList<QTreeWidgetItem*> found =
            tree->findItems(title, Qt::MatchExactly | Qt::MatchRecursive);
        if (!found.isEmpty())
            return found.first();
        tree->expandAll();
        QCoreApplication::processEvents();
    }
    return nullptr;
}

// Adds a worksheet from the template node title, named as the template, and returns its window.
inline TformDocument* addFromTemplate(Program& program, const QString& title)
{
    QTreeWidgetItem* node = findNode(program.tree(), title);
    if (!node) {
        ADD_FAILURE() << "no template node " << title.toStdString();
        return nullptr;
    }
    program.tree()->setCurrentItem(node);
    ProjectFile* project = program.content->ActiveProject();
    const size_t before = project->Documents().size();
    {
        ScriptedPrompt prompt;
        prompt.onDialog([](QDialog& dialog) {
            auto* form = qobject_cast<TformInputQuery*>(&dialog);
            return form ? ScriptedPrompt::click(dialog, form->OKBtn->text()) : 0;
        });
        program.content->ActionNewDoc->trigger();
    }
    if (project->Documents().size() != before + 1) {
        ADD_FAILURE() << "no worksheet window for " << title.toStdString();
        return nullptr;
    }
    return qobject_cast<TformDocument*>(project->Documents().back().data());
}

inline QTreeWidgetItem* worksheetNode(Program& program, const QString& title)
{
    findNode(program.tree(), title);
    for (QTreeWidgetItemIterator it(program.tree()); *it; ++it) {
        if ((*it)->text(0) == title && GetNodeRec(*it).Type == 0)
            return *it;
    }
    return nullptr;
}

inline TformDocument* reopen(Program& program, const QString& title)
{
    QTreeWidgetItem* node = worksheetNode(program, title);
    if (!node) {
        ADD_FAILURE() << "no worksheet " << title.toStdString();
        return nullptr;
    }
    ProjectFile* project = program.content->ActiveProject();
    return qobject_cast<TformDocument*>(project->OpenDocument(GetNodeRec(node).Pt, node, 0));
}
