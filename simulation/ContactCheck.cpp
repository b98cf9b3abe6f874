// The machine check of a whole tube without a view: which bends run into the machine.
#include "simulation/ContactCheck.h"

#include "platform/NumberText.h"
#include "simulation/TubeBuilder.h"
#include "simulation/TubeWalk.h"

#include <algorithm>
#include <optional>

namespace simulation {

ContactReport checkTubeContacts(const db::Cursor& view, const MainValues& main,
                                const MachineCorners& corners) {
    ContactReport report;
    if (!machineBody(corners, &report.refused)) return report;

    engine::EngineState s;
    engine::engine_start_view(s, 2, 2);
    s.overlays.machine_points[1] = engine::Vertex{0, 0, 0, 1};
    s.overlays.outline_built = true;
    for (int k = 0; k < 8; ++k)
        s.overlays.machine_points[k + 2] = corners[k];
    s.view.show_machine = true;

    BendInput input;
    for (int row = 0; row < view.count(); ++row) {
        const std::optional<BendInput> next = bendInputFor(bend::tubeRowAt(view, row), main, input);
        if (!next) continue; // left out, as the view leaves it out
        engine::EngineState before = s;
        if (!add_bend_segment(s, *next)) break; // the model is full: the view stops too
        input = *next;
        const QString notice = contactNotice(next->zaehler, s.scene.row_contact, main.fakt);
        if (notice.isEmpty()) continue;

        BendContact bend{row, next->zaehler, notice, false};
        BendInput other = *next;
        other.rotation += 180;
        other.Biegung = -other.Biegung;
        if (add_bend_segment(before, other))
            bend.otherWayFree = before.scene.row_contact.step == engine::MachineContact::Step::None;
        report.bends.push_back(bend);
    }
    return report;
}

namespace {

// The most points the rows, read as the builder reads them, give a model; none when they run
// the model full: then nothing but a part of the tube could be built, and a tube that large
// is not built in vain.
std::optional<int> largestModel(const std::vector<bend::TubeRow>& rows, const MainValues& main) {
    BendInput input;
    int points = 0, largest = 0;
    for (const bend::TubeRow& row : rows) {
        const std::optional<BendInput> next = bendInputFor(row, main, input);
        if (!next) continue;
        const std::optional<double> counter = num::fromText(next->zaehler);
        const bool newModel = counter && *counter <= 1;
        points = (newModel ? 0 : points) + kRowPoints;
        if (points > kMaxPoints) return std::nullopt;
        largest = std::max(largest, points);
        input = *next;
    }
    return largest;
}

// Room for a model of that many points, taken once: a long tube otherwise copies its arrays
// each time they double, and the fresh memory of every copy is faulted in anew.
void reserveModel(engine::EngineState& s, int points) {
    const auto pointSlots = static_cast<std::size_t>(points) + 2;
    const auto lines = static_cast<std::size_t>(points / kRowPoints) * kRowLines + 2;
    s.scene.object_points.reserve(pointSlots);
    s.frame.world_points.reserve(pointSlots);
    s.scene.lines_before_point.reserve(pointSlots);
    s.scene.point_used.reserve(pointSlots);
    s.scene.line_list.reserve(lines);
}

} // namespace

BuiltTube buildTube(const std::vector<bend::TubeRow>& rows, const MainValues& main) {
    BuiltTube tube;
    const std::optional<int> largest = largestModel(rows, main);
    if (!largest) {
        tube.whole = false;
        return tube;
    }
    engine::EngineState& s = tube.state;
    engine::engine_start_view(s, 2, 2);
    reserveModel(s, *largest);
    BendInput input;
    for (const bend::TubeRow& row : rows) {
        const std::optional<BendInput> next = bendInputFor(row, main, input);
        if (!next) continue;
        if (!add_bend_segment(s, *next, &tube.moves, Placing::AtEnd)) {
            tube.whole = false;
            break;
        }
        input = *next;
        const int first = s.scene.num_points - kRowPoints + 1;
        if (first == 1 && !tube.rows.empty()) { // a new model: the rows before are gone
            tube.rows.clear();
            tube.whole = false;
        }
        tube.rows.push_back({row.nrText, first, next->Biegung});
    }
    placeModel(s, tube.moves);
    return tube;
}

QString otherWayLine(const BendContact& bend) {
    return bend.otherWayFree
               ? QStringLiteral("Andersherum (Verdrehung +180°, Biegung gespiegelt) wäre Biegung "
                                "%1 frei.")
                     .arg(bend.nr)
               : QStringLiteral("Auch andersherum (Verdrehung +180°, Biegung gespiegelt) trifft "
                                "Biegung %1 die Maschine.")
                     .arg(bend.nr);
}

} // namespace simulation
