// The bending table: coordinates, lengths, bend angles, twists, marks, feeds and fakt.
#include "bend/BendTable.h"

#include "platform/NumberText.h"
#include "platform/Pi.h"

#include <cmath>

namespace bend {

namespace {

using Vec = std::array<double, 3>;

// Below this a segment has no direction (a repeated point); far below any workshop size.
constexpr double kZeroLength = 1e-9;

Num finite(double v) {
    return std::isfinite(v) ? Num(v) : std::nullopt;
}

double dot(const Vec& a, const Vec& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
double length(const Vec& a) {
    return std::sqrt(dot(a, a));
}
Vec cross(const Vec& a, const Vec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Angle between two vectors in degrees, rounded to 2 decimals. The cosine may come out a
// hair beyond +-1 for parallel vectors, hence the clamps before the arccos.
Num ang(const Vec& a, const Vec& b) {
    const double denom = length(a) * length(b);
    if (!(denom > 0.0) || !std::isfinite(denom)) return std::nullopt;
    const double c = dot(a, b) / denom;
    if (!std::isfinite(c)) return std::nullopt;
    double degrees;
    if (c >= 1.0)
        degrees = 0.0;
    else if (c <= -1.0)
        degrees = 180.0;
    else
        degrees =
            (std::atan(-c / std::sqrt(1.0 - c * c)) + 2.0 * std::atan(1.0)) * 180.0 / num::kPi;
    return num::roundHalfEven(degrees, 2);
}

enum class SegmentKind { Unknown, Zero, Real };

struct Segment {
    SegmentKind kind = SegmentKind::Unknown;
    Vec v{};
};

Segment segmentOf(const PointRow& row) {
    Segment s;
    if (!row.x || !row.y || !row.z) return s;
    s.v = {*row.x, *row.y, *row.z};
    const double len = length(s.v);
    if (!std::isfinite(len)) return s;
    s.kind = len < kZeroLength ? SegmentKind::Zero : SegmentKind::Real;
    return s;
}

// Plane of the last bend that had one: none yet (first bend), known, or lost because a
// segment between could not be read.
struct Plane {
    enum { None, Known, Unknown } state = None;
    Vec normal{};
};

// Twist from the previous bend plane to this one, about the segment between the bends.
Num twist(const Vec& previousNormal, const Vec& normal, const Vec& between, const JobValues& job) {
    Num tau = ang(previousNormal, normal);
    if (!tau) return std::nullopt;
    // The axis of the turn from one plane to the next; against the segment means clockwise.
    const Num side = ang(cross(previousNormal, normal), between);
    if (side && *side == 180.0) tau = -*tau;
    if (job.bendRight != job.twistCcw) tau = -*tau;
    if (*tau == 0.0) tau = 0.0; // no "-0"
    return tau;
}

void completeCoordinates(std::vector<PointRow>& cur, BendTableResult& out, const JobValues& job) {
    std::array<double, 3> run{0.0, 0.0, 0.0};
    for (size_t i = 0; i < cur.size(); ++i) {
        PointRow& row = cur[i];
        PointResult& res = out.rows[i];
        Num* inc[3] = {&row.x, &row.y, &row.z};
        Num* abs[3] = {&row.xa, &row.ya, &row.za};
        Num* incOut[3] = {&res.x, &res.y, &res.z};
        Num* absOut[3] = {&res.xa, &res.ya, &res.za};
        for (int a = 0; a < 3; ++a) {
            if (job.absolut) {
                if (*abs[a]) {
                    if (const Num v = finite(**abs[a] - run[a])) *inc[a] = *incOut[a] = v;
                }
            } else if (*inc[a]) {
                if (const Num v = finite(run[a] + **inc[a])) *abs[a] = *absOut[a] = v;
            }
            if (*abs[a]) run[a] = **abs[a];
        }
        res.rohrdurch = job.d;
        res.biegeradius = job.r;
        res.streckung = job.s;
    }
    out.running_abs = run;
}

void lengthsAnglesTwists(std::vector<PointRow>& cur, const std::vector<Segment>& seg,
                         BendTableResult& out, const JobValues& job) {
    const size_t n = cur.size();
    for (size_t i = 0; i < n; ++i) {
        if (seg[i].kind != SegmentKind::Unknown)
            cur[i].blxyz = out.rows[i].blxyz = num::roundHalfEven(length(seg[i].v), 1);
    }

    Plane plane;
    for (size_t j = 0; j < n; ++j) {
        Num bw, vw;
        if (j + 1 == n) {
            bw = vw = 0.0; // the free end bends no more
        } else if (seg[j].kind == SegmentKind::Zero) {
            bw = vw = 0.0; // transparent: its point's bend sits on the row before
        } else if (seg[j].kind == SegmentKind::Unknown) {
            plane.state = Plane::Unknown;
        } else {
            size_t k = j + 1;
            while (k < n && seg[k].kind == SegmentKind::Zero)
                ++k;
            if (k == n) {
                bw = vw = 0.0; // only repeated points follow: the tube ends here
            } else if (seg[k].kind == SegmentKind::Unknown) {
                plane.state = Plane::Unknown;
            } else if (!(bw = ang(seg[j].v, seg[k].v))) {
                plane.state = Plane::Unknown;
            } else if (*bw == 0.0 || *bw == 180.0) {
                vw = 0.0; // no plane of its own; the next twist counts from the last one
            } else {
                const Vec normal = cross(seg[j].v, seg[k].v);
                if (plane.state == Plane::None) vw = 0.0;
                if (plane.state == Plane::Known) vw = twist(plane.normal, normal, seg[j].v, job);
                const bool usable = std::isfinite(length(normal));
                plane.state = usable ? Plane::Known : Plane::Unknown;
                plane.normal = normal;
            }
        }
        if (j == 0) vw = 0.0; // the first bend has no earlier plane to twist from
        if (bw) cur[j].bw = out.rows[j].bw = bw;
        if (vw) cur[j].vw = out.rows[j].vw = vw;
    }
}

void absoluteTwists(std::vector<PointRow>& cur, BendTableResult& out) {
    for (size_t i = 0; i < cur.size(); ++i) {
        Num vwa;
        if (i == 0) {
            vwa = 0.0;
        } else if (cur[i - 1].vwa && cur[i].vw) {
            double sum = *cur[i - 1].vwa + *cur[i].vw;
            if (sum > 360.0) sum -= 360.0;
            if (sum < 0.0) sum += 360.0;
            vwa = finite(sum);
        }
        if (vwa) cur[i].vwa = out.rows[i].vwa = vwa;
    }
}

void marksAndFeeds(const std::vector<PointRow>& cur, const std::vector<Segment>& seg,
                   BendTableResult& out, const JobValues& job) {
    MarkCarry carry;
    for (size_t i = 0; i < cur.size(); ++i) {
        const PointRow& row = cur[i];
        if (seg[i].kind == SegmentKind::Zero) {
            // A repeated point feeds nothing and bends nothing: it stands where the row
            // before stands, and the carried values pass it by untouched.
            out.rows[i].m = carry.mark;
            out.rows[i].mzb = 0.0;
            continue;
        }
        Num arc;
        if (job.r && row.bw) arc = finite(*job.r * num::kPi * *row.bw / 180.0);
        const RowMarks marks =
            markRow(row.blxyz, row.bw, arc, job.r, job.s, num::kPi, row.m, carry);
        out.rows[i].m = marks.m;
        out.rows[i].mzb = marks.mzb;
    }
}

void displayScale(const std::vector<PointRow>& cur, BendTableResult& out) {
    double greatest = 0.0;
    bool any = false;
    for (const PointRow& row : cur) {
        if (!row.blxyz) continue;
        any = true;
        if (*row.blxyz > greatest) greatest = *row.blxyz;
    }
    if (any) out.maxLength = greatest;
    if (greatest != 0.0) {
        if (const Num f = finite(250.0 / greatest)) out.fakt = num::roundHalfEven(*f, 2);
    }
}

} // namespace

RowMarks markRow(Num length, Num bw, Num arc, Num r, Num s, double pi, Num oldMark,
                 MarkCarry& carry) {
    Num half;
    if (bw) {
        double h = (180.0 - *bw) / 2.0; // half the supplement of the bend
        if (h == 0.0) h = 45.0;         // a 180-degree bend: tangent length r
        half = finite(h);
    }
    if (arc && s) {
        if (const Num stretched = finite(*arc - *s * *arc / 100.0)) arc = stretched;
    }
    Num tangent;
    if (r && half) {
        const double t = std::tan(*half * pi / 180.0);
        if (t != 0.0) tangent = finite(*r / t);
    }

    RowMarks out;
    if (length && carry.mark && carry.arc && tangent && carry.tangent) {
        if (const Num m = finite(*length + *carry.mark + *carry.arc - *tangent - *carry.tangent))
            out.m = num::roundHalfEven(*m, 1);
    }
    if (length && tangent && carry.tangent) {
        if (const Num f = finite(*length - *tangent - *carry.tangent))
            out.mzb = num::roundHalfEven(*f, 2);
    }
    carry.arc = arc;
    carry.mark = out.m ? out.m : oldMark; // the mark as stored, so its rounding carries on
    carry.tangent = tangent;
    return out;
}

JobValues finiteJob(JobValues job) {
    for (Num* v : {&job.r, &job.d, &job.s})
        if (*v && !std::isfinite(**v)) v->reset();
    return job;
}

BendTableResult compute_bending_table(const std::vector<PointRow>& rows,
                                      const JobValues& typedJob) {
    const JobValues job = finiteJob(typedJob);
    BendTableResult out;
    out.rows.resize(rows.size());
    std::vector<PointRow> cur = rows; // the rows as they stand while the passes walk them
    for (PointRow& row : cur)
        for (Num* v : {&row.x, &row.y, &row.z, &row.xa, &row.ya, &row.za, &row.blxyz, &row.bw,
                       &row.vw, &row.vwa, &row.m})
            if (*v && !std::isfinite(**v)) v->reset(); // as unreadable as a text
    completeCoordinates(cur, out, job);
    std::vector<Segment> seg(cur.size());
    for (size_t i = 0; i < cur.size(); ++i)
        seg[i] = segmentOf(cur[i]);
    lengthsAnglesTwists(cur, seg, out, job);
    absoluteTwists(cur, out);
    marksAndFeeds(cur, seg, out, job);
    displayScale(cur, out);
    return out;
}

} // namespace bend
