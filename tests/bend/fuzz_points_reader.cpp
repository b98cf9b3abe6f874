// Fuzzing entry of the point table reader: any bytes give points, one message or the number
// that reads two ways, never more; the points read are finite and within the limit, and read
// back the same from a plain text.
#include "bend/PointsText.h"
#include "platform/NumberText.h"

#include <QLocale>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool localeSet = [] {
        num::setUserLocale(QLocale(QLocale::German, QLocale::Germany));
        return true;
    }();
    (void)localeSet;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // Exactly one of points, a message or the number that reads two ways.
    const auto oneOutcome = [](const bend::PointsRead& read) {
        return int(!read.points.empty()) + int(!read.error.isEmpty()) +
                   int(read.ambiguous.has_value()) ==
               1;
    };
    bend::PointsRead read = bend::readPointsBytes(bytes);
    if (!oneOutcome(read)) std::abort();
    if (read.ambiguous) {
        // It reads two ways: both are taken, and neither asks again.
        if (read.ambiguous->thousands == read.ambiguous->decimals) std::abort();
        const bend::PointsRead decimals =
            bend::readPointsBytes(bytes, {}, bend::NumberStyle::DecimalPoint);
        read = bend::readPointsBytes(bytes, {}, bend::NumberStyle::DecimalComma);
        if (!read.ok() || !decimals.ok()) std::abort();
        if (read.points.size() != decimals.points.size()) std::abort();
    }
    if (read.points.size() > std::size_t(bend::kMaxPointLines)) std::abort();

    // The same bytes as a wider table whose header names its coordinates.
    const bend::PointsRead picked = bend::readPointsBytes(
        bytes, bend::PointTitles{QStringLiteral("Nr"),
                                 {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")}});
    if (!oneOutcome(picked)) std::abort();
    if (picked.points.size() > std::size_t(bend::kMaxPointLines)) std::abort();
    for (const bend::PointLine& p : picked.points)
        for (double v : p.xyz)
            if (!std::isfinite(v)) std::abort();

    QString text;
    for (const bend::PointLine& p : read.points) {
        if (p.nr.has_value() != read.points.front().nr.has_value()) std::abort();
        if (p.nr) text += QString::number(*p.nr, 'g', 17) + u';';
        for (double v : p.xyz) {
            if (!std::isfinite(v)) std::abort();
            text += QString::number(v, 'g', 17) + u';';
        }
        text += u'\n';
    }
    if (read.points.empty()) return 0;
    const bend::PointsRead again = bend::readPointsText(text, {}, bend::NumberStyle::DecimalPoint);
    if (!again.ok() || again.points.size() != read.points.size()) std::abort();
    for (std::size_t i = 0; i < read.points.size(); ++i)
        if (again.points[i].nr != read.points[i].nr || again.points[i].xyz != read.points[i].xyz)
            std::abort();
    return 0;
}
