#include "reports/render/ReportFont.h"

#include <QFontDatabase>
#include <QStringList>

#include "reports/render/ReportCanvas.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr double PointsPerInch = 72.0;
// Metrics are taken at this many device pixels per unit, large enough that hinting and rounding
// of the font engine vanish.
constexpr double MeasureScale = 16.0;

double UnitsPerPoint()
{
    return UnitsPerInch / PointsPerInch;
}

QFont MeasuringFont(QFont font)
{
    font.setPixelSize(qRound(font.pointSizeF() * UnitsPerPoint() * MeasureScale));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

} // namespace

QString ReportFontFamily()
{
    // Liberation Mono has the glyph widths and line height of Courier New, so pages break at the
    // same lines; DejaVu Sans Mono is a little taller and only a last resort.
    static const QString family = [] {
        const QStringList installed = QFontDatabase::families();
        for (const QString &name : {u"Courier New"_s, u"Liberation Mono"_s, u"DejaVu Sans Mono"_s}) {
            if (installed.contains(name, Qt::CaseInsensitive))
                return name;
        }
        return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    }();
    return family;
}

QFont ReportFont()
{
    QFont font(ReportFontFamily());
    font.setPointSizeF(ReportFontPoints);
    font.setStyleHint(QFont::TypeWriter);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

TUnitFontMetrics::TUnitFontMetrics(const QFont &font) : fMetrics(MeasuringFont(font))
{
}

double TUnitFontMetrics::Width(const QString &text) const
{
    return fMetrics.horizontalAdvance(text) / MeasureScale;
}

double TUnitFontMetrics::Height() const
{
    return fMetrics.height() / MeasureScale;
}

double TUnitFontMetrics::Ascent() const
{
    return fMetrics.ascent() / MeasureScale;
}

double FontSizeInUnits(const QFont &font)
{
    return font.pointSizeF() * UnitsPerPoint();
}

QFont FontForUnitPainter(const QFont &font, int logicalDpiY)
{
    // In unit coordinates a font of p points must be p * 2540 / 72 units tall, and the painter
    // turns points into logical pixels with the device's logical DPI.
    QFont scaled = font;
    scaled.setPointSizeF(font.pointSizeF() * UnitsPerInch / logicalDpiY);
    return scaled;
}
