#pragma once

class QDialog;
class QHBoxLayout;

// The OK and Cancel buttons at the foot of the program's dialogs.
class DialogButtons
{
public:
    // Adds "确定(&O)" (the default button, accepts) and "取消(&C)" (rejects) to row.
    static void addOkCancel(QDialog* dialog, QHBoxLayout* row);
};
