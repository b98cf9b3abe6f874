// The machine body as a yellow wireframe beside the tube: eight corners become 9 points, 22 lines.
#include "workshop/MachineOutline.h"

#include "bend/Schema.h"
#include "platform/Cursor.h"
#include "platform/NumberText.h"
#include "simulation/MachineContact.h"
#include "simulation/TubeBuilder.h"

namespace workshop {

const std::array<engine::Line, kMachineLines> kMachineLineSlots = {{
    {2, 3}, {3, 4}, {4, 5}, {5, 2}, // P1-P2, P2-P3, P3-P4, P4-P1
    {2, 6}, {6, 7}, {7, 8}, {8, 9}, // P1-P5, P5-P6, P6-P7, P7-P8
    {9, 6}, {4, 8}, {3, 7}, {5, 9}, // P8-P5, P3-P7, P2-P6, P4-P8
    {2, 9}, {5, 6},                 // side face P1 P4 P8 P5
    {4, 9}, {5, 8},                 // side face P3 P4 P8 P7
    {4, 7}, {3, 8},                 // side face P2 P3 P7 P6
    {3, 6}, {2, 7},                 // side face P1 P2 P6 P5
    {2, 4}, {3, 5},                 // face P1 P2 P3 P4
}};

void build_machine_outline(engine::EngineState& s, const CornerTexts& corners,
                           std::optional<double> fakt, std::optional<double> diameter,
                           std::optional<double> radius) {
    s.view.suppress_lines = false;
    s.overlays.machine_points[1] = engine::Vertex{0, 0, 0, 1};
    s.overlays.outline_built = true;

    for (int k = 1; k <= kMachineCorners; ++k) {
        engine::Vertex& p = s.overlays.machine_points[k + 1];
        const auto x = num::fromText(corners[k - 1][0]);
        const auto y = num::fromText(corners[k - 1][1]);
        const auto z = num::fromText(corners[k - 1][2]);
        // Each coordinate is its own step: one that lacks a number keeps the previous value.
        if (fakt && x) p.x = *fakt * *x;
        if (fakt && diameter && y) {
            // P1..P3 rest on the tube's middle, P4 and the far face on its full diameter.
            const double lift = k <= 3 ? *diameter / 2 : *diameter;
            p.y = *fakt * lift + *fakt * *y;
        }
        if (fakt && radius && z) p.z = *fakt * (*z - *radius);
        p.w = 1;
    }

    for (int i = 0; i < kMachineLines; ++i)
        s.overlays.machine_lines[i + 1] = kMachineLineSlots[i];
}

void build_machine_outline(engine::EngineState& s, const CornerTexts& corners,
                           const bend::JobDocument& job) {
    build_machine_outline(s, corners, job.fakt(), job.diameter(), job.radius());
}

simulation::ContactReport checkJobAgainst(const bend::JobDocument& job,
                                          const CornerTexts& corners) {
    engine::EngineState s;
    build_machine_outline(s, corners, job);
    s.view.show_machine = true;
    const std::optional<simulation::MachineCorners> body = simulation::outlineCorners(s);
    if (!body) return {};
    return simulation::checkTubeContacts(*job.workingView(), simulation::mainValues(job), *body);
}

bool switchMachineOutline(engine::EngineState& s, engine::ViewPort& view) {
    s.view.show_machine = !s.view.show_machine;
    simulation::markContact(s); // red lines only while the machine shows
    engine::engine_refresh_view(s);
    view.renderWithStats();
    return s.view.show_machine;
}

} // namespace workshop
