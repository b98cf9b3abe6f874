// Handing a row of the working view to the tube builder.
#pragma once

#include "bend/JobDocument.h"
#include "bend/TubeRows.h"
#include "engine/Engine.h"
#include "engine/ViewPort.h"
#include "platform/Cursor.h"
#include "simulation/BendInput.h"

#include <QString>
#include <optional>

namespace simulation {

// Values of the job that every row is built with.
struct MainValues {
    double fakt = bend::kDefaultFakt; // display factor
    bend::Num r, d;                   // bend radius and tube diameter; empty: no number
    bool bendRight = false; // "Biegerichtung rechts": feed and bend negated, the tube mirrored
    bool twistCcw = false;  // "Verdrehwinkel gegen Uhrzeigersinn": twists negated
};

// The job's values as the builder takes them.
MainValues mainValues(const bend::JobDocument& job);

// The builder's input for a row. A radius, diameter or feed that is no number keeps its
// value from `previous` (the row before, or the view's start values). A row whose Nr, twist
// or bend is no number is not built: no value.
std::optional<BendInput> bendInputFor(const bend::TubeRow& row, const MainValues& main,
                                      const BendInput& previous);

enum class HandOver {
    Built,
    Unreadable, // Nr, twist or bend not a number: the row is left out
    ModelFull,  // the row's points would need indices beyond 16 bits
};

// Reads the current row into `input` and runs the builder once. On Unreadable and ModelFull
// neither `input` nor the model changes.
HandOver hand_over_row(const db::Cursor& view, const MainValues& main, BendInput& input,
                       engine::EngineState& s, engine::ViewPort& viewPort);

} // namespace simulation
