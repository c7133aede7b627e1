// The drawing form through its real buttons: saving and exporting, the question when
// leaving, colours, fonts, line widths, zoom and the canvas menu.
#include "core/PromptAnswers.h"
#include "core/TolvaneApplication.h"
#include "drawing/DrawingFile.h"
#include "drawing/OGLLine.h"
#include "drawing/OGLTexture.h"
#include "drawing/ShapeMath.h"
#include "drawing/TCanvasPanel.h"
#include "drawing/TFormDraw.h"
#include "drawing/TFormGraphProperty.h"
#include "drawing/TOpenGLPanel.h"
#include "platform/picture/MetafilePlayer.h"
#include "platform/picture/PictureFormat.h"
#include "support/ScriptedPrompt.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <gtest/gtest.h>

namespace {

// Any file that cannot be opened reads as empty bytes, so a missing file compares equal to an
// empty QByteArray.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // An ASSERT inside a void helper stops only this helper; the calling test carries on and reads
    // whatever the file holds.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Adds a one-pixel line in the current pen colour. It marks the canvas modified so the form treats
// the drawing as changed, just as if the user had drawn it.
OGLShape* addLineShape(TFormDraw& form, QPoint a, QPoint b)
{
    TOpenGLPanel* canvas = form.Canvas();
    OGLShape* line = canvas->InsertBelowPinned(
        std::make_unique<OGLLine>(canvas->Context(), a, b, canvas->Pen.Color, 1));
    canvas->Modified = true;
    return line;
}

OGLTexture* addTextShape(TFormDraw& form, const QString& text, QPoint at)
{
    TOpenGLPanel* canvas = form.Canvas();
    // The cast assumes InsertBelowPinned hands back the shape just inserted, which here is an
    // OGLTexture.
    auto* shape = static_cast<OGLTexture*>(canvas->InsertBelowPinned(std::make_unique<OGLTexture>(
        canvas->Context(), text, at.x(), at.y(), 134, 0, -12, QStringLiteral("宋体"), 9, 0)));
    canvas->Modified = true;
    return shape;
}

// Shows the form as the program does and runs step on it while it is open; the form's
// result when it closed, -1 when it is still open.
int runForm(TFormDraw& form, ScriptedPrompt& prompt, const std::function<void()>& step)
{
    // Records, after the step, whether the dialog is still showing. A Cancel that keeps the form
    // open leaves exec's result meaningless, so -1 replaces it.
    bool open = false;
    prompt.onDialog([&](QDialog& dialog) {
        step();
        open = dialog.isVisible();
        return dialog.result();
    });
    // The form runs through Prompt::current(). The ScriptedPrompt then calls the handler above
    // with the form as the dialog, so step runs while the form is open.
    const int result = Prompt::current().exec(form);
    return open ? -1 : result;
}

// The next box is the question about unsaved changes, answered with button.
void answerQuestion(ScriptedPrompt& prompt, QMessageBox::StandardButton button)
{
    // Queues a handler for the next dialog, so it must be called before the click that raises the
    // question. It checks the text, title and the three buttons, then presses the chosen one.
    prompt.onDialog([button](QDialog& dialog) {
        auto* box = qobject_cast<QMessageBox*>(&dialog);
        if (!box) {
            ADD_FAILURE() << "not the question box";
            return 0;
        }
        EXPECT_EQ(box->text(), QStringLiteral("图形已经修改，是否需要保存？"));
        EXPECT_EQ(box->windowTitle(), TolvaneApplication::title());
        EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box->button(button)->click();
        return dialog.result();
    });
}

class TFormDrawTest : public ::testing::Test
{
protected:
    // Every test writes its files into this temporary directory; a failed directory aborts the
    // test before any file is touched.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    // One line drawn on a form that saves to "d" and to `picture`.
    void drawLine(TFormDraw& form, const char* picture = "p.emf") const
    {
        // The drawing file is "d" and the picture defaults to "p.emf" in the temporary directory.
        // The added line makes the form modified, so leaving asks the question.
        form.SetDrawingFileName(path("d"));
        form.SetExportFileName(path(picture));
        addLineShape(form, QPoint(10, 10), QPoint(80, 30));
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(TFormDrawTest, StartsAsTheUserExpects)
{
    TFormDraw form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("绘图"));
    EXPECT_EQ(form.size(), QSize(832, 564));
    // The form has no close button in its title bar; it is left through its own buttons.
    EXPECT_FALSE(form.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(form.btnSelect->isChecked());
    EXPECT_TRUE(form.btnLine1->isChecked());
    EXPECT_EQ(form.btnLine3->toolTip(), QStringLiteral("线宽３像素"));
    EXPECT_EQ(form.btnCrop->toolTip(), QStringLiteral("裁切（选中区域后，点右键确认裁剪）"));
    EXPECT_EQ(form.GetZoomFactor(), 1.0);
    EXPECT_EQ(form.GetExportKind(), ekNone);
    TOpenGLPanel* canvas = form.Canvas();
    EXPECT_EQ(canvas->BackColor, 0xFFFFFFu);
    EXPECT_EQ(canvas->Pen.Color, 0u);
    EXPECT_EQ(canvas->Pen.Width, 1);
    EXPECT_EQ(canvas->Font.Name, QStringLiteral("宋体"));
    EXPECT_EQ(canvas->Font.Size, 9);
    EXPECT_FALSE(form.actEditCut->isEnabled());
    EXPECT_FALSE(form.actEditCopy->isEnabled());
    EXPECT_FALSE(form.actEditPaste->isEnabled());
    EXPECT_EQ(form.actEditCut->shortcut(), QKeySequence(QStringLiteral("Ctrl+X")));
    EXPECT_EQ(form.actEditDelete->shortcut(), QKeySequence(Qt::Key_Delete));

    // Each tool button sets its tool; the line widths set the pen.
    const std::pair<QToolButton*, DrawTool> tools[] = {{form.btnText, dtText},
                                                       {form.btnLine, dtLine},
                                                       {form.btnRect, dtRectangle},
                                                       {form.btnCircel, dtEllipse},
                                                       {form.btnSemiCircle, dtSemiEllipse},
                                                       {form.btnCrop, dtCrop},
                                                       {form.btnZoom, dtZoom},
                                                       {form.btnSelect, dtSelect}};
    // Clicking each tool button in turn must leave its tool on the canvas. btnSelect comes last,
    // so the form ends in its starting tool.
    for (const auto& [button, tool] : tools) {
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(canvas->Tool, tool) << button->objectName().toStdString();
    }
    // The width buttons are exclusive: choosing 4 unchecks 1, and each click sets the pen width to
    // the button's number.
    QTest::mouseClick(form.btnLine4, Qt::LeftButton);
    EXPECT_EQ(canvas->Pen.Width, 4);
    EXPECT_FALSE(form.btnLine1->isChecked());
    QTest::mouseClick(form.btnLine2, Qt::LeftButton);
    EXPECT_EQ(canvas->Pen.Width, 2);
}

TEST_F(TFormDrawTest, ExportKindFollowsTheExtensionInAnyCase)
{
    // The extension picks the kind whatever its case. Only the file name's own suffix counts, so
    // "/t.emf/file" has none. An unknown suffix such as ".png" gives ekNone, like no suffix at
    // all.
    const std::pair<const char*, DrawingExportKind> cases[] = {
        {"/t/a.vsk", ekDrawingFile},
        {"/t/A.EMF", ekMetafile},
        {"/t/b.Wmf", ekMetafile},
        {"/t/c.bmp", ekBitmap},
        {"/t/d.BMP", ekBitmap},
        {"/t/plain", ekNone},
        {"", ekNone},
        {"/t.emf/file", ekNone},
        {"/t/e.png", ekNone},
    };
    TFormDraw form;
    for (const auto& [name, kind] : cases) {
        form.SetExportFileName(QString::fromUtf8(name));
        EXPECT_EQ(form.GetExportKind(), kind) << name;
    }
}

TEST_F(TFormDrawTest, SaveWritesTheDrawingAndThePictureOfItsKind)
{
    struct Case
    {
        const char* exportName;
        PictureFormat format; // Unknown: a drawing file
    };
    // A ".WMF" name still gets EMF content. A ".vsk" picture is a drawing file, and
    // detectPictureFormat reports Unknown for it.
    const Case cases[] = {{"p.emf", PictureFormat::Emf},
                          {"p.WMF", PictureFormat::Emf},
                          {"p.bmp", PictureFormat::Bmp},
                          {"p.vsk", PictureFormat::Unknown}};
    // A fresh form for each case keeps one case's saved state out of the next.
    for (const Case& c : cases) {
        TFormDraw form;
        addLineShape(form, QPoint(10, 10), QPoint(60, 40));
        form.SetDrawingFileName(path("drawing"));
        form.SetExportFileName(path(c.exportName));
        ASSERT_TRUE(form.Save()) << c.exportName;
        EXPECT_FALSE(form.Canvas()->Modified);
        EXPECT_TRUE(form.ExportSaved());
        const QByteArray picture = readFile(path(c.exportName));
        EXPECT_EQ(detectPictureFormat(picture), c.format) << c.exportName;
        if (c.format == PictureFormat::Emf) {
            EXPECT_TRUE(MetafilePlayer::isWellFormed(picture));
        }
        if (c.format == PictureFormat::Unknown) {
            // A drawing-file export is byte for byte the same as the drawing file itself.
            EXPECT_EQ(picture, readFile(path("drawing")));
        }
        // The drawing file always holds exactly what the canvas serialises, whatever the picture
        // kind.
        EXPECT_EQ(readFile(path("drawing")), form.Canvas()->SaveToBytes());
    }

    // Without an extension only the drawing file is written.
    TFormDraw form;
    addLineShape(form, QPoint(1, 1), QPoint(5, 5));
    form.SetDrawingFileName(path("only"));
    form.SetExportFileName(path("noext"));
    ASSERT_TRUE(form.Save());
    EXPECT_TRUE(QFile::exists(path("only")));
    EXPECT_FALSE(QFile::exists(path("noext")));
    EXPECT_FALSE(form.ExportSaved());
}

TEST_F(TFormDrawTest, LeavingAsksAboutUnsavedChangesEveryTime)
{
    struct Case
    {
        const char* how;
        QMessageBox::StandardButton answer;
        int result; // -1 still open
        bool saved;
    };
    // 退出, 取消, Esc and closing the window all ask the same question. Yes saves and accepts, No
    // leaves unsaved with Rejected, and Cancel keeps the form open, which runForm reports as -1.
    const Case cases[] = {
        {"退出", QMessageBox::Yes, QDialog::Accepted, true},
        {"退出", QMessageBox::No, QDialog::Rejected, false},
        {"退出", QMessageBox::Cancel, -1, false},
        {"取消", QMessageBox::Yes, QDialog::Accepted, true},
        {"取消", QMessageBox::No, QDialog::Rejected, false},
        {"Esc", QMessageBox::Cancel, -1, false},
        {"Esc", QMessageBox::No, QDialog::Rejected, false},
        {"close", QMessageBox::Yes, QDialog::Accepted, true},
        {"close", QMessageBox::Cancel, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.how) + " " + std::to_string(int(c.answer)));
        // Old files are removed first so that their existence shows whether this case saved.
        QFile::remove(path("d"));
        QFile::remove(path("p.emf"));
        TFormDraw form;
        drawLine(form);
        ScriptedPrompt prompt;
        const int result = runForm(form, prompt, [&] {
            // The answer is queued inside the step, before the leaving action raises the question.
            answerQuestion(prompt, c.answer);
            const QString how = QString::fromUtf8(c.how);
            if (how == QLatin1String("退出"))
                QTest::mouseClick(form.btnCopy, Qt::LeftButton);
            else if (how == QLatin1String("取消"))
                QTest::mouseClick(form.btnCancel, Qt::LeftButton);
            else if (how == QLatin1String("Esc"))
                QTest::keyClick(&form, Qt::Key_Escape);
            else
                form.close();
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(QFile::exists(path("d")), c.saved);
        EXPECT_EQ(form.ExportSaved(), c.saved);
    }

    // Nothing changed: leaving asks nothing.
    TFormDraw form;
    ScriptedPrompt prompt;
    // An unmodified form leaves with Rejected and raises no question, so nothing is queued on the
    // prompt.
    EXPECT_EQ(runForm(form, prompt, [&] { QTest::mouseClick(form.btnCopy, Qt::LeftButton); }),
              QDialog::Rejected);
}

TEST_F(TFormDrawTest, SaveWithoutLeavingClearsTheChangeAndStaysOpen)
{
    TFormDraw form;
    drawLine(form);
    ScriptedPrompt prompt;
    const int result = runForm(form, prompt, [&] {
        // btnSaveFile saves without leaving: the form stays visible and the change is cleared.
        QTest::mouseClick(form.btnSaveFile, Qt::LeftButton);
        EXPECT_TRUE(form.isVisible());
        EXPECT_FALSE(form.Canvas()->Modified);
        EXPECT_TRUE(QFile::exists(path("d")));
        // The toolbar's save, then 退出: nothing is asked after a save.
        addLineShape(form, QPoint(5, 50), QPoint(90, 50));
        // The second line is saved with the toolbar's btnSave. Leaving through 退出 then asks
        // nothing and ends with Rejected, the same result an unchanged form gives.
        QTest::mouseClick(form.btnSave, Qt::LeftButton);
        QTest::mouseClick(form.btnCopy, Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_TRUE(form.ExportSaved());
    TOpenGLPanel reread;
    ASSERT_TRUE(reread.LoadFromFile(path("d")));
    // The reread file holds both lines, so the second save wrote the whole drawing again.
    EXPECT_EQ(reread.Shapes.size(), 2u);
}

TEST_F(TFormDrawTest, FailedSaveKeepsTheFormOpenAndTheOldFiles)
{
    // Known old contents let the test see that a failed save overwrote nothing.
    writeFile(path("d"), QByteArray("old drawing"));
    writeFile(path("p.emf"), QByteArray("old picture"));
    {
        // The picture cannot be written: neither file changes.
        TFormDraw form;
        // "missing" is not a directory in the temporary folder, so the picture cannot be written.
        drawLine(form, "missing/p.emf");
        ScriptedPrompt prompt;
        QString message;
        const int result = runForm(form, prompt, [&] {
            // answerMessage catches the text of the message box the failed save shows.
            answerMessage(prompt, message);
            QTest::mouseClick(form.btnSaveExit, Qt::LeftButton);
        });
        // btnSaveExit does not close the form when saving fails, and the drawing stays modified.
        EXPECT_EQ(result, -1);
        EXPECT_EQ(message, QStringLiteral("图形没有保存。"));
        EXPECT_TRUE(form.Canvas()->Modified);
        EXPECT_FALSE(form.ExportSaved());
        EXPECT_EQ(readFile(path("d")), QByteArray("old drawing"));
    }
    {
        // The drawing file cannot be written after a good save: the picture no longer
        // stands for the saved drawing, and Yes to the question keeps the form open.
        TFormDraw form;
        drawLine(form);
        ASSERT_TRUE(form.Save());
        ASSERT_TRUE(form.ExportSaved());
        // After a good save, only the drawing path is made unwritable, so the picture on disk is
        // from the earlier drawing.
        form.SetDrawingFileName(path("missing/d"));
        addLineShape(form, QPoint(1, 1), QPoint(9, 9));
        ScriptedPrompt prompt;
        QString message;
        const int result = runForm(form, prompt, [&] {
            // Yes is queued first for the question and the message second for the failure that
            // follows. Both come from the one 取消 click.
            answerQuestion(prompt, QMessageBox::Yes);
            answerMessage(prompt, message);
            QTest::mouseClick(form.btnCancel, Qt::LeftButton);
        });
        EXPECT_EQ(result, -1);
        EXPECT_EQ(message, QStringLiteral("图形没有保存。"));
        EXPECT_FALSE(form.ExportSaved());
        EXPECT_TRUE(form.Canvas()->Modified);
    }
}

TEST_F(TFormDrawTest, ZoomButtonsActOnTheZoomInForce)
{
    TFormDraw form;
    form.show();
    TOpenGLPanel* canvas = form.Canvas();
    addLineShape(form, QPoint(10, 10), QPoint(100, 60));
    // Each zoom-in multiplies by 1.2, so two clicks give 1.2 × 1.2 = 1.44, and btnZoomBack returns
    // to exactly 1.
    QTest::mouseClick(form.btnZoomin, Qt::LeftButton);
    QTest::mouseClick(form.btnZoomin, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(canvas->GetShapeZoom(), 1.44);
    QTest::mouseClick(form.btnZoomBack, Qt::LeftButton);
    EXPECT_EQ(canvas->GetShapeZoom(), 1.0);
    QTest::mouseClick(form.btnZoomin, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(form.GetZoomFactor(), 1.2);

    // Steps that cancel out give 1 exactly, and the shapes are back where they were.
    QTest::mouseClick(form.btnZoomBack, Qt::LeftButton);
    // Twelve steps in and twelve out must land on exactly 1.0, not a rounded neighbour. Only then
    // does the line's end come back to (100, 60) exactly.
    for (int i = 0; i < 12; ++i)
        QTest::mouseClick(form.btnZoomin, Qt::LeftButton);
    for (int i = 0; i < 12; ++i)
        QTest::mouseClick(form.btnZoomout, Qt::LeftButton);
    EXPECT_EQ(canvas->GetShapeZoom(), 1.0);
    EXPECT_EQ(form.GetZoomFactor(), 1.0);
    const auto* line = static_cast<const OGLLine*>(canvas->Shapes.front().get());
    EXPECT_EQ(line->GetP2(), QPoint(100, 60));

    // A zoom the canvas refuses leaves the factor at the zoom in force; zooming out
    // starts from there.
    for (int i = 0; i < 20; ++i)
        QTest::mouseClick(form.btnZoomin, Qt::LeftButton);
    // 1.2 to the 20th power is about 38, more than the canvas accepts. The form's factor must
    // equal the zoom actually in force, not the requested one.
    const double top = canvas->GetShapeZoom();
    EXPECT_GT(top, 10.0);
    EXPECT_EQ(form.GetZoomFactor(), top);
    QTest::mouseClick(form.btnZoomout, Qt::LeftButton);
    // Zooming out after a refused step divides the zoom in force by 1.2, not the refused value.
    EXPECT_NEAR(canvas->GetShapeZoom(), top / 1.2, 1e-9);
    // The canvas is left unmodified at the end of the test.
    form.Canvas()->Modified = false;
}

TEST_F(TFormDrawTest, ColoursSwapAndFontsReachTheCanvas)
{
    TFormDraw form;
    TOpenGLPanel* canvas = form.Canvas();
    ScriptedPrompt prompt;
    // Colours reach the canvas with red in the low byte, so the chosen red QColor(255, 0, 0)
    // becomes 0x0000FF.
    prompt.answerColor(QColor(255, 0, 0));
    QTest::mouseClick(form.pnlForeColor, Qt::LeftButton);
    EXPECT_EQ(canvas->Pen.Color, 0x0000FFu);
    prompt.answerColor(QColor(0, 0, 255));
    QTest::mouseClick(form.pnlBgColor, Qt::LeftButton);
    EXPECT_EQ(canvas->BackColor, 0xFF0000u);
    // The background colour also reaches the shape context that new shapes are built with.
    EXPECT_EQ(canvas->Context().ShapeBackColor, 0xFF0000u);
    // Cancelled: the panel keeps its colour, which the canvas takes again.
    prompt.answerColor(std::nullopt);
    QTest::mouseClick(form.pnlForeColor, Qt::LeftButton);
    EXPECT_EQ(canvas->Pen.Color, 0x0000FFu);

    // lblExchange swaps pen and background: 0x0000FF and 0xFF0000 trade places.
    QTest::mouseClick(form.lblExchange, Qt::LeftButton);
    EXPECT_EQ(canvas->Pen.Color, 0xFF0000u);
    EXPECT_EQ(canvas->BackColor, 0x0000FFu);

    QFont chosen(QStringLiteral("黑体"), 14);
    chosen.setBold(true);
    prompt.answerFont(FontChoice{chosen, QColor(0, 128, 0)});
    QTest::mouseClick(form.pnlText, Qt::LeftButton);
    EXPECT_EQ(canvas->Font.Name, QStringLiteral("黑体"));
    EXPECT_EQ(canvas->Font.Size, 14);
    EXPECT_EQ(canvas->Font.Style, fsBold);
    EXPECT_EQ(canvas->FontColor, ShapeMath::FromQColor(QColor(0, 128, 0)));
    // Choosing a font changes only what is drawn next, so the drawing stays unmodified.
    EXPECT_FALSE(canvas->Modified);
    // The button shows the face in its own size, its caption whole.
    EXPECT_EQ(form.pnlText->font().family(), QStringLiteral("黑体"));
    EXPECT_TRUE(form.pnlText->font().bold());
    // pnlText shows the chosen face and boldness at the form's own point size, so a 14-point
    // choice does not overflow the button.
    EXPECT_EQ(form.pnlText->font().pointSizeF(), form.font().pointSizeF());
    EXPECT_LE(form.pnlText->fontMetrics().horizontalAdvance(form.pnlText->text()),
              form.pnlText->contentsRect().width());

    // Any other sender is a program error.
    QString message;
    answerMessage(prompt, message);
    // btnLine1Click accepts only the line-width buttons; calling it with btnSave as sender raises
    // the "程序错误！" message.
    form.btnLine1Click(form.btnSave);
    EXPECT_EQ(message, QStringLiteral("程序错误！"));
}

TEST_F(TFormDrawTest, CanvasMenuShowsWhatApplies)
{
    TFormDraw form;
    TOpenGLPanel* canvas = form.Canvas();
    // Builds the popup as a right click would, then reads which of cut, selected-font and property
    // are visible.
    const auto visible = [&form] {
        form.pmDrawPopup();
        return std::tuple(form.mnuDoCut->isVisible(), form.mnuSelectedFont->isVisible(),
                          form.mnuProperty->isVisible());
    };
    EXPECT_EQ(visible(), std::tuple(false, false, false));
    OGLShape* line = addLineShape(form, QPoint(10, 10), QPoint(50, 10));
    line->Selected = true;
    // A selected visible shape brings up the property item.
    EXPECT_EQ(visible(), std::tuple(false, false, true));
    addTextShape(form, QStringLiteral("标高"), QPoint(20, 40));
    // The font item appears once a visible text exists, even though this text is not selected.
    EXPECT_EQ(visible(), std::tuple(false, true, true));
    QTest::mouseClick(form.btnCrop, Qt::LeftButton);
    // The crop tool alone does not show cut; it needs the crop frame to be shown too.
    EXPECT_EQ(visible(), std::tuple(false, true, true));
    canvas->CropFrameShown = true;
    EXPECT_EQ(visible(), std::tuple(true, true, true));
    // A hidden text and a hidden selection do not count.
    for (auto& shape : canvas->Shapes)
        shape->Hidden = true;
    // Once every shape is hidden, only cut remains, because it depends on the crop frame and not
    // on shapes.
    EXPECT_EQ(visible(), std::tuple(true, false, false));
}

TEST_F(TFormDrawTest, FontCommandChangesTheSelectedTexts)
{
    TFormDraw form;
    OGLTexture* first = addTextShape(form, QStringLiteral("一"), QPoint(10, 10));
    OGLTexture* second = addTextShape(form, QStringLiteral("二"), QPoint(10, 40));
    OGLTexture* third = addTextShape(form, QStringLiteral("三"), QPoint(10, 70));
    second->Selected = true;
    third->Selected = true;
    // The third text starts at size 20, so the later check of 16 shows that the chosen size
    // replaced it.
    third->SetFontSize(20);
    form.Canvas()->Modified = false;

    ScriptedPrompt prompt;
    // A cancelled font dialog changes nothing and leaves the drawing unmodified.
    prompt.answerFont(std::nullopt);
    form.mnuSelectedFontClick();
    EXPECT_FALSE(form.Canvas()->Modified);

    QFont chosen(QStringLiteral("楷体"), 16);
    chosen.setItalic(true);
    prompt.answerFont(FontChoice{chosen, QColor(0, 0, 255)});
    form.mnuSelectedFontClick();
    EXPECT_TRUE(form.Canvas()->Modified);
    for (OGLTexture* text : {second, third}) {
        EXPECT_EQ(text->GetFontName(), QStringLiteral("楷体"));
        EXPECT_EQ(text->GetFontSize(), 16);
        EXPECT_EQ(text->GetFontStyle(), fsItalic);
        // The chosen blue QColor(0, 0, 255) is stored with red in the low byte, as 0xFF0000.
        EXPECT_EQ(text->GetTextColor(), 0xFF0000u);
    }
    // The unselected first text keeps its font name and size.
    EXPECT_EQ(first->GetFontName(), QStringLiteral("宋体"));
    EXPECT_EQ(first->GetFontSize(), 9);
}

TEST_F(TFormDrawTest, SelectAllSkipsHiddenShapes)
{
    TFormDraw form;
    OGLShape* shown = addLineShape(form, QPoint(10, 10), QPoint(50, 10));
    OGLShape* hidden = addLineShape(form, QPoint(10, 30), QPoint(50, 30));
    hidden->Hidden = true;
    form.actEditSelectAll->trigger();
    EXPECT_TRUE(shown->Selected);
    EXPECT_FALSE(hidden->Selected);
    // Selecting any visible shape enables cut and copy.
    EXPECT_TRUE(form.actEditCut->isEnabled());
    EXPECT_TRUE(form.actEditCopy->isEnabled());
}

TEST_F(TFormDrawTest, PropertyDialogPanelTakesTheChosenColour)
{
    TFormGraphProperty dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("图形属性"));
    EXPECT_EQ(dialog.LineWidth(), 1);
    ScriptedPrompt prompt;
    prompt.answerColor(QColor(10, 20, 30));
    QTest::mouseClick(dialog.pnlLineColor, Qt::LeftButton);
    EXPECT_EQ(dialog.LineColor(), QColor(10, 20, 30));
    // The panel's caption colour is the complement of its fill: 255−10, 255−20 and 255−30 give
    // (245, 235, 225).
    EXPECT_EQ(dialog.pnlLineColor->palette().color(QPalette::ButtonText), QColor(245, 235, 225));
    // rbWidth is indexed from zero, so rbWidth[2] stands for width 3.
    dialog.rbWidth[2]->click();
    EXPECT_EQ(dialog.LineWidth(), 3);
}

TEST_F(TFormDrawTest, PropertiesApplyLineColourAndWidthOnOk)
{
    TFormDraw form;
    auto* first = static_cast<OGLLine*>(addLineShape(form, QPoint(10, 10), QPoint(50, 10)));
    auto* other = static_cast<OGLLine*>(addLineShape(form, QPoint(10, 30), QPoint(50, 30)));
    first->Selected = true;
    form.Canvas()->Modified = false;
    ScriptedPrompt prompt;
    // Cancel runs first and must change nothing; OK then applies blue, stored as 0xFF0000, and
    // rbWidth[3], width 4. Only OK marks the drawing modified.
    for (const bool ok : {false, true}) {
        prompt.onDialog([ok](QDialog& d) {
            auto& dialog = dynamic_cast<TFormGraphProperty&>(d);
            EXPECT_EQ(dialog.LineWidth(), 1);
            dialog.SetLineColor(QColor(0, 0, 255));
            dialog.rbWidth[3]->click();
            return ScriptedPrompt::click(dialog, ok ? QStringLiteral("确定(&O)")
                                                    : QStringLiteral("取消(&C)"));
        });
        form.mnuProperty->trigger();
        EXPECT_EQ(first->GetPenColor(), ok ? 0xFF0000u : 0u);
        EXPECT_EQ(first->GetPenWidth(), ok ? 4.0f : 1.0f);
        EXPECT_EQ(form.Canvas()->Modified, ok);
    }
    // Only the selected line takes the new width.
    EXPECT_EQ(other->GetPenWidth(), 1.0f);
    // The width holds through zooming.
    form.Canvas()->SetZoom(2.0);
    form.Canvas()->SetZoom(1.0);
    EXPECT_EQ(first->GetPenWidth(), 4.0f);
}

// Pointer, keys and menus of the real form reach the canvas once each.
TEST_F(TFormDrawTest, EditCommandsAndMenusThroughTheForm)
{
    TFormDraw form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    TOpenGLPanel* canvas = form.Canvas();
    ScriptedPrompt prompt; // no question may come up

    QTest::mouseClick(form.btnLine, Qt::LeftButton);
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(20, 30));
    // The move is sent by hand so that it carries the held left button in its buttons, as a drag
    // does.
    QMouseEvent move(QEvent::MouseMove, QPointF(120, 30), canvas->mapToGlobal(QPointF(120, 30)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &move);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(120, 30));
    ASSERT_EQ(canvas->Shapes.size(), 1u);
    EXPECT_TRUE(canvas->Modified);

    QTest::mouseClick(form.btnSelect, Qt::LeftButton);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(70, 30));
    ASSERT_TRUE(canvas->Shapes[0]->Selected);
    EXPECT_TRUE(form.actEditCopy->isEnabled());
    EXPECT_FALSE(form.actEditPaste->isEnabled());
    QTest::keyClick(canvas, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(form.actEditPaste->isEnabled());
    QTest::keyClick(canvas, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(canvas->Shapes.size(), 2u);
    const auto* copy = static_cast<const OGLLine*>(canvas->Shapes[1].get());
    // The pasted copy is offset by (5, 5) from the original (20, 30).
    EXPECT_EQ(copy->GetP1(), QPoint(25, 35));

    // One Delete hides the pasted copy only.
    QTest::keyClick(canvas, Qt::Key_Delete);
    EXPECT_TRUE(canvas->Shapes[1]->Hidden);
    EXPECT_FALSE(canvas->Shapes[0]->Hidden);

    // The right press shows one menu: the canvas's items, then the form's.
    canvas->Shapes[0]->Selected = true;
    // A right press on the selected line builds one menu holding the canvas's items and the
    // form's.
    QTest::mousePress(canvas, Qt::RightButton, {}, QPoint(70, 30));
    ASSERT_TRUE(canvas->ShapeMenu);
    QStringList items;
    for (QAction* item : canvas->ShapeMenu->actions())
        items << item->text();
    // The menu is closed before the release so the test does not block on it.
    canvas->ShapeMenu->close();
    QTest::mouseRelease(canvas, Qt::RightButton, {}, QPoint(70, 30));
    EXPECT_TRUE(items.contains(QStringLiteral("通过当前点的图形有:")));
    EXPECT_TRUE(items.contains(QStringLiteral("属性(&R)")));
    // The crop item is absent because the select tool is in force, not the crop tool.
    EXPECT_FALSE(items.contains(QStringLiteral("裁剪(&T)")));

    // Escape in a text box drops the text and leaves the form alone.
    QTest::mouseClick(form.btnText, Qt::LeftButton);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(60, 120));
    ASSERT_TRUE(canvas->TextEditor && canvas->TextEditor->isVisible());
    QTest::keyClicks(canvas->TextEditor, QStringLiteral("abc"));
    // Escape in the text box drops the typed text without closing the form.
    QTest::keyClick(canvas->TextEditor, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(canvas->CountTexts(), 0);
    // The flag is reset so that the next step starts from an unmodified drawing.
    canvas->SetModified(false);

    // Text still in its box when the user leaves counts as a change.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(60, 160));
    ASSERT_TRUE(canvas->TextEditor && canvas->TextEditor->isVisible());
    QTest::keyClicks(canvas->TextEditor, QStringLiteral("xyz"));
    // Cancel to the question keeps the form open. The text left in its box is still committed, so
    // one text is counted.
    answerQuestion(prompt, QMessageBox::Cancel);
    QTest::mouseClick(form.btnCopy, Qt::LeftButton);
    EXPECT_EQ(canvas->CountTexts(), 1);
    EXPECT_TRUE(form.isVisible());
    canvas->SetModified(false);
}
