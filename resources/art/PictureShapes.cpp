/*
 * Supplies the pieces both picture makers share: a pixel-sized Liberation Sans font, a drop
 * outline fitted to a box, and a PNG save that reports a failed write on stderr.
 */
#include "resources/art/PictureShapes.h"

#include <cstdio>

namespace art {

QFont Face(int pixels, bool bold)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QPainterPath Drop(const QRectF& box)
{
    QPainterPath path;
    const double cx = box.center().x();
    const double r = box.width() / 2;
    path.moveTo(cx, box.top());
    // The flanks meet the round base at height bottom - r, r being half the box width; a 24x37 box
    // at top 9 gives r 12, a base circle from y 22 to 46 and the joins at y 34.
    path.cubicTo(cx + r * 0.2, box.top() + box.height() * 0.3, cx + r, box.bottom() - r * 1.3, cx + r,
                 box.bottom() - r);
    path.arcTo(QRectF(cx - r, box.bottom() - 2 * r, 2 * r, 2 * r), 0, -180);
    path.cubicTo(cx - r, box.bottom() - r * 1.3, cx - r * 0.2, box.top() + box.height() * 0.3, cx, box.top());
    return path;
}

bool SavePicture(const QImage& image, const QString& path)
{
    if (image.save(path)) return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace art
