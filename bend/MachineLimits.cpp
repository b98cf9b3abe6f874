// The bends of a table that break a machine's limits, and why.
#include "bend/MachineLimits.h"

#include "platform/NumberText.h"

#include <QStringList>
#include <cmath>

namespace bend {

// Each row is tested on its own, so the marks keep the row order and a row within the limits
// leaves none. An absent value or limit skips its test instead of failing it.
std::vector<LimitMark> limitMarks(const std::vector<TableRow>& rows, const MachineLimits& limits) {
    std::vector<LimitMark> marks;
    for (size_t i = 0; i < rows.size(); ++i) {
        const TableRow& row = rows[i];
        QStringList reasons;
        const bool bends = row.bw && *row.bw != 0;
        // The comparison is strict: with a minimum of 40, a feed of 40 passes and 39.9 is marked.
        if (bends && limits.minStraight && row.mzb && *row.mzb < *limits.minStraight)
            reasons << QStringLiteral("Gerade vor der Biegung %1 mm: die Spannbacke der Maschine "
                                      "braucht mindestens %2 mm.")
                           .arg(num::toText(*row.mzb), num::toText(*limits.minStraight));
        // The sign is ignored, so with a limit of 180 an angle of -185 is reported as 185.
        if (bends && limits.maxBend && std::abs(*row.bw) > *limits.maxBend)
            reasons << QStringLiteral("Biegewinkel %1° größer als der größte der Maschine (%2°).")
                           .arg(num::toText(std::abs(*row.bw)), num::toText(*limits.maxBend));
        if (i + 1 == rows.size() && limits.maxLength && row.m && *row.m > *limits.maxLength)
            reasons << QStringLiteral("Rohr %1 mm lang: die Maschine nimmt höchstens %2 mm.")
                           .arg(num::toText(*row.m), num::toText(*limits.maxLength));
        if (reasons.isEmpty()) continue;
        // A row breaking several limits still gives one mark, its reasons joined by line breaks.
        marks.push_back(
            {row.nr ? num::toText(*row.nr) : QString(), reasons.join(QLatin1Char('\n'))});
    }
    return marks;
}

} // namespace bend
