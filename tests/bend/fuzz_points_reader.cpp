// Fuzzing entry of the point table reader: any bytes give points or one message, never both;
// the points read are finite and within the limit, and read back the same from a plain text.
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
    const bend::PointsRead read = bend::readPointsBytes(bytes);
    if (read.ok() == read.points.empty()) std::abort();
    if (read.points.size() > std::size_t(bend::kMaxPointLines)) std::abort();

    // The same bytes as a wider table whose header names its coordinates.
    const bend::PointsRead picked = bend::readPointsBytes(
        bytes, bend::PointTitles{QStringLiteral("Nr"),
                                 {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")}});
    if (picked.ok() == picked.points.empty()) std::abort();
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
    const bend::PointsRead again = bend::readPointsText(text);
    if (!again.ok() || again.points.size() != read.points.size()) std::abort();
    for (std::size_t i = 0; i < read.points.size(); ++i)
        if (again.points[i].nr != read.points[i].nr || again.points[i].xyz != read.points[i].xyz)
            std::abort();
    return 0;
}
