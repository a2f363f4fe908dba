// Draws the program's pictures (page backgrounds, banners, the splash
// screen, the About picture and the icons) into <folder>/bitmaps and
// <folder>/icons as PNG files, at the sizes of the picture table.
//
// The backgrounds stay light: the labels of the pages are transparent and
// show them through, so the text on them must remain readable.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <cstdio>

#include "resources/art/PictureShapes.h"
#include "resources/gui/Pictures.h"

namespace {

using art::Drop;
using art::Face;

// Fills the whole image with a vertical gradient from top to bottom, then lays faint white
// 45-degree hatching every 14 pixels and a translucent drop near the lower right; each step paints
// over the one before, so their order matters.
void PageBackground(QImage& image, QColor top, QColor bottom)
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, image.height());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    p.fillRect(image.rect(), gradient);
    // Fine diagonal hatching, barely visible.
    p.setPen(QPen(QColor(255, 255, 255, 60), 1));
    // Each line runs from (x, height) up to (x + height, 0), so starting x at minus the height
    // lets the first lines cut across the top-left corner; for a 950x640 page x runs from -640 to
    // 942.
    for (int x = -image.height(); x < image.width(); x += 14)
        p.drawLine(x, image.height(), x + image.height(), 0);
    // A large faint drop in the lower right corner.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 70));
    // The drop's box sits 60 pixels in from the right edge and 30 up from the bottom: on a 950x640
    // page it spans x 690 to 890 and y 310 to 610.
    p.drawPath(Drop(QRectF(image.width() - 260, image.height() - 330, 200, 300)));
}

// A bitmap has no transparency: the corners take the colour of the page under the banner.
void Banner(QImage& image, const char* title, QColor page, QColor left, QColor right)
{
    // Filling first matters: the rounded rectangle leaves the corners unpainted, and a QImage
    // built with only a size has undefined pixels.
    image.fill(page);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, image.width(), 0);
    gradient.setColorAt(0, left);
    gradient.setColorAt(1, right);
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    // The one-pixel inset keeps the antialiased edge of the rounded rectangle inside the image.
    p.drawRoundedRect(QRectF(image.rect()).adjusted(1, 1, -1, -1), 12, 12);
    p.setBrush(QColor(255, 255, 255, 200));
    // The drop spans x 14 to 38, so the title starts at 52 to clear it; the text box ends 8 pixels
    // short of the right edge and the title is read as Latin-1.
    p.drawPath(Drop(QRectF(14, 9, 24, 37)));
    p.setPen(Qt::white);
    p.setFont(Face(26, true));
    p.drawText(QRect(52, 0, image.width() - 60, image.height()), Qt::AlignVCenter | Qt::AlignLeft,
               QString::fromLatin1(title));
}

// Positions are fixed for the 500x500 splash: glow, body and dial are centred on x 250, the drop
// hangs below the body (body ends at 260, drop spans 272 to 328) and two centred lines of text
// follow at y 350 and 398.
void Splash(QImage& image)
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, image.height());
    gradient.setColorAt(0, QColor(24, 70, 120));
    gradient.setColorAt(1, QColor(8, 30, 60));
    p.fillRect(image.rect(), gradient);
    // Glow gradient and ellipse share centre and radius 170, so the fade reaches zero alpha
    // exactly at the ellipse's edge.
    QRadialGradient glow(250, 200, 170);
    glow.setColorAt(0, QColor(120, 200, 255, 120));
    glow.setColorAt(1, QColor(120, 200, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(QPointF(250, 200), 170, 170);
    // The pump: a rounded body with a dial, and a drop below it.
    p.setBrush(QColor(230, 240, 250));
    p.drawRoundedRect(QRectF(175, 110, 150, 150), 40, 40);
    p.setBrush(QColor(24, 70, 120));
    p.drawEllipse(QPointF(250, 185), 38, 38);
    p.setBrush(QColor(110, 200, 250));
    p.drawPath(Drop(QRectF(232, 272, 36, 56)));
    p.setPen(Qt::white);
    p.setFont(Face(34, true));
    p.drawText(QRect(0, 350, image.width(), 44), Qt::AlignCenter, QStringLiteral("Nuvolex"));
    p.setFont(Face(18, false));
    p.drawText(QRect(0, 398, image.width(), 28), Qt::AlignCenter, QStringLiteral("Vevevezava System"));
}

// A light horizontal gradient, a 4-pixel dark band along the top and a faint drop 70 pixels in
// from the right.
void About(QImage& image)
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, image.width(), 0);
    gradient.setColorAt(0, QColor(222, 236, 248));
    gradient.setColorAt(1, QColor(250, 252, 255));
    p.fillRect(image.rect(), gradient);
    p.fillRect(QRect(0, 0, image.width(), 4), QColor(24, 70, 120));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(24, 70, 120, 40));
    p.drawPath(Drop(QRectF(image.width() - 70, 30, 50, 80)));
}

// Clears to transparent first because icons keep their alpha channel and every shape below leaves
// parts of the 32x32 tile uncovered.
void Icon(QImage& image, unsigned id)
{
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Only 189 and 191 have drawings of their own; every other id, 128 among them, gets the
    // program tile.
    switch (id) {
    case 189: // green disc with a tick
        p.setBrush(QColor(34, 150, 60));
        p.drawEllipse(QRectF(1, 1, 30, 30));
        p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(8, 16.5), QPointF(14, 22.5), QPointF(24, 10)}));
        break;
    case 191: // red disc with a cross
        p.setBrush(QColor(200, 30, 30));
        p.drawEllipse(QRectF(1, 1, 30, 30));
        p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 10), QPointF(22, 22));
        p.drawLine(QPointF(22, 10), QPointF(10, 22));
        break;
    default: // the program: a drop on a blue tile
        p.setBrush(QColor(24, 70, 120));
        p.drawRoundedRect(QRectF(1, 1, 30, 30), 7, 7);
        p.setBrush(QColor(110, 200, 250));
        p.drawPath(Drop(QRectF(9, 4, 14, 24)));
        break;
    }
}

} // namespace

// Takes exactly one argument, the output folder; returns 2 for a wrong argument count, 1 at the
// first picture that cannot be written (the ones after it are not drawn) and 0 when all were
// saved. The QGuiApplication must exist before any QPainter draws text.
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_pictures <resources/gui folder>\n");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    // The results of mkpath are not checked; a folder that cannot be made surfaces as a failed
    // save.
    root.mkpath(QStringLiteral("bitmaps"));
    root.mkpath(QStringLiteral("icons"));
    for (const resources::Picture& picture : resources::Pictures()) {
        // Icons get an alpha channel; bitmaps are opaque.
        QImage image(picture.width, picture.height, picture.icon ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        // Any id without a case here is drawn by Icon, so a new bitmap in the picture table needs
        // its own case.
        switch (picture.id) {
        case 166:
            Splash(image);
            break;
        case 173:
            PageBackground(image, QColor(226, 226, 212), QColor(240, 240, 230));
            break;
        case 174:
            PageBackground(image, QColor(214, 232, 214), QColor(236, 246, 236));
            break;
        case 175:
            PageBackground(image, QColor(212, 226, 240), QColor(234, 242, 250));
            break;
        case 176:
            PageBackground(image, QColor(228, 218, 238), QColor(244, 238, 250));
            break;
        case 177:
            About(image);
            break;
        case 180:
            PageBackground(image, QColor(215, 215, 200), QColor(236, 236, 226));
            break;
        case 181:
            Banner(image, "Header", QColor(226, 226, 212), QColor(20, 90, 110), QColor(60, 150, 170));
            break;
        case 182:
            Banner(image, "Groups", QColor(214, 232, 214), QColor(30, 110, 50), QColor(80, 170, 100));
            break;
        case 183:
            Banner(image, "Animals", QColor(212, 226, 240), QColor(30, 70, 140), QColor(80, 130, 200));
            break;
        case 184:
            Banner(image, "Pump Schedule", QColor(228, 218, 238), QColor(90, 50, 130), QColor(150, 110, 190));
            break;
        default:
            Icon(image, picture.id);
            break;
        }
        if (!picture.icon) image = image.convertToFormat(QImage::Format_RGB32);
        const QString path =
            root.filePath(QStringLiteral("%1/%2.png").arg(picture.icon ? "icons" : "bitmaps").arg(picture.id));
        if (!art::SavePicture(image, path)) return 1;
    }
    return 0;
}
