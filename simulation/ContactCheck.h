// The machine check of a whole tube without a view: which bends run into the machine.
#pragma once

#include "engine/Engine.h"
#include "platform/Cursor.h"
#include "simulation/HandOver.h"
#include "simulation/MachineContact.h"
#include "simulation/TubeBuilder.h"

#include <QString>
#include <optional>
#include <vector>

namespace simulation {

struct BendContact {
    int row = 0;               // position in the working view
    QString nr;                // the row's Nr as the main window shows it
    QString notice;            // contactNotice of the bend
    bool otherWayFree = false; // the twist turned by 180° more and the bend mirrored meet nothing
};

struct ContactReport {
    std::vector<BendContact> bends; // the bends that run into the machine, in building order
    QString refused; // why the machine was not checked (its corners form no body); empty: it was
};

// Builds the tube of the working view as the 3D view would (every row, every move), on an
// engine state of its own and without drawing, against the outline's corners; leaves the
// view's current row alone. For each bend that runs into the machine it builds the bend once
// more from the state before it, turned the other way round, to tell whether that would be free.
ContactReport checkTubeContacts(const db::Cursor& view, const MainValues& main,
                                const MachineCorners& corners);

// One row of a tube built without a view.
struct BuiltRow {
    QString nr;         // the row's Nr as given
    int firstPoint = 0; // its first point in the model (from 1): kRowPoints of them follow
    double bend = 0;    // its bend angle in degrees (0: a straight piece only)
};

// A whole tube built as the 3D view builds it, without machine and without drawing: the tube
// as data, which the worksheet's picture and any export read. Its points are placed once at
// the end (Placing::AtEnd), so they may differ from the view's model in the last bits.
struct BuiltTube {
    engine::EngineState state;  // the model in object_points and line_list
    std::vector<BuiltRow> rows; // the rows of the model, in building order
    MoveLog moves;              // every move of the model's build, in order
    // Every readable row is in the model: false when the model ran full or a later row started
    // it anew, so that the model shows only a part of the tube.
    bool whole = true;
};

// Builds the rows in the order given, each taken as the 3D view takes it; a row whose Nr,
// twist or bend is no number is left out and a row with a counter of at most 1 starts the model
// anew. Rows that would run the model full give no model at all (not whole, no rows).
BuiltTube buildTube(const std::vector<bend::TubeRow>& rows, const MainValues& main);

// The line for a colliding bend about bending it the other way round.
QString otherWayLine(const BendContact& bend);

} // namespace simulation
