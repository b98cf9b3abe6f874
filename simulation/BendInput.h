// One row of the bending table as the 3D view builds it, in display units.
#pragma once

#include <QString>

namespace simulation {

// Lengths are millimetres times the display factor fakt; angles are degrees.
struct BendInput {
    double radius = 0;   // bend radius
    double Durchm = 0;   // tube diameter
    double laenge = 0;   // half the feed ("länge"); negated for bending to the right
    double rotation = 0; // twist before the bend
    double Biegung = 0;  // bend angle; negated for bending to the right
    // "zähler": the Nr of the row handed over last, as the main window shows it. The stepper
    // compares its field with this text character for character.
    QString zaehler = QStringLiteral("0");
};

} // namespace simulation
