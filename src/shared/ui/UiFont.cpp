#include "shared/ui/UiFont.h"

#include <QImage>
#include <QPainter>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int ProbeSide = 32;
constexpr int ProbeBaseline = 24;
constexpr int ProbeLeft = 4;

// Whether the family draws any ink for the letter. Wine's stand-in for Tahoma draws its capital
// "I" without any (with every font engine of Qt), so "Informacja" lost its first letter there.
bool DrawsInk(const QString &family, QChar letter)
{
    QImage probe(ProbeSide, ProbeSide, QImage::Format_ARGB32_Premultiplied);
    probe.fill(Qt::transparent);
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
            if (qAlpha(line[x]) != 0)
                return true;
        }
    }
    return false;
}

const QStringList &UiFamilies()
{
    static const QStringList families = [] {
        QStringList list{u"Tahoma"_s, u"Liberation Sans"_s, u"DejaVu Sans"_s};
        if (!DrawsInk(list.front(), u'I'))
            list.removeFirst();
        return list;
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
