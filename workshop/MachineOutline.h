// The machine body as a yellow wireframe beside the tube: eight corners become 9 points, 22 lines.
#pragma once

#include "bend/JobDocument.h"
#include "engine/Engine.h"
#include "engine/ViewPort.h"
#include "simulation/ContactCheck.h"
#include "workshop/Machines.h"

#include <QString>
#include <array>
#include <optional>

namespace workshop {

constexpr int kMachineLines = 22;

// Point slot pairs of the outline's lines 1..22: the twelve box edges, then the crossed
// diagonals of the four side faces and of the face P1 P2 P3 P4 (point slot k + 1 is Pk).
extern const std::array<engine::Line, kMachineLines> kMachineLineSlots;

// Turns the corners into the outline arrays of the engine state, in the tube model's display
// units: x = f*X, y = f*D/2 + f*Y for P1..P3 and f*D + f*Y for P4..P8, z = f*(Z - R).
// fakt is the display factor f, diameter D and radius R the main window's tube data.
// A coordinate whose inputs are not all numbers keeps the value of the previous build (0 at
// first); w is always 1. Slot 1 is the origin. Shows the model's lines again
// (suppress_lines = false). Draws nothing.
void build_machine_outline(engine::EngineState& s, const CornerTexts& corners,
                           std::optional<double> fakt, std::optional<double> diameter,
                           std::optional<double> radius);
// The same with the job's display factor, diameter and bend radius.
void build_machine_outline(engine::EngineState& s, const CornerTexts& corners,
                           const bend::JobDocument& job);

// The job's tube checked against the machine of `corners`, its outline built for the job's
// tube data and display factor as "OK" builds it: what the grid marks and the worksheets print.
simulation::ContactReport checkJobAgainst(const bend::JobDocument& job, const CornerTexts& corners);

// "zeige Maschine": the outline on or off (its arrays stay as they are), the view rebuilt
// from the committed values, the figures and a frame. Returns whether the outline shows now,
// for the menu's check mark.
bool switchMachineOutline(engine::EngineState& s, engine::ViewPort& view);

} // namespace workshop
