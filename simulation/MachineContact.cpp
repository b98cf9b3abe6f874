// Whether the tube runs into the machine body: the body's faces, points inside it, sweeps of moves.
#include "simulation/MachineContact.h"

#include "platform/Pi.h"

#include <algorithm>
#include <cmath>
#include <limits>
#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace simulation {

using engine::Vertex;

namespace {

// The six faces as corner indices (P1 = 0), each going round its face.
constexpr std::array<std::array<int, 4>, 6> kFaces = {{
    {0, 1, 2, 3}, // P1 P2 P3 P4, next to the tube
    {4, 5, 6, 7}, // P5 P6 P7 P8
    {0, 1, 5, 4}, // P1 P2 P6 P5
    {1, 2, 6, 5}, // P2 P3 P7 P6
    {2, 3, 7, 6}, // P3 P4 P8 P7
    {3, 0, 4, 7}, // P4 P1 P5 P8
}};

QString faceName(const std::array<int, 4>& face) {
    QString name;
    for (const int k : face) {
        if (!name.isEmpty()) name += QLatin1Char(' ');
        name += QStringLiteral("P%1").arg(k + 1);
    }
    return name;
}

// The plane through a, b, c with its normal turned away from `inside`; none when the three
// points lie on one line or `inside` lies on the plane (a flat body).
std::optional<FacePlane> outwardPlane(const Vertex& a, const Vertex& b, const Vertex& c,
                                      const std::array<double, 3>& inside, double eps) {
    const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (length <= eps * eps) return std::nullopt;
    nx /= length;
    ny /= length;
    nz /= length;
    FacePlane plane{nx, ny, nz, nx * a.x + ny * a.y + nz * a.z};
    const double centre = plane.distance(inside[0], inside[1], inside[2]);
    if (std::abs(centre) <= eps) return std::nullopt;
    if (centre > 0) plane = FacePlane{-nx, -ny, -nz, -plane.d};
    return plane;
}

// The two triangles of a face split along one diagonal, when every corner of the body lies
// on their inner side: then both are faces of a convex body.
std::optional<std::array<FacePlane, 2>> splitFace(const MachineCorners& p,
                                                  const std::array<int, 4>& f, bool otherDiagonal,
                                                  const std::array<double, 3>& centre, double eps) {
    const std::array<std::array<int, 3>, 2> triangles =
        otherDiagonal ? std::array<std::array<int, 3>, 2>{{{f[0], f[1], f[3]}, {f[1], f[2], f[3]}}}
                      : std::array<std::array<int, 3>, 2>{{{f[0], f[1], f[2]}, {f[0], f[2], f[3]}}};
    std::array<FacePlane, 2> planes;
    for (int t = 0; t < 2; ++t) {
        const auto& tri = triangles[t];
        const std::optional<FacePlane> plane =
            outwardPlane(p[tri[0]], p[tri[1]], p[tri[2]], centre, eps);
        if (!plane) return std::nullopt;
        for (const Vertex& corner : p)
            if (plane->distance(corner.x, corner.y, corner.z) > eps) return std::nullopt;
        planes[t] = *plane;
    }
    return planes;
}

// Where g(u) = a cos(u phi) + b sin(u phi) + c is zero for u strictly between 0 and 1.
void turnRoots(double a, double b, double c, double phi, std::vector<double>& roots) {
    const double rho = std::hypot(a, b);
    if (rho < 1e-12 || phi == 0) return;
    const double k = -c / rho;
    if (k < -1 || k > 1) return;
    const double delta = std::atan2(b, a), spread = std::acos(k);
    for (int n = -2; n <= 2; ++n)
        for (const double angle : {delta + spread, delta - spread}) {
            const double u = (angle + 2 * num::kPi * n) / phi;
            if (u > 0 && u < 1) roots.push_back(u);
        }
}

// The cosine and sine of the turn made up to the fraction u of the move.
struct TurnTrig {
    double cos = 1, sin = 0;
};
TurnTrig turnTrig(const Move& move, double u) {
    const double a = u * move.angle * num::kPi / 180;
    return {std::cos(a), std::sin(a)};
}

// The point p moved by the fraction u of the move (a turn by the angle whose cosine and sine
// `trig` holds, when given).
Vertex movedPoint(const Vertex& p, const Move& move, double u, const TurnTrig* trig = nullptr) {
    if (move.kind == Move::Kind::Shift)
        return Vertex{p.x + u * move.tx, p.y + u * move.ty, p.z + u * move.tz, p.w};
    const TurnTrig t = trig ? *trig : turnTrig(move, u);
    const double c = t.cos, s = t.sin;
    if (move.kind == Move::Kind::TurnX)
        return Vertex{p.x, p.y * c + p.z * s, -p.y * s + p.z * c, p.w};
    return Vertex{p.x * c - p.z * s, p.y, p.x * s + p.z * c, p.w};
}

// How deep q lies in the body's box: no less than its depth in the body, which lies in the box.
double depthInBox(const MachineBody& body, const Vertex& q) {
    return std::min({q.x - body.lo[0], body.hi[0] - q.x, q.y - body.lo[1], body.hi[1] - q.y,
                     q.z - body.lo[2], body.hi[2] - q.z});
}

// Squared distances from the origin to the nearest and the farthest point of a rectangle.
void rectDistances(double lo0, double hi0, double lo1, double hi1, double& nearest,
                   double& farthest) {
    const double n0 = lo0 > 0 ? lo0 : (hi0 < 0 ? -hi0 : 0);
    const double n1 = lo1 > 0 ? lo1 : (hi1 < 0 ? -hi1 : 0);
    const double f0 = std::max(std::abs(lo0), std::abs(hi0));
    const double f1 = std::max(std::abs(lo1), std::abs(hi1));
    nearest = n0 * n0 + n1 * n1;
    farthest = f0 * f0 + f1 * f1;
}

// Whether the path of p during the move can come near the body at all: a cheap test that
// lets most points of a long tube go without the exact one.
bool pathMayEnter(const MachineBody& body, const Vertex& p, const Move& move, double nearXZ,
                  double farXZ, double nearYZ, double farYZ) {
    const double t = kContactTolerance;
    switch (move.kind) {
    case Move::Kind::Shift: {
        const double from[3] = {p.x, p.y, p.z}, by[3] = {move.tx, move.ty, move.tz};
        for (int i = 0; i < 3; ++i) {
            const double a = from[i], b = from[i] + by[i];
            if (std::max(a, b) <= body.lo[i] + t || std::min(a, b) >= body.hi[i] - t) return false;
        }
        return true;
    }
    case Move::Kind::TurnX: {
        if (p.x <= body.lo[0] + t || p.x >= body.hi[0] - t) return false;
        const double r = p.y * p.y + p.z * p.z; // squared, as the bounds
        return r >= nearYZ && r <= farYZ;
    }
    case Move::Kind::TurnY: {
        if (p.y <= body.lo[1] + t || p.y >= body.hi[1] - t) return false;
        const double r = p.x * p.x + p.z * p.z;
        return r >= nearXZ && r <= farXZ;
    }
    }
    return true;
}

#if defined(__x86_64__) && defined(__GNUC__)
#define TORVELIN_AVX_BLOCK_BOX 1
// The same box with a whole point (x, y, z, w) in one register, unrolled by four.
__attribute__((target("avx"))) BlockBox blockBoxAvx(const Vertex* p, int count) {
    __m256d lo = _mm256_loadu_pd(&p->x), hi = lo, sum = _mm256_setzero_pd();
    int k = 0;
    for (; k + 4 <= count; k += 4) {
        const __m256d q0 = _mm256_loadu_pd(&p[k].x), q1 = _mm256_loadu_pd(&p[k + 1].x),
                      q2 = _mm256_loadu_pd(&p[k + 2].x), q3 = _mm256_loadu_pd(&p[k + 3].x);
        lo = _mm256_min_pd(_mm256_min_pd(lo, q0), _mm256_min_pd(q1, _mm256_min_pd(q2, q3)));
        hi = _mm256_max_pd(_mm256_max_pd(hi, q0), _mm256_max_pd(q1, _mm256_max_pd(q2, q3)));
        sum = _mm256_add_pd(sum, _mm256_add_pd(_mm256_add_pd(q0, q1), _mm256_add_pd(q2, q3)));
    }
    for (; k < count; ++k) {
        const __m256d q = _mm256_loadu_pd(&p[k].x);
        lo = _mm256_min_pd(lo, q);
        hi = _mm256_max_pd(hi, q);
        sum = _mm256_add_pd(sum, q);
    }
    double l[4], h[4], t[4];
    _mm256_storeu_pd(l, lo);
    _mm256_storeu_pd(h, hi);
    _mm256_storeu_pd(t, sum);
    _mm256_zeroupper();
    BlockBox b;
    for (int i = 0; i < 3; ++i) {
        b.lo[i] = l[i];
        b.hi[i] = h[i];
    }
    b.numbers = !std::isnan(t[0] + t[1] + t[2]);
    return b;
}
#endif

BlockBox blockBox(const Vertex* p, int count) {
#if defined(TORVELIN_AVX_BLOCK_BOX)
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx) return blockBoxAvx(p, count);
#endif
    BlockBox b;
#if defined(__SSE2__)
    // Two coordinates at a time: (x, y) and (z, w), w along for the ride.
    __m128d lo01 = _mm_loadu_pd(&p->x), lo23 = _mm_loadu_pd(&p->z);
    __m128d hi01 = lo01, hi23 = lo23, sum01 = _mm_setzero_pd(), sum23 = _mm_setzero_pd();
    for (int k = 0; k < count; ++k) {
        const __m128d q01 = _mm_loadu_pd(&p[k].x), q23 = _mm_loadu_pd(&p[k].z);
        lo01 = _mm_min_pd(lo01, q01);
        lo23 = _mm_min_pd(lo23, q23);
        hi01 = _mm_max_pd(hi01, q01);
        hi23 = _mm_max_pd(hi23, q23);
        sum01 = _mm_add_pd(sum01, q01); // NaN once any coordinate is one
        sum23 = _mm_add_pd(sum23, q23);
    }
    double lo[4], hi[4], sum[4];
    _mm_storeu_pd(lo, lo01);
    _mm_storeu_pd(lo + 2, lo23);
    _mm_storeu_pd(hi, hi01);
    _mm_storeu_pd(hi + 2, hi23);
    _mm_storeu_pd(sum, sum01);
    _mm_storeu_pd(sum + 2, sum23);
    for (int i = 0; i < 3; ++i) {
        b.lo[i] = lo[i];
        b.hi[i] = hi[i];
    }
    b.numbers = !std::isnan(sum[0] + sum[1] + sum[2]);
#else
    const auto coordinate = [](const Vertex& q, int i) {
        return i == 0 ? q.x : i == 1 ? q.y : q.z;
    };
    double sum = 0; // NaN once any coordinate is one
    for (int i = 0; i < 3; ++i) {
        b.lo[i] = b.hi[i] = coordinate(*p, i);
        for (int k = 0; k < count; ++k) {
            const double v = coordinate(p[k], i);
            b.lo[i] = std::min(b.lo[i], v);
            b.hi[i] = std::max(b.hi[i], v);
            sum += v;
        }
    }
    b.numbers = !std::isnan(sum);
#endif
    return b;
}

// A move as the boxes take it: the cosine and sine of a turn worked out once.
struct BoxMove {
    const Move& move;
    double cos = 1, sin = 0; // of a turn
    explicit BoxMove(const Move& m)
        : move(m), cos(std::cos(m.angle * num::kPi / 180)),
          sin(std::sin(m.angle * num::kPi / 180)) {}
};

// A box round the points of b after the move: for a turn, the box round the turned box.
// Widened by far more than the rounding of the move as the points are moved, so that it
// holds them as they come out.
BlockBox movedBox(const BlockBox& b, const BoxMove& by) {
    const Move& move = by.move;
    BlockBox m = b;
    double size = 1;
    for (int i = 0; i < 3; ++i)
        size = std::max(size, std::max(std::abs(b.lo[i]), std::abs(b.hi[i])));
    if (move.kind == Move::Kind::Shift) {
        const double t[3] = {move.tx, move.ty, move.tz};
        for (int i = 0; i < 3; ++i) {
            m.lo[i] = b.lo[i] + t[i];
            m.hi[i] = b.hi[i] + t[i];
            size = std::max(size, std::abs(t[i]));
        }
    } else {
        // (u, v) turned to (u c + v s, -u s + v c): y and z about X, z and x about Y.
        const bool aboutX = move.kind == Move::Kind::TurnX;
        const int u = aboutX ? 1 : 2, v = aboutX ? 2 : 0;
        const double c = by.cos, s = by.sin;
        const double uc0 = b.lo[u] * c, uc1 = b.hi[u] * c, us0 = b.lo[u] * s, us1 = b.hi[u] * s;
        const double vc0 = b.lo[v] * c, vc1 = b.hi[v] * c, vs0 = b.lo[v] * s, vs1 = b.hi[v] * s;
        m.lo[u] = std::min(uc0, uc1) + std::min(vs0, vs1);
        m.hi[u] = std::max(uc0, uc1) + std::max(vs0, vs1);
        m.lo[v] = std::min(vc0, vc1) - std::max(us0, us1);
        m.hi[v] = std::max(vc0, vc1) - std::min(us0, us1);
    }
    const double margin = 1e-9 * size;
    for (int i = 0; i < 3; ++i) {
        m.lo[i] -= margin;
        m.hi[i] += margin;
    }
    // An infinite or NaN bound (or sum) leaves the block to the per-point tests.
    m.numbers =
        b.numbers && std::isfinite(m.lo[0] + m.lo[1] + m.lo[2] + m.hi[0] + m.hi[1] + m.hi[2]);
    return m;
}

// Calls visit(i) for the points first..last of every block that `away` does not rule out. A
// block with a NaN coordinate is never ruled out: the per-point tests decide for it. The
// boxes of `known` serve for the blocks they cover whole; `after` gets each box moved by
// `move`.
template <typename Away, typename Visit>
void forBlocks(const std::vector<Vertex>& points, int first, int last, Away away, Visit visit,
               const PointBlocks* known = nullptr, const BoxMove* move = nullptr,
               PointBlocks* after = nullptr) {
    if (known && known->first != first) known = nullptr;
    if (after) {
        after->first = first;
        after->last = last;
        after->boxes.clear();
        after->boxes.reserve(static_cast<std::size_t>(std::max(last - first + kBlock, 0) / kBlock));
    }
    std::size_t block = 0;
    for (int start = first; start <= last; start += kBlock, ++block) {
        const int end = std::min(last, start + kBlock - 1);
        const BlockBox box =
            known && end <= known->last && block < known->boxes.size()
                ? known->boxes[block]
                : blockBox(&points[static_cast<std::size_t>(start)], end - start + 1);
        if (after) after->boxes.push_back(movedBox(box, *move));
        if (box.numbers && away(box)) continue;
        for (int i = start; i <= end; ++i)
            visit(i);
    }
}

// Whether no point of a block with the box b can pass pathMayEnter. Rounding goes one way
// for both (a larger coordinate never rounds to a smaller sum or square), so this holds
// exactly, not only up to a tolerance.
bool blockStaysAway(const MachineBody& body, const BlockBox& b, const Move& move, double nearXZ,
                    double farXZ, double nearYZ, double farYZ) {
    const double t = kContactTolerance;
    switch (move.kind) {
    case Move::Kind::Shift: {
        const double by[3] = {move.tx, move.ty, move.tz};
        for (int i = 0; i < 3; ++i)
            if (b.hi[i] + std::max(by[i], 0.0) <= body.lo[i] + t ||
                b.lo[i] + std::min(by[i], 0.0) >= body.hi[i] - t)
                return true;
        return false;
    }
    case Move::Kind::TurnX: {
        if (b.hi[0] <= body.lo[0] + t || b.lo[0] >= body.hi[0] - t) return true;
        double nearest, farthest;
        rectDistances(b.lo[1], b.hi[1], b.lo[2], b.hi[2], nearest, farthest);
        return nearest > farYZ || farthest < nearYZ;
    }
    case Move::Kind::TurnY: {
        if (b.hi[1] <= body.lo[1] + t || b.lo[1] >= body.hi[1] - t) return true;
        double nearest, farthest;
        rectDistances(b.lo[0], b.hi[0], b.lo[2], b.hi[2], nearest, farthest);
        return nearest > farXZ || farthest < nearXZ;
    }
    }
    return false;
}

// Whether no point of a block with the box b can lie inside (as inBox).
bool blockOutsideBox(const MachineBody& body, const BlockBox& b) {
    const double t = kContactTolerance;
    for (int i = 0; i < 3; ++i)
        if (b.hi[i] <= body.lo[i] + t || b.lo[i] >= body.hi[i] - t) return true;
    return false;
}

// A turn as seen in the plane it turns in: the coordinates (u, v) of a point, turned by psi
// from u towards v; u is x (about Y) or y (about X), v is z.
struct PlaneTurn {
    int u = 0;           // the index of the first coordinate (0 or 1)
    double cos = 1;      // of psi
    double sin = 0;      // of psi
    bool whole = false;  // psi about half a turn or more: the arc may reach every side
    bool forward = true; // psi >= 0
};

PlaneTurn planeTurn(const Move& move) {
    PlaneTurn t;
    const double phi = move.angle * num::kPi / 180;
    const double psi = move.kind == Move::Kind::TurnX ? -phi : phi;
    t.u = move.kind == Move::Kind::TurnX ? 1 : 0;
    t.cos = std::cos(psi);
    t.sin = std::sin(psi);
    t.whole = std::abs(psi) >= num::kPi - 0.01;
    t.forward = psi >= 0;
    return t;
}

// Whether the arc p runs through in the turn stays out of the body's box shrunk by the
// tolerance: then no point of the way lies inside, as the box holds the body and a point
// inside deeper than the tolerance lies that far within each side of the box. The arc's box
// is its two ends and each axis it crosses; a margin far above rounding keeps the test safe.
bool arcStaysOut(const MachineBody& body, const Vertex& p, const PlaneTurn& turn) {
    const double u = turn.u == 0 ? p.x : p.y, v = p.z;
    if (std::isnan(turn.u == 0 ? p.y : p.x)) return false; // left to the exact look, as ever
    const double eu = u * turn.cos - v * turn.sin, ev = u * turn.sin + v * turn.cos;
    const double r = std::sqrt(u * u + v * v);
    const double margin = 1e-7 * (1 + r +
                                  std::max({std::abs(body.lo[turn.u]), std::abs(body.hi[turn.u]),
                                            std::abs(body.lo[2]), std::abs(body.hi[2])}));
    double loU = std::min(u, eu), hiU = std::max(u, eu), loV = std::min(v, ev),
           hiV = std::max(v, ev);
    if (turn.whole) {
        loU = loV = -r;
        hiU = hiV = r;
    } else {
        // The arc from a to b turning towards v (less than half a turn) crosses the +u axis
        // when a lies at or below it and b at or above, and so on round the four.
        const double au = turn.forward ? u : eu, av = turn.forward ? v : ev;
        const double bu = turn.forward ? eu : u, bv = turn.forward ? ev : v;
        const double e = margin;
        if (av <= e && bv >= -e) hiU = r;
        if (au >= -e && bu <= e) hiV = r;
        if (av >= -e && bv <= e) loU = -r;
        if (au <= e && bu >= -e) loV = -r;
    }
    const double t = kContactTolerance;
    return hiU < body.lo[turn.u] + t - margin || loU > body.hi[turn.u] - t + margin ||
           hiV < body.lo[2] + t - margin || loV > body.hi[2] - t + margin;
}

bool inBox(const MachineBody& body, const Vertex& p) {
    const double t = kContactTolerance;
    return p.x > body.lo[0] + t && p.x < body.hi[0] - t && p.y > body.lo[1] + t &&
           p.y < body.hi[1] - t && p.z > body.lo[2] + t && p.z < body.hi[2] - t;
}

} // namespace

std::optional<MachineBody> machineBody(const MachineCorners& corners, QString* reason) {
    const auto refuse = [reason](const QString& why) -> std::optional<MachineBody> {
        if (reason) *reason = why;
        return std::nullopt;
    };
    MachineBody body;
    std::array<double, 3> centre{};
    body.lo = {corners[0].x, corners[0].y, corners[0].z};
    body.hi = body.lo;
    for (const Vertex& c : corners) {
        const double v[3] = {c.x, c.y, c.z};
        if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z))
            return refuse(QStringLiteral("Die Ecken der Maschine sind keine Zahlen."));
        for (int i = 0; i < 3; ++i) {
            body.lo[i] = std::min(body.lo[i], v[i]);
            body.hi[i] = std::max(body.hi[i], v[i]);
            centre[i] += v[i] / 8;
        }
    }
    double size = 0;
    for (int i = 0; i < 3; ++i)
        size = std::max(size, body.hi[i] - body.lo[i]);
    const double eps = 1e-9 * std::max(size, 1.0);
    const QString flat =
        QStringLiteral("Die Maschine hat keinen Rauminhalt: ihre Ecken P1 bis P8 liegen in einer "
                       "Ebene.");
    for (int i = 0; i < 3; ++i)
        if (body.hi[i] - body.lo[i] <= eps) return refuse(flat);

    for (const auto& face : kFaces) {
        std::optional<std::array<FacePlane, 2>> planes =
            splitFace(corners, face, false, centre, eps);
        if (!planes) planes = splitFace(corners, face, true, centre, eps);
        if (!planes)
            return refuse(QStringLiteral("Die Ecken P1 bis P8 bilden keinen konvexen Körper: die "
                                         "Seite %1 ist nach innen geknickt oder verdreht.")
                              .arg(faceName(face)));
        body.faces.push_back((*planes)[0]);
        body.faces.push_back((*planes)[1]);
    }
    return body;
}

std::optional<MachineCorners> outlineCorners(const engine::EngineState& s) {
    // Slot 1 is the origin with w = 1 once "OK" has built the outline; before, all is zero. In
    // object mode the model is turned under an outline that is not, so they do not meet.
    if (!s.show_machine || s.object_mode || s.machine_points[1].w != 1) return std::nullopt;
    MachineCorners corners;
    for (int k = 0; k < 8; ++k)
        corners[k] = s.machine_points[k + 2];
    return corners;
}

double depthInside(const MachineBody& body, double x, double y, double z) {
    double depth = std::numeric_limits<double>::infinity();
    for (const FacePlane& f : body.faces)
        depth = std::min(depth, -f.distance(x, y, z));
    return depth;
}

engine::Matrix Move::matrix() const {
    return at(1);
}

engine::Matrix Move::at(double u) const {
    switch (kind) {
    case Kind::Shift:
        return engine::translation_matrix(u * tx, u * ty, u * tz);
    case Kind::TurnX:
        return engine::rotation_matrix(u * angle, 0);
    case Kind::TurnY:
        return engine::rotation_matrix(0, u * angle);
    }
    return engine::identityMatrix();
}

SweepHit sweepPoints(const MachineBody& body, const std::vector<Vertex>& points, int first,
                     int last, const Move& move, const std::vector<char>* lined,
                     const PointBlocks* known, bool keepBlocks) {
    SweepHit hit;
    hit.from = 2;
    last = std::min(last, static_cast<int>(points.size()) - 1);
    double nearXZ, farXZ, nearYZ, farYZ;
    rectDistances(body.lo[0], body.hi[0], body.lo[2], body.hi[2], nearXZ, farXZ);
    rectDistances(body.lo[1], body.hi[1], body.lo[2], body.hi[2], nearYZ, farYZ);
    const double phi = move.angle * num::kPi / 180;
    std::vector<double> cuts;
    const PlaneTurn turn = planeTurn(move);
    const BoxMove boxMove(move);
    const TurnTrig endTrig[2] = {turnTrig(move, 0), turnTrig(move, 1)};
    // Far above the rounding of a depth, far below the tolerance.
    double depthMargin = 1;
    for (int i = 0; i < 3; ++i)
        depthMargin += std::abs(body.lo[i]) + std::abs(body.hi[i]);
    depthMargin *= 1e-9;
    const auto away = [&](const BlockBox& b) {
        return blockStaysAway(body, b, move, nearXZ, farXZ, nearYZ, farYZ);
    };
    forBlocks(
        points, std::max(first, 0), last, away,
        [&](int i) {
            if (lined && (i >= static_cast<int>(lined->size()) || !(*lined)[i])) return;
            const Vertex& p = points[i];
            if (!pathMayEnter(body, p, move, nearXZ, farXZ, nearYZ, farYZ)) return;
            hit.mayEnter.push_back(i);
            if (move.kind != Move::Kind::Shift && arcStaysOut(body, p, turn)) return;
            // Each end is asked for several times: worked out once.
            double atEnd[2] = {std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::quiet_NaN()};
            const auto depthAt = [&](double u) {
                const int end = u == 0 ? 0 : u == 1 ? 1 : -1;
                if (end >= 0 && !std::isnan(atEnd[end])) return atEnd[end];
                const Vertex q = movedPoint(p, move, u, end >= 0 ? &endTrig[end] : nullptr);
                const double depth = depthInside(body, q.x, q.y, q.z);
                if (end >= 0) atEnd[end] = depth;
                return depth;
            };
            if (hit.from == 0) {
                // The move starts inside: no point can enter earlier, only the depth is still
                // sought, at the ends (a point that only passes through adds little to it). An
                // end no deeper in the box than the depth found cannot be deeper in the body.
                for (int end = 0; end < 2; ++end) {
                    const Vertex q = movedPoint(p, move, end, &endTrig[end]);
                    if (!(depthInBox(body, q) + depthMargin < hit.depth)) // NaN: as before
                        hit.depth = std::max(hit.depth, depthAt(end));
                }
                return;
            }
            // Each face's distance along the path is zero in at most two places: between two
            // neighbouring cuts the point is either inside all the way or outside all the way.
            cuts.assign({0.0, 1.0});
            for (const FacePlane& f : body.faces) {
                const double c = kContactTolerance;
                switch (move.kind) {
                case Move::Kind::Shift: {
                    const double slope = f.nx * move.tx + f.ny * move.ty + f.nz * move.tz;
                    if (slope != 0) {
                        const double u = -(f.distance(p.x, p.y, p.z) + c) / slope;
                        if (u > 0 && u < 1) cuts.push_back(u);
                    }
                    break;
                }
                case Move::Kind::TurnX:
                    turnRoots(f.ny * p.y + f.nz * p.z, f.ny * p.z - f.nz * p.y,
                              f.nx * p.x - f.d + c, phi, cuts);
                    break;
                case Move::Kind::TurnY:
                    turnRoots(f.nx * p.x + f.nz * p.z, f.nz * p.x - f.nx * p.z,
                              f.ny * p.y - f.d + c, phi, cuts);
                    break;
                }
            }
            std::sort(cuts.begin(), cuts.end());
            if (depthAt(0) > kContactTolerance) {
                hit.from = 0;
                hit.depth = std::max(hit.depth, depthAt(0));
            }
            for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
                const double a = cuts[k], b = cuts[k + 1];
                if (b - a < 1e-12 || depthAt((a + b) / 2) <= kContactTolerance) continue;
                hit.from = std::min(hit.from, a);
                constexpr int kSamples = 8; // the depth is only reported, so samples serve
                for (int j = 0; j <= kSamples; ++j)
                    hit.depth = std::max(hit.depth, depthAt(a + (b - a) * j / kSamples));
            }
            if (depthAt(1) > kContactTolerance) hit.depth = std::max(hit.depth, depthAt(1));
        },
        known, &boxMove, keepBlocks ? &hit.blocks : nullptr);
    hit.hit = hit.from <= 1;
    if (!hit.hit) hit.from = 0;
    return hit;
}

namespace {

// Notes point i when it lies inside deeper than the tolerance.
void noteIfInside(const MachineBody& body, const std::vector<Vertex>& points, int i,
                  InsidePoints& inside) {
    const Vertex& p = points[static_cast<std::size_t>(i)];
    if (!inBox(body, p)) return;
    const double depth = depthInside(body, p.x, p.y, p.z);
    if (depth <= kContactTolerance) return;
    inside.points.push_back(i);
    inside.depth = std::max(inside.depth, depth);
}

} // namespace

InsidePoints insidePoints(const MachineBody& body, const std::vector<Vertex>& points, int first,
                          int last, const std::vector<char>* lined) {
    InsidePoints inside;
    last = std::min(last, static_cast<int>(points.size()) - 1);
    const auto away = [&](const BlockBox& b) { return blockOutsideBox(body, b); };
    forBlocks(points, std::max(first, 0), last, away, [&](int i) {
        if (!lined || (i < static_cast<int>(lined->size()) && (*lined)[i]))
            noteIfInside(body, points, i, inside);
    });
    return inside;
}

InsidePoints insidePoints(const MachineBody& body, const std::vector<Vertex>& points,
                          const std::vector<int>& among) {
    InsidePoints inside;
    for (const int i : among)
        if (i >= 0 && i < static_cast<int>(points.size())) noteIfInside(body, points, i, inside);
    return inside;
}

std::vector<char> linedPoints(const engine::EngineState& s) {
    const int top = std::max(s.num_points, 0);
    std::vector<char> lined(static_cast<std::size_t>(top) + 1, 0);
    const int n = std::min<int>(s.num_lines, static_cast<int>(s.line_list.size()) - 1);
    for (int i = 1; i <= n; ++i) {
        const engine::Line& l = s.line_list[i];
        if (l.a >= 0 && l.a <= top) lined[l.a] = 1;
        if (l.b >= 0 && l.b <= top) lined[l.b] = 1;
    }
    return lined;
}

std::vector<engine::Line> linesTouching(const engine::EngineState& s,
                                        const std::vector<int>& inside) {
    std::vector<engine::Line> lines;
    if (inside.empty()) return lines;
    const int top = std::max(s.num_points, 0);
    // Marks only for the indices from the lowest inside point to the highest: a line's end
    // outside that span is no inside point.
    int lowest = top + 1, highest = -1;
    for (const int i : inside)
        if (i >= 0 && i <= top) {
            lowest = std::min(lowest, i);
            highest = std::max(highest, i);
        }
    if (highest < 0) return lines;
    std::vector<char> marked(static_cast<std::size_t>(highest - lowest) + 1, 0);
    for (const int i : inside)
        if (i >= 0 && i <= top) marked[static_cast<std::size_t>(i - lowest)] = 1;
    const auto span = static_cast<unsigned>(highest - lowest);
    const auto isMarked = [&](int k) { // one comparison for both ends of the span
        const auto offset = static_cast<unsigned>(k - lowest);
        return offset <= span && marked[offset];
    };
    // Lines before the first inside point was added cannot name it (nor any later point).
    int first = 1;
    if (lowest < static_cast<int>(s.lines_before_point.size()) &&
        s.lines_before_point.size() == static_cast<std::size_t>(top) + 1)
        first = std::max(1, s.lines_before_point[static_cast<std::size_t>(lowest)] + 1);
    const int n = std::min<int>(s.num_lines, static_cast<int>(s.line_list.size()) - 1);
    for (int i = first; i <= n; ++i) {
        const engine::Line& l = s.line_list[i];
        if (isMarked(l.a) || isMarked(l.b)) lines.push_back(l);
    }
    return lines;
}

} // namespace simulation
