// Puts a tube's centre line together from its straight and bent faces.
#include "exchange/TubePieces.h"

#include "exchange/StepScan.h"
#include "platform/NumberText.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace exchange {

namespace {

// The assembly's tolerances: each says what it compares and in which unit.

// mm: distance up to which two ends, middles or bend centres of faces are one point; also how
// far two faces' bend radii may differ and still be halves of one bend, and the length up
// to which a straight face is too short to have a direction.
constexpr double kSamePointTolerance = 1e-3;
// mm: difference up to which two tube radii, or two bend radii, are one radius.
constexpr double kSameRadiusTolerance = 1e-6;
// Fraction of the tube's radius (no unit): how far two pieces' ends may miss each other and
// still be joined in the walk; how far they miss the exact line is judged later.
constexpr double kEndJoinTolerance = 0.25;
// 1 - cos of the angle between two unit directions (no unit) up to which they are one.
constexpr double kParallelTolerance = 1e-9;
// Radians: how far a bend's sweep may fall short of a full turn and still be a full circle.
constexpr double kFullCircleTolerance = 1e-9;
// mm: how far a straight's axis may pass the end of its bend, and two consecutive straights'
// axes each other.
constexpr double kAxisMissTolerance = 0.01;
// Radians: how far a straight's direction may turn away from its bend's tangent where they
// meet; more is a kink at the end of the bend.
constexpr double kTangentTolerance = 1e-4;
// 1 - cos^2 of the angle between two consecutive straights' axes (no unit) up to which they
// are parallel and meet nowhere.
constexpr double kParallelAxesTolerance = 1e-12;

// Decimals of the lengths the messages show.
constexpr int kShownDecimals = 6;

Vec3 operator+(const Vec3& a, const Vec3& b) {
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}
Vec3 operator-(const Vec3& a, const Vec3& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Vec3 operator*(double s, const Vec3& a) {
    return {s * a[0], s * a[1], s * a[2]};
}
double dot(const Vec3& a, const Vec3& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double norm(const Vec3& a) {
    return std::sqrt(dot(a, a));
}
double distance(const Vec3& a, const Vec3& b) {
    return norm(a - b);
}
Vec3 unit(const Vec3& a) {
    const double n = norm(a);
    return n > 0 ? (1.0 / n) * a : Vec3{0, 0, 0};
}

// A length as the messages show it, in the user's locale.
QString mm(double value) {
    return num::toText(num::roundHalfEven(value, kShownDecimals)) + QStringLiteral(" mm");
}

// A tolerance as the messages state it: with a decimal comma whatever the user's locale, so
// the sentence reads the same everywhere.
QString allowedMm(double tolerance) {
    return num::toText(tolerance, QLocale(QLocale::German)) + QStringLiteral(" mm");
}

// A piece of the centre line as walked: straight from `start` to `end`, or an arc.
struct Piece {
    bool bend = false;
    Vec3 start{}, end{}, middle{};
    double radius = 0; // the tube's
    // Arcs only: centre, the normal about which the walk turns counter-clockwise, sweep.
    Vec3 centre{}, normal{};
    double sweep = 0;
    double bendRadius = 0;
    int file = 0; // index of its first face, for a walk that starts the same way every time

    Piece reversed() const {
        Piece p = *this;
        std::swap(p.start, p.end);
        p.normal = -1.0 * normal;
        return p;
    }
    Vec3 startTangent() const {
        return bend ? unit(cross(normal, start - centre)) : unit(end - start);
    }
    Vec3 endTangent() const { return bend ? unit(cross(normal, end - centre)) : unit(end - start); }
};

bool samePoint(const Vec3& a, const Vec3& b) {
    return distance(a, b) <= kSamePointTolerance;
}

// The same stretch of centre line: a seam's other half or the inner wall of a hollow tube.
bool repeats(const Piece& a, const Piece& b) {
    if (a.bend != b.bend || !samePoint(a.middle, b.middle)) return false;
    if (a.bend && (!samePoint(a.centre, b.centre) ||
                   std::abs(a.bendRadius - b.bendRadius) > kSamePointTolerance))
        return false;
    return (samePoint(a.start, b.start) && samePoint(a.end, b.end)) ||
           (samePoint(a.start, b.end) && samePoint(a.end, b.start));
}

double lineDistance(const Vec3& point, const Vec3& origin, const Vec3& direction) {
    const Vec3 w = point - origin;
    return norm(w - dot(w, direction) * direction);
}

// The next piece continues the walk's piece without a corner: straights in line, or arcs
// of one bend.
bool continues(const Piece& a, const Piece& b) {
    if (a.bend != b.bend) return false;
    if (!a.bend) {
        const Vec3 d = a.endTangent();
        if (norm(a.end - a.start) <= kSamePointTolerance ||
            norm(b.end - b.start) <= kSamePointTolerance)
            return false;
        return 1.0 - dot(d, b.startTangent()) <= kParallelTolerance &&
               lineDistance(b.end, a.start, d) <= kSamePointTolerance;
    }
    return samePoint(a.centre, b.centre) && 1.0 - dot(a.normal, b.normal) <= kParallelTolerance &&
           std::abs(a.bendRadius - b.bendRadius) <= kSameRadiusTolerance;
}

struct Straight {
    Vec3 start{}, end{}, direction{};
};

// The tube's one radius (the outer wall's), or why it has none.
struct Radius {
    double outer = 0;
    QString error;
};

struct Walk {
    std::vector<Piece> pieces;
    QString error;
};

// Straights and bends taking turns: straight k comes before bend k, straight k+1 after it.
struct Axes {
    std::vector<Straight> straights;
    std::vector<Piece> bends;
    QString error;
};

// The phases of the assembly, in the order they run.

// Each face as a piece of centre line, numbered in the order of the file (straights first).
std::vector<Piece> piecesOf(const std::vector<StraightFace>& straightFaces,
                            const std::vector<BendFace>& bendFaces) {
    std::vector<Piece> pieces;
    int file = 0;
    for (const StraightFace& f : straightFaces) {
        Piece p;
        p.start = f.start;
        p.end = f.end;
        p.middle = 0.5 * (f.start + f.end);
        p.radius = f.radius;
        p.file = file++;
        pieces.push_back(p);
    }
    for (const BendFace& f : bendFaces) {
        Piece p;
        p.bend = true;
        p.start = f.start;
        p.end = f.end;
        p.middle = f.middle;
        p.radius = f.tubeRadius;
        p.centre = f.centre;
        p.normal = unit(f.normal);
        p.sweep = f.sweep;
        p.bendRadius = f.bendRadius;
        p.file = file++;
        pieces.push_back(p);
    }
    return pieces;
}

// A face that repeats another counts once, with the larger radius (the outer wall).
std::vector<Piece> dropRepeats(const std::vector<Piece>& pieces) {
    std::vector<Piece> unique;
    for (const Piece& p : pieces) {
        auto same = std::find_if(unique.begin(), unique.end(),
                                 [&](const Piece& u) { return repeats(u, p); });
        if (same == unique.end())
            unique.push_back(p);
        else
            same->radius = std::max(same->radius, p.radius);
    }
    return unique;
}

// The largest radius, which every piece must share: one tube has one diameter.
Radius outerRadius(const std::vector<Piece>& pieces) {
    double outer = 0;
    for (const Piece& p : pieces)
        outer = std::max(outer, p.radius);
    for (const Piece& p : pieces)
        if (std::abs(p.radius - outer) > kSameRadiusTolerance)
            return {outer,
                    QStringLiteral("Der Rohrdurchmesser ändert sich entlang des Rohrs (%1 und "
                                   "%2); es wird nur ein durchgehender Durchmesser gelesen.")
                        .arg(mm(2 * p.radius), mm(2 * outer))};
    return {outer, {}};
}

// A point as the messages show it.
QString where(const Vec3& p) {
    return QStringLiteral("X %1, Y %2, Z %3").arg(mm(p[0]), mm(p[1]), mm(p[2]));
}

QString degrees(double radians) {
    return num::toText(num::roundHalfEven(radians * 180.0 / std::acos(-1.0), 1)) +
           QStringLiteral("°");
}

QString sharpCornerText(const Vec3& corner, double angle) {
    return QStringLiteral("Das Rohr knickt bei %1 scharf um %2 ab: dort fehlt der Biegebogen. "
                          "Gelesen werden nur Rohre, deren Biegungen als Bogen modelliert "
                          "sind.")
        .arg(where(corner), degrees(angle));
}

// Two straight faces cut off at a shared corner (a mitre or an overlap) with no bend between
// them: their axes meet in a point that lies inside both faces, near an end of each. Such a
// corner breaks the later phases in ways that hide the reason (the inner and outer wall of a
// hollow tube end at different places there, and the two pieces' ends lie apart), so it is
// looked for first.
QString findSharpCorner(const std::vector<Piece>& pieces) {
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Piece& a = pieces[i];
        if (a.bend) continue;
        for (size_t j = i + 1; j < pieces.size(); ++j) {
            const Piece& b = pieces[j];
            if (b.bend) continue;
            const double la = norm(a.end - a.start), lb = norm(b.end - b.start);
            if (la <= kSamePointTolerance || lb <= kSamePointTolerance) continue;
            const Vec3 da = a.startTangent(), db = b.startTangent();
            const double c = dot(da, db);
            const double den = 1.0 - c * c;
            if (den <= kParallelAxesTolerance) continue;
            const Vec3 w = a.start - b.start;
            const double s = (c * dot(db, w) - dot(da, w)) / den; // along a from its start
            const double t = (dot(db, w) - c * dot(da, w)) / den; // along b from its start
            const Vec3 pa = a.start + s * da, pb = b.start + t * db;
            if (distance(pa, pb) > kAxisMissTolerance) continue;
            // Inside each face, and no deeper than a cut at the corner reaches.
            const double angle = std::acos(std::clamp(std::abs(c), 0.0, 1.0));
            auto cutAtCorner = [&](double along, double length, double radius) {
                const double depth = std::min(along, length - along);
                const double reach =
                    radius * std::max(1.0, std::tan(0.5 * std::acos(-1.0) - 0.5 * angle)) +
                    kEndJoinTolerance * radius;
                return depth > kSamePointTolerance && depth <= reach;
            };
            if (!cutAtCorner(s, la, a.radius) || !cutAtCorner(t, lb, b.radius)) continue;
            // The turn of the tube's direction at the corner: the pieces' far ends show on
            // which side of the corner each lies.
            const Vec3 corner = 0.5 * (pa + pb);
            const Vec3 in = unit(corner - (s > 0.5 * la ? a.start : a.end));
            const Vec3 out = unit((t > 0.5 * lb ? b.start : b.end) - corner);
            return sharpCornerText(corner, std::acos(std::clamp(dot(in, out), -1.0, 1.0)));
        }
    }
    return {};
}

// The pieces in the order of the tube, from one free end to the other.
Walk orderPieces(const std::vector<Piece>& pieces, double joinTolerance) {
    const int n = static_cast<int>(pieces.size());
    // Ends 2i (start) and 2i+1 (end) of piece i; the end each one meets, or -1 at a free end.
    std::vector<int> partner(static_cast<size_t>(2 * n), -1);
    auto point = [&](int e) { return e % 2 ? pieces[e / 2].end : pieces[e / 2].start; };
    for (int e = 0; e < 2 * n; ++e)
        for (int f = 0; f < 2 * n; ++f) {
            if (f / 2 == e / 2 || distance(point(e), point(f)) > joinTolerance) continue;
            if (partner[e] >= 0 && partner[e] != f)
                return {{},
                        QStringLiteral("Das Modell ist kein einzelnes Rohr: an einer Stelle "
                                       "treffen mehr als zwei Rohrstücke zusammen.")};
            partner[e] = f;
        }

    // Pieces that hang together, counted from every free end's walk.
    std::vector<bool> seen(static_cast<size_t>(n), false);
    std::vector<std::vector<Piece>> tubes;
    for (int e = 0; e < 2 * n; ++e) {
        if (partner[e] >= 0 || seen[e / 2]) continue;
        std::vector<Piece> tube;
        int at = e;
        while (at >= 0 && !seen[at / 2]) {
            seen[at / 2] = true;
            const Piece& p = pieces[at / 2];
            tube.push_back(at % 2 ? p.reversed() : p);
            at = partner[at ^ 1];
        }
        tubes.push_back(std::move(tube));
    }
    const bool ring = std::find(seen.begin(), seen.end(), false) != seen.end();
    if (tubes.size() > 1 || (ring && !tubes.empty()))
        return {{},
                QStringLiteral("Das Modell enthält mehrere Rohre, die nicht miteinander "
                               "verbunden sind; es darf nur ein Rohr enthalten.")};
    if (ring)
        return {{},
                QStringLiteral("Das Rohr ist ringförmig geschlossen und hat keine freien "
                               "Enden.")};
    // The walk starts at the free end that comes first in the file, so the same file always
    // gives the same order.
    std::vector<Piece> tube = std::move(tubes.front());
    if (tube.back().file < tube.front().file) {
        std::reverse(tube.begin(), tube.end());
        for (Piece& p : tube)
            p = p.reversed();
    }
    return {std::move(tube), {}};
}

// Joins faces of one straight or one bend along the walk.
std::vector<Piece> joinContinuations(const std::vector<Piece>& walk) {
    std::vector<Piece> out;
    for (const Piece& p : walk) {
        if (!out.empty() && continues(out.back(), p)) {
            Piece& last = out.back();
            last.end = p.end;
            last.sweep += p.sweep;
            last.radius = std::max(last.radius, p.radius);
            continue;
        }
        out.push_back(p);
    }
    return out;
}

// The walk as straight axes and bends taking turns.
Axes axesOf(const std::vector<Piece>& line) {
    // Where two bends meet, or a bend ends the tube, a straight of length 0 along the tangent
    // keeps the corners where the user would put them.
    Axes axes;
    auto zeroStraight = [](const Vec3& at, const Vec3& direction) {
        return Straight{at, at, direction};
    };
    for (size_t i = 0; i < line.size(); ++i) {
        const Piece& p = line[i];
        if (!p.bend) {
            if (i > 0 && !line[i - 1].bend) {
                // Two straights meet without a bend, and not in line (those were joined).
                const Piece& q = line[i - 1];
                const double turn =
                    std::acos(std::clamp(dot(q.endTangent(), p.startTangent()), -1.0, 1.0));
                if (1.0 - std::cos(turn) > kParallelTolerance) {
                    // The corner where the two axes come closest.
                    const Vec3 da = q.endTangent(), db = p.startTangent();
                    const double c = dot(da, db);
                    const Vec3 w = q.end - p.start;
                    const double s = (c * dot(db, w) - dot(da, w)) / (1.0 - c * c);
                    const double t = (dot(db, w) - c * dot(da, w)) / (1.0 - c * c);
                    axes.error =
                        sharpCornerText(0.5 * ((q.end + s * da) + (p.start + t * db)), turn);
                } else {
                    axes.error = QStringLiteral("Die geraden Stücke %1 und %2 stoßen ohne "
                                                "Biegung aneinander, liegen aber nicht auf "
                                                "einer Achse: sie sind um %3 versetzt.")
                                     .arg(axes.straights.size())
                                     .arg(axes.straights.size() + 1)
                                     .arg(mm(lineDistance(p.end, q.start, q.endTangent())));
                }
                return axes;
            }
            axes.straights.push_back({p.start, p.end, unit(p.end - p.start)});
            continue;
        }
        if (i == 0 || line[i - 1].bend)
            axes.straights.push_back(zeroStraight(p.start, p.startTangent()));
        axes.bends.push_back(p);
        if (i + 1 == line.size()) axes.straights.push_back(zeroStraight(p.end, p.endTangent()));
    }
    return axes;
}

// Why the bends cannot be made as read, or nothing: one bend radius, no full turn, on the axes.
QString checkBends(const Axes& axes) {
    const std::vector<Piece>& bends = axes.bends;
    for (size_t k = 0; k < bends.size(); ++k) {
        const Piece& b = bends[k];
        if (std::abs(b.bendRadius - bends.front().bendRadius) > kSameRadiusTolerance)
            return QStringLiteral("Biegung %1 hat den Biegeradius %2, Biegung 1 aber %3. "
                                  "Ein veränderlicher Biegeradius wird nicht unterstützt.")
                .arg(k + 1)
                .arg(mm(b.bendRadius), mm(bends.front().bendRadius));
        if (b.sweep >= 2 * std::acos(-1.0) - kFullCircleTolerance)
            return QStringLiteral("Biegung %1 ist ein voller Kreis.").arg(k + 1);
        const Straight& before = axes.straights[k];
        const Straight& after = axes.straights[k + 1];
        // Each straight leaves its bend along the bend's tangent; else the tube kinks there.
        const double kinkIn =
            std::acos(std::clamp(dot(before.direction, b.startTangent()), -1.0, 1.0));
        const double kinkOut =
            std::acos(std::clamp(dot(after.direction, b.endTangent()), -1.0, 1.0));
        if (kinkIn > kTangentTolerance || kinkOut > kTangentTolerance) {
            const bool in = kinkIn > kTangentTolerance;
            return QStringLiteral("Das gerade Stück %1 schließt nicht tangential an Biegung %2 "
                                  "an: das Rohr knickt bei %3 um %4 ab.")
                .arg(in ? k + 1 : k + 2)
                .arg(k + 1)
                .arg(where(in ? b.start : b.end), degrees(in ? kinkIn : kinkOut));
        }
        const double missIn = lineDistance(b.start, before.end, before.direction);
        const double missOut = lineDistance(b.end, after.start, after.direction);
        if (missIn > kAxisMissTolerance || missOut > kAxisMissTolerance) {
            const bool in = missIn > kAxisMissTolerance;
            return QStringLiteral("Die Achse des geraden Stücks %1 verfehlt Biegung %2 um "
                                  "%3 (erlaubt sind %4).")
                .arg(in ? k + 1 : k + 2)
                .arg(k + 1)
                .arg(mm(in ? missIn : missOut), allowedMm(kAxisMissTolerance));
        }
    }
    return {};
}

// The tube with the points a user would type, or why two consecutive axes do not meet.
TubeImport tubeOf(const Axes& axes, double outer) {
    const std::vector<Straight>& straights = axes.straights;
    TubeLine tube;
    tube.diameter = 2 * outer;
    if (!axes.bends.empty()) tube.bendRadius = axes.bends.front().bendRadius;
    tube.points.push_back(straights.front().start);
    for (size_t k = 0; k + 1 < straights.size(); ++k) {
        const Straight& a = straights[k];
        const Straight& b = straights[k + 1];
        // The corner: the middle of the closest points of the two axes, which must meet.
        const double c = dot(a.direction, b.direction);
        const double den = 1.0 - c * c;
        if (den <= kParallelAxesTolerance)
            return {{},
                    QStringLiteral("Biegung %1 wendet das Rohr um 180°: die Achsen davor und "
                                   "danach schneiden sich nicht.")
                        .arg(k + 1)};
        const Vec3 w = a.end - b.start;
        const double s = (c * dot(b.direction, w) - dot(a.direction, w)) / den;
        const double t = (dot(b.direction, w) - c * dot(a.direction, w)) / den;
        const Vec3 pa = a.end + s * a.direction;
        const Vec3 pb = b.start + t * b.direction;
        if (distance(pa, pb) > kAxisMissTolerance)
            return {{},
                    QStringLiteral("Die Achsen der geraden Stücke %1 und %2 verfehlen sich um "
                                   "%3 (erlaubt sind %4).")
                        .arg(k + 1)
                        .arg(k + 2)
                        .arg(mm(distance(pa, pb)), allowedMm(kAxisMissTolerance))};
        tube.points.push_back(0.5 * (pa + pb));
    }
    tube.points.push_back(straights.back().end);
    return {std::move(tube), {}};
}

} // namespace

TubeImport assembleTube(const std::vector<StraightFace>& straightFaces,
                        const std::vector<BendFace>& bendFaces) {
    const std::vector<Piece> pieces = piecesOf(straightFaces, bendFaces);
    if (pieces.empty()) return {{}, noTubeSurfaces()};
    const std::vector<Piece> unique = dropRepeats(pieces);
    const QString corner = findSharpCorner(unique);
    if (!corner.isEmpty()) return {{}, corner};
    const Radius radius = outerRadius(unique);
    if (!radius.error.isEmpty()) return {{}, radius.error};
    const Walk walk = orderPieces(unique, kEndJoinTolerance * radius.outer);
    if (!walk.error.isEmpty()) return {{}, walk.error};
    const Axes axes = axesOf(joinContinuations(walk.pieces));
    if (!axes.error.isEmpty()) return {{}, axes.error};
    const QString bendError = checkBends(axes);
    if (!bendError.isEmpty()) return {{}, bendError};
    return tubeOf(axes, radius.outer);
}

} // namespace exchange
