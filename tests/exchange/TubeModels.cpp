// Building test tubes from solid primitives, swept circles or B-splines, and writing them
// through the STEP writer.
#include "TubeModels.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepOffsetAPI_MakePipe.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeHalfSpace.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRep_Builder.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <Geom_Circle.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <Interface_Static.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <QFile>
#include <QStringList>
#include <STEPControl_Reader.hxx>
#include <STEPControl_Writer.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <algorithm>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>
#include <gp_Vec.hxx>
#include <map>

#include <cmath>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
// The CAD library keeps its session tables and translator controllers in statics that it
// never frees; writing the test files in this process builds them. Nothing else is hidden.
extern "C" const char* __lsan_default_suppressions() {
    // Each entry suppresses a leak when its text occurs in a module, function or source name on
    // the allocation stack. "libTKSTEP" stands without ".so", so it also covers libraries whose
    // names merely begin that way.
    return "leak:libTKernel.so\nleak:libTKXSBase.so\nleak:libTKSTEP\nleak:libTKBO.so\n"
           "leak:libTKPrim.so\nleak:libTKTopAlgo.so\nleak:libTKBRep.so\nleak:libTKG3d.so\n"
           "leak:libTKShHealing.so\nleak:libTKMath.so\nleak:libTKGeomBase.so\n";
}
#endif

namespace tubemodels {

namespace {

gp_Pnt pnt(const Point& p, const Point& offset) {
    return gp_Pnt(p[0] + offset[0], p[1] + offset[1], p[2] + offset[2]);
}

// A solid, or the same solid with the inner one cut out.
TopoDS_Shape walled(const TopoDS_Shape& outer, const TopoDS_Shape& inner, bool hollow) {
    return hollow ? BRepAlgoAPI_Cut(outer, inner).Shape() : outer;
}

// Adds one straight as cylinder solids, hollow when the tube has an inner diameter. Both ends move
// by the same `side`, so a shifted straight keeps its direction and length.
void addStraight(BRep_Builder& b, TopoDS_Compound& c, const Tube& t, gp_Pnt from, gp_Pnt to,
                 gp_Vec side) {
    from.Translate(side);
    to.Translate(side);
    const gp_Vec along(from, to);
    const double length = along.Magnitude();
    // Nothing is left to build where two bends meet without a gap. The test must come before any
    // gp_Dir is made from `along`, as a direction cannot be formed from a null vector.
    if (length < 1e-9) return;
    const double ro = t.diameter / 2, ri = t.inner / 2;
    auto piece = [&](gp_Pnt at, double len, double angle) {
        const gp_Ax2 axis(at, gp_Dir(along));
        // Both cylinders are built before `walled` looks at its flag. With ri at 0 the inner one
        // gets radius 1 and is then discarded, leaving the full cylinder.
        b.Add(c,
              walled(BRepPrimAPI_MakeCylinder(axis, ro, len, angle).Shape(),
                     BRepPrimAPI_MakeCylinder(axis, ri > 0 ? ri : 1, len, angle).Shape(), ri > 0));
    };
    if (!t.splitFaces) {
        piece(from, length, 2 * M_PI);
        return;
    }
    // Two pieces in a row, the first made of two half shells.
    const gp_Pnt middle = from.Translated(along * 0.5);
    piece(from, length / 2, M_PI);
    // gp_Ax2 derives its x direction from the main direction alone, so `turned` has the same x
    // axis as the half that `piece` just made. Half a turn about the tube's axis therefore gives
    // exactly the missing half. A straight of 100 ends up as two halves over 0 to 50 and a whole
    // ring over 50 to 100.
    const gp_Ax2 turned(from, gp_Dir(along));
    const gp_Ax2 back = turned.Rotated(gp_Ax1(from, gp_Dir(along)), M_PI);
    b.Add(c, walled(BRepPrimAPI_MakeCylinder(back, ro, length / 2, M_PI).Shape(),
                    BRepPrimAPI_MakeCylinder(back, ri > 0 ? ri : 1, length / 2, M_PI).Shape(),
                    ri > 0));
    piece(middle, length / 2, 2 * M_PI);
}

// The outer wall of a straight as a circle extruded along it.
void addSweptStraight(BRep_Builder& b, TopoDS_Compound& c, const Tube& t, gp_Pnt from, gp_Pnt to,
                      gp_Vec side) {
    from.Translate(side);
    to.Translate(side);
    const double length = from.Distance(to);
    if (length < 1e-9) return;
    const gp_Dir along(gp_Vec(from, to));
    Handle(Geom_Circle) circle = new Geom_Circle(gp_Ax2(from, along), t.diameter / 2);
    Handle(Geom_SurfaceOfLinearExtrusion) surface =
        new Geom_SurfaceOfLinearExtrusion(circle, along);
    // The first parameter runs round the circle and the second along the extrusion. Since `along`
    // has unit length, the second range is the straight's true length. The result is a single open
    // face without end caps.
    b.Add(c, BRepBuilderAPI_MakeFace(surface, 0, 2 * M_PI, 0, length, 1e-7).Face());
}

// The outer wall of a bend as the tube's circle at the bend's start revolved about the
// bend's axis by `angle`.
void addSweptBend(BRep_Builder& b, TopoDS_Compound& c, const Tube& t, const gp_Pnt& start,
                  const gp_Dir& along, const gp_Ax1& axis, double angle) {
    Handle(Geom_Circle) circle = new Geom_Circle(gp_Ax2(start, along), t.diameter / 2);
    Handle(Geom_SurfaceOfRevolution) surface = new Geom_SurfaceOfRevolution(circle, axis);
    // On a surface of revolution the first parameter is the turn about the axis and the second
    // runs along the curve, so the full circle is the second range here, the reverse of the
    // extruded straight.
    b.Add(c, BRepBuilderAPI_MakeFace(surface, 0, angle, 0, 2 * M_PI, 1e-7).Face());
}

// A straight piece of a tube whose corners have no bend: longer than its stretch, then cut off
// at the mitre plane of each corner it meets.
void addMitredStraight(BRep_Builder& b, TopoDS_Compound& c, const Tube& t, const gp_Pnt& from,
                       const gp_Pnt& to, const gp_Vec* dinAtFrom, const gp_Vec* doutAtTo,
                       gp_Vec side) {
    const gp_Vec along = gp_Vec(from, to).Normalized();
    const double reach = 3 * t.diameter; // beyond any mitre the test tubes need
    // Only an end with a corner is lengthened; a free end stays where the tube ends. For a 90
    // degree corner and diameter 20 the mitre needs 10 beyond the corner on the outside, and
    // `reach` gives 60.
    const gp_Pnt a = from.Translated(side - along * (dinAtFrom ? reach : 0));
    const gp_Pnt z = to.Translated(side + along * (doutAtTo ? reach : 0));
    const gp_Ax2 axis(a, gp_Dir(along));
    const double length = a.Distance(z);
    TopoDS_Shape piece = BRepPrimAPI_MakeCylinder(axis, t.diameter / 2, length).Shape();
    // The bore starts 1 before the piece and ends 1 after it, hence length + 2, so it passes
    // through both end faces instead of stopping on them.
    if (t.inner > 0)
        piece = BRepAlgoAPI_Cut(
                    piece, BRepPrimAPI_MakeCylinder(gp_Ax2(a.Translated(-along), gp_Dir(along)),
                                                    t.inner / 2, length + 2)
                               .Shape())
                    .Shape();
    // Each corner's mitre plane halves the angle between the two pieces; what lies beyond
    // it goes.
    auto cut = [&](const gp_Pnt& corner, const gp_Vec& in, const gp_Vec& out, bool keepBefore) {
        // Both directions are unit vectors, so their sum is normal to the mitre plane: (1,0,0)
        // into (0,1,0) gives (1,1,0), a plane at 45 degrees. A tube that doubles straight back
        // would make the sum null, so it cannot be mitred this way.
        const gp_Vec normal = in + out;
        const gp_Pnt away = corner.Translated(normal.Normalized() * (keepBefore ? reach : -reach));
        const TopoDS_Face plane = BRepBuilderAPI_MakeFace(gp_Pln(corner, gp_Dir(normal))).Face();
        // The half space is the side of the plane that holds `away`, and that side is removed.
        // With `keepBefore` it lies past the corner, otherwise ahead of it.
        piece = BRepAlgoAPI_Cut(piece, BRepPrimAPI_MakeHalfSpace(plane, away).Solid()).Shape();
    };
    // The planes pass through the corners themselves, without `side`. Neighbouring pieces thus
    // share one mitre plane, and a shifted piece is still cut at the place where the unshifted one
    // would be.
    if (dinAtFrom) cut(from, *dinAtFrom, along, false);
    if (doutAtTo) cut(to, along, *doutAtTo, true);
    b.Add(c, piece);
}

// The tube as one pipe sweep: the outer circle at the first free end swept along the centre
// line of straight edges and arcs.
void addPipeTube(BRep_Builder& b, TopoDS_Compound& c, const Tube& t) {
    // Needs at least two points, and every inner point must be a real corner, because an arc
    // cannot be made between coinciding ends. Every corner uses the common `bendRadius`, and the
    // swept profile is a filled disc, so the pipe is solid.
    std::vector<gp_Pnt> p;
    for (const Point& q : t.points)
        p.push_back(pnt(q, t.offset));
    BRepBuilderAPI_MakeWire spine;
    gp_Pnt straightStart = p[0];
    for (size_t i = 1; i + 1 < p.size(); ++i) {
        const gp_Vec din = gp_Vec(p[i - 1], p[i]).Normalized();
        const gp_Vec dout = gp_Vec(p[i], p[i + 1]).Normalized();
        // Rounding can push the dot product of two unit vectors slightly past 1, where acos
        // returns NaN; the clamp prevents that.
        const double theta = std::acos(std::clamp(din.Dot(dout), -1.0, 1.0));
        // Distance from the corner to where the bend touches each straight. With radius 30, a 90
        // degree turn gives 30 and a 60 degree turn about 17.3.
        const double tangent = t.bendRadius * std::tan(theta / 2);
        const gp_Pnt bendStart = p[i].Translated(-din * tangent);
        const gp_Pnt bendEnd = p[i].Translated(dout * tangent);
        // Adjoining bends leave no straight between them, and an edge between coinciding points
        // cannot be built, so it is left out of the spine.
        if (straightStart.Distance(bendStart) > 1e-9)
            spine.Add(BRepBuilderAPI_MakeEdge(straightStart, bendStart).Edge());
        // The arc is fixed by its start, its tangent there and its end, so it leaves the straight
        // smoothly without a centre being worked out.
        spine.Add(
            BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(bendStart, din, bendEnd).Value()).Edge());
        straightStart = bendEnd;
    }
    if (straightStart.Distance(p.back()) > 1e-9)
        spine.Add(BRepBuilderAPI_MakeEdge(straightStart, p.back()).Edge());
    // The profile must sit at the start of the spine and square to it, so it is placed at the
    // first point and faces along the first stretch.
    const gp_Dir first(gp_Vec(p[0], p[1]));
    const TopoDS_Wire circle =
        BRepBuilderAPI_MakeWire(
            BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(p[0], first), t.diameter / 2)).Edge())
            .Wire();
    b.Add(c, BRepOffsetAPI_MakePipe(spine.Wire(), BRepBuilderAPI_MakeFace(circle).Face()).Shape());
}

// Builds one separate piece for each stretch between neighbouring points. The first and last
// pieces get a null pointer at their free end, which tells addMitredStraight neither to lengthen
// nor to cut there.
void addSharpTube(BRep_Builder& b, TopoDS_Compound& c, const Tube& t) {
    std::vector<gp_Pnt> p;
    for (const Point& q : t.points)
        p.push_back(pnt(q, t.offset));
    for (size_t k = 0; k + 1 < p.size(); ++k) {
        const gp_Vec before = k > 0 ? gp_Vec(p[k - 1], p[k]).Normalized() : gp_Vec();
        const gp_Vec after = k + 2 < p.size() ? gp_Vec(p[k + 1], p[k + 2]).Normalized() : gp_Vec();
        gp_Vec side(0, 0, 0);
        // Stretches count from 0. An index that matches none leaves the whole tube in line.
        if (static_cast<int>(k) == t.shiftedStraight) {
            const gp_Vec along(p[k], p[k + 1]);
            gp_Vec across = along.Crossed(gp_Vec(0, 0, 1));
            // The cross product with z vanishes for a stretch parallel to z, so x is used instead.
            // A stretch along x with shift 2 moves by (0,-2,0).
            if (across.Magnitude() < 1e-9) across = along.Crossed(gp_Vec(1, 0, 0));
            side = across.Normalized() * t.shift;
        }
        addMitredStraight(b, c, t, p[k], p[k + 1], k > 0 ? &before : nullptr,
                          k + 2 < p.size() ? &after : nullptr, side);
    }
}

} // namespace

// Gathers all tubes in one compound and writes it as a single STEP file. `sharpCorners` takes
// precedence over the surface kind, then Pipe; the remaining kinds are built as alternating
// straights and bends. Tubes taking that last route need at least one point. Returns false if
// either the transfer or the write fails.
bool writeStep(const std::vector<Tube>& tubes, const QString& path, const char* unit) {
    BRep_Builder b;
    TopoDS_Compound c;
    b.MakeCompound(c);
    for (const Tube& t : tubes) {
        if (t.sharpCorners) {
            addSharpTube(b, c, t);
            continue;
        }
        if (t.surfaces == Tube::Surfaces::Pipe) {
            addPipeTube(b, c, t);
            continue;
        }
        const bool swept = t.surfaces == Tube::Surfaces::Swept;
        const size_t n = t.points.size();
        gp_Pnt straightStart = pnt(t.points[0], t.offset);
        // Index of the current straight, from 0. It advances at every corner, even when the
        // straight there had no length and was skipped, so straight k always leads from point k
        // towards point k + 1.
        int straight = 0;
        auto sideOf = [&](int k, const gp_Pnt& from, const gp_Pnt& to) {
            // A straight without length has no direction to be square to, so it is never shifted.
            if (k != t.shiftedStraight || from.Distance(to) < 1e-9) return gp_Vec(0, 0, 0);
            const gp_Vec along(from, to);
            // Any direction across the straight.
            gp_Vec across = along.Crossed(gp_Vec(0, 0, 1));
            if (across.Magnitude() < 1e-9) across = along.Crossed(gp_Vec(1, 0, 0));
            return across.Normalized() * t.shift;
        };
        // The straight's end turned about its start, about an axis across it.
        auto tilted = [&](int k, const gp_Pnt& from, const gp_Pnt& to) {
            // Only the end handed to the straight turns; the bend that follows still begins at the
            // untilted point. The length stays the same because the turn is about the start: 1
            // degree on a straight of 100 moves its end by about 1.75.
            if (k != t.tiltedStraight || from.Distance(to) < 1e-9) return to;
            const gp_Vec along(from, to);
            gp_Vec across = along.Crossed(gp_Vec(0, 0, 1));
            if (across.Magnitude() < 1e-9) across = along.Crossed(gp_Vec(1, 0, 0));
            return to.Rotated(gp_Ax1(from, gp_Dir(across)), t.tilt * M_PI / 180);
        };
        for (size_t i = 1; i + 1 < n; ++i) {
            const gp_Pnt p0 = pnt(t.points[i - 1], t.offset), p1 = pnt(t.points[i], t.offset),
                         p2 = pnt(t.points[i + 1], t.offset);
            const gp_Vec din = gp_Vec(p0, p1).Normalized(), dout = gp_Vec(p1, p2).Normalized();
            const double theta = std::acos(std::clamp(din.Dot(dout), -1.0, 1.0));
            // Entry i - 1 belongs to the corner at point i. Corners beyond the end of the list
            // take the common radius, so a list of one entry sets only the first bend.
            const double r = i - 1 < t.bendRadii.size() ? t.bendRadii[i - 1] : t.bendRadius;
            const double tangent = r * std::tan(theta / 2);
            const gp_Pnt bendStart = p1.Translated(-din * tangent);
            const gp_Pnt bendEnd = p1.Translated(dout * tangent);
            (swept ? addSweptStraight : addStraight)(b, c, t, straightStart,
                                                     tilted(straight, straightStart, bendStart),
                                                     sideOf(straight, straightStart, bendStart));
            ++straight;
            // The bend: a torus segment starting at its x axis and turning towards din.
            const gp_Vec inward = (dout - din * din.Dot(dout)).Normalized();
            // `inward` is the part of `dout` square to `din`, so it points from the bend's start
            // to its centre. It has no direction if the three points are in line, so each inner
            // point must be a real corner. For (1,0,0) into (0,1,0), `inward` is (0,1,0) and
            // `normal` (0,0,1); the torus x axis (0,-1,0) then points from the centre back to the
            // bend's start, and a positive turn sets off along `din`.
            const gp_Pnt centre = bendStart.Translated(inward * r);
            const gp_Dir normal(din.Crossed(inward));
            const gp_Ax2 axis(centre, normal, gp_Dir(-inward));
            const double ro = t.diameter / 2, ri = t.inner / 2;
            auto bend = [&](const gp_Ax2& ax, double angle) {
                b.Add(c,
                      walled(BRepPrimAPI_MakeTorus(ax, r, ro, angle).Shape(),
                             BRepPrimAPI_MakeTorus(ax, r, ri > 0 ? ri : 1, angle).Shape(), ri > 0));
            };
            if (swept) {
                addSweptBend(b, c, t, bendStart, gp_Dir(din), gp_Ax1(centre, normal), theta);
            } else if (t.splitFaces) {
                // Each half covers half the turn, the second from axes already rotated by that
                // much. A 90 degree bend becomes 0 to 45 and 45 to 90.
                bend(axis, theta / 2);
                bend(axis.Rotated(gp_Ax1(centre, normal), theta / 2), theta / 2);
            } else {
                bend(axis, theta);
            }
            straightStart = bendEnd;
        }
        const gp_Pnt last = pnt(t.points[n - 1], t.offset);
        (swept ? addSweptStraight : addStraight)(b, c, t, straightStart, last,
                                                 sideOf(straight, straightStart, last));
    }
    TopoDS_Shape model = c;
    // The comparison relies on the order of the enumerators: BSpline and whatever is declared
    // after it ask for conversion. The conversion applies to the compound, so one such tube turns
    // the surfaces of all tubes in the file into B-splines.
    if (std::any_of(tubes.begin(), tubes.end(),
                    [](const Tube& t) { return t.surfaces >= Tube::Surfaces::BSpline; }))
        model = BRepBuilderAPI_NurbsConvert(c).Shape();

    Interface_Static::SetCVal("write.step.unit", unit);
    STEPControl_Writer writer;
    const bool ok = writer.Transfer(model, STEPControl_AsIs) == IFSelect_RetDone &&
                    writer.Write(path.toUtf8().constData()) == IFSelect_RetDone;
    // The unit is a setting shared by the whole process and the other writers here do not set it,
    // so it returns to millimetres whether or not the write succeeded.
    Interface_Static::SetCVal("write.step.unit", "MM");
    return ok;
}

// Acts on the process-wide messenger and lasts until a printer is added again. Only printers that
// write to streams go; other kinds keep receiving messages.
void quietLibrary() {
    Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));
}

bool writeBoxStep(const QString& path) {
    STEPControl_Writer writer;
    return writer.Transfer(BRepPrimAPI_MakeBox(40, 30, 20).Shape(), STEPControl_AsIs) ==
               IFSelect_RetDone &&
           writer.Write(path.toUtf8().constData()) == IFSelect_RetDone;
}

// Makes a valid file of at least `bytes` bytes by writing one box to a temporary neighbour of
// `path` and repeating its data section. Only whole copies are written, so the result usually runs
// somewhat over.
bool writeManyBoxesStep(const QString& path, qint64 bytes) {
    const QString one = path + QStringLiteral(".one");
    QFile box(one);
    if (!writeBoxStep(one) || !box.open(QIODevice::ReadOnly)) return false;
    const QByteArray text = box.readAll();
    box.close();
    QFile::remove(one);
    const qsizetype data = text.indexOf("DATA;");
    // The header section closes with ENDSEC too, so the search for the end of the data runs from
    // the back. The 5 added below is the length of "DATA;".
    const qsizetype end = text.lastIndexOf("ENDSEC;");
    if (data < 0 || end < data) return false;
    const QByteArray head = text.left(data + 5);
    const QByteArray body = text.mid(data + 5, end - data - 5);
    // Each copy's instances numbered on from the last copy's.
    long highest = 0;
    // Looks at every number after a '#', definitions and references alike, to find how far each
    // copy must be moved to clear the one before it.
    for (qsizetype i = body.indexOf('#'); i >= 0; i = body.indexOf('#', i + 1))
        highest = std::max(highest, std::strtol(body.constData() + i + 1, nullptr, 10));

    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(head) != head.size()) return false;
    QByteArray out;
    // Size counts what is written plus what still waits in `out`. If the highest number were 350,
    // the copies would be raised by 0, 350 and 700, so #1 becomes #351 in the second. References
    // move with their definitions, and each copy stays self-contained.
    for (long offset = 0; f.size() + out.size() < bytes; offset += highest) {
        for (qsizetype i = 0; i < body.size(); ++i) {
            out += body[i];
            if (body[i] != '#') continue;
            char* after = nullptr;
            const long id = std::strtol(body.constData() + i + 1, &after, 10);
            out += QByteArray::number(qlonglong(id + offset));
            // `after` points past the last digit. Stepping back by one lets the loop's own
            // increment land on the character that follows the number.
            i = after - body.constData() - 1;
        }
        // Flushing at about 1 MiB, and only between copies, keeps memory use independent of the
        // requested size.
        if (out.size() > (1 << 20)) {
            if (f.write(out) != out.size()) return false;
            out.clear();
        }
    }
    out += "ENDSEC;\nEND-ISO-10303-21;\n";
    return f.write(out) == out.size();
}

} // namespace tubemodels

namespace tubemodels {

// Writes one of a few fixed shapes chosen by name. An unknown name returns false before any file
// is touched. The parts are put side by side in a compound and not fused, so touching solids keep
// their own end faces.
bool writeShapeStep(const QString& kind, const QString& path) {
    BRep_Builder b;
    TopoDS_Compound c;
    b.MakeCompound(c);
    const gp_Dir x(1, 0, 0);
    auto cylinder = [&](double from, double radius, double length) {
        b.Add(c, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(from, 0, 0), x), radius, length).Shape());
    };
    if (kind == QLatin1String("cone") || kind == QLatin1String("cone as B-splines")) {
        // Radius 10 up to x = 100, tapering to 6 at x = 150, then 6 up to x = 250. Each part
        // starts where the previous one ends, with a matching radius.
        cylinder(0, 10, 100);
        b.Add(c, BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(100, 0, 0), x), 10, 6, 50).Shape());
        cylinder(150, 6, 100);
    } else if (kind == QLatin1String("step")) {
        // The radius drops from 10 to 8 at x = 100 with nothing in between.
        cylinder(0, 10, 100);
        cylinder(100, 8, 100);
    } else if (kind == QLatin1String("torus")) {
        // A full ring about z, with centre line radius 50 and tube radius 10, and therefore no
        // free end.
        b.Add(c, BRepPrimAPI_MakeTorus(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 50, 10).Shape());
    } else if (kind == QLatin1String("star")) {
        // Three cylinders that all start at the origin and overlap there, one along each axis.
        for (const gp_Dir& d : {gp_Dir(1, 0, 0), gp_Dir(0, 1, 0), gp_Dir(0, 0, 1)})
            b.Add(c, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 0), d), 10, 100).Shape());
    } else {
        return false;
    }
    const TopoDS_Shape model = kind == QLatin1String("cone as B-splines")
                                   ? BRepBuilderAPI_NurbsConvert(c).Shape()
                                   : TopoDS_Shape(c);
    STEPControl_Writer writer;
    return writer.Transfer(model, STEPControl_AsIs) == IFSelect_RetDone &&
           writer.Write(path.toUtf8().constData()) == IFSelect_RetDone;
}

// Writes the STEP text by hand, without the CAD library, so a great many instances cost little
// time. Points are numbered from #1 to #`points`.
bool writeManyPointsStep(const QString& path, int points, bool withCylinder) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    QByteArray text("ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\n"
                    "FILE_NAME('','',(''),(''),'','','');\n"
                    "FILE_SCHEMA(('AUTOMOTIVE_DESIGN'));\nENDSEC;\nDATA;\n");
    for (int i = 1; i <= points; ++i) {
        // The dot after the number makes it a real, as STEP requires for coordinates: point 7 is
        // written as (7.,2.,3.).
        text += "#" + QByteArray::number(i) + "=CARTESIAN_POINT('',(" + QByteArray::number(i) +
                ".,2.,3.));\n";
        if (text.size() > (1 << 20)) {
            if (f.write(text) != text.size()) return false;
            text.clear();
        }
    }
    if (withCylinder) {
        // Appending a digit to the count gives numbers above all the points: with 1000 points the
        // cylinder uses #10001 to #10004. Its placement refers to #1, so `points` must be at least
        // 1.
        const QByteArray n = QByteArray::number(points);
        text += "#" + n + "1=CYLINDRICAL_SURFACE('',#" + n + "2,10.);\n#" + n +
                "2=AXIS2_PLACEMENT_3D('',#1,#" + n + "3,#" + n + "4);\n#" + n +
                "3=DIRECTION('',(0.,0.,1.));\n#" + n + "4=DIRECTION('',(1.,0.,0.));\n";
    }
    text += "ENDSEC;\nEND-ISO-10303-21;\n";
    return f.write(text) == text.size();
}

// Reads a file back and sums up its faces by surface type, for example "Cylinder 1, Plane 2" for a
// plain solid cylinder. The names come out in alphabetical order because the map is sorted. An
// unreadable file gives an empty string, and so does one without faces.
QString surfaceKinds(const QString& path) {
    STEPControl_Reader reader;
    if (reader.ReadFile(path.toUtf8().constData()) != IFSelect_RetDone) return {};
    reader.TransferRoots();
    TopTools_IndexedMapOfShape faces;
    // The map holds each face once, even if several shapes share it, and its indices start at 1.
    TopExp::MapShapes(reader.OneShape(), TopAbs_FACE, faces);
    std::map<QString, int> counts;
    for (int i = 1; i <= faces.Extent(); ++i) {
        static const std::map<GeomAbs_SurfaceType, const char*> names{
            {GeomAbs_Plane, "Plane"},
            {GeomAbs_Cylinder, "Cylinder"},
            {GeomAbs_Torus, "Torus"},
            {GeomAbs_BSplineSurface, "BSpline"},
            {GeomAbs_SurfaceOfExtrusion, "Extrusion"},
            {GeomAbs_SurfaceOfRevolution, "Revolution"}};
        const auto name = names.find(BRepAdaptor_Surface(TopoDS::Face(faces(i))).GetType());
        // Types missing from the table, such as cones and spheres, are counted together as
        // "Other".
        ++counts[name == names.end() ? QStringLiteral("Other") : QLatin1String(name->second)];
    }
    QStringList out;
    for (const auto& [name, count] : counts)
        out << QStringLiteral("%1 %2").arg(name).arg(count);
    return out.join(QStringLiteral(", "));
}

} // namespace tubemodels
