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
    struct OkCancel
    {
        QPushButton* ok;
        QPushButton* cancel;
    };
    // Adds "确定(&O)" (btnOK, the default button) and "取消(&C)" (btnCancel, rejects) to
    // row. OK accepts, or runs onOk instead when given.
    static OkCancel addOkCancel(QDialog* dialog, QHBoxLayout* row,
                                const std::function<void()>& onOk = {});
    // Places "确定(&O)" (btnOK, the default button) at `at` and "取消(&C)" (btnCancel,
    // rejects) right of it, 75 x 25 each. OK accepts, or runs onOk instead when given.
    static OkCancel placeOkCancel(QDialog* dialog, QPoint at,
                                  const std::function<void()>& onOk = {});
};
