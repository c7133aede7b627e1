#include "platform/picture/FontNames.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

#include <gtest/gtest.h>

// The tests draw text with the faces of their own font configuration (support/fonts.conf):
// the packaged CJK faces and DejaVu, whatever else the machine has (ghostscript's URW faces,
// Carlito, LibreOffice's), so that measured and printed text is the same everywhere.
TEST(FontNames, TestsSeeOnlyThePackagedFaces)
{
    const QStringList generic = {QStringLiteral("Sans Serif"), QStringLiteral("Serif"),
                                 QStringLiteral("Monospace")};
    for (const QString& family : QFontDatabase::families()) {
        const bool packaged = generic.contains(family) ||
                              family.startsWith(QStringLiteral("AR PL UMing")) ||
                              family.startsWith(QStringLiteral("WenQuanYi Zen Hei")) ||
                              family.startsWith(QStringLiteral("Noto Sans")) ||
                              family.startsWith(QStringLiteral("Noto Serif")) ||
                              family.startsWith(QStringLiteral("DejaVu"));
        EXPECT_TRUE(packaged) << family.toStdString();
    }
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"宋体", u"AR PL UMing CN"},          {u"黑体", u"WenQuanYi Zen Hei"},
        {u"Times New Roman", u"DejaVu Serif"}, {u"Arial", u"DejaVu Sans"},
        {u"Calibri", u"DejaVu Sans"},          {u"Courier New", u"DejaVu Sans Mono"}};
    for (const auto& [name, face] : cases) {
        const QFont font(FontNames::family(QString::fromUtf16(name)));
        EXPECT_EQ(QFontInfo(font).family(), QString::fromUtf16(face))
            << QString::fromUtf16(name).toStdString();
    }
}
