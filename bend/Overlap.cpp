// Overlapping bends: the warning texts and the overlap a cell of the working table shows.
#include "bend/Overlap.h"

#include "bend/RowColumns.h" // number_of
#include "bend/Schema.h"
#include "platform/NumberText.h"

namespace bend {

std::optional<double> overlap_of_feed(Num mzb) {
    if (!mzb || !(*mzb < 0)) return std::nullopt;
    return -*mzb;
}

QString overlap_warning(Num mzb) {
    const std::optional<double> overlap = overlap_of_feed(mzb);
    if (!overlap) return {};
    return QStringLiteral("Vorschub negativ: die Bögen davor und danach überschneiden sich um "
                          "%1 mm. So ist das Rohr nicht biegbar.")
        .arg(num::toText(*overlap));
}

QString overlap_notice(const QString& nr, Num mzb) {
    const std::optional<double> overlap = overlap_of_feed(mzb);
    if (!overlap) return {};
    // Short enough for the one line over the picture.
    return QStringLiteral("Vorschub negativ: Biegung %1 überschneidet die davor um %2 mm, so "
                          "nicht biegbar.")
        .arg(nr, num::toText(*overlap));
}

std::optional<CellOverlap> overlap_of_cell(const QString& column, const QVariant& value) {
    if (column.compare(QLatin1String(schema::col::mzb), Qt::CaseInsensitive) != 0) return {};
    const Num feed = number_of(value);
    const std::optional<double> overlap = overlap_of_feed(feed);
    if (!overlap) return {};
    return CellOverlap{*overlap, overlap_warning(feed)};
}

} // namespace bend
