// Writes the points of the tests' design and of its first part from the simulated bender, for
// the fixtures made from them: "design" or "part" (as the measuring arm writes them), "rows"
// (the design as typed), "corners" (one "x y z" line a corner, for the STEP model's script).
#include "support/MeasuredLoop.h"

#include <QTextStream>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    using namespace measuredloop;
    const char* what = argc > 1 ? argv[1] : "";
    // The first part lies turned and moved on the measuring table.
    support::SimulatedBender bender = machine();
    bender.axis = {1, 1, 0};
    bender.turn = 50;
    bender.offset = {300, -200, 150};
    const std::vector<support::Point> part =
        bender.bend(bend::machineRows(designTable(job()), {}, {}), kSteel);
    QTextStream out(stdout);
    if (std::strcmp(what, "design") == 0) {
        out << support::armCsv(support::exactPart(kDesign, 40));
    } else if (std::strcmp(what, "part") == 0) {
        out << support::armCsv(part);
    } else if (std::strcmp(what, "rows") == 0) {
        // The design as typed on "Koordinaten": "Nr X Y Z" a line, each step from the point
        // before, with decimal commas.
        const std::vector<support::Point> design = support::exactPart(kDesign, 40);
        const QLocale german(QLocale::German, QLocale::Germany);
        for (size_t i = 1; i < design.size(); ++i) {
            out << i;
            for (int a = 0; a < 3; ++a)
                out << ' '
                    << german.toString(design[i][a] - design[i - 1][a], 'f', 3)
                           .remove(QLatin1Char('.'));
            out << '\n';
        }
    } else if (std::strcmp(what, "corners") == 0) {
        for (const support::Point& p : part)
            out << QString::asprintf("%.6f %.6f %.6f\n", p[0], p[1], p[2]);
    } else {
        std::fprintf(stderr, "usage: measured_part design|part|rows|corners\n");
        return 1;
    }
    return 0;
}
