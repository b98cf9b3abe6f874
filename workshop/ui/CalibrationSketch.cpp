// The calibration window's sketch of the bent test piece.
#include "workshop/ui/CalibrationSketch.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPolygonF>

namespace workshop {

QPixmap testPieceSketch() {
    // Drawn at the screen's pixel density, so that a scaled screen shows sharp lines.
    const qreal density = qGuiApp->devicePixelRatio();
    QPixmap pixmap(QSize(150, 170) * density);
    pixmap.setDevicePixelRatio(density);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);

    const QPointF bend(40, 140), top(40, 20), end(135, 140);
    p.setPen(QPen(Qt::black, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(top + QPointF(0, 10), bend);
    p.drawLine(bend, end);

    // The piece's start, at the free end of leg 1.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPolygon(QPolygonF() << top << top + QPointF(-7, 14) << top + QPointF(7, 14));

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::red, 1.5));
    p.drawEllipse(bend, 12, 12);

    p.setPen(Qt::black);
    QFont font = p.font();
    font.setBold(true);
    font.setPointSize(12);
    p.setFont(font);
    p.drawText(QPointF(12, 85), QStringLiteral("1"));
    p.drawText(QPointF(90, 162), QStringLiteral("2"));
    return pixmap;
}

} // namespace workshop
