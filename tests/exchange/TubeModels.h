// Bent tubes built as solids from cylinders and torus segments and written as STEP files.
#pragma once

#include <QString>
#include <array>
#include <vector>

namespace tubemodels {

using Point = std::array<double, 3>;

struct Tube {
    std::vector<Point> points;     // centre-line corners, both free ends included, in mm
    double bendRadius = 50;        // mm, every bend unless `bendRadii` says otherwise
    std::vector<double> bendRadii; // per bend (empty: all `bendRadius`)
    double diameter = 20;          // outer, mm
    double inner = 0;              // inner diameter of a hollow tube (0: solid bar)
    bool splitFaces = false;       // straights as two half shells in a row, bends as two halves
    int shiftedStraight = -1;      // 0-based straight moved sideways by `shift`
    double shift = 0;              // mm
    int tiltedStraight = -1;       // 0-based straight turned about its start by `tilt`
    double tilt = 0;               // degrees, out of the plane of the bend before it
    Point offset{0, 0, 0};         // whole tube moved by this
    // How the faces are written: as cylinders and tori; as surfaces of extrusion and of
    // revolution (a circle swept along the centre line); all of them as B-splines; or the
    // library's pipe sweep of the tube's circle along its centre line, as B-splines.
    enum class Surfaces { Analytic, Swept, BSpline, Pipe };
    Surfaces surfaces = Surfaces::Analytic;
    // Corners without a bend arc: the straights cut off at each corner's mitre plane.
    bool sharpCorners = false;
};

// One model holding every tube given; `unit` is the length unit of the file ("MM", "INCH").
bool writeStep(const std::vector<Tube>& tubes, const QString& path, const char* unit = "MM");

// Keeps the library's progress and error lines out of the test log.
void quietLibrary();

// A plain box, which has no tube faces at all.
bool writeBoxStep(const QString& path);

// Copies of that box's model, one after another in one file of about `bytes` bytes: a large,
// well-formed model of planes only, which the reader parses for seconds.
bool writeManyBoxesStep(const QString& path, qint64 bytes);

// A solid the import must refuse for its shape: "cone" (a conical reducer between two
// straights; "cone as B-splines" the same with every face a B-spline), "torus" (a closed ring
// bend), "star" (three straights from one point).
bool writeShapeStep(const QString& kind, const QString& path);

// A well-formed STEP file of `points` loose points: the reader parses it for seconds (about
// 50 MB for 1500000) and then finds no tube in it. With `withCylinder`, one loose cylinder
// surface among them, so that the scan of its names leaves it to the full read.
bool writeManyPointsStep(const QString& path, int points, bool withCylinder = true);

// How many faces of each surface kind the file holds, as "Cylinder 2, Torus 1, ..." sorted.
QString surfaceKinds(const QString& path);

} // namespace tubemodels
