// Writes a ten-bend tube (R 50, d 20) as a STEP file, for the run of the real program.
// Usage: write_tube_step <file.step> [three|points|boxes]; "three" writes the three-point tube
// instead, "points" a 50 MB model of loose points (and one cylinder surface) that takes the
// reader many seconds, "boxes" a 50 MB model of boxes, which has no tube surface at all.
#include "TubeModels.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: write_tube_step <file.step> [three|points|boxes]\n");
        return 2;
    }
    tubemodels::quietLibrary();
    tubemodels::Tube t;
    t.points = {{0, 0, 0},        {300, 0, 0},      {500, 250, 0},    {500, 400, 300},
                {200, 600, 350},  {150, 600, 750},  {-200, 300, 800}, {-250, -100, 700},
                {100, -300, 500}, {300, -300, 100}, {700, -100, 50},  {900, 300, 200}};
    t.inner = 16;
    if (argc == 3 && std::string(argv[2]) == "boxes")
        return tubemodels::writeManyBoxesStep(QString::fromLocal8Bit(argv[1]), 50 << 20) ? 0 : 1;
    if (argc == 3 && std::string(argv[2]) == "points")
        return tubemodels::writeManyPointsStep(QString::fromLocal8Bit(argv[1]), 1500000) ? 0 : 1;
    if (argc == 3) {
        t.points = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {100, 100, 100}};
        t.inner = 0;
    }
    return tubemodels::writeStep({t}, QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
