/*
 * Maps the Windows faces named by templates and drawing code to Liberation fonts and builds QFonts
 * from point sizes. MakeFont combines MapFace, a 96-dpi pixel size, FitFaceWidth's narrowing of
 * the dialog face and a clamped weight. FittedFont narrows a font further until a caption fits a
 * given width.
 */
#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <algorithm>
#include <cmath>

#include "platform/gui/WidgetHost.h"

namespace pf {

namespace {

// The width the dialog face's substitute is drawn at, in percent.
constexpr int kDialogFaceStretch = 90;

bool IsDialogFace(const QString& name)
{
    // An empty face name counts as the dialog face.
    return name.isEmpty() || name.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("MS Shell Dlg"), Qt::CaseInsensitive) == 0;
}

} // namespace

void FitFaceWidth(QFont& font, const char* face)
{
    // Liberation Sans sets the texts of the dialog face about a tenth wider.
    if (IsDialogFace(QString::fromLatin1(face ? face : "").trimmed())) font.setStretch(kDialogFaceStretch);
}

// Tries stretches from the font's own value down to 85% of it, one percent at a time, and returns
// the first at which the text fits. Example: stretch 90 tries 90 down to 76 (90 * 85 / 100 in
// integer division); if none fits, the font at 76 comes back. '&' is removed before measuring.
QFont FittedFont(const QFont& font, int width, const QString& text)
{
    QString shown = text;
    shown.remove(QLatin1Char('&'));
    QFont fitted = font;
    // A stretch of 0 means unset and is treated as 100.
    const int stretch = font.stretch() > 0 ? font.stretch() : 100;
    for (int percent = stretch; percent >= stretch * 85 / 100; percent -= 1) {
        fitted.setStretch(percent);
        if (QFontMetrics(fitted).horizontalAdvance(shown) <= width) return fitted;
    }
    return fitted;
}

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
    // Any other face passes through unchanged.
    return name;
}

QFont MakeFont(const char* face, int tenthsOfPoint, int weight, bool italic)
{
    QFont font(MapFace(face));
    font.setStyleStrategy(QFont::PreferDefault);
    // Point sizes at 96 dots per inch: pixel height = points x 96 / 72.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(tenthsOfPoint * 96.0 / 720.0))));
    FitFaceWidth(font, face);
    // The weights share one scale (400 normal, 700 bold).
    font.setWeight(static_cast<QFont::Weight>(std::clamp(weight <= 0 ? 400 : weight, 100, 900)));
    font.setItalic(italic);
    return font;
}

} // namespace pf
