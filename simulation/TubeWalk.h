// Walks of the working view that build the tube: the whole tube, or up to a chosen bend.
#pragma once

#include "engine/Engine.h"
#include "engine/ViewPort.h"
#include "platform/Cursor.h"
#include "simulation/BendInput.h"
#include "simulation/HandOver.h"
#include "simulation/KeptBends.h"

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
    // The tube runs into the machine: the stepper tells of the bend shown, a whole build of
    // the first bend that does and how many more (empty: none).
    QString contact;
    int contacts = 0; // bends built that run into the machine
};

// "Kollision: Biegung 7 trifft die Maschine ab 63° (12 mm tief)." for the bend numbered `nr`;
// the depth is given back in millimetres through the display factor. Empty without contact.
QString contactNotice(const QString& nr, const engine::MachineContact& contact, double fakt);

// The line the view shows about a walk: empty when every row handed over was built and the
// bend shown overlaps none. What the machine check found is told by whoever ran the check,
// since it changes without a walk (another machine, the outline switched off).
QString walkNotice(const WalkResult& walk);

// Hands over every row of the working view in its current order, from the first, and moves
// the view back to its first row. Stops before a row the model has no room for. The view's
// notice line tells about rows left out; a walk that hands over nothing leaves it alone.
// With `kept`, the model after every row is kept there for later steps.
WalkResult show_tube(db::Cursor& view, const MainValues& main, BendInput& input,
                     engine::EngineState& s, engine::ViewPort& viewPort, KeptBends* kept = nullptr);
// "3-D Ansicht" of a job: its working view built with its values.
WalkResult show_tube(bend::JobDocument& job, BendInput& input, engine::EngineState& s,
                     engine::ViewPort& viewPort, KeptBends* kept = nullptr);

// The bend stepper, for a new text `bno` of its number field: rebuilds the tube from the first
// row up to the row whose Nr text equals `bno`, unless the counter already shows it. Returns
// the text the field is to be set to (which runs the stepper again), or nothing when the field
// keeps its text. The working view stays where the walk stopped. When the feed of the row
// built last is negative, the view's notice line says that its bend overlaps the one before.
// With `kept`, the walk starts from the latest kept model it would pass through unchanged
// (same settings, same values in every row up to it) and builds only the rows after it, the
// last of them always with its frames; the model after every row built is kept.
std::optional<QString> step_to_bend(const QString& bno, db::Cursor& view, const MainValues& main,
                                    BendInput& input, engine::EngineState& s,
                                    engine::ViewPort& viewPort, KeptBends* kept = nullptr);
// The same over a job's working view, built with its values.
std::optional<QString> step_to_bend(const QString& bno, bend::JobDocument& job, BendInput& input,
                                    engine::EngineState& s, engine::ViewPort& viewPort,
                                    KeptBends* kept = nullptr);

} // namespace simulation
