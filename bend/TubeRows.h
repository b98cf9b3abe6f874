// The bending table's rows as numbers, the way the tube is built from them: each stored value
// read once, where it leaves the working view, and never again from text.
#pragma once

#include "bend/BendTable.h"
#include "platform/Cursor.h"

#include <QString>
#include <QVariant>
#include <vector>

namespace bend {

// One row as the 3D view, the machine check and the worksheet's picture build the tube from
// it. An empty member is a field that holds no number.
struct TubeRow {
    Num nr;         // Nr
    Num mzb;        // feed
    Num vw;         // twist
    Num bw;         // bend
    QString nrText; // the Nr as the main window shows it (the 3D view's counter)
};

// A row from its stored values: numbers as stored, a text (a file of an older program, a
// value typed into the grid) read with the user's locale.
TubeRow tubeRowOf(const QVariant& nr, const QVariant& mzb, const QVariant& vw, const QVariant& bw);
// The row at `row` of the view, without moving it.
TubeRow tubeRowAt(const db::Cursor& view, int row);
// The current row, with the edits it has not stored yet.
TubeRow currentTubeRow(const db::Cursor& view);

} // namespace bend
