// What the picture makers of the main program and of the setup launcher
// draw alike: the text face, the drop of liquid and the writing of a PNG.
#pragma once

#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QString>

namespace art {

// The face of every text on the pictures, `pixels` high.
QFont Face(int pixels, bool bold);
// A drop of liquid with its tip at the top, inside `box`.
QPainterPath Drop(const QRectF& box);
// Writes the image to `path`; false, after a message on stderr, when it cannot.
bool SavePicture(const QImage& image, const QString& path);

} // namespace art
