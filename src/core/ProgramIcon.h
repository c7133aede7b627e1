#pragma once

#include <QIcon>

// The program's own icon: a worksheet with a tick on the program's blue, drawn at the sizes
// desktops and title bars ask for, so no window falls back to the toolkit's logo. Each size
// is drawn when it is first asked for.
class ProgramIcon
{
public:
    static QIcon icon();
};
