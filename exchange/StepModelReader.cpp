// The faces of a STEP model read through Open CASCADE: the only code that needs the library.
#include "exchange/StepFaces.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRep_Tool.hxx>
#include <GeomLib_IsPlanarSurface.hxx>
#include <Geom_Surface.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <STEPControl_Reader.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Torus.hxx>

#include <algorithm>
#include <cmath>
#include <optional>

namespace exchange {

namespace {

Vec3 vec(const gp_XYZ& p) {
    return {p.X(), p.Y(), p.Z()};
}

StraightFace straightOf(const BRepAdaptor_Surface& surface) {
    const gp_Cylinder cylinder = surface.Cylinder();
    const gp_Ax3& axis = cylinder.Position();
    const gp_XYZ origin = axis.Location().XYZ();
    const gp_XYZ along = axis.Direction().XYZ();
    // The cylinder's second parameter runs along its axis.
    StraightFace f;
    f.start = vec(origin + along * surface.FirstVParameter());
    f.end = vec(origin + along * surface.LastVParameter());
    f.radius = cylinder.Radius();
    return f;
}

BendFace bendOf(const BRepAdaptor_Surface& surface) {
    const gp_Torus torus = surface.Torus();
    const gp_Ax3& axis = torus.Position();
    const gp_XYZ centre = axis.Location().XYZ();
    const gp_XYZ x = axis.XDirection().XYZ();
    const gp_XYZ y = axis.YDirection().XYZ();
    const double major = torus.MajorRadius();
    // The first parameter is the angle about the torus axis, from x towards y.
    auto at = [&](double u) { return vec(centre + (x * std::cos(u) + y * std::sin(u)) * major); };
    const double u1 = surface.FirstUParameter();
    const double u2 = surface.LastUParameter();
    BendFace f;
    f.centre = vec(centre);
    f.normal = vec(x.Crossed(y));
    f.start = at(u1);
    f.end = at(u2);
    f.middle = at(0.5 * (u1 + u2));
    f.sweep = u2 - u1;
    f.bendRadius = major;
    f.tubeRadius = torus.MinorRadius();
    return f;
}

// Faces of other surface kinds (surfaces of extrusion or revolution, B-splines, ...) are
// judged by their points: a tube's wall is a circle swept along a line or an arc, so one
// family of the surface's parameter lines must be circles of one radius whose centres lie on
// a line (a straight) or on a circle (a bend).

// mm: how far a sampled point may lie off the circle, cylinder or torus it is taken for.
constexpr double kFitTolerance = 0.01;
// Parameter lines sampled in each direction, and points on each; the face's borders included.
constexpr int kSampleLines = 17;
// mm: a circle fitted through points of a line comes out with a huge radius; no tube or bend
// is that large.
constexpr double kLargestRadius = 1e5;

struct Circle {
    gp_XYZ centre, normal;
    double radius = 0;
};

// The circle through three points, or none when they lie on a line.
std::optional<Circle> circleThrough(const gp_XYZ& p1, const gp_XYZ& p2, const gp_XYZ& p3) {
    const gp_XYZ a = p1 - p3, b = p2 - p3;
    const gp_XYZ n = a.Crossed(b);
    const double n2 = n.SquareModulus();
    if (n2 <= 1e-18 * a.SquareModulus() * b.SquareModulus() || n2 == 0) return std::nullopt;
    const gp_XYZ c = p3 + (b * a.SquareModulus() - a * b.SquareModulus()).Crossed(n) / (2 * n2);
    return Circle{c, n / std::sqrt(n2), (p1 - c).Modulus()};
}

double offCircle(const Circle& c, const gp_XYZ& p) {
    const gp_XYZ w = p - c.centre;
    const double h = w.Dot(c.normal);
    const double rho = (w - c.normal * h).Modulus();
    return std::hypot(rho - c.radius, h);
}

// The circle through a row of points, when every one of them lies on it.
std::optional<Circle> circleOf(const std::vector<gp_XYZ>& row) {
    const size_t n = row.size();
    const auto c = circleThrough(row[0], row[n / 3], row[(2 * n) / 3]);
    if (!c || c->radius > kLargestRadius) return std::nullopt;
    for (const gp_XYZ& p : row)
        if (offCircle(*c, p) > kFitTolerance) return std::nullopt;
    return c;
}

// The surface's points: rows[i][j] on parameter line i of one family, at position j.
using Rows = std::vector<std::vector<gp_XYZ>>;

Rows sampled(const BRepAdaptor_Surface& surface, bool alongV) {
    const double u1 = surface.FirstUParameter(), u2 = surface.LastUParameter();
    const double v1 = surface.FirstVParameter(), v2 = surface.LastVParameter();
    Rows rows(kSampleLines, std::vector<gp_XYZ>(kSampleLines));
    for (int i = 0; i < kSampleLines; ++i)
        for (int j = 0; j < kSampleLines; ++j) {
            const double a = double(i) / (kSampleLines - 1), b = double(j) / (kSampleLines - 1);
            // alongV: line i has a fixed u and runs along v.
            const double u = u1 + (u2 - u1) * (alongV ? a : b);
            const double v = v1 + (v2 - v1) * (alongV ? b : a);
            rows[i][j] = surface.Value(u, v).XYZ();
        }
    return rows;
}

enum class Fit { None, Straight, Bend };

struct SweptFace {
    Fit fit = Fit::None;
    StraightFace straight;
    BendFace bend;
};

// The tube wall whose cross-sections are the rows, or none.
SweptFace sweptOf(const Rows& rows) {
    std::vector<gp_XYZ> centres;
    double radius = 0;
    for (const auto& row : rows) {
        const auto c = circleOf(row);
        if (!c) return {};
        if (!centres.empty() && std::abs(c->radius - radius) > kFitTolerance) return {};
        radius = c->radius;
        centres.push_back(c->centre);
    }
    const gp_XYZ first = centres.front(), last = centres.back();
    auto allOn = [&](auto distanceOf) {
        for (const auto& row : rows)
            for (const gp_XYZ& p : row)
                if (std::abs(distanceOf(p) - radius) > kFitTolerance) return false;
        return true;
    };

    // A straight: the centres on one line, every point at the radius from it.
    const gp_XYZ along = last - first;
    if (along.Modulus() > kFitTolerance) {
        const gp_XYZ d = along / along.Modulus();
        auto fromAxis = [&](const gp_XYZ& p) {
            const gp_XYZ w = p - first;
            return (w - d * w.Dot(d)).Modulus();
        };
        if (std::all_of(centres.begin(), centres.end(),
                        [&](const gp_XYZ& c) { return fromAxis(c) <= kFitTolerance; })) {
            if (!allOn(fromAxis)) return {};
            SweptFace f;
            f.fit = Fit::Straight;
            f.straight = {vec(first), vec(last), radius};
            return f;
        }
    }

    // A bend: the centres on a circle, every point at the radius from it.
    const auto arc = circleOf(centres);
    if (!arc) return {};
    if (!allOn([&](const gp_XYZ& p) { return offCircle(*arc, p); })) return {};
    // The sweep, counter-clockwise about the normal from the first centre to the last: the
    // circle's normal already turns that way, its three points being taken in that order.
    const gp_XYZ normal = arc->normal;
    const gp_XYZ x = (first - arc->centre).Normalized();
    auto angleOf = [&](const gp_XYZ& p, const gp_XYZ& n) {
        const gp_XYZ w = p - arc->centre;
        return std::atan2(n.Crossed(x).Dot(w), x.Dot(w));
    };
    double sweep = 0, previous = 0;
    for (const gp_XYZ& c : centres) {
        double a = angleOf(c, normal);
        while (a < previous - 1e-12)
            a += 2 * M_PI;
        sweep = previous = a;
    }
    const gp_XYZ y = normal.Crossed(x);
    auto at = [&](double a) {
        return vec(arc->centre + (x * std::cos(a) + y * std::sin(a)) * arc->radius);
    };
    SweptFace f;
    f.fit = Fit::Bend;
    f.bend.centre = vec(arc->centre);
    f.bend.normal = vec(normal);
    f.bend.start = vec(first);
    f.bend.end = at(sweep);
    f.bend.middle = at(0.5 * sweep);
    f.bend.sweep = sweep;
    f.bend.bendRadius = arc->radius;
    f.bend.tubeRadius = radius;
    return f;
}

// Either family of parameter lines may be the cross-sections.
SweptFace recognised(const BRepAdaptor_Surface& surface) {
    const SweptFace f = sweptOf(sampled(surface, false));
    return f.fit != Fit::None ? f : sweptOf(sampled(surface, true));
}

bool planar(const TopoDS_Face& face) {
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
    return !surface.IsNull() && GeomLib_IsPlanarSurface(surface, kFitTolerance).IsPlanar();
}

ModelFaces facesOf(const TopoDS_Shape& shape) {
    ModelFaces faces;
    faces.readable = true;
    TopTools_IndexedMapOfShape map; // every face once, however often the model refers to it
    TopExp::MapShapes(shape, TopAbs_FACE, map);
    for (int i = 1; i <= map.Extent(); ++i) {
        const BRepAdaptor_Surface surface(TopoDS::Face(map(i)));
        switch (surface.GetType()) {
        case GeomAbs_Plane:
            break;
        case GeomAbs_Cylinder:
            faces.straights.push_back(straightOf(surface));
            break;
        case GeomAbs_Torus:
            faces.bends.push_back(bendOf(surface));
            break;
        default: {
            if (planar(TopoDS::Face(map(i)))) break;
            const SweptFace f = recognised(surface);
            if (f.fit == Fit::Straight)
                faces.straights.push_back(f.straight);
            else if (f.fit == Fit::Bend)
                faces.bends.push_back(f.bend);
            else
                ++faces.other;
            break;
        }
        }
    }
    return faces;
}

} // namespace

ModelFaces readModelFaces(const std::string& path) {
    // The library reports most of its failures by throwing; none of them may get out.
    try {
        STEPControl_Reader reader; // converts every length into mm, the library's default unit
        if (reader.ReadFile(path.c_str()) != IFSelect_RetDone) return {};
        if (reader.TransferRoots() == 0) return {};
        return facesOf(reader.OneShape());
    } catch (...) {
        return {};
    }
}

} // namespace exchange
