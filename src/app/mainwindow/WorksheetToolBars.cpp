/*
 * Connects the main window's format, border, input, zoom and edit-mode controls to commands on the
 * worksheet in front, and shows a cell's font settings in those controls. The constructor wires
 * each control group once. Nearly every handler goes through withCommands, which builds a
 * WorksheetCommands for the front worksheet with the current full-edit flag, and drops the command
 * when there is no worksheet, no target cell or a blank sheet. The handlers share some state: the
 * line-style combo, the default items of the draw and clear menus, and the font size line edit.
 * ShowCellFont works in the other direction, setting the controls from a cell's stored attributes
 * with calls that do not trigger the handlers.
 */
#include "app/mainwindow/WorksheetToolBars.h"

#include "app/mainwindow/FrontWindow.h"
#include "app/mainwindow/TformMain.h"
#include "core/MessageBox.h"
#include "core/WorksheetCommands.h"
#include "core/WorksheetTarget.h"
#include "platform/cell/CellDocument.h"
#include "platform/cellview/TCell.h"

#include <QActionGroup>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <algorithm>
#include <array>

namespace {

// The zoom factor per step. Zoom-out divides by it, so one step in and one step out return to the
// same scale (1.1 × 1/1.1 = 1).
constexpr double zoomStep = 1.1;

// The pen of line style index + 2, as the combo box shows it.
QPen linePen(int index)
{
    static constexpr struct
    {
        int width;
        Qt::PenStyle style;
    } pens[] = {{1, Qt::SolidLine}, {2, Qt::SolidLine},   {3, Qt::SolidLine},     {1, Qt::DashLine},
                {1, Qt::DotLine},   {1, Qt::DashDotLine}, {1, Qt::DashDotDotLine}};
    // An index past the table, such as 9, draws the last pen (6), and a negative index draws the
    // first, so any int gives a valid pen.
    const auto& pen = pens[std::clamp(index, 0, int(std::size(pens)) - 1)];
    return QPen(Qt::black, pen.width, pen.style, Qt::FlatCap);
}

// Draws the pen across a transparent 48×12 pixmap at mid-height. The size matches the icon size
// that wireCellBorder sets on the combo box, so the icon is shown unscaled.
QIcon lineIcon(int index)
{
    QPixmap pixmap(48, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(linePen(index));
    painter.drawLine(2, 6, 46, 6);
    return QIcon(pixmap);
}

} // namespace

// Parenting to the main window ties this object's lifetime to the window. All wiring happens here,
// once, so the controls must already exist when this runs.
WorksheetToolBars::WorksheetToolBars(TformMain& main) : QObject(&main), main(main)
{
    wireCellFormat();
    wireCellBorder();
    wireCellInput();
    wireZoom();
    wireEditMode();
}

// Null when no window is in front; otherwise whatever the front window reports as its worksheet.
WorksheetTarget* WorksheetToolBars::CurrentWorksheet() const
{
    return main.front ? main.front->Worksheet() : nullptr;
}

// An empty combo box (index -1) counts as index 0. The result is index + 2, so the third item
// (index 2) gives style 4, which is the same numbering linePen documents.
int WorksheetToolBars::LineStyle() const
{
    return std::max(main.ComboBox3->currentIndex(), 0) + 2;
}

// The full-edit flag is read at each call, so a change of edit mode takes effect with the next
// command. The lambda runs synchronously and only when all three checks pass.
void WorksheetToolBars::withCommands(const std::function<void(WorksheetCommands&)>& command)
{
    WorksheetTarget* target = CurrentWorksheet();
    if (!target || !target->TargetCell() || target->SheetBlank())
        return;
    WorksheetCommands commands(*target, main.mnuFullEdit->isChecked());
    command(commands);
}

void WorksheetToolBars::wireCellFormat()
{
    // The three style buttons share one handler that sends all three checked states together.
    // Clicking Italic while Bold is down therefore keeps Bold.
    for (QAction* style :
         {main.TB_FontStyleBold, main.TB_FontStyleItalic, main.TB_FontStyleUnderline}) {
        connect(style, &QAction::triggered, this, [this] {
            withCommands([this](WorksheetCommands& c) {
                c.SetFontStyle(WorksheetCommands::FontStyleValue(
                    main.TB_FontStyleBold->isChecked(), main.TB_FontStyleItalic->isChecked(),
                    main.TB_FontStyleUnderline->isChecked()));
            });
        });
    }
    // Goes through the window's own back-colour action instead of withCommands, so it needs no
    // target cell, only a non-blank sheet.
    connect(main.TB_BackColor, &QAction::triggered, this, [this] {
        // The window's own command marks it modified when a colour was chosen.
        if (WorksheetTarget* target = CurrentWorksheet();
            target && !target->SheetBlank() && target->BackColorAction())
            target->BackColorAction()->trigger();
    });
    // wrap is the action's checked state after the click.
    connect(main.toolbtnCellWrap, &QAction::triggered, this, [this](bool wrap) {
        withCommands([wrap](WorksheetCommands& c) { c.SetTextWrap(wrap); });
    });

    // At most one button down in each alignment group.
    for (const auto& buttons :
         {std::array{main.TB_FontAlignLeft, main.TB_FontAlignBet1, main.TB_FontAlignRight},
          std::array{main.TB_FontAligntop, main.TB_FontAlignBet2, main.TB_FontAlignbottom}}) {
        // ExclusiveOptional lets a second click on the checked button uncheck it, leaving no
        // button down in that group. Each click then sends all six states through applyAlignment.
        auto* group = new QActionGroup(this);
        group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
        for (QAction* button : buttons) {
            group->addAction(button);
            connect(button, &QAction::triggered, this, &WorksheetToolBars::applyAlignment);
        }
    }

    // textActivated comes only from the user's choice, not from setCurrentIndex in ShowCellFont.
    // Showing a cell therefore never sends a font command back.
    connect(main.Combo_FontName, &QComboBox::textActivated, this, [this](const QString& name) {
        withCommands([&name](WorksheetCommands& c) { c.SetFontName(name); });
    });
    QComboBox* sizes = main.Combo_FontSize;
    // A typed size is taken as typed, never added to the list.
    sizes->setInsertPolicy(QComboBox::NoInsert);
    // With NoInsert, a size typed but not in the list never activates the combo box, which is why
    // the key filter below handles Return and Enter.
    connect(sizes, &QComboBox::textActivated, this, [this](const QString& text) {
        withCommands([&text](WorksheetCommands& c) { c.SetFontSize(text); });
    });
    // A typed size is taken by the key filter below.
    if (QLineEdit* edit = sizes->lineEdit()) {
        // Held in a QPointer, so it turns null if the line edit is destroyed and eventFilter stops
        // matching it.
        sizeEdit = edit;
        edit->installEventFilter(this);
    }
}

// Consumes only Return and Enter key presses in the size line edit; every other object, event and
// key is passed on to QObject's default filter.
bool WorksheetToolBars::eventFilter(QObject* watched, QEvent* event)
{
    // Compared as objects: a line edit being destroyed is no longer a line edit.
    if (!sizeEdit || watched != sizeEdit.data() || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* edit = static_cast<QLineEdit*>(watched);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return QObject::eventFilter(watched, event);
    // The typed size is taken here, once: the line edit would report one Return twice
    // (again when its combo box hands the key back) and a typed text not in the list
    // would not reach the combo box's activation at all.
    const QString text = edit->text();
    // A typed size that is in the list is selected so the combo box shows it. setCurrentIndex does
    // not emit textActivated, so the size is applied just once, on the next line.
    if (const int index = main.Combo_FontSize->findText(text); index >= 0)
        main.Combo_FontSize->setCurrentIndex(index);
    withCommands([&text](WorksheetCommands& c) { c.SetFontSize(text); });
    // Returning true stops the key here, so neither the line edit nor the combo box sees this
    // Return.
    return true;
}

// Called by any of the six alignment buttons. It reads the state of all six, so each group's
// exclusivity has already been applied when it runs.
void WorksheetToolBars::applyAlignment()
{
    withCommands([this](WorksheetCommands& c) {
        c.SetAlignment(WorksheetCommands::AlignmentValue(
            main.TB_FontAlignLeft->isChecked(), main.TB_FontAlignBet1->isChecked(),
            main.TB_FontAlignRight->isChecked(), main.TB_FontAligntop->isChecked(),
            main.TB_FontAlignBet2->isChecked(), main.TB_FontAlignbottom->isChecked()));
    });
}

// Icons are set only for the items present now; an item added later has none.
void WorksheetToolBars::wireCellBorder()
{
    QComboBox* styles = main.ComboBox3;
    styles->setIconSize(QSize(48, 12));
    for (int i = 0; i < styles->count(); ++i)
        styles->setItemIcon(i, lineIcon(i));

    // Each menu item's position i is passed on as the DrawItem or ClearItem value, so the menu
    // order must follow those enums.
    const QList<QAction*> drawItems = main.PMenu_DrawGridLine->actions();
    for (int i = 0; i < drawItems.size(); ++i)
        connect(drawItems[i], &QAction::triggered, this,
                [this, item = drawItems[i], i] { drawLineClick(item, i); });
    const QList<QAction*> clearItems = main.PMenu_ClearGridLine->actions();
    for (int i = 0; i < clearItems.size(); ++i)
        connect(clearItems[i], &QAction::triggered, this,
                [this, item = clearItems[i], i] { clearLineClick(item, i); });
    // The diagonal buttons run the menu's diagonal items.
    connect(main.toolbtnSlash, &QAction::triggered, this, [this, drawItems] {
        // drawItems is the list copied at wiring time. value() yields null for a missing index;
        // drawLineClick then leaves the default item alone but still draws.
        drawLineClick(drawItems.value(WorksheetCommands::DrawSlash), WorksheetCommands::DrawSlash);
    });
    connect(main.toolbtnAntiSlash, &QAction::triggered, this, [this, drawItems] {
        drawLineClick(drawItems.value(WorksheetCommands::DrawBackslash),
                      WorksheetCommands::DrawBackslash);
    });
    // A face repeats its menu's default item; before the first choice it does nothing.
    for (QToolButton* face : {main.TB_DrawGridLine, main.TB_ClearGridLine}) {
        // No default action exists until the user first picks an item from the menu, so early
        // clicks on the face do nothing.
        connect(face, &QToolButton::clicked, this, [face] {
            if (QAction* item = face->menu() ? face->menu()->defaultAction() : nullptr)
                item->trigger();
        });
    }
}

// Sets the face's default before the command runs, even if withCommands then drops the command
// because the sheet is blank. The style is read at click time, so the combo box's current choice
// applies.
void WorksheetToolBars::drawLineClick(QAction* item, int index)
{
    if (!CurrentWorksheet())
        return;
    // The frame is never the default: the face keeps the item chosen before it.
    if (index != WorksheetCommands::DrawFrame && item)
        main.PMenu_DrawGridLine->setDefaultAction(item);
    const int style = LineStyle();
    withCommands([index, style](WorksheetCommands& c) {
        c.DrawLines(WorksheetCommands::DrawItem(index), style);
    });
}

// Every clear item becomes the face's default, unlike drawing, where the frame is left out.
void WorksheetToolBars::clearLineClick(QAction* item, int index)
{
    if (!CurrentWorksheet())
        return;
    main.PMenu_ClearGridLine->setDefaultAction(item);
    withCommands(
        [index](WorksheetCommands& c) { c.ClearLines(WorksheetCommands::ClearItem(index)); });
}

// The two mark buttons differ only in the flag passed to PlaceMark; the check and cross are
// appended as fixed one-character strings.
void WorksheetToolBars::wireCellInput()
{
    connect(main.toolbtnCircle, &QAction::triggered, this,
            [this] { withCommands([](WorksheetCommands& c) { c.PlaceMark(true); }); });
    connect(main.toolbtnSanjiao, &QAction::triggered, this,
            [this] { withCommands([](WorksheetCommands& c) { c.PlaceMark(false); }); });
    connect(main.btnCorrect, &QAction::triggered, this, [this] {
        withCommands([](WorksheetCommands& c) { c.AppendMark(QStringLiteral("√")); });
    });
    connect(main.btnWrong, &QAction::triggered, this, [this] {
        withCommands([](WorksheetCommands& c) { c.AppendMark(QStringLiteral("×")); });
    });
    connect(main.btnClearGraphic, &QAction::triggered, this,
            [this] { withCommands([](WorksheetCommands& c) { c.ClearPictures(); }); });
    connect(main.toolbtnClear, &QAction::triggered, this,
            [this] { withCommands([](WorksheetCommands& c) { c.ClearContents(); }); });
}

// There are two kinds of zoom. The actions scale the view by zoomStep, and the buttons step the
// font sizes by one.
void WorksheetToolBars::wireZoom()
{
    connect(main.actionZoomIn, &QAction::triggered, this,
            [this] { withCommands([](WorksheetCommands& c) { c.Zoom(zoomStep); }); });
    connect(main.actionZoomOut, &QAction::triggered, this,
            [this] { withCommands([](WorksheetCommands& c) { c.Zoom(1 / zoomStep); }); });
    connect(main.btnZoomIn, &QAction::triggered, this,
            [this] { withCommands([](WorksheetCommands& c) { c.StepFontSizes(1); }); });
    connect(main.btnZoomOut, &QAction::triggered, this, [this] {
        const WorksheetTarget* target = CurrentWorksheet();
        // Font sizes are stepped down only when the target mode is 1, while stepping up has no
        // such check.
        if (target && target->TargetMode() == 1)
            withCommands([](WorksheetCommands& c) { c.StepFontSizes(-1); });
    });
}

void WorksheetToolBars::wireEditMode()
{
    // Exactly one of the pair is checked, also when a caller sets one.
    const auto exclusive = [this](QAction* action, QAction* other) {
        // toggled fires for programmatic setChecked too, so this pairing also holds for the calls
        // in setEditChecks. Unchecking the other item fires its handler with false, which does
        // nothing, so the two handlers do not loop.
        connect(action, &QAction::toggled, this, [other](bool checked) {
            if (checked)
                other->setChecked(false);
        });
    };
    exclusive(main.mnuLimitedEdit, main.mnuFullEdit);
    exclusive(main.mnuFullEdit, main.mnuLimitedEdit);
    // Example: limited is checked and the user clicks full, so checked is true.
    // setEditChecks(false) puts limited back, and mnuLimitedEditClick(true) then sees the old
    // state and asks. If full was already checked, the click unchecked it, the restore rechecks
    // it, and no question is asked.
    connect(main.mnuFullEdit, &QAction::triggered, this, [this](bool checked) {
        // The click has flipped the item: it was checked before exactly when it is not now.
        setEditChecks(!checked);
        mnuLimitedEditClick(true);
    });
    // Whichever way this click flipped the item, mnuLimitedEditClick(false) then ends with limited
    // checked and full unchecked.
    connect(main.mnuLimitedEdit, &QAction::triggered, this, [this](bool checked) {
        setEditChecks(checked);
        mnuLimitedEditClick(false);
    });
}

void WorksheetToolBars::setEditChecks(bool full)
{
    if (full) {
        main.mnuFullEdit->setChecked(true);
        main.mnuLimitedEdit->setChecked(false);
    } else {
        main.mnuLimitedEdit->setChecked(true);
        main.mnuFullEdit->setChecked(false);
    }
}

// Asks only when switching from limited to full. Any answer other than Yes keeps limited. The
// checks are always rewritten and editModeChanged is always emitted, even when the mode did not
// change.
void WorksheetToolBars::mnuLimitedEditClick(bool full)
{
    bool nowFull = main.mnuFullEdit->isChecked();
    if (full && !nowFull) {
        nowFull = ShowMessageBox(QString(),
                                 QStringLiteral("启动完全编辑模式将导致模板格式不受保护，可能会影"
                                                "响套打功能，是否确定启用安全编辑模式？"),
                                 MessageKind::Warning,
                                 MessageButton::Yes | MessageButton::No) == MessageResult::Yes;
    } else if (!full) {
        nowFull = false;
    }
    setEditChecks(nowFull);
    emit main.editModeChanged(nowFull);
}

void WorksheetToolBars::ShowCellFont(const CellDocument& doc, int col, int row, int sheet) const
{
    const int font = doc.GetCellFont(col, row, sheet);
    // Font -1 means the cell's default font, shown by a fixed name; values below -1 leave the name
    // combo untouched.
    if (QComboBox* names = main.Combo_FontName; names && font >= -1) {
        const QString name = font == -1 ? QStringLiteral("宋体") : doc.GetFontName(font);
        int index = names->findText(name);
        // A name missing from the list is appended so that it can be shown selected.
        if (index < 0) {
            names->addItem(name);
            index = names->count() - 1;
        }
        names->setCurrentIndex(index);
    }
    if (QComboBox* sizes = main.Combo_FontSize) {
        const int size = int(doc.GetCellFontSize(col, row, sheet));
        // A size of 0 is shown as 10.
        sizes->setCurrentText(QString::number(size == 0 ? 10 : size));
    }
    const auto check = [](QAction* button, bool down) {
        if (button)
            button->setChecked(down);
    };
    const int style = doc.GetCellFontStyle(col, row, sheet);
    // Other values are not style combinations the buttons can show.
    if (style >= 0 && style <= 14 && style % 2 == 0) {
        check(main.TB_FontStyleBold, (style & 2) != 0);
        check(main.TB_FontStyleItalic, (style & 4) != 0);
        check(main.TB_FontStyleUnderline, (style & 8) != 0);
    }
    const int align = doc.GetCellAlign(col, row, sheet);
    // Alignment bits: 1 left, 2 right, 4 the first middle button, 8 top, 16 bottom, 32 the second
    // middle button. For example, 9 is left plus top. setChecked does not emit triggered, so no
    // command is sent.
    check(main.TB_FontAlignLeft, (align & 1) != 0);
    check(main.TB_FontAlignRight, (align & 2) != 0);
    check(main.TB_FontAlignBet1, (align & 4) != 0);
    check(main.TB_FontAligntop, (align & 8) != 0);
    check(main.TB_FontAlignbottom, (align & 16) != 0);
    check(main.TB_FontAlignBet2, (align & 32) != 0);
    // Wrap is shown as on only when the text style is exactly 2.
    check(main.toolbtnCellWrap, doc.GetCellTextStyle(col, row, sheet) == 2);
}
