/*
 * Prints, previews and overlay-prints nodes of the project tree. Each command first gives a node
 * that has an open edit window to that window (handledByWindow). Otherwise it loads a private
 * CellDocument, turns it into a print document through printed and hands it to CellPrinter. Print
 * on a folder or template node asks TformPrintSelect which nodes below it to print, and
 * PrintSelection builds one job from them that loads each document only when it is reached. Status
 * text goes to the optional callback given at construction.
 */
#include "navigator/TreePrinting.h"

#include "core/BusyCursor.h"
#include "core/CellFilePassword.h"
#include "core/MessageBox.h"
#include "core/NodeTree.h"
#include "core/ProjectFile.h"
#include "core/Prompt.h"
#include "core/TolvaneApplication.h"
#include "navigator/PrintPreparation.h"
#include "navigator/TformPrintSelect.h"
#include "navigator/WorksheetReader.h"
#include "platform/cell/CellDocument.h"
#include "platform/cellprint/CellPrinter.h"
#include "platform/cellview/TCell.h"
#include "platform/table/Field.h"
#include "platform/table/Table.h"
#include "platform/table/TableError.h"
#include "worksheet/PrintStates.h"
#include "worksheet/TformDocument.h"
#include "worksheet/WorksheetPrintJob.h"

#include <QAction>
#include <QGuiApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTreeWidgetItem>
#include <optional>

namespace {

CellPrinter::ChoosePrinter chooser(QWidget* parent)
{
    // The printer choice goes through Prompt::current() rather than opening a QPrintDialog
    // directly.
    return [parent](QPrinter& printer) { return Prompt::current().choosePrinter(printer, parent); };
}

CellPrinter::ShowDialog shower()
{
    return [](QDialog& dialog) { return Prompt::current().exec(dialog); };
}

} // namespace

TreePrinting::TreePrinting(ProjectFile& project, QWidget* parent, Status status)
    : project(project), parent(parent), statusSink(std::move(status))
{
}

void TreePrinting::status(const QString& text, int progress) const
{
    // An empty Status function is allowed; the messages are then dropped.
    if (statusSink)
        statusSink(text, progress);
}

bool TreePrinting::handledByWindow(double pt, bool preview) const
{
    for (const auto& window : project.Documents()) {
        // Null entries in the window list are skipped.
        if (!window || window->pt != pt)
            continue;
        auto* document = qobject_cast<TformDocument*>(window.data());
        // A window in any other mode than 1 still counts as handled, so nothing is printed for
        // that node. Only a mode 1 window runs its print or preview action.
        if (document && document->GetMode() == 1) {
            QAction* action = preview ? document->docPrintPreview : document->docPrintAction;
            if (action)
                action->trigger();
        }
        return true;
    }
    return false;
}

QString TreePrinting::titleOf(double pt) const
{
    Table& table = *project.table;
    try {
        if (!table.Active())
            table.Open();
        // The filter is dropped so that FindKey can reach a record the navigator has filtered out.
        // It stays off after return.
        table.SetFiltered(false);
        if (table.FindKey(pt))
            return table.FieldByName(QStringLiteral("Title")).AsString();
    } catch (const TableError&) {
    }
    // When the record is missing or the table throws, the key itself is the title; pt 12 gives
    // "12".
    return QString::number(pt);
}

std::shared_ptr<CellDocument> TreePrinting::loadWorksheet(double pt) const
{
    auto doc = std::make_shared<CellDocument>();
    const WorksheetReader reader(project);
    // Read fills doc or returns a different document, such as an open window's, and returns null
    // when it finds nothing.
    const CellDocument* source = reader.Read(pt, *doc);
    if (!source)
        return nullptr;
    // An open window's document is printed from a copy: the window keeps its own.
    if (source != doc.get())
        doc->copyContent(*source);
    doc->closefile();
    // Property cells are filled through the project's properties by name.
    PrintPreparation::PrepareForPrint(
        *doc, [this](const QString& name) { return project.GetProperty(name); });
    return doc;
}

std::shared_ptr<CellDocument> TreePrinting::load(const Item& item) const
{
    if (!item.isTemplate)
        return loadWorksheet(item.pt);
    const QString file = WorksheetReader::TemplateFile(item.pt);
    auto doc = std::make_shared<CellDocument>();
    // OpenFile reports success with 1. An empty file name means no template file exists for that
    // pt.
    if (file.isEmpty() || doc->OpenFile(file, GetBuiltInCellPassword()) != 1)
        return nullptr;
    doc->closefile();
    CellRules::RefreshPropertyCells(
        *doc, [this](const QString& name) { return project.GetProperty(name); });
    return doc;
}

CellPrintJob::Document TreePrinting::printed(std::shared_ptr<CellDocument> doc,
                                             bool isTemplate) const
{
    CellPrintJob::Document result = CellPrintJob::documentOf(doc, CellPrintScope::allSheets());
    result.options.readOnlyColor = Qt::white;
    // Only templates print their cell backgrounds. Read-only cells get white as their colour.
    result.options.cellBackgrounds = isTemplate;
    result.options.hideCell = PrintStates::printFilter(*doc);
    WorksheetPrintJob::placeOnPaper(result.setup);
    result.setup.sheetOptions = 3;
    return result;
}

void TreePrinting::Print(const QTreeWidgetItem* node, bool showDeleted, const QList<QIcon>& images)
{
    const NodeRec rec = GetNodeRec(node);
    // A node with an open window is printed by that window, and this method returns.
    if (!node || handledByWindow(rec.Pt, false))
        return;
    if (rec.Type == NodeType::Worksheet) {
        std::shared_ptr<CellDocument> doc;
        {
            BusyCursor busy;
            doc = loadWorksheet(rec.Pt);
        }
        if (!doc) {
            ShowSystemMessageBox(QStringLiteral("没有定位到工作表节点。"),
                                 TolvaneApplication::title(), QMessageBox::Critical);
            return;
        }
        CellPrintJob job({printed(doc, false)});
        job.setCopies(doc->PrintGetPrintCopies());
        // The setup is built a second time from the same document. When the job counts no
        // documents, a default setup seeds the printer dialog instead.
        CellPrinter::print(job, job.count() ? printed(doc, false).setup : CellPrintSetup{},
                           chooser(parent));
        return;
    }
    if (rec.Type != NodeType::Folder && rec.Type != NodeType::TemplateNode)
        return;
    TformPrintSelect dialog(images, parent);
    try {
        dialog.FillTree(*project.table, rec.Pt, showDeleted);
    } catch (const TableError&) {
        // A table error while filling the selection tree ends the command silently.
        return;
    }
    if (Prompt::current().exec(dialog) != QDialog::Accepted)
        return;
    // All ticked kinds are collected here; PrintSelection then keeps only worksheets and
    // templates.
    PrintSelection(dialog.CollectChecked(true), dialog.ExceptTemplates(), dialog.Copies());
}

CellPrintJob::Status TreePrinting::PrintSelection(const std::vector<NodeRec>& chosen,
                                                  bool exceptTemplates, int copies)
{
    BusyCursor busy;
    std::vector<Item> items;
    for (const NodeRec& rec : chosen) {
        // Folders and other kinds among the chosen records are dropped, and templates are dropped
        // too when exceptTemplates is set.
        if (rec.Type == NodeType::Worksheet)
            items.push_back({rec.Pt, false, titleOf(rec.Pt)});
        else if (rec.Type == NodeType::TemplateNode && !exceptTemplates)
            items.push_back({rec.Pt, true, titleOf(rec.Pt)});
    }
    // With nothing to print, no printer dialog is shown and Nothing is returned.
    if (items.empty()) {
        status(QStringLiteral("就绪"), 0);
        return CellPrintJob::Status::Nothing;
    }
    // Every document keeps the place on paper its window prints it at.
    const auto setupOf = [](CellPrintJob::Document& document) {
        document.setup.usePageBreaks = true;
    };
    // The job calls this for index k when it reaches it. Returning nullopt makes the job skip k,
    // and the skipped indexes are listed by title at the end.
    CellPrintJob job(int(items.size()), [&](int k) -> std::optional<CellPrintJob::Document> {
        const std::shared_ptr<CellDocument> doc = load(items[size_t(k)]);
        if (!doc)
            return std::nullopt;
        CellPrintJob::Document document = printed(doc, items[size_t(k)].isTemplate);
        setupOf(document);
        return document;
    });
    job.setCopies(copies);

    // The first item is loaded separately to seed the printer dialog's setup. If it fails to load,
    // the default setup is used.
    CellPrintSetup first;
    if (const std::shared_ptr<CellDocument> doc = load(items.front())) {
        CellPrintJob::Document document = printed(doc, items.front().isTemplate);
        setupOf(document);
        first = document.setup;
    }
    // The progress box comes once the printer is chosen: nothing may cover the print
    // dialog. It blocks the windows until the job is done or cancelled.
    std::optional<QProgressDialog> progress;
    const CellPrinter::ChoosePrinter choose = chooser(parent);
    // The progress box is created only after the printer is chosen, so a cancelled printer dialog
    // never shows one.
    const auto chooseThenShowProgress = [&](QPrinter& printer) {
        if (!choose(printer))
            return false;
        progress.emplace(QStringLiteral("正在生成打印内容..."), QStringLiteral("取消"), 0, 100,
                         parent);
        progress->setObjectName(QStringLiteral("printProgress"));
        progress->setWindowTitle(QStringLiteral("正在打印"));
        progress->setWindowModality(Qt::WindowModal);
        // A minimum duration of 0 shows the box at once. With autoClose and autoReset off,
        // reaching 100 neither hides nor resets it, and wasCanceled stays readable.
        progress->setMinimumDuration(0);
        progress->setAutoClose(false);
        progress->setAutoReset(false);
        return true;
    };
    job.setProgress([&](int done, int total) {
        // Example: 3 of 4 documents done gives 75; a total of 0 gives 0 instead of dividing by
        // zero.
        const int percent = total > 0 ? done * 100 / total : 0;
        if (progress)
            progress->setValue(percent);
        status(QStringLiteral("正在生成打印内容...%1%").arg(percent), percent);
        // Returning false asks the job to stop. Before the box exists, the job always continues.
        return !progress || !progress->wasCanceled();
    });
    const CellPrintJob::Status result = CellPrinter::print(job, first, chooseThenShowProgress);
    // The box closes before any message box below is shown.
    progress.reset();
    if (result == CellPrintJob::Status::Printed)
        status(QStringLiteral("正在等待打印机打印完成"), 100);
    status(result == CellPrintJob::Status::Cancelled ? QStringLiteral("打印已取消")
           : result == CellPrintJob::Status::Failed  ? QStringLiteral("打印失败")
                                                     : QStringLiteral("就绪"),
           0);
    if (result == CellPrintJob::Status::Failed)
        ShowSystemMessageBox(QStringLiteral("打印失败：打印内容没能送到打印机或写入文件。"),
                             TolvaneApplication::title(), QMessageBox::Critical);
    if (!job.skipped().empty()) {
        QStringList names;
        for (const int k : job.skipped())
            names << items[size_t(k)].title;
        ShowMessageBox(QStringLiteral("提示"), QStringLiteral("以下工作表无法读取，没有打印："),
                       MessageKind::Warning, MessageButton::OK, names.join(QStringLiteral("\r\n")));
    }
    return result;
}

void TreePrinting::Preview(const QTreeWidgetItem* node)
{
    const NodeRec rec = GetNodeRec(node);
    if (!node || handledByWindow(rec.Pt, true))
        return;
    std::shared_ptr<CellDocument> doc;
    bool isTemplate = false;
    if (rec.Type == NodeType::TemplateNode) {
        // A template preview goes through load with an empty title, since the title is used only
        // for skipped-item messages.
        doc = load({rec.Pt, true, QString()});
        isTemplate = true;
    } else if (rec.Type == NodeType::Worksheet) {
        doc = loadWorksheet(rec.Pt);
    }
    // A preview that cannot be loaded ends silently, unlike Print, which shows a message.
    if (!doc)
        return;
    CellPrintJob::Document document = printed(doc, isTemplate);
    CellPrintJob job({document});
    CellPrinter::preview(job, document.setup, shower(), chooser(parent), parent);
}

void TreePrinting::Overlay(const QTreeWidgetItem* node)
{
    const NodeRec rec = GetNodeRec(node);
    if (!node || rec.Type != NodeType::Worksheet)
        return;
    auto doc = std::make_shared<CellDocument>();
    const WorksheetReader reader(project);
    const CellDocument* source = nullptr;
    try {
        // Here Read may throw a TableError; that case is treated like a worksheet that was not
        // found.
        source = reader.Read(rec.Pt, *doc);
    } catch (const TableError&) {
        source = nullptr;
    }
    if (!source) {
        ShowMessageBox(QString(), QStringLiteral("没有定位到节点。"), MessageKind::Confirmation,
                       MessageButton::Cancel | MessageButton::Ignore);
        return;
    }
    if (source != doc.get())
        doc->copyContent(*source);
    doc->closefile();
    // A worksheet never loaded in its window still has its template's labels unmarked.
    CellRules::MarkTemplateReadOnlyCells(*doc);
    WorksheetPrintJob(*doc, 1.0, parent).print(WorksheetPrintJob::Command::Overlay);
}
