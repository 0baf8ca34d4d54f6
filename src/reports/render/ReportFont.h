#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QString>

constexpr double ReportFontPoints = 6.0;

// "Courier New" where it is installed, else the first metric-compatible or monospaced stand-in.
QString ReportFontFamily();
// The printed report font: ReportFontFamily(), 6 points, regular.
QFont ReportFont();

// Font metrics in hundredths of a millimetre, the same on every device, so that the preview, a
// printer and a PDF file lay a report out alike.
class TUnitFontMetrics
{
public:
    explicit TUnitFontMetrics(const QFont &font);

    double Width(const QString &text) const;
    double Height() const;
    double Ascent() const;

private:
    QFontMetricsF fMetrics;
};

// The font's size in hundredths of a millimetre (6 points are about 212).
double FontSizeInUnits(const QFont &font);

// The font to set on a painter whose world transform maps hundredths of a millimetre to the
// device, so that text comes out at the font's point size on that device.
QFont FontForUnitPainter(const QFont &font, int logicalDpiY);
