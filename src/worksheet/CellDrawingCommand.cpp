/*
 * Runs the in-place drawing command for the current cell. It locates the cell's drawing file,
 * keeps the old file for undo, and opens the drawing editor with an export path in a scratch
 * folder. If the export is a well-formed EMF, it either replaces the cell's picture in place or
 * adds a new image. The picture change and the file step are pushed in one undo group. A failure
 * before that group is reported and leaves the sheet unchanged.
 */
#include "worksheet/CellDrawingCommand.h"

#include "core/CellDrawingChange.h"
#include "core/CellDrawingFile.h"
#include "core/MessageBox.h"
#include "core/Prompt.h"
#include "core/TolvaneApplication.h"
#include "core/WorksheetStepFailure.h"
#include "drawing/TFormDraw.h"
#include "drawing/TOpenGLPanel.h"
#include "platform/cell/CellDocument.h"
#include "platform/cellview/TCell.h"
#include "platform/picture/MetafilePlayer.h"
#include "platform/picture/PictureFormat.h"
#include "worksheet/DocumentHost.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

// An unopenable file, bytes that are not EMF, and an EMF that MetafilePlayer rejects all return
// empty, so one empty check covers the three cases.
QByteArray ReadWellFormedEmf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (detectPictureFormat(bytes) != PictureFormat::Emf || !MetafilePlayer::isWellFormed(bytes))
        return {};
    return bytes;
}

void Tell(const QString& text, const QString& detail = {})
{
    ShowMessageBox(TolvaneApplication::title(), text, MessageKind::Error, MessageButton::OK,
                   detail);
}

} // namespace

bool CellDrawingCommand::Execute(DocumentHost& host, const ProjectFile& project, double pt,
                                 const QList<int>& markImages)
{
    TCell* cell = host.HostCell();
    if (!cell || !cell->document())
        return false;
    CellDocument& doc = *cell->document();
    const int col = cell->GetCurrentCol();
    const int row = cell->GetCurrentRow();
    const int sheet = doc.GetCurSheet();
    const QString drawing = CellDrawingFile::Path(project, pt, sheet, doc.CellToLabel(col, row));
    // The scratch folder and the exported picture in it are deleted when this function returns.
    const QTemporaryDir scratch;
    if (!scratch.isValid() || !QDir().mkpath(CellDrawingFile::Folder(project))) {
        Tell(QStringLiteral("无法建立绘图所需的文件夹。"));
        return false;
    }

    // What the editor writes over is kept for undo; where it cannot be, nothing is drawn.
    auto fileStep = std::make_unique<CellDrawingChange>(project, drawing);
    if (fileStep->LastFailure().Failed()) {
        WorksheetStepFailure::Tell(fileStep->LastFailure(),
                                   QStringLiteral("无法作图：单元格原来的绘图文件无法保留以备撤消，"
                                                  "工作表和绘图文件都没有改变。"));
        return false;
    }
    TFormDraw form(host.DialogParent());
    form.SetDrawingFileName(drawing);
    form.SetExportFileName(scratch.filePath(QStringLiteral("drawing.emf")));
    if (QFile::exists(drawing)) {
        QString error;
        if (!form.Canvas()->LoadFromFile(drawing, &error)) {
            Tell(QStringLiteral("单元格的绘图文件无法读取。"), error);
            return false;
        }
        form.Canvas()->SetZoom(1.0);
    }
    Prompt::current().exec(form);
    // The cell shows what was last saved, also when the user left without saving again.
    if (!form.ExportSaved())
        return false;
    const QString picture = form.GetExportFileName();
    if (ReadWellFormedEmf(picture).isEmpty()) {
        Tell(QStringLiteral("绘图没有生成图片，单元格未改变。"));
        return false;
    }
    // The picture and the drawing file are one undo step.
    const int current = doc.GetCellImageIndex(col, row, sheet);
    bool placed = false;
    cell->beginUndoGroup(QStringLiteral("即时作图"));
    // A picture shared with a mark or another cell is left untouched and a new image is added
    // instead, so the other users keep their look.
    if (current >= 0 && OwnsPicture(host, col, row, sheet, current, markImages)) {
        placed = cell->UpdateImage(current, picture) == 1;
    } else {
        cell->applySheet(
            sheet,
            [&] {
                const int index = doc.AddImage(picture);
                placed = index >= 0;
                if (placed)
                    doc.SetCellImage(col, row, sheet, index, 0, 2, 2);
            },
            QStringLiteral("即时作图"));
    }
    // The file step joins the group whether or not the picture was placed. Only a placed picture
    // marks the document modified and returns true.
    fileStep->Taken();
    cell->PushUndoStep(fileStep.release());
    cell->endUndoGroup();
    if (!placed)
        return false;
    host.SetModified(true);
    return true;
}

bool CellDrawingCommand::OwnsPicture(const DocumentHost& host, int col, int row, int sheet,
                                     int index, const QList<int>& markImages)
{
    if (markImages.contains(index))
        return false;
    const CellDocument& doc = *host.HostCell()->document();
    // Every cell of every sheet except the target is scanned, and the first other cell showing
    // index ends the search.
    for (int s = 0; s < doc.GetTotalSheets(); ++s) {
        for (int r = 0; r < doc.GetRows(s); ++r) {
            for (int c = 0; c < doc.GetCols(s); ++c) {
                if ((c != col || r != row || s != sheet) && doc.GetCellImageIndex(c, r, s) == index)
                    return false;
            }
        }
    }
    return true;
}
