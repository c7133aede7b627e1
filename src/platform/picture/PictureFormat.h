#pragma once

#include <QByteArray>
#include <QString>

// The picture kinds a cell can hold, told apart by their content, never by a file name.
enum class PictureFormat { Unknown, Png, Jpeg, Gif, Bmp, Svg, Emf, Wmf };

PictureFormat detectPictureFormat(const QByteArray& data);
// The usual file suffix without the dot ("png", "emf", ...); empty for Unknown.
QString pictureFormatSuffix(PictureFormat format);
