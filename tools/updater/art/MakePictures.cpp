// Draws the updater's program icon (128, 32 x 32) into <folder>/icons as a
// PNG file: a drop inside a turning arrow.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_updater_pictures <tools/updater/resources folder>\n");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    root.mkpath(QStringLiteral("icons"));
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    {
        QPainter p(&icon);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(34, 150, 60), 3, Qt::SolidLine, Qt::RoundCap));
        // Angles are in sixteenths of a degree: the arc starts at 100° and runs 300°
        // counter-clockwise to 40°, leaving a 60° gap at the upper right; the triangle sits at the
        // 100° end, at the top, and points right into the gap.
        p.drawArc(QRectF(3, 3, 26, 26), 100 * 16, 300 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(34, 150, 60));
        p.drawPolygon(QPolygonF({QPointF(13, 0), QPointF(20, 4.5), QPointF(13, 9)}));
        QPainterPath drop;
        drop.moveTo(16, 8);
        drop.cubicTo(17, 12, 22, 15, 22, 19);
        // The drop's bottom is a half circle of radius 6 centred at (16, 19), swept clockwise from
        // (22, 19) to (10, 19) before the second curve closes back to the tip at (16, 8).
        drop.arcTo(QRectF(10, 13, 12, 12), 0, -180);
        drop.cubicTo(10, 15, 15, 12, 16, 8);
        p.setBrush(QColor(24, 70, 120));
        p.drawPath(drop);
    }
    const QString path = root.filePath(QStringLiteral("icons/128.png"));
    // Exit status 1 marks a failed write, 2 a wrong argument count and 0 success.
    if (!icon.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    return 0;
}
