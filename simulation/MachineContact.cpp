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
               PointBlocks* after = nullptr, std::vector<BlockBox>* seen = nullptr) {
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
        if (seen) seen->push_back(box);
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

// The bounds (loU..hiU, loV..hiV) of the arc that (u, v) runs through in the turn: its two
// ends and each axis it crosses; `e` decides an axis crossed near an end in favour of crossing.
void arcBounds(double u, double v, const PlaneTurn& turn, double e, double& loU, double& hiU,
               double& loV, double& hiV) {
    const double eu = u * turn.cos - v * turn.sin, ev = u * turn.sin + v * turn.cos;
    const double r = std::sqrt(u * u + v * v);
    loU = std::min(u, eu);
    hiU = std::max(u, eu);
    loV = std::min(v, ev);
    hiV = std::max(v, ev);
    if (turn.whole) {
        loU = loV = -r;
        hiU = hiV = r;
        return;
    }
    // The arc from a to b turning towards v (less than half a turn) crosses the +u axis
    // when a lies at or below it and b at or above, and so on round the four.
    const double au = turn.forward ? u : eu, av = turn.forward ? v : ev;
    const double bu = turn.forward ? eu : u, bv = turn.forward ? ev : v;
    if (av <= e && bv >= -e) hiU = r;
    if (au >= -e && bu <= e) hiV = r;
    if (av >= -e && bv <= e) loU = -r;
    if (au <= e && bu >= -e) loV = -r;
}

// Whether the arc p runs through in the turn stays out of the body's box shrunk by the
// tolerance: then no point of the way lies inside, as the box holds the body and a point
// inside deeper than the tolerance lies that far within each side of the box. The arc's box
// is its two ends and each axis it crosses; a margin far above rounding keeps the test safe.
bool arcStaysOut(const MachineBody& body, const Vertex& p, const PlaneTurn& turn) {
    const double u = turn.u == 0 ? p.x : p.y, v = p.z;
    if (std::isnan(turn.u == 0 ? p.y : p.x)) return false; // left to the exact look, as ever
    const double r = std::sqrt(u * u + v * v);
    const double margin = 1e-7 * (1 + r +
                                  std::max({std::abs(body.lo[turn.u]), std::abs(body.hi[turn.u]),
                                            std::abs(body.lo[2]), std::abs(body.hi[2])}));
    double loU, hiU, loV, hiV;
    arcBounds(u, v, turn, margin, loU, hiU, loV, hiV);
    const double t = kContactTolerance;
    return hiU < body.lo[turn.u] + t - margin || loU > body.hi[turn.u] - t + margin ||
           hiV < body.lo[2] + t - margin || loV > body.hi[2] - t + margin;
}

// The lines where every two faces that are not parallel meet, both moved in by the tolerance.
std::vector<EdgeLine> edgeLines(const std::vector<FacePlane>& faces) {
    std::vector<EdgeLine> edges;
    for (std::size_t i = 0; i < faces.size(); ++i)
        for (std::size_t j = i + 1; j < faces.size(); ++j) {
            const FacePlane& f = faces[i];
            const FacePlane& g = faces[j];
            const double e[3] = {f.ny * g.nz - f.nz * g.ny, f.nz * g.nx - f.nx * g.nz,
                                 f.nx * g.ny - f.ny * g.nx};
            const double sin2 = e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
            if (sin2 < 1e-12) continue;
            const double c = f.nx * g.nx + f.ny * g.ny + f.nz * g.nz;
            const double hf = f.d - kContactTolerance, hg = g.d - kContactTolerance;
            const double kf = (hf - hg * c) / sin2, kg = (hg - hf * c) / sin2;
            EdgeLine edge;
            edge.q[0] = kf * f.nx + kg * g.nx;
            edge.q[1] = kf * f.ny + kg * g.ny;
            edge.q[2] = kf * f.nz + kg * g.nz;
            for (int k = 0; k < 3; ++k)
                edge.e[k] = e[k];
            edges.push_back(edge);
        }
    return edges;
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
        const FacePlane& a = (*planes)[0];
        const FacePlane& b = (*planes)[1];
        // A face in one plane gives that plane twice: once serves.
        if (std::abs(a.nx - b.nx) + std::abs(a.ny - b.ny) + std::abs(a.nz - b.nz) > 1e-12 ||
            std::abs(a.d - b.d) > eps)
            body.faces.push_back(b);
    }
    body.edges = edgeLines(body.faces);
    for (const FacePlane& f : body.faces) {
        // A face in a side of the box: its normal along an axis, its plane at the box's bound.
        const double n[3] = {f.nx, f.ny, f.nz};
        bool side = false;
        for (int i = 0; i < 3; ++i)
            if (std::abs(std::abs(n[i]) - 1) < 1e-12 &&
                std::abs(f.d - (n[i] > 0 ? body.hi[i] : -body.lo[i])) <= eps)
                side = true;
        body.slanted.push_back(!side);
    }
    return body;
}

std::optional<MachineCorners> outlineCorners(const engine::EngineState& s) {
    // In object mode the model is turned under an outline that is not, so they do not meet.
    if (!s.view.show_machine || s.view.object_mode || !s.overlays.outline_built)
        return std::nullopt;
    MachineCorners corners;
    for (int k = 0; k < 8; ++k)
        corners[k] = s.overlays.machine_points[k + 2];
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
    const int top = std::max(s.scene.num_points, 0);
    std::vector<char> lined(static_cast<std::size_t>(top) + 1, 0);
    const int n = std::min<int>(s.scene.num_lines, static_cast<int>(s.scene.line_list.size()) - 1);
    for (int i = 1; i <= n; ++i) {
        const engine::Line& l = s.scene.line_list[i];
        if (l.a >= 0 && l.a <= top) lined[l.a] = 1;
        if (l.b >= 0 && l.b <= top) lined[l.b] = 1;
    }
    return lined;
}

namespace {

double dot3(const double a[3], const double b[3]) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void cross3(const double a[3], const double b[3], double out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

double det3(const double a[3], const double b[3], const double c[3]) {
    double bc[3];
    cross3(b, c, bc);
    return dot3(a, bc);
}

// n . x turned by the fraction u of a turn, as a cos(u phi) + b sin(u phi) + k.
struct Trig {
    double c = 0, s = 0, k = 0;
};
Trig turnedDot(const double n[3], const double x[3], Move::Kind kind) {
    if (kind == Move::Kind::TurnX)
        return {n[1] * x[1] + n[2] * x[2], n[1] * x[2] - n[2] * x[1], n[0] * x[0]};
    return {n[0] * x[0] + n[2] * x[2], n[2] * x[0] - n[0] * x[2], n[1] * x[1]};
}

BlockBox unite(const BlockBox& a, const BlockBox& b) {
    BlockBox u;
    for (int i = 0; i < 3; ++i) {
        u.lo[i] = std::min(a.lo[i], b.lo[i]);
        u.hi[i] = std::max(a.hi[i], b.hi[i]);
    }
    u.numbers = a.numbers && b.numbers;
    return u;
}

// The sides of the body that the box lies wholly on or beyond, moved in by the tolerance (a
// face plane, with room to spare; a side of the body's box), one bit each: a line between two
// points whose boxes share a bit cannot lie inside. No bits for a box with NaN in it.
std::uint32_t sidesBeyond(const MachineBody& body, const BlockBox& b, double margin) {
    if (!b.numbers) return 0;
    std::uint32_t bits = 0;
    const double t = kContactTolerance;
    for (int i = 0; i < 3; ++i) {
        if (b.hi[i] <= body.lo[i] + t) bits |= 1u << (2 * i);
        if (b.lo[i] >= body.hi[i] - t) bits |= 1u << (2 * i + 1);
    }
    const std::size_t n = std::min<std::size_t>(body.faces.size(), 26);
    for (std::size_t k = 0; k < n; ++k) {
        const FacePlane& f = body.faces[k];
        if (k < body.slanted.size() && !body.slanted[k]) continue; // a side of the box, above
        const double nearest = f.nx * (f.nx > 0 ? b.lo[0] : b.hi[0]) +
                               f.ny * (f.ny > 0 ? b.lo[1] : b.hi[1]) +
                               f.nz * (f.nz > 0 ? b.lo[2] : b.hi[2]) - f.d;
        if (nearest >= -t + margin) bits |= 1u << (6 + k);
    }
    return bits;
}

// The sides of each point worked out once per look, kept between looks (made[i] tells for
// which look the bits of point i were made).
struct PointSides {
    std::vector<std::uint32_t> bits, made;
    std::uint32_t look = 0;
    void start(int n) {
        if (++look == 0) {
            made.assign(made.size(), 0);
            look = 1;
        }
        if (made.size() < static_cast<std::size_t>(n) + 1) {
            made.resize(static_cast<std::size_t>(n) + 1, 0);
            bits.resize(static_cast<std::size_t>(n) + 1, 0);
        }
    }
    template <typename Make> std::uint32_t of(int i, Make make) {
        const auto k = static_cast<std::size_t>(i);
        if (made[k] != look) {
            bits[k] = make();
            made[k] = look;
        }
        return bits[k];
    }
};

// The sides of the body that p lies on or beyond, as the slab test takes them (a face plane
// moved in by the tolerance) and as the body's box: a line between two points that share a
// bit is not inside.
std::uint32_t sidesOfPoint(const MachineBody& body, const Vertex& p) {
    BlockBox b;
    b.lo[0] = b.hi[0] = p.x;
    b.lo[1] = b.hi[1] = p.y;
    b.lo[2] = b.hi[2] = p.z;
    b.numbers = !std::isnan(p.x + p.y + p.z);
    return sidesBeyond(body, b, 0);
}

// The deepest a point within the box can lie in the body: no deeper than it can lie below any
// one face.
double deepestInBox(const MachineBody& body, const BlockBox& b) {
    double deepest = std::numeric_limits<double>::infinity();
    for (const FacePlane& f : body.faces) {
        const double nearest = f.nx * (f.nx > 0 ? b.lo[0] : b.hi[0]) +
                               f.ny * (f.ny > 0 ? b.lo[1] : b.hi[1]) +
                               f.nz * (f.nz > 0 ? b.lo[2] : b.hi[2]) - f.d;
        deepest = std::min(deepest, -nearest);
    }
    return deepest;
}

// A box round the way p goes in the move (for a turn: round its arc), widened by margin.
BlockBox pathBox(const Vertex& p, const Move& move, const PlaneTurn& turn, double margin) {
    BlockBox b;
    const double from[3] = {p.x, p.y, p.z};
    if (move.kind == Move::Kind::Shift) {
        const double by[3] = {move.tx, move.ty, move.tz};
        for (int i = 0; i < 3; ++i) {
            b.lo[i] = std::min(from[i], from[i] + by[i]);
            b.hi[i] = std::max(from[i], from[i] + by[i]);
        }
    } else {
        double loU, hiU, loV, hiV;
        arcBounds(from[turn.u], p.z, turn, margin, loU, hiU, loV, hiV);
        const int fixed = turn.u == 0 ? 1 : 0;
        b.lo[fixed] = b.hi[fixed] = from[fixed];
        b.lo[turn.u] = loU;
        b.hi[turn.u] = hiU;
        b.lo[2] = loV;
        b.hi[2] = hiV;
    }
    for (int i = 0; i < 3; ++i) {
        b.lo[i] -= margin;
        b.hi[i] += margin;
    }
    b.numbers = !std::isnan(p.x + p.y + p.z);
    return b;
}

// Calls visit(l) for the lines from firstLine on but those that a box rules out. The lines
// added while the newest point lay in one run of points name no point above that run and
// none below the run's reach: when the reach lies within the run or the one before, the box
// round those runs (box(run)) holds every such line, and `away` may let them all go at once.
template <typename Box, typename Away, typename Visit>
void forLineRuns(const engine::EngineState& s, int n, Box box, Away away, int firstLine,
                 Visit visit) {
    const int lines =
        std::min<int>(s.scene.num_lines, static_cast<int>(s.scene.line_list.size()) - 1);
    firstLine = std::max(firstLine, 1);
    const std::vector<std::int32_t>& before = s.scene.lines_before_point;
    if (n <= 0 || s.scene.num_points != n || before.size() != static_cast<std::size_t>(n) + 1) {
        for (int l = firstLine; l <= lines; ++l)
            visit(l);
        return;
    }
    for (int l = firstLine; l <= std::min(lines, before[1]); ++l) // they name point 0 only
        visit(l);
    const int runs = (n + kBlock - 1) / kBlock;
    for (int run = 0; run < runs; ++run) {
        const int start = 1 + run * kBlock;
        const int from = std::max(firstLine, before[static_cast<std::size_t>(start)] + 1);
        const int to = run + 1 < runs
                           ? std::min(lines, before[static_cast<std::size_t>(start + kBlock)])
                           : lines;
        if (from > to) continue;
        const bool known = run < static_cast<int>(s.scene.line_reach.size()) &&
                           s.scene.line_reach[static_cast<std::size_t>(run)] !=
                               std::numeric_limits<std::int32_t>::max();
        const std::int32_t reach = known ? s.scene.line_reach[static_cast<std::size_t>(run)] : 0;
        if (known && reach >= std::max(start - kBlock, 1)) {
            BlockBox b = box(run);
            if (reach < start) b = unite(b, box(run - 1));
            if (b.numbers && away(b)) continue;
        }
        for (int l = from; l <= to; ++l)
            visit(l);
    }
}

int modelTop(const engine::EngineState& s) {
    return std::max(
        0, std::min<int>(s.scene.num_points, static_cast<int>(s.scene.object_points.size()) - 1));
}

bool lineNamesPoints(const engine::Line& line, int top) {
    return line.a >= 0 && line.b >= 0 && line.a <= top && line.b <= top;
}

} // namespace

namespace {

// lineDepthInside, but when the piece cannot lie deeper than `floor` its depth is not sought
// and `floor` is given back: what a look for the deepest of many lines needs.
std::optional<double> lineDepthAbove(const MachineBody& body, const Vertex& a, const Vertex& b,
                                     double floor) {
    constexpr std::size_t kMost = 16;
    const std::size_t n = std::min(body.faces.size(), kMost);
    double atA[kMost], atB[kMost];
    double t0 = 0, t1 = 1;
    for (std::size_t k = 0; k < n; ++k) {
        const FacePlane& f = body.faces[k];
        atA[k] = f.distance(a.x, a.y, a.z);
        atB[k] = f.distance(b.x, b.y, b.z);
        const double ea = atA[k] + kContactTolerance, eb = atB[k] + kContactTolerance;
        if (ea < 0 && eb < 0) continue;
        if (!(ea < 0) && !(eb < 0)) return std::nullopt; // on or beyond this face all along
        const double t = ea / (ea - eb);
        if (ea < 0)
            t1 = std::min(t1, t);
        else
            t0 = std::max(t0, t);
        if (!(t0 < t1)) return std::nullopt;
    }
    const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (!((t1 - t0) * length > kContactTolerance)) return std::nullopt; // NaN too
    // The depth along the piece: the least of c_k + m_k t, a broken line bent downwards.
    // From t0 on, while the nearest face's distance still grows, go to where the next face
    // (one whose distance grows slower) becomes the nearest.
    const auto c = [&](std::size_t k) { return -atA[k]; };
    const auto m = [&](std::size_t k) { return atA[k] - atB[k]; };
    const auto depthAt = [&](double t) {
        double depth = std::numeric_limits<double>::infinity();
        for (std::size_t k = 0; k < n; ++k)
            depth = std::min(depth, c(k) + m(k) * t);
        return depth;
    };
    // No deeper than each face's distance at the nearer end of the piece.
    double most = std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k < n; ++k)
        most = std::min(most, std::max(c(k) + m(k) * t0, c(k) + m(k) * t1));
    if (most <= floor) return floor;
    double t = t0;
    std::size_t nearest = 0;
    for (std::size_t k = 1; k < n; ++k) {
        const double here = c(k) + m(k) * t, best = c(nearest) + m(nearest) * t;
        if (here < best || (here == best && m(k) < m(nearest))) nearest = k;
    }
    for (std::size_t step = 0; step <= n && m(nearest) > 0; ++step) {
        double next = t1;
        std::size_t nextFace = n;
        for (std::size_t k = 0; k < n; ++k) {
            if (!(m(k) < m(nearest))) continue;
            const double at = std::max(t, (c(k) - c(nearest)) / (m(nearest) - m(k)));
            if (at < next || (at == next && nextFace < n && m(k) < m(nextFace))) {
                next = at;
                nextFace = k;
            }
        }
        t = next;
        if (nextFace == n) break;
        nearest = nextFace;
    }
    return depthAt(std::clamp(t, t0, t1));
}

} // namespace

std::optional<double> lineDepthInside(const MachineBody& body, const Vertex& a, const Vertex& b) {
    return lineDepthAbove(body, a, b, -std::numeric_limits<double>::infinity());
}

namespace {

// Where a line was seen inside in a move: after `outside` (where it was not, or 0), at
// `inside`, as deep as `depth` there, in a stay from `outside` to `end` (the spans between
// cuts that it meets inside one after the other).
struct Sighting {
    double outside = 0, inside = 0, depth = 0, end = 0;
};

// The line from a to b moved by the fraction u of the move: in the body, how deep.
std::optional<double> lineInsideAt(const MachineBody& body, const Vertex& a, const Vertex& b,
                                   const Move& move, double u) {
    const TurnTrig trig = move.kind == Move::Kind::Shift ? TurnTrig{} : turnTrig(move, u);
    return lineDepthInside(body, movedPoint(a, move, u, &trig), movedPoint(b, move, u, &trig));
}

// The first span of the move, below `before`, in which the line is seen inside.
std::optional<Sighting> firstSighting(const MachineBody& body, const Vertex& a, const Vertex& b,
                                      const Move& move, double before) {
    before = std::min(before, 1.0);
    if (const std::optional<double> d = lineInsideAt(body, a, b, move, 0))
        return Sighting{0, 0, *d, 0};
    if (!(before > 0)) return std::nullopt;
    thread_local std::vector<double> cuts;
    cuts.assign({0.0});
    const double pa[3] = {a.x, a.y, a.z}, pb[3] = {b.x, b.y, b.z};
    const double d[3] = {pb[0] - pa[0], pb[1] - pa[1], pb[2] - pa[2]};
    const double v[3] = {move.tx, move.ty, move.tz};
    const double phi = move.angle * num::kPi / 180;
    const bool shift = move.kind == Move::Kind::Shift;
    const auto linearRoot = [&](double c0, double c1) {
        if (c1 == 0) return;
        const double u = -c0 / c1;
        if (u > 0 && u < before) cuts.push_back(u);
    };
    // An end crossing a face moved in by the tolerance.
    for (const FacePlane& f : body.faces) {
        const double n[3] = {f.nx, f.ny, f.nz};
        for (const double* p : {pa, pb}) {
            if (shift) {
                linearRoot(dot3(n, p) - f.d + kContactTolerance, dot3(n, v));
            } else {
                const Trig g = turnedDot(n, p, move.kind);
                turnRoots(g.c, g.s, g.k - f.d + kContactTolerance, phi, cuts);
            }
        }
    }
    // The line crossing an edge: the two lines in one plane, det(a - q, d, e) = 0 with the
    // line moved. A turn R turns a and d alike, and det(Ra - q, Rd, e) = e . R(a x d) -
    // (e x q) . R d, so the condition is again of the form a cos + b sin + c.
    double ad[3];
    cross3(pa, d, ad);
    for (const EdgeLine& edge : body.edges) {
        if (shift) {
            const double aq[3] = {pa[0] - edge.q[0], pa[1] - edge.q[1], pa[2] - edge.q[2]};
            linearRoot(det3(aq, d, edge.e), det3(v, d, edge.e));
        } else {
            double eq[3];
            cross3(edge.e, edge.q, eq);
            const Trig g = turnedDot(edge.e, ad, move.kind);
            const Trig h = turnedDot(eq, d, move.kind);
            turnRoots(g.c - h.c, g.s - h.s, g.k - h.k, phi, cuts);
        }
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.push_back(before);
    for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
        const double lo = cuts[k], hi = std::min(cuts[k + 1], before);
        if (lo >= before) break;
        if (hi - lo < 1e-12) continue;
        for (const double part : {0.5, 0.25, 0.75})
            if (const std::optional<double> found =
                    lineInsideAt(body, a, b, move, lo + (hi - lo) * part)) {
                // The stay goes on through the spans after it that the line meets inside.
                double end = hi;
                for (std::size_t j = k + 1; j + 1 < cuts.size() && cuts[j] < before; ++j) {
                    const double next = std::min(cuts[j + 1], before);
                    if (next - cuts[j] >= 1e-12 &&
                        !lineInsideAt(body, a, b, move, (cuts[j] + next) / 2))
                        break;
                    end = next;
                }
                return Sighting{lo, lo + (hi - lo) * part, *found, end};
            }
    }
    return std::nullopt;
}

// The entry within a sighting, halved down to 1e-12 of the move; the deepest seen on the way.
Sighting refineEntry(const MachineBody& body, const Vertex& a, const Vertex& b, const Move& move,
                     Sighting seen) {
    while (seen.inside - seen.outside > 1e-12) {
        const double mid = (seen.outside + seen.inside) / 2;
        if (const std::optional<double> there = lineInsideAt(body, a, b, move, mid)) {
            seen.inside = mid;
            seen.depth = std::max(seen.depth, *there);
        } else {
            seen.outside = mid;
        }
    }
    return seen;
}

// The deepest the line lies in the stay where it was seen inside: each state's depth is exact
// (lineDepthInside), the deepest state is sought by golden sections down to 1e-6 of the move.
// For a shift the depth is concave along the span, so this finds its top; for a turn it finds
// a top near the line's deepest, no sample of the span.
double deepestInSpan(const MachineBody& body, const Vertex& a, const Vertex& b, const Move& move,
                     const Sighting& seen) {
    const auto depthAt = [&](double u) {
        const std::optional<double> d = lineInsideAt(body, a, b, move, u);
        return d ? *d : -std::numeric_limits<double>::infinity();
    };
    double deepest = seen.depth;
    double lo = seen.outside, hi = seen.end;
    if (!(hi > lo)) return deepest;
    constexpr double kGolden = 0.6180339887498949;
    double x1 = hi - kGolden * (hi - lo), x2 = lo + kGolden * (hi - lo);
    double d1 = depthAt(x1), d2 = depthAt(x2);
    while (hi - lo > 1e-6) {
        if (d1 < d2) {
            lo = x1;
            x1 = x2;
            d1 = d2;
            x2 = lo + kGolden * (hi - lo);
            d2 = depthAt(x2);
        } else {
            hi = x2;
            x2 = x1;
            d2 = d1;
            x1 = hi - kGolden * (hi - lo);
            d1 = depthAt(x1);
        }
        deepest = std::max({deepest, d1, d2});
    }
    return deepest;
}

} // namespace

double lineEntry(const MachineBody& body, const Vertex& a, const Vertex& b, const Move& move,
                 double before, double* depth) {
    const std::optional<Sighting> seen = firstSighting(body, a, b, move, before);
    if (!seen) return 2;
    const Sighting entry = refineEntry(body, a, b, move, *seen);
    if (depth) *depth = entry.depth;
    return entry.inside;
}

ModelHit sweepModel(const MachineBody& body, const engine::EngineState& s, const Move& move,
                    const PointBlocks* known, bool keepBlocks, AtStart start) {
    const bool startsInside = start == AtStart::Inside;
    ModelHit out;
    const std::vector<Vertex>& points = s.scene.object_points;
    const int n = modelTop(s);
    // The boxes of the blocks of points as the move starts, and where it leaves them.
    std::vector<BlockBox> boxes;
    const BoxMove boxMove(move);
    forBlocks(
        points, 1, n, [](const BlockBox&) { return true; }, [](int) {}, known, &boxMove,
        keepBlocks || startsInside ? &out.blocks : nullptr, &boxes);
    double from = 2;
    if (startsInside) {
        out.linesFollowed = false;
        out.hit = true;
        out.from = 0;
        return out;
    }

    double nearXZ, farXZ, nearYZ, farYZ;
    rectDistances(body.lo[0], body.hi[0], body.lo[2], body.hi[2], nearXZ, farXZ);
    rectDistances(body.lo[1], body.hi[1], body.lo[2], body.hi[2], nearYZ, farYZ);
    const PlaneTurn turn = planeTurn(move);
    // Far above the rounding of a point moved by the move's matrix, far below the tolerance.
    double margin = 1;
    for (int i = 0; i < 3; ++i)
        margin += std::abs(body.lo[i]) + std::abs(body.hi[i]);
    margin *= 1e-9;

    // For each point, once asked for: the sides its way stays beyond (sidesBeyond); a line
    // whose two ends' ways stay beyond one side cannot come inside.
    thread_local PointSides sides;
    sides.start(n);
    const auto sidesOf = [&](int i) {
        return sides.of(
            i, [&] { return sidesBeyond(body, pathBox(points[i], move, turn, margin), margin); });
    };
    forLineRuns(
        s, n, [&](int run) { return boxes[static_cast<std::size_t>(run)]; },
        [&](const BlockBox& b) {
            return blockStaysAway(body, b, move, nearXZ, farXZ, nearYZ, farYZ);
        },
        1,
        [&](int l) {
            const engine::Line& line = s.scene.line_list[static_cast<std::size_t>(l)];
            if (!lineNamesPoints(line, n) || (sidesOf(line.a) & sidesOf(line.b)) != 0) return;
            out.lines.push_back(l);
        });

    const auto ends = [&](int l) {
        const engine::Line& line = s.scene.line_list[static_cast<std::size_t>(l)];
        return std::pair<const Vertex&, const Vertex&>{points[static_cast<std::size_t>(line.a)],
                                                       points[static_cast<std::size_t>(line.b)]};
    };
    if (start == AtStart::Unknown)
        for (const int l : out.lines) {
            const auto [a, b] = ends(l);
            if (const std::optional<double> d = lineDepthInside(body, a, b)) {
                from = 0;
                out.depth = std::max(out.depth, *d);
            }
        }
    if (from > 0) {
        // Each line's first stay inside gives its depth, and bounds the entry from above; only
        // the lines that may enter before the earliest bound are followed down to their entry,
        // the earliest first.
        std::vector<std::pair<Sighting, int>> seen;
        for (const int l : out.lines) {
            const auto [a, b] = ends(l);
            if (const std::optional<Sighting> s = firstSighting(body, a, b, move, 1)) {
                seen.emplace_back(*s, l);
                out.depth = std::max(out.depth, s->depth);
                // No point of the line's way lies deeper than its box lets it: sought only where
                // that is deeper than the depth found.
                const BlockBox way =
                    unite(pathBox(a, move, turn, margin), pathBox(b, move, turn, margin));
                if (deepestInBox(body, way) > out.depth)
                    out.depth = std::max(out.depth, deepestInSpan(body, a, b, move, *s));
            }
        }
        std::sort(seen.begin(), seen.end(),
                  [](const auto& x, const auto& y) { return x.first.outside < y.first.outside; });
        for (const auto& [sighting, l] : seen)
            from = std::min(from, sighting.inside);
        for (const auto& [sighting, l] : seen) {
            if (sighting.outside >= from) break;
            const auto [a, b] = ends(l);
            const Sighting entry = refineEntry(body, a, b, move, sighting);
            from = std::min(from, entry.inside);
            out.depth = std::max(out.depth, entry.depth);
        }
    }
    out.hit = from <= 1;
    out.from = out.hit ? from : 0;
    return out;
}

InsideLines insideLines(const MachineBody& body, const engine::EngineState& s, int firstLine,
                        const PointBlocks* known) {
    InsideLines inside;
    const int n = modelTop(s);
    const std::vector<Vertex>& points = s.scene.object_points;
    std::vector<BlockBox> boxes(static_cast<std::size_t>((n + kBlock - 1) / kBlock));
    std::vector<char> made(boxes.size(), 0);
    if (known && known->first == 1)
        for (std::size_t k = 0; k < boxes.size() && k < known->boxes.size(); ++k)
            if (std::min<int>(static_cast<int>(k + 1) * kBlock, n) <= known->last) {
                boxes[k] = known->boxes[k];
                made[k] = 1;
            }
    const auto box = [&](int run) {
        const auto k = static_cast<std::size_t>(run);
        if (!made[k]) {
            const int start = 1 + run * kBlock;
            boxes[k] =
                blockBox(&points[static_cast<std::size_t>(start)], std::min(kBlock, n - start + 1));
            made[k] = 1;
        }
        return boxes[k];
    };
    thread_local PointSides sides;
    sides.start(n);
    const auto sidesOf = [&](int i) {
        return sides.of(i, [&] { return sidesOfPoint(body, points[static_cast<std::size_t>(i)]); });
    };
    forLineRuns(
        s, n, box, [&](const BlockBox& b) { return blockOutsideBox(body, b); }, firstLine,
        [&](int l) {
            const engine::Line& line = s.scene.line_list[static_cast<std::size_t>(l)];
            if (!lineNamesPoints(line, n) || (sidesOf(line.a) & sidesOf(line.b)) != 0) return;
            if (const std::optional<double> d =
                    lineDepthAbove(body, points[static_cast<std::size_t>(line.a)],
                                   points[static_cast<std::size_t>(line.b)], inside.depth)) {
                inside.lines.push_back(l);
                inside.depth = std::max(inside.depth, *d);
            }
        });
    return inside;
}

InsideLines insideLines(const MachineBody& body, const engine::EngineState& s,
                        const std::vector<int>& among) {
    InsideLines inside;
    const int n = modelTop(s);
    const int lines =
        std::min<int>(s.scene.num_lines, static_cast<int>(s.scene.line_list.size()) - 1);
    thread_local PointSides sides;
    sides.start(n);
    const auto sidesOf = [&](int i) {
        return sides.of(i, [&] {
            return sidesOfPoint(body, s.scene.object_points[static_cast<std::size_t>(i)]);
        });
    };
    for (const int l : among) {
        if (l < 1 || l > lines) continue;
        const engine::Line& line = s.scene.line_list[static_cast<std::size_t>(l)];
        if (!lineNamesPoints(line, n) || (sidesOf(line.a) & sidesOf(line.b)) != 0) continue;
        if (const std::optional<double> d = lineDepthAbove(
                body, s.scene.object_points[static_cast<std::size_t>(line.a)],
                s.scene.object_points[static_cast<std::size_t>(line.b)], inside.depth)) {
            inside.lines.push_back(l);
            inside.depth = std::max(inside.depth, *d);
        }
    }
    return inside;
}

std::vector<engine::Line> linesOf(const engine::EngineState& s, const std::vector<int>& lines) {
    std::vector<engine::Line> out;
    out.reserve(lines.size());
    for (const int l : lines)
        if (l >= 1 && l < static_cast<int>(s.scene.line_list.size()))
            out.push_back(s.scene.line_list[static_cast<std::size_t>(l)]);
    return out;
}

} // namespace simulation
