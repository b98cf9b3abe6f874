// Handing a row of the working view to the tube builder.
#include "simulation/HandOver.h"

#include "bend/Schema.h"
#include "platform/NumberText.h"
#include "simulation/TubeBuilder.h"

namespace simulation {

MainValues mainValues(const bend::JobDocument& job) {
    MainValues values;
    values.fakt = job.fakt();
    values.r = job.radiusText();
    values.d = job.diameterText();
    values.bendRight = job.bendRight();
    values.twistCcw = job.twistCcw();
    return values;
}

std::optional<BendInput> bendInputFor(const RowTexts& row, const MainValues& main,
                                      const BendInput& previous) {
    const std::optional<double> nr = num::fromText(row.nr);
    const std::optional<double> vw = num::fromText(row.vw);
    const std::optional<double> bw = num::fromText(row.bw);
    if (!nr || !vw || !bw) return std::nullopt;

    // Working on a copy lets the three reads below overwrite only what they can parse. If main.r
    // is unreadable and the previous radius is 40, it stays 40, without another multiplication by
    // fakt.
    BendInput in = previous;
    if (const auto r = num::fromText(main.r)) in.radius = main.fakt * *r;
    if (const auto d = num::fromText(main.d)) in.Durchm = main.fakt * *d;
    // A feed that cannot be read keeps the previous value as it was, sign included.
    if (const auto mzb = num::fromText(row.mzb)) {
        // With fakt 2 and a feed of 100 this gives 2 * (100 * 0.5) = 100, turned into -100 for
        // bending to the right.
        in.laenge = main.fakt * (*mzb * 0.5);
        if (main.bendRight) in.laenge = -in.laenge;
    }
    // Angles take no display factor, and the two switches are independent: with both set, a vw of
    // 90 and a bw of 45 become -90 and -45.
    in.rotation = main.twistCcw ? -*vw : *vw;
    in.Biegung = main.bendRight ? -*bw : *bw;
    in.zaehler = row.nr;
    return in;
}

RowTexts currentRowTexts(const db::Cursor& view) {
    namespace col = schema::col;
    // The braces fill nr, mzb, vw and bw by position. All four are QString, so a swapped pair
    // would still compile.
    return RowTexts{db::valueText(view.value(QLatin1String(col::Nr))),
                    db::valueText(view.value(QLatin1String(col::mzb))),
                    db::valueText(view.value(QLatin1String(col::vw))),
                    db::valueText(view.value(QLatin1String(col::bw)))};
}

RowTexts rowTextsAt(const db::Cursor& view, int row) {
    namespace col = schema::col;
    const auto text = [&](const char* column) {
        return db::valueText(view.valueAt(row, view.columnIndex(QLatin1String(column))));
    };
    return RowTexts{text(col::Nr), text(col::mzb), text(col::vw), text(col::bw)};
}

HandOver hand_over_row(const db::Cursor& view, const MainValues& main, BendInput& input,
                       engine::EngineState& s, engine::ViewPort& viewPort) {
    const std::optional<BendInput> next = bendInputFor(currentRowTexts(view), main, input);
    if (!next) return HandOver::Unreadable;
    if (!add_bend_segment(s, viewPort, *next)) return HandOver::ModelFull;
    // Only a built row becomes the fallback for the next: if row 2 is unreadable, an unreadable
    // feed in row 3 takes its value from row 1.
    input = *next;
    return HandOver::Built;
}

} // namespace simulation
