// Bend radius and material stretch from one 90-degree test bend: target legs, then correction.
#pragma once

#include "bend/Springback.h"

#include <QString>
#include <optional>

namespace workshop {

// The texts of the calibration window: what the user typed and what the window shows.
struct CalibrationTexts {
    QString am;  // length of the straight test piece
    QString d;   // tube diameter
    QString r;   // nominal bend radius on the neutral axis
    QString sb;  // distance from the piece's start to the mark where the bend begins
    QString s;   // developed length of the 90-degree arc (hidden)
    QString sm1; // target leg 1, outside to outside
    QString sm2; // target leg 2
    QString im1; // measured leg 1
    QString im2; // measured leg 2
};

// Every step whose input is not a number, or that divides by zero, is skipped: what it would
// have written keeps its text, and a value it would have produced counts as 0 further on.

// "START": the arc, both target legs, and "0" in both measured fields.
CalibrationTexts calibrationStart(const CalibrationTexts& in);

struct CalibrationResult {
    CalibrationTexts texts; // the window's texts afterwards (the arc is recomputed)
    QString radius;         // actual radius for the main window; empty when it was skipped
    QString stretch;        // stretch in percent for the main window; "0" when skipped
    QString message;        // "Biegeradius Ist = ... Materialstreckung = ... %"
};

// "Korrektur": the actual radius from measured leg 1 against target 1, the stretch from
// measured leg 2 against the leg expected for that radius (rounded to whole millimetres).
CalibrationResult calibrationCorrect(const CalibrationTexts& in);

// The springback point of the 90-degree test bend from the angle measured after it was
// released: 90 -> 90 + (90 - measured). Nothing for a text that is no number or an angle that
// no released 90-degree bend has (0 or less, 180 or more).
std::optional<bend::SpringbackPoint> testBendSpringback(const QString& measured);

} // namespace workshop
