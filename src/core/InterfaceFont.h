#pragma once

#include <QFont>

// The face of the interface's Chinese texts: "宋体" where it is installed, else an installed
// CJK face, named outright. A family that is not installed makes the text engine search all
// of the system's fonts for a stand-in the first time it draws with it.
class InterfaceFont
{
public:
    static QFont font(int pointSize);
    // The application's font for widgets that set none: the interface face at the size of the
    // desktop's default. Call once after the application object exists.
    static void install();
};
