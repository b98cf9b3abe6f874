// Where the mouse cursor is on the screen, in screen pixels; tests can pin it to a fixed point.
#include "platform/PointerSource.h"

#include <QCursor>
#include <optional>

namespace pointer {
namespace {
std::optional<QPoint>& fixedPosition() {
    static std::optional<QPoint> fixed;
    return fixed;
}
} // namespace

QPoint position() {
    if (const auto& fixed = fixedPosition()) return *fixed;
    return QCursor::pos();
}

void setFixed(const QPoint& screenPos) {
    fixedPosition() = screenPos;
}

void clearFixed() {
    fixedPosition().reset();
}

} // namespace pointer
