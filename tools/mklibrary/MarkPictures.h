#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>

// The evaluation marks laid over judged cells: a circle for values on a limit and a
// triangle for values outside, each in five colour depths (1 lightest to 5 darkest).
class MarkPictures
{
public:
    static constexpr int kDepths = 5;
    static constexpr int kSize = 32;

    static QColor color(int depth);
    // Placeable WMF files.
    static QByteArray circle(int depth);
    static QByteArray triangle(int depth);
    static void save(const QByteArray& bytes, const QString& path);
};
