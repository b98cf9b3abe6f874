// Reading a stored field of the working table as a number.
#include "bend/RowColumns.h"

#include "platform/NumberText.h"

#include <cmath>

namespace bend {

Num numberOf(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return std::nullopt;
    if (value.typeId() == QMetaType::QString) {
        const Num v = num::fromText(value.toString());
        return v && std::isfinite(*v) ? v : std::nullopt;
    }
    bool ok = false;
    const double v = value.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

} // namespace bend
