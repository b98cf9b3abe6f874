// Reading a bent tube's centre line, bend radius and diameter from a STEP model.
#pragma once

#include "exchange/TubePieces.h"

#include <QString>

namespace exchange {

// Reads the file at `path` (lengths converted to mm whatever unit the file uses) and puts the
// tube together from its cylindrical and toroidal faces. A file that is missing, empty, not
// STEP, cut short, or not one bent tube gives an error text and no tube.
TubeImport importStepTube(const QString& path);

} // namespace exchange
