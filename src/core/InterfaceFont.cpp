/*
 * Picks the first installed face from a fixed list of Chinese faces and sets it as the application
 * font at the desktop's point size.
 */
#include "core/InterfaceFont.h"

#include <QApplication>
#include <QFontDatabase>
#include <QStringList>

namespace {

QString installedInterfaceFamily()
{
    for (const QString& family :
         {QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Sans CJK SC"),
          QStringLiteral("Noto Serif CJK SC"), QStringLiteral("AR PL UMing CN"),
          QStringLiteral("WenQuanYi Zen Hei")}) {
        if (QFontDatabase::hasFamily(family))
            return family;
    }
    return {};
}

} // namespace

QFont InterfaceFont::font(int pointSize)
{
    QFont font;
    const QString family = installedInterfaceFamily();
    // When no listed face is installed, the font keeps Qt's default family.
    if (!family.isEmpty())
        font.setFamilies({family});
    font.setPointSize(pointSize);
    return font;
}

void InterfaceFont::install()
{
    const int size = QApplication::font().pointSize();
    // A desktop font sized in pixels reports no point size; 9 points is used then.
    QApplication::setFont(font(size > 0 ? size : 9));
}
