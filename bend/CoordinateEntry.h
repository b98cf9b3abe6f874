// Values the coordinate entry derives while a point is typed: sketch offsets, provisional
// absolutes.
#pragma once

namespace bend {

// Offsets of an incremental X value in the oblique sketch (X drawn at 45 degrees at half
// scale), each rounded to 2 decimals, halves to even.
struct SketchOffsets {
    double xx = 0; // horizontal
    double xy = 0; // vertical
};
SketchOffsets sketch_offsets(double x);

// The absolute coordinate reached by one more incremental step; not rounded.
double provisional_absolute(double runningAbs, double increment);

} // namespace bend
