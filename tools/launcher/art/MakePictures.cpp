// Draws the setup launcher's pictures into <folder>/bitmaps and
// <folder>/icons as PNG files: the window's background (bitmap 131,
// 500 x 500) and the program icon (128, 32 x 32).
//
// The column of buttons on the right stays light: the version label is
// drawn there in black, transparent on the picture.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <cstdio>

#include "resources/art/PictureShapes.h"

namespace {

using art::Drop;
using art::Face;

void Background(QImage& image)
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, image.height());
    sky.setColorAt(0, QColor(24, 70, 120));
    sky.setColorAt(1, QColor(110, 170, 220));
    p.fillRect(image.rect(), sky);
    // The light column behind the buttons.
    p.fillRect(QRect(345, 0, 155, image.height()), QColor(236, 242, 248));
    p.fillRect(QRect(343, 0, 2, image.height()), QColor(255, 255, 255));

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 40));
    p.drawPath(Drop(QRectF(170, 230, 150, 230)));
    p.setBrush(QColor(200, 235, 255));
    p.drawPath(Drop(QRectF(40, 40, 44, 70)));

    p.setPen(Qt::white);
    p.setFont(Face(40, true));
    p.drawText(QRect(30, 120, 310, 50), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Nuvolex"));
    p.setFont(Face(22, false));
    p.drawText(QRect(30, 170, 310, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Vevevezava System"));
    p.setFont(Face(18, true));
    p.drawText(QRect(30, 215, 310, 26), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Setup"));
}

// A disc with a drop on it.
void Icon(QImage& image)
{
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 100, 110), 1));
    p.setBrush(QColor(210, 220, 230));
    p.drawEllipse(QRectF(1.5, 1.5, 29, 29));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(13, 13, 6, 6));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(24, 70, 120));
    p.drawPath(Drop(QRectF(19, 12, 12, 19)));
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_launcher_pictures <tools/launcher/resources folder>\n");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    root.mkpath(QStringLiteral("bitmaps"));
    root.mkpath(QStringLiteral("icons"));
    QImage background(500, 500, QImage::Format_RGB32);
    Background(background);
    QImage icon(32, 32, QImage::Format_ARGB32);
    Icon(icon);
    return art::SavePicture(background, root.filePath(QStringLiteral("bitmaps/131.png"))) &&
                   art::SavePicture(icon, root.filePath(QStringLiteral("icons/128.png")))
               ? 0
               : 1;
}
