// The line beside the stepper's count: what the worker does at the machine for the bend shown.
#pragma once

#include "platform/Cursor.h"

#include <QString>

namespace simulation {

// For the row of the working view whose Nr text is `nr` (the row built last): its feed `mzb`,
// twist `vw` and bend `bw`, as "Vorschub 170,68 mm · Drehen 90° · Biegen 45°", in the
// user's locale; an empty value shows as "–". A negative feed adds that the bends overlap,
// `contact` that the bend runs into the machine. Empty when no row has that Nr.
QString machineStepLine(const db::Cursor& view, const QString& nr, bool contact);

} // namespace simulation
