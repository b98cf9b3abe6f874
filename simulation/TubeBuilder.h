// The tube builder: one row of the bending table becomes a straight piece, a twist and an arc.
#pragma once

#include "engine/Engine.h"
#include "engine/ViewPort.h"
#include "simulation/BendInput.h"
#include "simulation/MachineContact.h"

#include <vector>

namespace simulation {

// Geometry of one row: a straight piece of 54 points and 76 lines, an arc of 676 points and
// 1300 lines.
constexpr int kRowPoints = 730;
constexpr int kRowLines = 1376;
// Heat-exchanger coils have 60 to 200 bends. Lines hold 32-bit point indices, so the limit is
// time and memory: a model of 1000 rows has 730,000 points, each frame of its build draws them
// all, and its model file nears 100 MB. A row beyond it is refused.
constexpr int kMaxRows = 1000;
constexpr int kMaxPoints = kMaxRows * kRowPoints;

// The builder keeps the free end of the tube at the origin, travelling along +X, and moves
// everything built so far itself (engine::moveModel): the model is data in model coordinates,
// made move by move (feed, twist, bend) without any picture. With a view, each move is drawn
// the moment it is made (17 frames a row, 19 when a new model starts): the moved model as it
// lies, the axes and the machine outline turned by the move.
//
// Each move of the tube is checked against the machine outline (while it is shown) all the way
// through, and what the row met is left in row_contact.
//
// Builds one row. A counter of at most 1 starts a new model; otherwise the row is appended.
// Returns false, and changes nothing, when the counter is not a number or when the row's
// model would have more than kMaxPoints points.
bool add_bend_segment(engine::EngineState& s, engine::ViewPort& view, const BendInput& input);
// One move of a build: what the builder did, the model's points and lines after it (a piece is
// added between two moves, in the frame the moves before have left), and the pose after it:
// where this move and every one before it since the model began have taken the frame the
// model's first piece was placed in (the product of their matrices; the model's points
// themselves are moved one move at a time, or all at the end: see Placing).
struct TubeMove {
    engine::MachineContact::Step step = engine::MachineContact::Step::Feed;
    Move move;
    int points = 0, lines = 0;
    engine::Matrix pose = engine::identityMatrix();
    // The move has been made on the model's points; false while it waits for placeModel.
    bool made = true;
};
using MoveLog = std::vector<TubeMove>;

// When a build without a view moves the points already made. Each move: every move of every
// point as it is made, as the view and the machine check need them (the cost of a row grows
// with the model before it). AtEnd: while there is no machine to check, each piece's points
// stay in the frame they were made in and the moves are only logged; placeModel then puts
// every point where the moves after it have taken it, one product of matrices per piece, so
// that a long tube costs no more per row than a short one. The last bits of a point may differ
// from those of the moves made one after the other.
enum class Placing { EachMove, AtEnd };

// The same row without a view: the same model and the same machine check, no frame drawn.
// With `moves`, each move is added there (a row that starts a new model clears it first);
// Placing::AtEnd needs them, and the model is whole only after placeModel.
bool add_bend_segment(engine::EngineState& s, const BendInput& input, MoveLog* moves = nullptr,
                      Placing placing = Placing::EachMove);

// Makes the moves of the log not yet made on the model's points: each point is moved by the
// product of those made after it was added, in their order.
void placeModel(engine::EngineState& s, MoveLog& moves);

// a * b, each entry summed over k in order.
engine::Matrix multiply(const engine::Matrix& a, const engine::Matrix& b);

// True when one more row fits into the model (a new model always fits).
bool rowFits(const engine::EngineState& s, bool newModel);

// The model's lines that lie inside the machine body (contact_lines), found anew for the
// model as it lies; none while no outline is to be checked. The builder runs it before every
// frame whose model has moved or grown, so each frame shows in red what is inside then.
void markContact(engine::EngineState& s);

// The bend angle the arc is built with: exactly 180 (either way round) becomes 179.9, whose
// tangent length is finite; at 180 the legs would run off to infinity.
double bendAngleFor(double Biegung);

} // namespace simulation
