// The bending table as CSV text for spreadsheet programs (plain rows and a locale in, bytes out).
#pragma once

#include "bend/BendTable.h" // Num
#include "bend/Springback.h"

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <vector>

namespace bend {

// One row of the bending table as it is exported.
struct TableRow {
    Num nr;
    Num m, mzb, bw, vw, vwa; // mark, feed, bend, twist, absolute twist
    Num x, y, z;             // incremental coordinates
    Num xa, ya, za;          // absolute coordinates
};

// UTF-8 with a byte order mark (so spreadsheet programs read the umlauts), lines ended by
// CR LF, a header line of German column titles, then one line per row in the order given.
// A locale whose decimal separator is a comma gets semicolons between the fields, any
// other commas; numbers are written as the grids show them, with that locale's separator,
// and an empty value as an empty field. With springback points, a last column "Maschine"
// holds the angle to set on the machine for each bend.
QByteArray tableCsv(const std::vector<TableRow>& rows, const QLocale& locale,
                    const std::vector<SpringbackPoint>& springback = {});

// The caption of the machine angle's column, in the grid and the export.
inline constexpr const char* kMachineAngleCaption = "Maschine";

// One field: quoted, with its quotes doubled, when it holds the separator, a quote or a
// line break.
QString csvField(const QString& text, QChar separator);

} // namespace bend
