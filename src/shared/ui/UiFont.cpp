#include "shared/ui/UiFont.h"

#include <QImage>
#include <QPainter>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int ProbeSide = 32;
constexpr int ProbeBaseline = 24;
constexpr int ProbeLeft = 4;
constexpr int WhiteLevel = 250;

// Whether the family draws any ink for the letter, painted as a window paints: on an opaque white
// surface. Under Wine the capital "I" of Wine's Tahoma and of Liberation Sans came out blank (with
// every font engine of Qt), so "Informacja" lost its first letter.
bool DrawsInk(const QString &family, QChar letter)
{
    QImage probe(ProbeSide, ProbeSide, QImage::Format_RGB32);
    probe.fill(Qt::white);
    {
        QPainter painter(&probe);
        QFont font(family);
        font.setPointSize(UiFontPoints);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(ProbeLeft, ProbeBaseline, QString(letter));
    }
    for (int y = 0; y < probe.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(probe.constScanLine(y));
        for (int x = 0; x < probe.width(); ++x) {
            if (qGray(line[x]) < WhiteLevel)
                return true;
        }
    }
    return false;
}

// The families in order of preference, less those that draw a blank capital I here.
const QStringList &UiFamilies()
{
    static const QStringList families = [] {
        const QStringList preferred{u"Tahoma"_s, u"Liberation Sans"_s, u"DejaVu Sans"_s};
        QStringList usable;
        for (const QString &family : preferred) {
            if (DrawsInk(family, u'I'))
                usable << family;
        }
        return usable.isEmpty() ? preferred : usable;
    }();
    return families;
}

} // namespace

QFont UiFont(int points, bool bold)
{
    QFont font;
    font.setFamilies(UiFamilies());
    font.setPointSize(points);
    font.setBold(bold);
    return font;
}
