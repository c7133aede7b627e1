// A sketch drawn into a worksheet cell through the real windows: the cell shows the picture,
// evaluation marks stay, and the drawing survives saving and reopening the project.
#include "Program.h"
#include "ProgramSteps.h"
#include "core/CellDrawingFile.h"
#include "core/Settings.h"
#include "drawing/TCanvasPanel.h"
#include "drawing/TFormDraw.h"
#include "drawing/TOpenGLPanel.h"
#include "platform/cell/CellDocument.h"
#include "platform/cellview/TCell.h"
#include "platform/picture/MetafilePlayer.h"
#include "platform/picture/PictureFormat.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnvironment.h"
#include "worksheet/TformDocument.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

const QString excavation = QStringLiteral("土方开挖检验批质量验收记录");
constexpr int b3Col = 1;
constexpr int b3Row = 2;

bool isRed(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) < 80 && qBlue(pixel) < 80;
}

// Draws a thick red line across the middle of the canvas with the line tool, then leaves
// with 保存退出.
int drawAcrossAndSave(TFormDraw& form)
{
    TOpenGLPanel* canvas = form.Canvas();
    canvas->Pen.Color = 0x0000FF;
    QTest::mouseClick(form.btnLine4, Qt::LeftButton);
    QTest::mouseClick(form.btnLine, Qt::LeftButton);
    const QPoint from(10, canvas->height() / 2);
    const QPoint to(canvas->width() - 10, from.y());
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), canvas->mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &move);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
    QTest::mouseClick(form.btnSaveExit, Qt::LeftButton);
    return form.result();
}

// Runs 即时作图 from the cell menu on (col, row) with step working the form.
void drawInto(TformDocument& window, int col, int row, const std::function<int(TFormDraw&)>& step)
{
    window.docCell->MoveToCell(col, row);
    ScriptedPrompt prompt;
    prompt.onDialog([&](QDialog& dialog) {
        auto* form = qobject_cast<TFormDraw*>(&dialog);
        if (!form) {
            ADD_FAILURE() << "not the drawing form";
            return 0;
        }
        return step(*form);
    });
    window.docCellMenuCommand(1211);
}

QByteArray pictureOf(TformDocument& window, int col, int row)
{
    CellDocument& doc = *window.docCell->document();
    const int index = doc.GetCellImageIndex(col, row, 0);
    return index >= 0 ? doc.book().pictures[size_t(index)].data : QByteArray();
}

} // namespace

TEST(CellDrawing, SketchInACellSurvivesSavingAndReopening)
{
    TestEnvironment::installLibrary();
    Settings().write(SettingKeys::ViewTipAtStart, false);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("二号楼.kpj"));
    QString drawingFile;
    {
        Program program;
        {
            ScriptedPrompt prompt;
            prompt.onDialog([](QDialog& dialog) {
                // The earthwork discipline holds the excavation template.
                const QList<QCheckBox*> boxes = dialog.findChildren<QCheckBox*>();
                for (int k = 0; k < boxes.size(); ++k) {
                    if (boxes[k]->isChecked() != (k == 0 || k == 2))
                        QTest::mouseClick(boxes[k], Qt::LeftButton, {},
                                          QPoint(6, boxes[k]->height() / 2));
                }
                return ScriptedPrompt::click(dialog, QStringLiteral("下一步(&N)"));
            });
            prompt.pressButton(QStringLiteral("确定(&O)"));
            ASSERT_TRUE(program.content->NewProject());
        }
        ProjectFile* project = program.content->ActiveProject();
        ASSERT_NE(project, nullptr);
        TformDocument* window = addFromTemplate(program, excavation);
        ASSERT_NE(window, nullptr);
        CellDocument& doc = *window->docCell->document();

        // Two cells with the circle mark.
        if (window->Judge().circleImageIndex < 0)
            window->LoadEvaluationMarks();
        const int circle = window->Judge().circleImageIndex;
        ASSERT_GE(circle, 0);
        const QByteArray circleBytes = doc.book().pictures[size_t(circle)].data;
        doc.SetCellImage(4, 8, 0, circle, 1, 1, 1);
        doc.SetCellImage(5, 8, 0, circle, 1, 1, 1);
        window->SetModified(false);

        drawInto(*window, b3Col, b3Row, drawAcrossAndSave);
        EXPECT_TRUE(window->IsModified());
        drawingFile = CellDrawingFile::Path(*project, window->pt, 0, QStringLiteral("B3"));
        EXPECT_TRUE(drawingFile.endsWith(QStringLiteral("!0!B3"))) << drawingFile.toStdString();
        ASSERT_TRUE(QFile::exists(drawingFile));

        // B3 shows a metafile of the sketch: red across its middle, white above.
        const QByteArray picture = pictureOf(*window, b3Col, b3Row);
        ASSERT_EQ(detectPictureFormat(picture), PictureFormat::Emf);
        ASSERT_TRUE(MetafilePlayer::isWellFormed(picture));
        const QSizeF size = MetafilePlayer::naturalSize(picture);
        QImage played(size.toSize(), QImage::Format_RGB32);
        played.fill(Qt::white);
        {
            QPainter painter(&played);
            ASSERT_TRUE(MetafilePlayer::play(picture, painter, QRectF(QPointF(), size)));
        }
        EXPECT_TRUE(isRed(played.pixel(played.width() / 2, played.height() / 2)));
        EXPECT_FALSE(isRed(played.pixel(played.width() / 2, played.height() / 4)));
        const QImage shown = window->docCell->grab().toImage();
        const QRect cell = window->docCell->cellRect(b3Col, b3Row);
        int redInCell = 0;
        for (int x = cell.left() + 2; x < cell.right() - 2; ++x)
            redInCell += isRed(shown.pixel(x, cell.center().y())) ? 1 : 0;
        EXPECT_GT(redInCell, cell.width() / 2);
        EXPECT_FALSE(isRed(shown.pixel(cell.center().x(), cell.top() + 1)));

        // Into one of the two marked cells: it gets a picture of its own, the other keeps
        // the circle.
        drawInto(*window, 4, 8, drawAcrossAndSave);
        EXPECT_NE(doc.GetCellImageIndex(4, 8, 0), circle);
        EXPECT_EQ(doc.GetCellImageIndex(5, 8, 0), circle);
        EXPECT_EQ(doc.book().pictures[size_t(circle)].data, circleBytes);

        // Drawing into B3 again opens its drawing and replaces the picture in place.
        const int b3Index = doc.GetCellImageIndex(b3Col, b3Row, 0);
        const int pictures = doc.GetImageCount();
        drawInto(*window, b3Col, b3Row, [](TFormDraw& form) {
            EXPECT_EQ(form.Canvas()->Shapes.size(), 1u);
            return drawAcrossAndSave(form);
        });
        EXPECT_EQ(doc.GetCellImageIndex(b3Col, b3Row, 0), b3Index);
        EXPECT_EQ(doc.GetImageCount(), pictures);

        ASSERT_EQ(window->SaveDocument(false), 1);
        ScriptedPrompt prompt;
        prompt.answerFile(path);
        ASSERT_EQ(project->Save(false), 1);
        ASSERT_EQ(project->Close(), 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Reopened in a fresh program: the drawing comes back from the project file.
    Program program;
    ASSERT_TRUE(program.content->OpenProject(path));
    ProjectFile* project = program.content->ActiveProject();
    ASSERT_NE(project, nullptr);
    TformDocument* window = reopen(program, excavation);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(
        QFile::exists(CellDrawingFile::Path(*project, window->pt, 0, QStringLiteral("B3"))));
    EXPECT_EQ(detectPictureFormat(pictureOf(*window, b3Col, b3Row)), PictureFormat::Emf);
    bool opened = false;
    drawInto(*window, b3Col, b3Row, [&opened](TFormDraw& form) {
        opened = form.Canvas()->Shapes.size() == 2u;
        QTest::mouseClick(form.btnCancel, Qt::LeftButton);
        return form.result();
    });
    EXPECT_TRUE(opened);
    EXPECT_FALSE(window->IsModified());
    ASSERT_EQ(project->Close(), 1);
}
