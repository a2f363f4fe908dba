#include <QFont>
#include <QString>
#include <algorithm>
#include <cmath>

#include "platform/gui/WidgetHost.h"

namespace pf {

QString MapFace(const char* face)
{
    const QString name = QString::fromLatin1(face ? face : "").trimmed();
    if (name.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("MS Shell Dlg"), Qt::CaseInsensitive) == 0 || name.isEmpty())
        return QStringLiteral("Liberation Sans");
    if (name.compare(QLatin1String("Times New Roman"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("Roman"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Serif");
    if (name.compare(QLatin1String("Courier New"), Qt::CaseInsensitive) == 0) return QStringLiteral("Liberation Mono");
    return name;
}

QFont MakeFont(const char* face, int tenthsOfPoint, int weight, bool italic)
{
    QFont font(MapFace(face));
    font.setStyleStrategy(QFont::PreferDefault);
    // Point sizes at 96 dots per inch: pixel height = points x 96 / 72.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(tenthsOfPoint * 96.0 / 720.0))));
    // The weights share one scale (400 normal, 700 bold).
    font.setWeight(static_cast<QFont::Weight>(std::clamp(weight <= 0 ? 400 : weight, 100, 900)));
    font.setItalic(italic);
    return font;
}

} // namespace pf
