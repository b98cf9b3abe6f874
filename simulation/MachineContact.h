// Whether the tube runs into the machine body: the body's faces, points inside it, sweeps of moves.
#pragma once

#include "engine/Engine.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace simulation {

// A point counts as inside only deeper than this (model units): one on a face touches, no more.
constexpr double kContactTolerance = 0.01;

// One face plane: n.p - d is the signed distance of p, negative inside (n is a unit normal
// pointing out of the body).
struct FacePlane {
    double nx = 0, ny = 0, nz = 0, d = 0;
    double distance(double x, double y, double z) const { return nx * x + ny * y + nz * z - d; }
};

// The line where the planes of two faces meet, both moved inwards by the tolerance: a point q
// on it and its direction e. A line of the model begins or ends to meet the body's inside
// (deeper than the tolerance) in a move only where one of its ends crosses a face so moved
// or where it crosses one of these lines.
struct EdgeLine {
    double q[3] = {}, e[3] = {};
};

// The machine body: a convex hexahedron as the intersection of its face planes. A face whose
// four corners do not lie in one plane (the outline lifts P4 by half a diameter more than P1 to
// P3) is split into the two triangles along the diagonal that keeps the body convex.
struct MachineBody {
    std::vector<FacePlane> faces;     // 6 to 12, each plane once
    std::array<double, 3> lo{}, hi{}; // the corners' bounding box
    std::vector<EdgeLine> edges;      // of every two faces that are not parallel
    std::vector<char> slanted;        // for each face: whether it lies in no side of the box
};

using MachineCorners = std::array<engine::Vertex, 8>; // P1..P8 as the outline places them

// The body of P1..P8 (P1 P2 P3 P4 one face, P5..P8 the opposite one, P5 under P1 and so on).
// Refuses corners that bound no convex body of some volume (a corner pushed into the body,
// two corners swapped so that faces cross, all corners in one plane), with the reason in German.
std::optional<MachineBody> machineBody(const MachineCorners& corners, QString* reason = nullptr);

// The corners of the outline in the engine state, in the model's stored coordinates (the
// outline's y is stored as computed, as the renderer takes it). No value while nothing is to
// be checked: the outline never built ("OK" never pressed) or switched off.
std::optional<MachineCorners> outlineCorners(const engine::EngineState& s);

// How deep p lies inside: its distance to the nearest face; zero or less outside or on a face.
double depthInside(const MachineBody& body, double x, double y, double z);
inline bool isInside(const MachineBody& body, const engine::Vertex& p) {
    return depthInside(body, p.x, p.y, p.z) > kContactTolerance;
}

// Whether the line from a to b lies in the body: a piece of it longer than the tolerance lies
// inside deeper than the tolerance (the slab test: the range of the line's parameter within
// every face plane, moved inwards by the tolerance and clipped to 0..1). Then the depth of the
// deepest point of that piece, exact: the depth along the piece is the least of the faces'
// distances, so its deepest point is an end of the piece or where its nearest face changes.
// None when not inside: a line that touches a face, lies in one, or only cuts a corner.
std::optional<double> lineDepthInside(const MachineBody& body, const engine::Vertex& a,
                                      const engine::Vertex& b);

// A move of the whole tube as the builder makes it: a shift by (tx, ty, tz), or a turn about
// the X axis (rotation_matrix(angle, 0)) or the Y axis (rotation_matrix(0, angle)).
struct Move {
    enum class Kind { Shift, TurnX, TurnY };
    Kind kind = Kind::Shift;
    double tx = 0, ty = 0, tz = 0; // Shift
    double angle = 0;              // TurnX, TurnY: degrees
    engine::Matrix matrix() const;
    engine::Matrix at(double u) const; // the move made up to the fraction u of it (0..1)
};

// Points are looked at in blocks of consecutive indices: the box round a block, tested once,
// lets a block go whose every point a per-point test would let go. The points of a tube lie
// in rings and pieces added one after the other, so neighbours in index lie near in space.
constexpr int kBlock = engine::kPointRun;

struct BlockBox {
    double lo[3] = {}, hi[3] = {};
    bool numbers = true; // false when a coordinate is NaN, which min and max would pass over
};

// The boxes of the blocks of points first..last (kBlock points each from first on).
struct PointBlocks {
    int first = 0, last = -1;
    std::vector<BlockBox> boxes;
};

// What a move did to the points against the body.
struct SweepHit {
    bool hit = false;
    double from = 0;           // the fraction of the move (0..1) from which on a point lies inside
    double depth = 0;          // the deepest a point lay inside during the move (sampled)
    std::vector<int> mayEnter; // the points whose path comes near the body at all
    PointBlocks blocks;        // with keepBlocks: the boxes of the blocks where the move
                               // leaves them
};

// Follows points[first..last] through the whole move, not only its end (the builder follows
// the model's lines instead, sweepModel; this tells what the points alone would): a point that
// passes through a thin body and out again is caught. Exact for the entry: each face bounds the
// path of a point (a straight line or a circle) in at most two places. With `lined`, only points
// that a line uses count (the builder adds the centres of a straight piece's end circles, which lie
// beside the tube, without a line). `known`: the blocks a sweep of the move before gave, when
// nothing but that move has moved the points since (points added at the end are looked at anew).
SweepHit sweepPoints(const MachineBody& body, const std::vector<engine::Vertex>& points, int first,
                     int last, const Move& move, const std::vector<char>* lined = nullptr,
                     const PointBlocks* known = nullptr, bool keepBlocks = false);

// The first fraction of the move (0..1) at which the line from a to b lies in the body, looked
// for below `before` only; 2 when it does not. Between two of the fractions where an end of
// the line crosses a face or the line crosses an edge (each a root of a linear or a
// trigonometric equation) the line meets the inside all the way or nowhere; in the first span
// where it lies in the body the entry is found by halving to 1e-12 of the move. `depth`: the
// depth of the line where it was found inside.
double lineEntry(const MachineBody& body, const engine::Vertex& a, const engine::Vertex& b,
                 const Move& move, double before = 1, double* depth = nullptr);

// What a move does to the model's lines. The points no line uses, the two a straight piece
// adds at (0, 0, L) and (0, 0, -L), lie beside the tube, not on it: they do not count.
struct ModelHit {
    bool hit = false;
    double from = 0;           // the fraction of the move from which on something lies inside
    double depth = 0;          // the deepest found: at the start, and over each line's first
                               // stay inside in the move
    std::vector<int> lines;    // the lines whose way comes near the body at all
    bool linesFollowed = true; // false: no line was followed (`lines` is empty), as the move
                               // started inside: every line is to be looked at after it
    PointBlocks blocks;        // with keepBlocks or starting inside: the boxes of the blocks
                               // where the move leaves them
};
// The depth at the end of the move is not in it: the builder looks at `lines` once the move is
// made, on the points as they then lie. What lies inside as the move starts, when known:
// Inside, a line does (its depth counted already), so the move hits from 0 on and no line need
// be followed through it; Outside, none does.
enum class AtStart { Unknown, Inside, Outside };
ModelHit sweepModel(const MachineBody& body, const engine::EngineState& s, const Move& move,
                    const PointBlocks* known = nullptr, bool keepBlocks = false,
                    AtStart start = AtStart::Unknown);

// Points first..last inside the body in the state they are in: their indices, and the deepest.
struct InsidePoints {
    std::vector<int> points;
    double depth = 0;
};
InsidePoints insidePoints(const MachineBody& body, const std::vector<engine::Vertex>& points,
                          int first, int last, const std::vector<char>* lined = nullptr);
// The same among the points `among` only (e.g. those a move may have brought inside).
InsidePoints insidePoints(const MachineBody& body, const std::vector<engine::Vertex>& points,
                          const std::vector<int>& among);

// For each point 0..scene.num_points: whether a line of the model uses it.
std::vector<char> linedPoints(const engine::EngineState& s);

// The model's lines that lie in the body (lineDepthInside), by their index in line_list, and
// the deepest of them: those from firstLine on, or those among `among`.
struct InsideLines {
    std::vector<int> lines;
    double depth = 0;
};
// `known`: boxes of the blocks of points from point 1 on (as a move hands them on), which serve
// for the blocks they cover.
InsideLines insideLines(const MachineBody& body, const engine::EngineState& s, int firstLine = 1,
                        const PointBlocks* known = nullptr);
InsideLines insideLines(const MachineBody& body, const engine::EngineState& s,
                        const std::vector<int>& among);

// The lines of the model with these indices.
std::vector<engine::Line> linesOf(const engine::EngineState& s, const std::vector<int>& lines);

} // namespace simulation
