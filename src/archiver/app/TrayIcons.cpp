/*
 * Paints the status pictures, the program icon and the card dialog's button pictures with QPainter
 * at run time. Each picture is a drawing function written in grid units; DrawIcon renders it once
 * per listed pixel size into a transparent image, scaling grid units to pixels, and gathers all
 * sizes into one QIcon. StatusIconIndex picks which status picture stands for the port and link
 * state, and the returned arrays follow the index enums of the header.
 */
#include "archiver/app/TrayIcons.h"

#include <functional>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// The pictures are drawn on a grid of this many units and scaled to each size.
constexpr qreal StatusGrid = 16.0;
// The program icon has its own finer 64-unit grid; the button pictures reuse the 16-unit one.
constexpr qreal ProgramGrid = 64.0;
// Each size gets its own pixmap, drawn at that size instead of scaled from another; for example at
// 22 px one unit of the 16-unit grid is 1.375 px.
constexpr std::array StatusSizes{16, 20, 22, 24, 32, 40, 48, 64};
constexpr std::array ProgramSizes{16, 24, 32, 48, 64, 128, 256};
constexpr std::array ButtonSizes{16, 20, 24, 32, 48};

// An alpha of 220 out of 255 leaves the rim slightly translucent.
const QColor Outline(0x1A, 0x1A, 0x1A, 220);
const QColor Mark(Qt::white);

using TDraw = std::function<void(QPainter &)>;

QIcon DrawIcon(const auto &sizes, qreal grid, const TDraw &draw)
{
    QIcon icon;
    for (const int size : sizes) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // Scaling by size / grid lets the drawers work in grid units: at 32 px on the 16-unit
        // grid, each unit is 2 px.
        painter.scale(size / grid, size / grid);
        draw(painter);
        // The painter is ended before the image is converted, so the pixmap holds the finished
        // drawing.
        painter.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

// A coloured disc with a dark rim: the rim carries it on light panels, the colour on dark ones.
void Disc(QPainter &p, const QColor &fill)
{
    p.setPen(QPen(Outline, 1.0));
    p.setBrush(fill);
    // A radius of 7.2 plus half of the 1-unit pen reaches 7.7 from the centre at 8, just inside
    // the 16-unit square.
    p.drawEllipse(QPointF(8, 8), 7.2, 7.2);
}

QPen MarkPen(const QColor &colour = Mark, qreal width = 1.9)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void DrawConnected(QPainter &p)
{
    Disc(p, QColor(0x2E, 0x9E, 0x3E));
    p.setPen(MarkPen());
    p.drawPolyline(QPolygonF{{4.4, 8.3}, {7.0, 10.9}, {11.7, 5.4}});
}

void DrawReportKept(QPainter &p)
{
    Disc(p, QColor(0x1F, 0x6F, 0xD1));
    p.setPen(Qt::NoPen);
    p.setBrush(Mark);
    p.drawRect(QRectF(5.0, 3.6, 6.0, 8.8));
    p.setPen(QPen(QColor(0x1F, 0x6F, 0xD1), 1.0));
    // Lines in the disc's blue over the white rectangle read as lines of text on a page; the last
    // one is shorter.
    p.drawLine(QPointF(6.4, 6.0), QPointF(9.6, 6.0));
    p.drawLine(QPointF(6.4, 8.0), QPointF(9.6, 8.0));
    p.drawLine(QPointF(6.4, 10.0), QPointF(8.6, 10.0));
}

void DrawPortSilent(QPainter &p)
{
    Disc(p, QColor(0xF2, 0xB1, 0x00));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x33, 0x26, 0x00));
    for (const qreal x : {4.6, 8.0, 11.4})
        p.drawEllipse(QPointF(x, 8.0), 1.25, 1.25);
}

void DrawPortClosed(QPainter &p)
{
    Disc(p, QColor(0xD3, 0x2F, 0x2F));
    p.setPen(MarkPen(Mark, 2.0));
    p.drawLine(QPointF(5.3, 5.3), QPointF(10.7, 10.7));
    p.drawLine(QPointF(10.7, 5.3), QPointF(5.3, 10.7));
}

void DrawProgram(QPainter &p)
{
    // A receipt on a blue tile with a green "kept" badge.
    QLinearGradient tile(0, 0, 0, ProgramGrid);
    tile.setColorAt(0, QColor(0x2F, 0x7B, 0xD8));
    tile.setColorAt(1, QColor(0x1A, 0x4F, 0x9A));
    p.setPen(QPen(Outline, 1.5));
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 10, 10);

    QPainterPath receipt;
    receipt.moveTo(17, 8);
    receipt.lineTo(45, 8);
    receipt.lineTo(45, 52);
    // Fourteen steps of 2 units walk back from x 45 to 17, alternating between y 56 and 52 to make
    // the zigzag; closeSubpath then returns from (17, 52) to the start at (17, 8).
    for (int k = 1; k <= 14; ++k)   // torn edge
        receipt.lineTo(45 - 2 * k, k % 2 != 0 ? 56 : 52);
    receipt.closeSubpath();
    p.setPen(QPen(QColor(0x55, 0x55, 0x55), 1.0));
    p.setBrush(Qt::white);
    p.drawPath(receipt);
    p.setPen(QPen(QColor(0x70, 0x70, 0x70), 2.0));
    // Lines at y 15, 21, 27, 33 and 39; the last ends at x 33, shorter, like the end of a
    // paragraph.
    for (int y = 15; y <= 39; y += 6)
        p.drawLine(QPointF(21, y), QPointF(y == 39 ? 33 : 41, y));

    p.setPen(QPen(Outline, 1.5));
    p.setBrush(QColor(0x2E, 0x9E, 0x3E));
    p.drawEllipse(QPointF(46, 46), 12, 12);
    p.setPen(QPen(Mark, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF{{40, 46.5}, {44.5, 51}, {52.5, 41.5}});
}

void DrawRefresh(QPainter &p)
{
    const QColor green(0x2E, 0x8B, 0x3E);
    p.setPen(QPen(green, 2.0, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt arc angles are in sixteenths of a degree: the arc starts at 60° and sweeps 280°, leaving
    // a gap where the arrowhead sits.
    p.drawArc(QRectF(2.5, 2.5, 11, 11), 60 * 16, 280 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(green);
    p.drawPolygon(QPolygonF{{9.2, 0.6}, {14.2, 3.2}, {9.6, 6.4}});
}

void DrawCopy(QPainter &p)
{
    p.setPen(QPen(QColor(0x44, 0x44, 0x44), 1.0));
    p.setBrush(QColor(0xE8, 0xE8, 0xE8));
    p.drawRect(QRectF(1.5, 1.5, 8, 10));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(6.5, 4.5, 8, 10));
    p.setPen(QPen(QColor(0x1F, 0x6F, 0xD1), 1.0));
    for (const qreal y : {7.5, 9.5, 11.5})
        p.drawLine(QPointF(8.5, y), QPointF(12.5, y));
}

void DrawHelp(QPainter &p)
{
    p.setPen(QPen(Outline, 0.8));
    p.setBrush(QColor(0x1F, 0x6F, 0xD1));
    p.drawEllipse(QPointF(8, 8), 7.0, 7.0);
    p.setPen(MarkPen(Mark, 1.8));
    p.setBrush(Qt::NoBrush);
    QPainterPath hook;
    hook.moveTo(5.6, 6.2);
    hook.cubicTo(5.6, 3.2, 10.6, 3.2, 10.5, 6.0);
    hook.cubicTo(10.4, 7.8, 8.0, 7.9, 8.0, 9.9);
    p.drawPath(hook);
    p.setPen(Qt::NoPen);
    p.setBrush(Mark);
    p.drawEllipse(QPointF(8.0, 12.4), 1.1, 1.1);
}

} // namespace

// The order of the tests sets priority: a closed port wins, then a confirmed report, and only then
// whether frames arrive. Example: port open, report true, not connected gives IconReportKept.
int StatusIconIndex(bool portOpen, bool isReport, bool isConnected)
{
    if (!portOpen)
        return IconPortClosed;
    if (isReport)
        return IconReportKept;
    return isConnected ? IconConnected : IconPortSilent;
}

std::array<QIcon, StatusIconCount> DrawStatusIcons()
{
    // The array order must follow the TStatusIcon values, since callers index it by them.
    return {DrawIcon(StatusSizes, StatusGrid, DrawConnected), DrawIcon(StatusSizes, StatusGrid, DrawReportKept),
            DrawIcon(StatusSizes, StatusGrid, DrawPortSilent), DrawIcon(StatusSizes, StatusGrid, DrawPortClosed)};
}

QIcon DrawProgramIcon()
{
    return DrawIcon(ProgramSizes, ProgramGrid, DrawProgram);
}

std::array<QIcon, 3> DrawButtonIcons()
{
    // The order follows TButtonPicture: refresh, copy, help.
    return {DrawIcon(ButtonSizes, StatusGrid, DrawRefresh), DrawIcon(ButtonSizes, StatusGrid, DrawCopy),
            DrawIcon(ButtonSizes, StatusGrid, DrawHelp)};
}
