// Overlapping bends: the warning texts and the overlap a cell of the working table shows.
#include "bend/Overlap.h"

#include "bend/RowColumns.h" // number_of
#include "bend/Schema.h"
#include "platform/NumberText.h"

namespace bend {

std::optional<double> overlapOfFeed(Num mzb) {
    if (!mzb || !(*mzb < 0)) return std::nullopt;
    return -*mzb;
}

QString overlapWarning(Num mzb) {
    const std::optional<double> overlap = overlapOfFeed(mzb);
    if (!overlap) return {};
    return QStringLiteral("Vorschub negativ: die Bögen davor und danach überschneiden sich um "
                          "%1 mm. So ist das Rohr nicht biegbar.")
        .arg(num::toText(*overlap));
}

QString overlapNotice(const QString& nr, Num mzb) {
    const std::optional<double> overlap = overlapOfFeed(mzb);
    if (!overlap) return {};
    // Short enough for the one line over the picture.
    return QStringLiteral("Vorschub negativ: Biegung %1 überschneidet die davor um %2 mm, so "
                          "nicht biegbar.")
        .arg(nr, num::toText(*overlap));
}

std::optional<CellOverlap> overlapOfCell(const QString& column, const QVariant& value) {
    if (column.compare(QLatin1String(schema::col::mzb), Qt::CaseInsensitive) != 0) return {};
    const Num feed = numberOf(value);
    const std::optional<double> overlap = overlapOfFeed(feed);
    if (!overlap) return {};
    return CellOverlap{*overlap, overlapWarning(feed)};
}

} // namespace bend
