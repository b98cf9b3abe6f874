// Where a window opens: over the window it was opened from, and wholly on the screen.
#include "platform/widgets/Placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace widgets {

namespace {

// Room for a title bar and borders, which a window has only once the window manager framed it.
int frameExtraWidth(const QWidget* window) {
    return window->frameGeometry().width() - window->width();
}
int frameExtraHeight(const QWidget* window) {
    const int known = window->frameGeometry().height() - window->height();
    return known > 0 ? known : 30;
}

QRect availableArea(const QWidget* window, const QWidget* owner) {
    const QScreen* screen = owner ? owner->screen() : window->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void fitInto(QWidget* window, const QRect& area, QPoint topLeft) {
    if (area.isEmpty()) return;
    const int extraW = frameExtraWidth(window);
    const int extraH = frameExtraHeight(window);
    QSize size = window->size();
    const QSize room(area.width() - extraW, area.height() - extraH);
    if (size.width() > room.width() || size.height() > room.height()) {
        size = size.boundedTo(room).expandedTo(window->minimumSize());
        if (size != window->size()) window->resize(size);
    }
    const int w = window->width() + extraW;
    const int h = window->height() + extraH;
    topLeft.setX(std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() + 1 - w)));
    topLeft.setY(std::clamp(topLeft.y(), area.top(), std::max(area.top(), area.bottom() + 1 - h)));
    window->move(topLeft); // move() places the frame's corner
}

} // namespace

void placeOver(QWidget* window, const QWidget* owner) {
    if (!window) return;
    const QRect area = availableArea(window, owner);
    const QRect ownerFrame = owner ? owner->frameGeometry() : area;
    // Centred by the frame as far as it is known; the room kept for a title bar counts only
    // at the screen's edges.
    const QSize frameSize(window->frameGeometry().size());
    fitInto(window, area,
            ownerFrame.center() - QPoint(frameSize.width() / 2, frameSize.height() / 2));
}

} // namespace widgets
