// Draws the program's button images and the tab close glyph; the PNGs are committed.
// Usage: lumeno_draw_icons <output folder>
#include <cmath>
#include <functional>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::Literals::StringLiterals;

namespace {

// The grid most images are drawn on; the 128-pixel program icon is scaled onto it, and the tab
// glyph uses its own 14.
constexpr int Size = 24;
const QColor Navy(30, 60, 120);
const QColor Blue(60, 120, 200);
const QColor Paper(250, 250, 245);
const QColor Red(200, 40, 40);
const QColor Green(40, 140, 60);

using TDraw = std::function<void(QPainter &)>;

// Paints through draw into a transparent antialiased ARGB image of size x size and writes
// dir/name.png; the painter is ended before saving so all painting is in the image. Returns
// whether the save succeeded.
bool Save(const QString &dir, const QString &name, int size, const TDraw &draw)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    p.end();
    return image.save(QDir(dir).filePath(name + u".png"_s));
}

// Example: the program icon's sheet (top 1.5, bottom 22.5) gets rule lines at y 5.5, 8.5, 11.5,
// 14.5 and 17.5; 20.5 fails the test against bottom minus 2.
void Sheet(QPainter &p, QRectF r)
{
    p.setPen(QPen(Navy, 1));
    p.setBrush(Paper);
    p.drawRect(r);
    p.setPen(QPen(QColor(150, 150, 160), 1));
    for (int line = 0; r.top() + 4 + 3 * line < r.bottom() - 2; ++line) {
        const double y = r.top() + 4 + 3 * line;
        p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - 3, y));
    }
}

// An empty sign draws a plain lens, "-" a horizontal bar, and "+" both bars.
void Magnifier(QPainter &p, const QString &sign)
{
    p.setPen(QPen(Navy, 2));
    p.setBrush(QColor(220, 235, 255));
    p.drawEllipse(QRectF(3, 3, 13, 13));
    p.setPen(QPen(Navy, 3.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(15, 15), QPointF(21, 21));
    p.setPen(QPen(Navy, 2));
    if (sign.contains(u'-') || sign.contains(u'+'))
        p.drawLine(QPointF(6.5, 9.5), QPointF(12.5, 9.5));
    if (sign.contains(u'+'))
        p.drawLine(QPointF(9.5, 6.5), QPointF(9.5, 12.5));
}

// A triangle pointing left (dir -1) or right (dir 1), with an optional bar beyond its tip.
void Arrow(QPainter &p, int dir, bool bar, double shift = 0)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Green);
    const double cx = 12 + shift;
    QPolygonF tri;
    // Example: dir 1 and shift 0 put the tip at x 17 and the base at x 8; the bar then spans x 18
    // to 20.5, just beyond the tip.
    tri << QPointF(cx + 5 * dir, 12) << QPointF(cx - 4 * dir, 5) << QPointF(cx - 4 * dir, 19);
    p.drawPolygon(tri);
    if (bar)
        p.drawRect(QRectF(dir < 0 ? cx - 8.5 : cx + 6, 5, 2.5, 14));
}

void Printer(QPainter &p)
{
    p.setPen(QPen(Navy, 1));
    p.setBrush(Paper);
    p.drawRect(QRectF(7, 2.5, 10, 8));
    p.setBrush(QColor(170, 175, 185));
    p.drawRoundedRect(QRectF(2.5, 9.5, 19, 8), 1.5, 1.5);
    p.setBrush(Paper);
    p.drawRect(QRectF(6.5, 14.5, 11, 7));
    p.setBrush(Green);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(17, 11, 2.5, 2.5));
}

void Cross(QPainter &p, QRectF r, double width, QColor c)
{
    p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomLeft());
}

// Sixteen corners alternate between full radius and 0.72 of it, giving 8 teeth; the hub circle
// cuts a hole because a QPainterPath fills odd-even by default.
void Gear(QPainter &p, QPointF c, double r)
{
    QPainterPath path;
    constexpr int Teeth = 8;
    for (int i = 0; i < Teeth * 2; ++i) {
        const double a = i * M_PI / Teeth;
        const double rr = i % 2 ? r * 0.72 : r;
        const QPointF pt(c.x() + rr * std::cos(a), c.y() + rr * std::sin(a));
        i == 0 ? path.moveTo(pt) : path.lineTo(pt);
    }
    path.closeSubpath();
    path.addEllipse(c, r * 0.32, r * 0.32);
    p.setPen(QPen(Navy, 1));
    p.setBrush(QColor(150, 160, 180));
    p.drawPath(path);
}

// A filled 20-pixel disc with one bold white character centred on it.
void Letter(QPainter &p, const QString &text, QColor back)
{
    p.setPen(Qt::NoPen);
    p.setBrush(back);
    p.drawEllipse(QRectF(2, 2, 20, 20));
    QFont f(u"DejaVu Sans"_s);
    f.setPixelSize(15);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(2, 2, 20, 20), Qt::AlignCenter, text);
}

} // namespace

int main(int argc, char **argv)
{
    // Must be set before QGuiApplication is created, so the images are drawn without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"."_s;
    bool ok = true;

    // The tab close glyph: a red rounded square with a white cross, 14 x 14.
    ok &= Save(dir, u"TABCLOSEUP"_s, 14, [](QPainter &p) {
        p.setPen(QPen(QColor(150, 20, 20), 1));
        p.setBrush(QColor(215, 50, 45));
        p.drawRoundedRect(QRectF(0.5, 0.5, 13, 13), 3, 3);
        Cross(p, QRectF(4, 4, 6, 6), 1.8, Qt::white);
    });

    ok &= Save(dir, u"Lumeno"_s, 128, [](QPainter &p) {
        // The 128-pixel icon is drawn in the 24-pixel coordinates used by the other images.
        p.scale(128.0 / Size, 128.0 / Size);
        Sheet(p, QRectF(4.5, 1.5, 15, 21));
        p.setPen(Qt::NoPen);
        p.setBrush(Blue);
        p.drawRect(QRectF(7, 15, 2.5, 5));
        p.setBrush(Green);
        p.drawRect(QRectF(10.5, 11, 2.5, 9));
        p.setBrush(Red);
        p.drawRect(QRectF(14, 13, 2.5, 7));
    });

    ok &= Save(dir, u"MonthReport"_s, Size, [](QPainter &p) {
        p.setPen(QPen(Navy, 1));
        p.setBrush(Paper);
        p.drawRect(QRectF(2.5, 4.5, 19, 17));
        p.setBrush(Red);
        p.drawRect(QRectF(2.5, 4.5, 19, 4));
        p.setPen(QPen(Navy, 1.5));
        // The two binder rings rise above the calendar's red top band.
        for (double x : {7.0, 17.0})
            p.drawLine(QPointF(x, 2.5), QPointF(x, 6.5));
        p.setPen(Qt::NoPen);
        p.setBrush(Blue);
        // A 3 x 4 grid of small day squares below the band.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                p.drawRect(QRectF(4.5 + c * 4, 10.5 + r * 3.5, 2.5, 2));
    });
    ok &= Save(dir, u"AllSales"_s, Size, [](QPainter &p) {
        // Drawn back to front, from i 2 down to 0, so the sheet nearest the viewer covers the
        // others.
        for (int i = 2; i >= 0; --i)
            Sheet(p, QRectF(3.5 + i * 2.5, 1.5 + i * 1.5, 13, 17));
        p.setPen(QPen(Red, 2));
        QFont f(u"DejaVu Sans"_s);
        f.setPixelSize(11);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(8, 8, 12, 12), Qt::AlignCenter, u"Σ"_s);
    });
    ok &= Save(dir, u"SearchDetail"_s, Size, [](QPainter &p) {
        Sheet(p, QRectF(1.5, 1.5, 14, 19));
        // Shrinks the magnifier to 80% and shifts it onto the lower right of the sheet.
        p.translate(5, 5);
        p.scale(0.8, 0.8);
        Magnifier(p, {});
    });
    ok &= Save(dir, u"Params"_s, Size, [](QPainter &p) { Gear(p, QPointF(12, 12), 10); });
    ok &= Save(dir, u"Help"_s, Size, [](QPainter &p) { Letter(p, u"?"_s, Blue); });
    ok &= Save(dir, u"About"_s, Size, [](QPainter &p) { Letter(p, u"i"_s, Green); });
    ok &= Save(dir, u"Exit"_s, Size, [](QPainter &p) {
        p.setPen(QPen(Navy, 1));
        p.setBrush(QColor(170, 120, 70));
        p.drawRect(QRectF(3.5, 2.5, 11, 19));
        p.setPen(Qt::NoPen);
        p.setBrush(Red);
        QPolygonF arrow;
        arrow << QPointF(10, 10) << QPointF(16, 10) << QPointF(16, 6.5) << QPointF(22, 12)
              << QPointF(16, 17.5) << QPointF(16, 14) << QPointF(10, 14);
        p.drawPolygon(arrow);
    });

    ok &= Save(dir, u"ZoomToFit"_s, Size, [](QPainter &p) { Sheet(p, QRectF(5.5, 1.5, 13, 21)); });
    ok &= Save(dir, u"ZoomIn"_s, Size, [](QPainter &p) { Magnifier(p, u"+"_s); });
    ok &= Save(dir, u"ZoomOut"_s, Size, [](QPainter &p) { Magnifier(p, u"-"_s); });
    ok &= Save(dir, u"ZoomToWidth"_s, Size, [](QPainter &p) {
        Sheet(p, QRectF(1.5, 3.5, 21, 17));
        p.setPen(QPen(Red, 1.5));
        p.drawLine(QPointF(4, 12), QPointF(20, 12));
        p.setBrush(Red);
        p.drawPolygon(QPolygonF{{QPointF(3, 12), QPointF(7, 9), QPointF(7, 15)}});
        p.drawPolygon(QPolygonF{{QPointF(21, 12), QPointF(17, 9), QPointF(17, 15)}});
    });
    // First is shifted right by 1 so its bar fits inside the 24 pixels: the centre is at 13, the
    // tip at 8 and the bar from 4.5 to 7.
    ok &= Save(dir, u"First"_s, Size, [](QPainter &p) { Arrow(p, -1, true, 1); });
    ok &= Save(dir, u"Previous"_s, Size, [](QPainter &p) { Arrow(p, -1, false); });
    ok &= Save(dir, u"Next"_s, Size, [](QPainter &p) { Arrow(p, 1, false); });
    // Last mirrors First: the centre is at 11, the tip at 16 and the bar from 17 to 19.5.
    ok &= Save(dir, u"Last"_s, Size, [](QPainter &p) { Arrow(p, 1, true, -1); });
    ok &= Save(dir, u"PrinterSettings"_s, Size, [](QPainter &p) {
        // save and restore keep the 0.8 scale off the gear drawn next, which stays full size in
        // the corner.
        p.save();
        p.scale(0.8, 0.8);
        Printer(p);
        p.restore();
        Gear(p, QPointF(17, 17), 6);
    });
    ok &= Save(dir, u"Print"_s, Size, [](QPainter &p) { Printer(p); });
    ok &= Save(dir, u"Close"_s, Size, [](QPainter &p) { Cross(p, QRectF(5, 5, 14, 14), 3, Red); });
    return ok ? 0 : 1;
}
