#pragma once

#include <QPoint>
#include <functional>

class QDialog;
class QHBoxLayout;
class QPushButton;

// The OK and Cancel buttons at the foot of the program's dialogs.
class DialogButtons
{
public:
    // Adds "确定(&O)" (the default button, accepts) and "取消(&C)" (rejects) to row.
    static void addOkCancel(QDialog* dialog, QHBoxLayout* row);

    struct OkCancel
    {
        QPushButton* ok;
        QPushButton* cancel;
    };
    // Places "确定(&O)" (btnOK, the default button) at `at` and "取消(&C)" (btnCancel,
    // rejects) right of it, 75 x 25 each. OK accepts, or runs onOk instead when given.
    static OkCancel placeOkCancel(QDialog* dialog, QPoint at,
                                  const std::function<void()>& onOk = {});
};
