#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

class CanvasAccess;
class TOpenGLPanel;

// The files of a drawing canvas: the drawing file, the metafile and the bitmap, each
// written whole or not at all and made at zoom 1 (the view is given back afterwards), and
// loading a drawing file in place of the canvas's shapes.
class CanvasFiles
{
public:
    CanvasFiles(TOpenGLPanel& panel, CanvasAccess& access) : panel(panel), access(access) {}

    bool SaveToMetafile(const QString& path, QString* error);
    bool SaveToBitmap(const QString& path, QString* error);
    bool SaveToFile(const QString& path, QString* error);
    bool LoadFromFile(const QString& path, QString* error);

    QByteArray SaveToBytes();
    QByteArray MetafileBytes();
    QImage BitmapImage();

private:
    QSize ExportSize() const;
    bool WriteAtomically(const QString& path, const QByteArray& bytes, QString* error);

    TOpenGLPanel& panel;
    CanvasAccess& access;
};
