// Handing a row of the working view to the tube builder.
#include "simulation/HandOver.h"

#include "bend/Schema.h"
#include "simulation/TubeBuilder.h"

namespace simulation {

// Lays the current row over the input of the row before, with the job's factor and directions
// applied, and hands the result to the builder. Only a row that was built becomes the base for the
// next one, so a refused row passes no values on.
MainValues mainValues(const bend::JobDocument& job) {
    MainValues values;
    values.fakt = job.fakt();
    values.r = job.radius();
    values.d = job.diameter();
    values.bendRight = job.bendRight();
    values.twistCcw = job.twistCcw();
    return values;
}

std::optional<BendInput> bendInputFor(const bend::TubeRow& row, const MainValues& main,
                                      const BendInput& previous) {
    if (!row.nr || !row.vw || !row.bw) return std::nullopt;

    BendInput in = previous;
    if (main.r) in.radius = main.fakt * *main.r;
    if (main.d) in.Durchm = main.fakt * *main.d;
    // A feed that is no number keeps the previous value as it was, sign included.
    if (row.mzb) {
        // Half of mzb counts, scaled by the display factor: mzb 80 with fakt 0.5 gives 20, or -20
        // when bending right.
        in.laenge = main.fakt * (*row.mzb * 0.5);
        if (main.bendRight) in.laenge = -in.laenge;
    }
    // The two angles take only a sign; the display factor scales lengths alone.
    in.rotation = main.twistCcw ? -*row.vw : *row.vw;
    in.Biegung = main.bendRight ? -*row.bw : *row.bw;
    in.zaehler = row.nrText;
    return in;
}

HandOver hand_over_row(const db::Cursor& view, const MainValues& main, BendInput& input,
                       engine::EngineState& s, engine::ViewPort& viewPort) {
    const std::optional<BendInput> next = bendInputFor(bend::currentTubeRow(view), main, input);
    if (!next) return HandOver::Unreadable;
    if (!add_bend_segment(s, viewPort, *next)) return HandOver::ModelFull;
    input = *next;
    return HandOver::Built;
}

} // namespace simulation
