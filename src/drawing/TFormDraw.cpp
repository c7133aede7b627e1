/*
 * Builds the drawing editor dialog around a canvas panel, and wires its tool bar, tool box, colour
 * and font panels, line-width buttons, edit actions and right-click menu to the canvas reached
 * through OGLPnl1. The form keeps its own colour and font state in foreColor, bgColor, textFont
 * and textColor, and copies it onto the canvas's pen, background and text font whenever a panel is
 * used. Saving writes the export picture chosen by SetExportFileName first and the drawing file
 * after it. The ways out of the dialog go through LeaveWithQuestion or a successful Save. The
 * constructor must create OGLPnl1 before the build steps, because they reach the canvas through
 * Canvas().
 */
#include "drawing/TFormDraw.h"

#include "core/InterfaceFont.h"
#include "core/MessageBox.h"
#include "core/Prompt.h"
#include "core/TolvaneApplication.h"
#include "drawing/OGLTexture.h"
#include "drawing/OGLTwoPointShape.h"
#include "drawing/ShapeMath.h"
#include "drawing/TCanvasPanel.h"
#include "drawing/TFormGraphProperty.h"
#include "drawing/TOpenGLPanel.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr uint8_t kGb2312Charset = 134;

QString AppTitle()
{
    return TolvaneApplication::title();
}

// The small pictures of the tool box, drawn rather than shipped.
QIcon ToolIcon(int tool)
{
    QPixmap picture(20, 20);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1.5));
    // Each tool gets a 20-pixel picture drawn with a 1.5-pixel antialiased pen; a tool without its
    // own case, such as dtZoom, falls to the default magnifier of a circle and a handle.
    switch (tool) {
    case dtSelect:
        painter.setBrush(Qt::black);
        painter.drawPolygon(QPolygon({QPoint(5, 2), QPoint(5, 16), QPoint(9, 12), QPoint(14, 13)}));
        break;
    case dtText:
        painter.setFont(QFont(QStringLiteral("Serif"), 12, QFont::Bold));
        painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("A"));
        break;
    case dtLine:
        painter.drawLine(3, 17, 17, 3);
        break;
    case dtRectangle:
        painter.drawRect(3, 5, 14, 10);
        break;
    case dtEllipse:
        painter.drawEllipse(2, 4, 16, 12);
        break;
    case dtSemiEllipse:
        // Arc angles are in sixteenths of a degree, so 180 * 16 is the upper half of an ellipse
        // whose box runs from 4 to 24; the line at 14, its centre height, closes the half as a
        // base.
        painter.drawArc(2, 4, 16, 20, 0, 180 * 16);
        painter.drawLine(2, 14, 18, 14);
        break;
    case dtCrop:
        painter.drawLine(6, 2, 6, 14);
        painter.drawLine(6, 14, 18, 14);
        painter.drawLine(2, 6, 14, 6);
        painter.drawLine(14, 6, 14, 18);
        break;
    default:
        painter.drawEllipse(3, 3, 10, 10);
        painter.drawLine(12, 12, 17, 17);
        break;
    }
    return QIcon(picture);
}

QIcon WidthIcon(int width)
{
    QPixmap picture(28, 12);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    // A flat cap stops the stroke exactly at its end points, so the four width samples differ only
    // in thickness.
    painter.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(2, 6, 26, 6);
    return QIcon(picture);
}

uint8_t StyleBits(const QFont& font)
{
    // The style byte is the OR of the four flags, so a bold italic font gives fsBold | fsItalic
    // and nothing else.
    return uint8_t((font.bold() ? fsBold : 0) | (font.italic() ? fsItalic : 0) |
                   (font.underline() ? fsUnderline : 0) | (font.strikeOut() ? fsStrikeOut : 0));
}

int PointSize(const QFont& font)
{
    // A font set in pixels reports no point size, so its pixel size is converted at 96 pixels to
    // 72 points (16 pixels gives 12 points); a font with neither size falls back to 9.
    if (font.pointSize() > 0)
        return font.pointSize();
    return font.pixelSize() > 0 ? int(std::lround(font.pixelSize() * 72.0 / 96.0)) : 9;
}

ShapeFont ToShapeFont(const QFont& font, uint8_t charset)
{
    // Height starts at 0 and is then set to the negative of ShapeFont::PixelSize for this size,
    // the same negative form the constructor's default font uses when it pairs size 9 with height
    // -12.
    ShapeFont shape{font.family(), 0, PointSize(font), StyleBits(font), charset};
    shape.Height = -shape.PixelSize();
    return shape;
}

QFont ToQFont(const QString& name, int pointSize, uint8_t style)
{
    QFont font(name);
    // A size below 1 is raised to 1 because QFont does not accept a point size of 0 or less.
    font.setPointSize(qMax(1, pointSize));
    font.setBold(style & fsBold);
    font.setItalic(style & fsItalic);
    font.setUnderline(style & fsUnderline);
    font.setStrikeOut(style & fsStrikeOut);
    return font;
}

} // namespace

TFormDraw::TFormDraw(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormDraw"));
    setWindowTitle(QStringLiteral("绘图"));
    // No close box: leaving goes through the buttons, which ask about unsaved changes.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFont(InterfaceFont::font(9));
    resize(832, 564);

    // OGLPnl1 comes first: the build steps below connect actions to Canvas(), which reads the
    // canvas through OGLPnl1.
    OGLPnl1 = new TCanvasPanel(this);
    OGLPnl1->setObjectName(QStringLiteral("OGLPnl1"));
    buildMenuAndActions();
    // The tool bar reuses the edit actions, so it is built after buildMenuAndActions has created
    // them.
    buildToolBar();
    buildToolBox();
    buildBottom();

    scbDraw = new QScrollArea(this);
    scbDraw->setWidgetResizable(true);
    // A resizable scroll area stretches the canvas panel to its viewport, and the panel lays out
    // its own bars within that size.
    scbDraw->setWidget(OGLPnl1);

    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    middle->addWidget(pnlToolBox);
    middle->addWidget(scbDraw, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tlbTop);
    layout->addLayout(middle, 1);
    // The bottom row is reached through its save button, whose parent is the row widget created in
    // buildBottom.
    layout->addWidget(btnSaveExit->parentWidget());

    TOpenGLPanel* canvas = Canvas();
    canvas->SetBackColor(ShapeMath::FromQColor(Qt::white));
    canvas->Pen.Color = ShapeMath::FromQColor(Qt::black);
    // Later font choices keep this charset, because pnlTextClick passes the canvas's current
    // Charset on.
    canvas->Font = ShapeFont{QStringLiteral("宋体"), -12, 9, 0, kGb2312Charset};
    canvas->FontColor = ShapeMath::FromQColor(Qt::black);
    connect(canvas, &TOpenGLPanel::editStateChanged, this, &TFormDraw::UpdateEditActions);
    // One right press, one menu: the canvas's shape items, then the form's that apply.
    canvas->OnShapeMenu = [this](QMenu& menu) {
        pmDrawPopup();
        bool separated = menu.isEmpty();
        for (QAction* item : pmDraw->actions()) {
            if (!item->isVisible())
                continue;
            if (!separated)
                menu.addSeparator();
            separated = true;
            menu.addAction(item);
        }
    };
    // A right press on the panel around the canvas shows only the form's menu, whose aboutToShow
    // runs pmDrawPopup first.
    OGLPnl1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(OGLPnl1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmDraw->popup(OGLPnl1->mapToGlobal(at)); });
    // The text font starts from the canvas font's name and size, with no style bits.
    textFont = ToQFont(canvas->Font.Name, canvas->Font.Size, 0);
    SetPanelColor(pnlForeColor, foreColor);
    SetPanelColor(pnlBgColor, bgColor);
    SetPanelColor(pnlText, textPanelColor);
    // Cut, copy and paste start enabled or disabled according to the canvas's current selection
    // and clipboard.
    UpdateEditActions();
}

TOpenGLPanel* TFormDraw::Canvas() const
{
    return OGLPnl1->GLPanel;
}

void TFormDraw::buildMenuAndActions()
{
    // Each action is added to the form with a window-wide shortcut, so its key works anywhere in
    // the dialog even when no menu shows it.
    const auto action = [this](const char* name, const QString& text, const QKeySequence& key) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        return a;
    };
    actEditCut = action("actEditCut", QStringLiteral("剪切(&t)"), QKeySequence::Cut);
    actEditCopy = action("actEditCopy", QStringLiteral("复制(&C)"), QKeySequence::Copy);
    actEditPaste = action("actEditPaste", QStringLiteral("粘贴(&P)"), QKeySequence::Paste);
    actEditSelectAll =
        action("actEditSelectAll", QStringLiteral("全选(&A)"), QKeySequence::SelectAll);
    actEditDelete = action("actEditDelete", QStringLiteral("删除(&D)"), QKeySequence::Delete);
    // Select all goes through the form so that the edit actions are refreshed after it; the other
    // four call the canvas directly.
    connect(actEditSelectAll, &QAction::triggered, this, &TFormDraw::actEditSelectAllExecute);
    TOpenGLPanel* canvas = Canvas();
    connect(actEditCut, &QAction::triggered, canvas, &TOpenGLPanel::CutSelection);
    connect(actEditCopy, &QAction::triggered, canvas, &TOpenGLPanel::CopySelection);
    connect(actEditPaste, &QAction::triggered, canvas, &TOpenGLPanel::PasteClipboard);
    connect(actEditDelete, &QAction::triggered, canvas, &TOpenGLPanel::DeleteSelection);

    // The right-click menu's items are shown or hidden by pmDrawPopup each time it opens.
    pmDraw = new QMenu(this);
    mnuDoCut = pmDraw->addAction(QStringLiteral("裁剪(&T)"), this, &TFormDraw::mnuDoCutClick);
    mnuSelectedFont =
        pmDraw->addAction(QStringLiteral("字体(&T)"), this, &TFormDraw::mnuSelectedFontClick);
    mnuProperty = pmDraw->addAction(QStringLiteral("属性(&R)"), this, &TFormDraw::mnuPropertyClick);
    connect(pmDraw, &QMenu::aboutToShow, this, &TFormDraw::pmDrawPopup);
}

void TFormDraw::buildToolBar()
{
    tlbTop = new QToolBar(this);
    // Creates a text tool button on the bar, stores it in target and connects its click to the
    // given handler of the form.
    const auto button = [this](QToolButton*& target, const char* name, const QString& hint,
                               void (TFormDraw::*handler)()) {
        target = new QToolButton(tlbTop);
        target->setObjectName(QString::fromLatin1(name));
        target->setText(hint);
        target->setToolTip(hint);
        tlbTop->addWidget(target);
        connect(target, &QToolButton::clicked, this, handler);
    };
    button(btnSave, "btnSave", QStringLiteral("保存"), &TFormDraw::btnSaveClick);
    button(btnCopy, "btnCopy", QStringLiteral("退出"), &TFormDraw::LeaveWithQuestion);
    tlbTop->addSeparator();
    for (QAction* edit : {actEditCopy, actEditCut, actEditPaste, actEditDelete})
        tlbTop->addAction(edit);
    tlbTop->addSeparator();
    button(btnZoomin, "btnZoomin", QStringLiteral("放大"), &TFormDraw::btnZoominClick);
    button(btnZoomout, "btnZoomout", QStringLiteral("缩小"), &TFormDraw::btnZoomoutClick);
    button(btnZoomBack, "btnZoomBack", QStringLiteral("原始大小"), &TFormDraw::btnZoomBackClick);
}

QToolButton* TFormDraw::addTool(QWidget* box, const QString& name, const QString& hint, int tool)
{
    auto* button = new QToolButton(box);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setIcon(ToolIcon(tool));
    button->setCheckable(true);
    button->setAutoRaise(true);
    // The tool's number becomes its id in the exclusive group, and the idClicked connection passes
    // that id to the canvas as a DrawTool.
    toolGroup->addButton(button, tool);
    box->layout()->addWidget(button);
    return button;
}

QToolButton* TFormDraw::addWidthButton(QWidget* box, int width)
{
    // Full-width digits for the tooltip; width must be 1 to 4, as it indexes this table.
    static const char* const digits[] = {"１", "２", "３", "４"};
    auto* button = new QToolButton(box);
    button->setObjectName(QStringLiteral("btnLine%1").arg(width));
    button->setToolTip(QStringLiteral("线宽%1像素").arg(QString::fromUtf8(digits[width - 1])));
    button->setIcon(WidthIcon(width));
    button->setCheckable(true);
    // Auto-exclusive checkable buttons sharing the tool box exclude each other, so one width stays
    // checked; the tool buttons are not auto-exclusive and are held apart by toolGroup instead.
    button->setAutoExclusive(true);
    button->setAutoRaise(true);
    box->layout()->addWidget(button);
    // The click passes the button itself, and btnLine1Click finds the width from it.
    connect(button, &QToolButton::clicked, this, [this, button] { btnLine1Click(button); });
    return button;
}

void TFormDraw::buildToolBox()
{
    pnlToolBox = new QWidget(this);
    pnlToolBox->setObjectName(QStringLiteral("pnlToolBox"));
    pnlToolBox->setFixedWidth(47);
    auto* box = new QVBoxLayout(pnlToolBox);
    box->setContentsMargins(2, 2, 2, 2);
    box->setSpacing(2);
    toolGroup = new QButtonGroup(this);
    toolGroup->setExclusive(true);
    btnSelect = addTool(pnlToolBox, QStringLiteral("btnSelect"), QStringLiteral("选择"), dtSelect);
    btnLine = addTool(pnlToolBox, QStringLiteral("btnLine"),
                      QStringLiteral("直线(按住Shift画正线)"), dtLine);
    btnRect = addTool(pnlToolBox, QStringLiteral("btnRect"),
                      QStringLiteral("矩形(按住Shift画正方形)"), dtRectangle);
    btnSemiCircle = addTool(pnlToolBox, QStringLiteral("btnSemiCircle"), QStringLiteral("画半圆"),
                            dtSemiEllipse);
    btnCircel = addTool(pnlToolBox, QStringLiteral("btnCircel"),
                        QStringLiteral("画椭圆(按住Shift画圆)"), dtEllipse);
    btnText = addTool(pnlToolBox, QStringLiteral("btnText"), QStringLiteral("写文字"), dtText);
    btnCrop = addTool(pnlToolBox, QStringLiteral("btnCrop"),
                      QStringLiteral("裁切（选中区域后，点右键确认裁剪）"), dtCrop);
    btnZoom =
        addTool(pnlToolBox, QStringLiteral("btnZoom"), QStringLiteral("缩放（暂不可用）"), dtZoom);
    // setChecked does not emit idClicked, so this only marks the button; the canvas tool changes
    // on a click.
    btnSelect->setChecked(true);
    connect(toolGroup, &QButtonGroup::idClicked, this,
            [this](int tool) { Canvas()->SetTool(DrawTool(tool)); });

    // Colour and font panels are fixed-size push buttons whose faces and captions are set by
    // SetPanelColor.
    const auto panel = [this, box](const char* name, const QString& caption, const QString& hint) {
        auto* p = new QPushButton(caption, pnlToolBox);
        p->setObjectName(QString::fromLatin1(name));
        p->setToolTip(hint);
        p->setFixedSize(41, 22);
        p->setAutoDefault(false);
        box->addWidget(p);
        return p;
    };
    box->addSpacing(6);
    pnlForeColor = panel("pnlForeColor", QString(), QStringLiteral("点击修改前景色"));
    lblExchange = new QToolButton(pnlToolBox);
    lblExchange->setObjectName(QStringLiteral("lblExchange"));
    lblExchange->setText(QStringLiteral("换"));
    lblExchange->setToolTip(QStringLiteral("交换前景色和背景色"));
    lblExchange->setAutoRaise(true);
    box->addWidget(lblExchange, 0, Qt::AlignHCenter);
    pnlBgColor = panel("pnlBgColor", QString(), QStringLiteral("点击修改背景色"));
    pnlText = panel("pnlText", QStringLiteral("字 体"), QStringLiteral("点击修改文字字体"));
    // Both colour panels share pnlBgColorClick, which tells them apart by the button passed in.
    connect(pnlForeColor, &QPushButton::clicked, this, [this] { pnlBgColorClick(pnlForeColor); });
    connect(pnlBgColor, &QPushButton::clicked, this, [this] { pnlBgColorClick(pnlBgColor); });
    connect(lblExchange, &QToolButton::clicked, this, &TFormDraw::lblExchangeClick);
    connect(pnlText, &QPushButton::clicked, this, &TFormDraw::pnlTextClick);

    box->addSpacing(6);
    btnLine1 = addWidthButton(pnlToolBox, 1);
    btnLine2 = addWidthButton(pnlToolBox, 2);
    btnLine3 = addWidthButton(pnlToolBox, 3);
    btnLine4 = addWidthButton(pnlToolBox, 4);
    // Like the tool check above, this marks width 1 without touching the canvas pen.
    btnLine1->setChecked(true);
    box->addStretch();
}

void TFormDraw::buildBottom()
{
    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("pnlBottom"));
    auto* row = new QHBoxLayout(bottom);
    row->addStretch();
    btnSaveExit = new QPushButton(QStringLiteral("保存退出(&O)"), bottom);
    btnSaveFile = new QPushButton(QStringLiteral("保存不退出(&S)"), bottom);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), bottom);
    // With no button auto default, pressing Enter in the dialog triggers none of them.
    btnSaveExit->setAutoDefault(false);
    btnSaveFile->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    for (QPushButton* b : {btnSaveExit, btnSaveFile, btnCancel})
        row->addWidget(b);
    connect(btnSaveExit, &QPushButton::clicked, this, &TFormDraw::btnSaveExitClick);
    connect(btnSaveFile, &QPushButton::clicked, this, &TFormDraw::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &TFormDraw::LeaveWithQuestion);
}

void TFormDraw::SetExportFileName(const QString& path)
{
    ExportFileName = path;
    // Only the extension, compared in lower case, picks the export: a.WMF gives ekMetafile, a.vsk
    // a second drawing file, and any other extension or none gives ekNone, which Save skips.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("vsk"))
        ExportKind = ekDrawingFile;
    else if (suffix == QLatin1String("emf") || suffix == QLatin1String("wmf"))
        ExportKind = ekMetafile;
    else if (suffix == QLatin1String("bmp"))
        ExportKind = ekBitmap;
    else
        ExportKind = ekNone;
}

bool TFormDraw::Save()
{
    TOpenGLPanel* canvas = Canvas();
    QString error;
    // The picture first: when it cannot be written, neither file has changed.
    bool ok = true;
    // ekNone writes no picture and leaves ok true, so the drawing file is still saved.
    switch (ExportKind) {
    case ekMetafile:
        ok = canvas->SaveToMetafile(ExportFileName, &error);
        break;
    case ekBitmap:
        ok = canvas->SaveToBitmap(ExportFileName, &error);
        break;
    case ekDrawingFile:
        ok = canvas->SaveToFile(ExportFileName, &error);
        break;
    default:
        break;
    }
    // A drawing name that is blank after trimming skips the drawing file, so a save can consist of
    // the export alone.
    if (ok && !DrawingFileName.trimmed().isEmpty()) {
        ok = canvas->SaveToFile(DrawingFileName, &error);
        // The picture now shows a drawing the file does not hold.
        if (!ok && ExportKind != ekNone)
            exportSaved = false;
    }
    // The canvas stays modified on failure, so leaving afterwards still asks about saving.
    if (!ok) {
        ShowMessageBox(AppTitle(), QStringLiteral("图形没有保存。"), MessageKind::Error,
                       MessageButton::OK, error);
        return false;
    }
    canvas->SetModified(false);
    // exportSaved records whether the latest complete save also wrote a picture.
    exportSaved = ExportKind != ekNone;
    return true;
}

void TFormDraw::btnSaveClick()
{
    Save();
}

void TFormDraw::btnSaveExitClick()
{
    // The dialog closes only after every file the save covers was written.
    if (Save())
        done(QDialog::Accepted);
}

void TFormDraw::LeaveWithQuestion()
{
    // A text still being typed is part of the drawing the question is about.
    Canvas()->FinishTextEdit();
    // An unmodified drawing leaves at once, as Rejected.
    if (!Canvas()->Modified) {
        done(QDialog::Rejected);
        return;
    }
    // Asked every time, whatever the switch for information boxes says.
    const QMessageBox::StandardButton answer = ShowSystemMessageBox(
        QStringLiteral("图形已经修改，是否需要保存？"), AppTitle(), QMessageBox::Question,
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // Yes leaves only when the save succeeds, and then as Accepted; any answer other than Yes or
    // No keeps the editor open.
    if (answer == QMessageBox::Yes) {
        if (Save())
            done(QDialog::Accepted);
    } else if (answer == QMessageBox::No) {
        done(QDialog::Rejected);
    }
}

void TFormDraw::reject()
{
    // Esc and the window's close request both reach reject, so they also go through the question
    // instead of closing at once.
    LeaveWithQuestion();
}

void TFormDraw::ShowError(const QString& text)
{
    ShowSystemMessageBox(text, AppTitle(), QMessageBox::Critical);
}

void TFormDraw::btnLine1Click(QObject* sender)
{
    // The pen width is the sender's position in this list plus one, so btnLine3 sets width 3; an
    // unknown sender only shows an error.
    const QToolButton* buttons[] = {btnLine1, btnLine2, btnLine3, btnLine4};
    for (int i = 0; i < 4; ++i) {
        if (sender == buttons[i]) {
            Canvas()->Pen.Width = i + 1;
            return;
        }
    }
    ShowError(QStringLiteral("程序错误！"));
}

void TFormDraw::SetPanelColor(QPushButton* panel, const QColor& color)
{
    // The face colour and a grey border go into a style sheet; the font panel also takes the
    // chosen text colour for its caption.
    QString style =
        QStringLiteral("QPushButton{background-color:%1;border:1px solid gray;").arg(color.name());
    if (panel == pnlText)
        style += QStringLiteral("color:%1;").arg(textColor.name());
    panel->setStyleSheet(style + QLatin1Char('}'));
    if (panel == pnlText) {
        // The chosen face, in the button's own size: a large size would not fit.
        QFont face = textFont;
        // A dialog font set in pixels reports a point size of -1, so its pixel size is copied
        // instead.
        if (font().pointSizeF() > 0)
            face.setPointSizeF(font().pointSizeF());
        else
            face.setPixelSize(font().pixelSize());
        panel->setFont(face);
    }
}

void TFormDraw::pnlBgColorClick(QObject* sender)
{
    TOpenGLPanel* canvas = Canvas();
    if (sender == pnlForeColor) {
        // A cancelled colour dialog keeps the old colour, but the panel and the pen are still set
        // from it.
        if (const std::optional<QColor> chosen = Prompt::current().color(foreColor, this, {}))
            foreColor = *chosen;
        SetPanelColor(pnlForeColor, foreColor);
        canvas->Pen.Color = ShapeMath::FromQColor(foreColor);
    } else if (sender == pnlBgColor) {
        if (const std::optional<QColor> chosen = Prompt::current().color(bgColor, this, {}))
            bgColor = *chosen;
        SetPanelColor(pnlBgColor, bgColor);
        canvas->SetBackColor(ShapeMath::FromQColor(bgColor));
        // A new background also becomes the font panel's face, so the font sample shows on the
        // canvas colour.
        textPanelColor = bgColor;
        SetPanelColor(pnlText, textPanelColor);
        canvas->update();
    } else {
        ShowError(QStringLiteral("程序错误！"));
    }
}

void TFormDraw::lblExchangeClick()
{
    TOpenGLPanel* canvas = Canvas();
    // foreColor is overwritten first, so the old foreground is read back from the pen, which still
    // holds it; black on white becomes white on black.
    foreColor = bgColor;
    bgColor = ShapeMath::ToQColor(canvas->Pen.Color);
    SetPanelColor(pnlForeColor, foreColor);
    SetPanelColor(pnlBgColor, bgColor);
    canvas->Pen.Color = ShapeMath::FromQColor(foreColor);
    canvas->SetBackColor(ShapeMath::FromQColor(bgColor));
    // repaint draws at once rather than waiting for a later paint event.
    canvas->repaint();
}

void TFormDraw::pnlTextClick()
{
    const std::optional<FontChoice> chosen =
        Prompt::current().font({textFont, textColor}, this, QString());
    if (!chosen)
        return;
    textFont = chosen->font;
    textColor = chosen->color;
    SetPanelColor(pnlText, textPanelColor);
    TOpenGLPanel* canvas = Canvas();
    // The dialog's font carries no charset, so the canvas's current one is kept; CommitTextEditor
    // uses this font and colour for texts committed from now on.
    canvas->Font = ToShapeFont(textFont, canvas->Font.Charset);
    canvas->FontColor = ShapeMath::FromQColor(textColor);
}

void TFormDraw::btnZoominClick()
{
    Canvas()->ZoomIn();
    // ZoomFactor is read back after each step because the canvas can refuse a zoom and keep the
    // one in force.
    ZoomFactor = Canvas()->GetShapeZoom();
}

void TFormDraw::btnZoomoutClick()
{
    Canvas()->ZoomOut();
    ZoomFactor = Canvas()->GetShapeZoom();
}

void TFormDraw::btnZoomBackClick()
{
    Canvas()->ZoomBack();
    ZoomFactor = Canvas()->GetShapeZoom();
}

void TFormDraw::pmDrawPopup()
{
    TOpenGLPanel* canvas = Canvas();
    // Properties need a shown selected shape and the font item any shown text; both are worked out
    // again each time the menu opens.
    mnuProperty->setVisible(canvas->CountSelected() > 0);
    mnuSelectedFont->setVisible(canvas->CountTexts() > 0);
    // A right press over a shape lends the select tool; the crop tool is remembered then.
    const bool cropping = canvas->Tool == dtCrop || canvas->RememberedTool == dtCrop;
    // Crop is offered only while a crop frame is on show.
    mnuDoCut->setVisible(cropping && canvas->CropFrameShown);
}

void TFormDraw::mnuDoCutClick()
{
    Canvas()->CropToSelection();
    // The edit actions are refreshed after the crop.
    UpdateEditActions();
}

void TFormDraw::mnuSelectedFontClick()
{
    TOpenGLPanel* canvas = Canvas();
    // The dialog starts from the first selected text, or the first text at all.
    const OGLTexture* start = canvas->FirstSelectedText();
    if (!start)
        start = canvas->FirstText();
    // With no text on the canvas the dialog starts from the form's own font and colour.
    FontChoice initial{textFont, textColor};
    if (start)
        initial = {ToQFont(start->GetFontName(), start->GetFontSize(), start->GetFontStyle()),
                   ShapeMath::ToQColor(start->GetTextColor())};
    const std::optional<FontChoice> chosen = Prompt::current().font(initial, this, QString());
    if (!chosen)
        return;
    // The charset comes from the starting text, or from the canvas font when there is none.
    const uint8_t charset = start ? start->GetCharset() : canvas->Font.Charset;
    canvas->ApplyFontToSelectedTexts(ToShapeFont(chosen->font, charset),
                                     ShapeMath::FromQColor(chosen->color));
}

void TFormDraw::mnuPropertyClick()
{
    TOpenGLPanel* canvas = Canvas();
    TFormGraphProperty dialog(this);
    // The dialog is seeded from the first shown, selected, non-text shape in list order; with none
    // it keeps its defaults of black and width 1.
    for (size_t i = 0; i < canvas->Shapes.size(); ++i) {
        const OGLShape* shape = canvas->Shapes[i].get();
        if (!canvas->IsShown(i) || !shape->Selected || shape->Kind() == ShapeKind::Text)
            continue;
        // Non-text shapes are read through OGLTwoPointShape for their pen colour and width.
        const auto* first = static_cast<const OGLTwoPointShape*>(shape);
        dialog.SetLineColor(ShapeMath::ToQColor(first->GetPenColor()));
        // The zoomed pen width is truncated to an int, and SetLineWidth clamps it to 1 to 4.
        dialog.SetLineWidth(int(first->GetZoomPenWidth()));
        break;
    }
    // Only an accepted dialog applies its colour and width to the selection.
    if (Prompt::current().exec(dialog) == QDialog::Accepted)
        canvas->ApplyLineToSelection(ShapeMath::FromQColor(dialog.LineColor()), dialog.LineWidth());
}

void TFormDraw::actEditSelectAllExecute()
{
    Canvas()->SelectAll();
    UpdateEditActions();
}

void TFormDraw::UpdateEditActions()
{
    TOpenGLPanel* canvas = Canvas();
    // Delete and select all are not changed here, whatever the selection.
    const bool selection = canvas->HasSelection();
    actEditCut->setEnabled(selection);
    actEditCopy->setEnabled(selection);
    actEditPaste->setEnabled(canvas->HasClipboard());
}
