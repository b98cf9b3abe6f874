// Walks of the working view that build the tube: the whole tube, or up to a chosen bend.
#pragma once

#include "engine/Engine.h"
#include "engine/ViewPort.h"
#include "platform/Cursor.h"
#include "simulation/BendInput.h"
#include "simulation/HandOver.h"

#include <QString>
#include <optional>

namespace simulation {

// What one walk did.
struct WalkResult {
    int built = 0;          // rows built
    int unreadable = 0;     // rows left out: Nr, twist or bend not a number
    bool modelFull = false; // the walk stopped at a row the model had no room for
    int rows = 0;           // rows in the working view
    QString overlap;        // stepper: the bend shown overlaps the one before (empty: no)
};

// The line the view shows about a walk: empty when every row handed over was built.
QString walkNotice(const WalkResult& walk);

// Hands over every row of the working view in its current order, from the first, and moves
// the view back to its first row. Stops before a row the model has no room for. The view's
// notice line tells about rows left out; a walk that hands over nothing leaves it alone.
WalkResult show_tube(db::Cursor& view, const MainValues& main, BendInput& input,
                     engine::EngineState& s, engine::ViewPort& viewPort);
// "3-D Ansicht" of a job: its working view built with its values.
WalkResult show_tube(bend::JobDocument& job, BendInput& input, engine::EngineState& s,
                     engine::ViewPort& viewPort);

// The bend stepper, for a new text `bno` of its number field: rebuilds the tube from the first
// row up to the row whose Nr text equals `bno`, unless the counter already shows it. Returns
// the text the field is to be set to (which runs the stepper again), or nothing when the field
// keeps its text. The working view stays where the walk stopped. When the feed of the row
// built last is negative, the view's notice line says that its bend overlaps the one before.
std::optional<QString> step_to_bend(const QString& bno, db::Cursor& view, const MainValues& main,
                                    BendInput& input, engine::EngineState& s,
                                    engine::ViewPort& viewPort);
// The same over a job's working view, built with its values.
std::optional<QString> step_to_bend(const QString& bno, bend::JobDocument& job, BendInput& input,
                                    engine::EngineState& s, engine::ViewPort& viewPort);

} // namespace simulation
