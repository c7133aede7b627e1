/*
 * Builds the worksheet window's context menus from the window mode, the cell's read-only flag and
 * the full-edit setting, and runs the command behind a chosen entry. Entries is a pure function
 * that MenuStart copies into the control; MenuCommand later looks up the number the control
 * reports in the table that Register fills. A number with no registered command, or with an empty
 * one, is ignored, so commands must be registered before their entries can do anything.
 */
#include "worksheet/WorksheetContextMenu.h"

#include "platform/cellview/TCell.h"

namespace {

// Captions are UTF-8 literals; an empty caption makes the entry a separator.
CellMenuEntry entry(int number, const char* caption)
{
    return {number, QString::fromUtf8(caption)};
}

} // namespace

QList<CellMenuEntry> WorksheetContextMenu::Entries(std::uint8_t mode, bool readOnly, bool fullEdit,
                                                   int area)
{
    QList<CellMenuEntry> entries;
    const bool editing = mode == 1;
    // Copy is always offered in the cell area. For example, mode 1 with a read-only cell and full
    // edit gives copy, 取消只读, 自动填写样板数据, then the common tail starting at 1208.
    if (area == TCell::CellArea) {
        entries << entry(1201, "复制(&C)");
        if (editing && !readOnly)
            entries << entry(1000, "剪切(&U)") << entry(1002, "粘贴(&P)");
        if (editing && fullEdit)
            entries << entry(1005, readOnly ? "取消只读(&R)" : "设置只读(&R)");
        if (editing)
            entries << entry(1006, "自动填写样板数据(&F)");
        if (editing && !readOnly) {
            entries << entry(1004, "") << entry(1012, "单元格字体(&C)...")
                    << entry(1203, "对齐方式(&A)...") << entry(1204, "背景颜色(&B)...")
                    << entry(1205, "引入图片(&G)...") << entry(1211, "即时作图(&I)...")
                    << entry(1206, "插入特殊符号(&H)...") << entry(1207, "常用词语(&W)...")
                    << entry(1013, "引入资料(&L)...") << entry(1014, "锁定(&K)")
                    << entry(1015, "解除锁定(&U)") << entry(1202, "设置为工程属性(&R)...")
                    << entry(1301, "插入评语(&P)...");
        }
        entries << entry(1208, "定义为参照区域(&R)...") << entry(1011, "")
                << entry(1300, "打印选择区域(&T)...") << entry(1500, "设置专用评语(&Z)...")
                << entry(1501, "单元格示范内容(&Y)...");
    } else if (area == TCell::SheetTabArea && editing) {
        entries << entry(1042, "追加表页(&A)...") << entry(1045, "克隆表页(&C)...")
                << entry(1041, "删除表页(&D)...") << entry(1044, "重命名(&R)...")
                << entry(1046, "打印本页(&P)...");
    }
    return entries;
}

void WorksheetContextMenu::Register(int number, Command command)
{
    // A second registration under the same number replaces the first.
    commands.insert(number, std::move(command));
}

void WorksheetContextMenu::MenuStart(TCell& cell, std::uint8_t mode, bool readOnly, bool fullEdit,
                                     int area) const
{
    for (const CellMenuEntry& e : Entries(mode, readOnly, fullEdit, area))
        cell.AddPopMenu(e.number, e.caption, 0);
}

void WorksheetContextMenu::MenuCommand(int number) const
{
    const auto it = commands.find(number);
    if (it != commands.end() && *it)
        (*it)();
}
