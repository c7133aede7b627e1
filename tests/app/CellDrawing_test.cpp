// A sketch drawn into a worksheet cell through the real windows: the cell shows the picture,
// evaluation marks stay, and the drawing survives saving and reopening the project.
#include "DrawingSteps.h"
#include "ProgramSteps.h"
#include "ProgramTest.h"
#include "core/CellDrawingFile.h"
#include "drawing/TCanvasPanel.h"
#include "drawing/TFormDraw.h"
#include "drawing/TOpenGLPanel.h"
#include "platform/cell/CellDocument.h"
#include "platform/cellview/TCell.h"
#include "platform/picture/MetafilePlayer.h"
#include "platform/picture/PictureFormat.h"
#include "support/ScriptedPrompt.h"
#include "worksheet/TformDocument.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using CellDrawing = ProgramTest;

} // namespace

TEST_F(CellDrawing, SketchInACellSurvivesSavingAndReopening)
{
    // The temporary folder holds the project file and is removed when the test ends, after the
    // second program has reopened it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("二号楼.kpj"));
    // The drawing path, the cell's label and its column and row are kept outside the first block,
    // so the reopened half can look up the same drawing.
    QString drawingFile;
    QString label;
    int col = 0;
    int row = 0;
    {
        {
            // This prompt answers the new-project dialog. It leaves exactly boxes 0 and 2 checked,
            // goes to the next page and confirms.
            ScriptedPrompt prompt;
            prompt.onDialog([](QDialog& dialog) {
                // The earthwork discipline holds the excavation template.
                const QList<QCheckBox*> boxes = dialog.findChildren<QCheckBox*>();
                // A box is clicked only when its state differs from the wanted one. For example, a
                // checked box 1 gives true != false and is clicked to untick it. The click at x =
                // 6 lands on the box's indicator.
                for (int k = 0; k < boxes.size(); ++k) {
                    if (boxes[k]->isChecked() != (k == 0 || k == 2))
                        QTest::mouseClick(boxes[k], Qt::LeftButton, {},
                                          QPoint(6, boxes[k]->height() / 2));
                }
                return ScriptedPrompt::click(dialog, QStringLiteral("下一步(&N)"));
            });
            prompt.pressButton(QStringLiteral("确定(&O)"));
            ASSERT_TRUE(program->content->NewProject());
        }
        ProjectFile* project = program->content->ActiveProject();
        ASSERT_NE(project, nullptr);
        TformDocument* window = addFromTemplate(*program, excavation);
        ASSERT_NE(window, nullptr);
        CellDocument& doc = *window->docCell->document();

        // The first of the three cells gets the sketch. The other two get the circle mark, to show
        // that drawing never touches a shared picture.
        const QList<QPoint> cells = plainCells(*window, 3);
        ASSERT_EQ(cells.size(), 3);
        col = cells[0].x();
        row = cells[0].y();
        // The label names the drawing file, both before and after the restart.
        label = doc.CellToLabel(col, row);

        // Two cells with the circle mark.
        if (window->Judge().circleImageIndex < 0)
            window->LoadEvaluationMarks();
        // The circle's picture index is loaded on demand, so a negative index here means the marks
        // could not be loaded.
        const int circle = window->Judge().circleImageIndex;
        ASSERT_GE(circle, 0);
        // These bytes are copied now so the test can later prove that the circle picture is
        // unchanged after drawing into a marked cell.
        const QByteArray circleBytes = doc.book().pictures[size_t(circle)].data;
        for (const QPoint marked : {cells[1], cells[2]})
            doc.SetCellImage(marked.x(), marked.y(), 0, circle, 1, 1, 1);
        // Clearing the flag lets the check after drawing show that the sketch alone marks the
        // window modified.
        window->SetModified(false);

        drawInto(*window, col, row, drawAcrossAndSave);
        EXPECT_TRUE(window->IsModified());
        // Path takes the project, the window's pt, the sheet index 0 and the cell label. The
        // expected suffix ties the file name to sheet 0 and the label.
        drawingFile = CellDrawingFile::Path(*project, window->pt, 0, label);
        EXPECT_TRUE(drawingFile.endsWith(QStringLiteral("!0!") + label))
            << drawingFile.toStdString();
        // On failure, the message lists the files that the drawing folder does hold.
        ASSERT_TRUE(QFile::exists(drawingFile)) << drawingFile.toStdString() << " in "
                                                << QDir(CellDrawingFile::Folder(*project))
                                                       .entryList(QDir::Files)
                                                       .join(u',')
                                                       .toStdString();

        // The cell shows a metafile of the sketch: red across its middle, white above.
        const QByteArray picture = pictureOf(*window, col, row);
        ASSERT_EQ(detectPictureFormat(picture), PictureFormat::Emf);
        ASSERT_TRUE(MetafilePlayer::isWellFormed(picture));
        // The metafile is played at its natural size onto a white image. The painter lives in its
        // own scope so it has finished before any pixel is read.
        const QSizeF size = MetafilePlayer::naturalSize(picture);
        QImage played(size.toSize(), QImage::Format_RGB32);
        played.fill(Qt::white);
        {
            QPainter painter(&played);
            ASSERT_TRUE(MetafilePlayer::play(picture, painter, QRectF(QPointF(), size)));
        }
        // The sketch's red stroke crosses the middle, so the centre is red and the point a quarter
        // of the way down is still white.
        EXPECT_TRUE(isRed(played.pixel(played.width() / 2, played.height() / 2)));
        EXPECT_FALSE(isRed(played.pixel(played.width() / 2, played.height() / 4)));
        // The grabbed cell view is scanned along the cell's middle row, skipping 2 pixels at each
        // edge. In a 100-pixel cell, more than 50 of those pixels must be red.
        const QImage shown = window->docCell->grab().toImage();
        const QRect cell = window->docCell->cellRect(col, row);
        int redInCell = 0;
        for (int x = cell.left() + 2; x < cell.right() - 2; ++x)
            redInCell += isRed(shown.pixel(x, cell.center().y())) ? 1 : 0;
        EXPECT_GT(redInCell, cell.width() / 2);
        // The pixel just below the cell's top edge must not be red.
        EXPECT_FALSE(isRed(shown.pixel(cell.center().x(), cell.top() + 1)));

        // Into one of the two marked cells: it gets a picture of its own, the other keeps
        // the circle.
        drawInto(*window, cells[1].x(), cells[1].y(), drawAcrossAndSave);
        // The marked cell gets a picture of its own, while the other marked cell keeps the circle
        // index and the circle's bytes are unchanged.
        EXPECT_NE(doc.GetCellImageIndex(cells[1].x(), cells[1].y(), 0), circle);
        EXPECT_EQ(doc.GetCellImageIndex(cells[2].x(), cells[2].y(), 0), circle);
        EXPECT_EQ(doc.book().pictures[size_t(circle)].data, circleBytes);

        // Drawing into the cell again opens its drawing and replaces the picture in place.
        const int cellIndex = doc.GetCellImageIndex(col, row, 0);
        const int pictures = doc.GetImageCount();
        drawInto(*window, col, row, [](TFormDraw& form) {
            // The form reopens with the one shape from the first sketch, and drawAcrossAndSave
            // then adds a second shape.
            EXPECT_EQ(form.Canvas()->Shapes.size(), 1u);
            return drawAcrossAndSave(form);
        });
        EXPECT_EQ(doc.GetCellImageIndex(col, row, 0), cellIndex);
        EXPECT_EQ(doc.GetImageCount(), pictures);

        // The worksheet is saved, then the project, with the file prompt answered with path.
        // Posting the deferred deletes destroys the closed windows before start() builds a new
        // program.
        ASSERT_EQ(window->SaveDocument(false), 1);
        ScriptedPrompt prompt;
        prompt.answerFile(path);
        ASSERT_EQ(project->Save(false), 1);
        ASSERT_EQ(project->Close(), 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Reopened in a fresh program: the drawing comes back from the project file.
    start();
    ASSERT_TRUE(program->content->OpenProject(path));
    ProjectFile* project = program->content->ActiveProject();
    ASSERT_NE(project, nullptr);
    TformDocument* window = reopen(*program, excavation);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(QFile::exists(CellDrawingFile::Path(*project, window->pt, 0, label)));
    EXPECT_EQ(detectPictureFormat(pictureOf(*window, col, row)), PictureFormat::Emf);
    bool opened = false;
    // After the restart the drawing must hold both strokes. Cancel closes the form without saving.
    drawInto(*window, col, row, [&opened](TFormDraw& form) {
        opened = form.Canvas()->Shapes.size() == 2u;
        QTest::mouseClick(form.btnCancel, Qt::LeftButton);
        return form.result();
    });
    EXPECT_TRUE(opened);
    // Opening and cancelling the drawing leaves the worksheet unmodified.
    EXPECT_FALSE(window->IsModified());
    ASSERT_EQ(project->Close(), 1);
}
