// The machine window's two illustrations: the axis directions and the labelled machine box.
#include "workshop/ui/MachinePictures.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <array>
#include <cmath>

namespace workshop {
namespace {

void arrow(QPainter& p, QPointF from, QPointF to) {
    p.drawLine(from, to);
    const double angle = std::atan2(to.y() - from.y(), to.x() - from.x());
    const double head = 8, spread = 0.45;
    QPolygonF tip;
    tip << to << to - QPointF(head * std::cos(angle - spread), head * std::sin(angle - spread))
        << to - QPointF(head * std::cos(angle + spread), head * std::sin(angle + spread));
    p.setBrush(p.pen().color());
    p.drawPolygon(tip);
    p.setBrush(Qt::NoBrush);
}

QPixmap blank(int width, int height) {
    // Drawn at the screen's pixel density, so that a scaled screen shows sharp lines.
    const qreal density = qGuiApp->devicePixelRatio();
    QPixmap pixmap(QSize(width, height) * density);
    pixmap.setDevicePixelRatio(density);
    pixmap.fill(Qt::white);
    return pixmap;
}

} // namespace

QPixmap axisCrossPicture() {
    QPixmap pixmap = blank(170, 130);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.5));
    const QPointF origin(100, 45);
    arrow(p, origin, origin + QPointF(-75, 0)); // X+ to the left
    arrow(p, origin, origin + QPointF(0, 70));  // Y+ down
    arrow(p, origin, origin + QPointF(45, 45)); // Z+ out of the picture, drawn slanting
    // Towards the viewer: the arrow's point seen head-on, a dot in a circle.
    p.drawEllipse(origin, 5, 5);
    p.setBrush(Qt::black);
    p.drawEllipse(origin, 1.5, 1.5);
    p.setBrush(Qt::NoBrush);
    p.drawText(QPointF(14, 38), QStringLiteral("X+"));
    p.drawText(QPointF(106, 122), QStringLiteral("Y+"));
    p.drawText(QPointF(149, 86), QStringLiteral("Z+")); // beside the point, not on it
    return pixmap;
}

QPixmap machineBoxPicture() {
    QPixmap pixmap = blank(240, 190);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);

    // P1, P2 on the front edge of the upper face, where the tube runs; P3, P4 behind them;
    // P5..P8 under P1..P4.
    const QPointF depth(45, -35);
    const QPointF p1(170, 70), p2(40, 70);
    const std::array<QPointF, 8> corner = {p1,
                                           p2,
                                           p2 + depth,
                                           p1 + depth,
                                           p1 + QPointF(0, 90),
                                           p2 + QPointF(0, 90),
                                           p2 + depth + QPointF(0, 90),
                                           p1 + depth + QPointF(0, 90)};
    const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                              {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    p.setPen(QPen(Qt::darkGray, 1.2));
    for (const auto& e : edges)
        p.drawLine(corner[e[0]], corner[e[1]]);

    p.setPen(Qt::black);
    const std::array<QPointF, 8> labelOffset = {QPointF(4, 14),  QPointF(-18, 14), QPointF(-20, -4),
                                                QPointF(4, -4),  QPointF(4, 14),   QPointF(-18, 14),
                                                QPointF(-20, 4), QPointF(4, 4)};
    for (int k = 0; k < 8; ++k)
        p.drawText(corner[k] + labelOffset[k], QStringLiteral("P%1").arg(k + 1));

    // The origin in the middle of P1-P2 and the feed m along that edge.
    const QPointF origin = (p1 + p2) / 2;
    p.setBrush(Qt::red);
    p.setPen(Qt::red);
    p.drawEllipse(origin, 3, 3);
    p.setBrush(Qt::NoBrush);
    p.drawText(origin + QPointF(-18, 16), QStringLiteral("0,0,0"));
    p.setPen(QPen(Qt::blue, 1.5));
    arrow(p, origin + QPointF(50, -10), origin + QPointF(5, -10));
    p.drawText(origin + QPointF(24, -15), QStringLiteral("m"));
    return pixmap;
}

} // namespace workshop
