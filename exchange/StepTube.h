// Reading a bent tube's centre line, bend radius and diameter from a STEP model.
#pragma once

#include "exchange/TubePieces.h"

#include <QString>

namespace exchange {

// Reads the file at `path` (lengths converted to mm whatever unit the file uses) and puts the
// tube together from its straight and bent faces: cylinders and tori, or faces of any other
// surface kind whose points lie on a cylinder or a torus (a circle extruded or revolved, a
// B-spline). A file that is missing, empty, not
// STEP, cut short, or not one bent tube gives an error text and no tube.
TubeImport importStepTube(const QString& path);

} // namespace exchange
