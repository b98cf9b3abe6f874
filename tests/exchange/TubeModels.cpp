// Building test tubes from solid primitives and writing them through the STEP writer.
#include "TubeModels.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRep_Builder.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <Interface_Static.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <STEPControl_Writer.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax2.hxx>
#include <gp_Vec.hxx>

#include <cmath>

#if defined(__SANITIZE_ADDRESS__)
// The CAD library keeps its session tables and translator controllers in statics that it
// never frees; writing the test files in this process builds them. Nothing else is hidden.
extern "C" const char* __lsan_default_suppressions() {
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

void addStraight(BRep_Builder& b, TopoDS_Compound& c, const Tube& t, gp_Pnt from, gp_Pnt to,
                 gp_Vec side) {
    from.Translate(side);
    to.Translate(side);
    const gp_Vec along(from, to);
    const double length = along.Magnitude();
    if (length < 1e-9) return;
    const double ro = t.diameter / 2, ri = t.inner / 2;
    auto piece = [&](gp_Pnt at, double len, double angle) {
        const gp_Ax2 axis(at, gp_Dir(along));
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
    const gp_Ax2 turned(from, gp_Dir(along));
    const gp_Ax2 back = turned.Rotated(gp_Ax1(from, gp_Dir(along)), M_PI);
    b.Add(c, walled(BRepPrimAPI_MakeCylinder(back, ro, length / 2, M_PI).Shape(),
                    BRepPrimAPI_MakeCylinder(back, ri > 0 ? ri : 1, length / 2, M_PI).Shape(),
                    ri > 0));
    piece(middle, length / 2, 2 * M_PI);
}

} // namespace

bool writeStep(const std::vector<Tube>& tubes, const QString& path, const char* unit) {
    BRep_Builder b;
    TopoDS_Compound c;
    b.MakeCompound(c);
    for (const Tube& t : tubes) {
        const size_t n = t.points.size();
        gp_Pnt straightStart = pnt(t.points[0], t.offset);
        int straight = 0;
        auto sideOf = [&](int k, const gp_Pnt& from, const gp_Pnt& to) {
            if (k != t.shiftedStraight || from.Distance(to) < 1e-9) return gp_Vec(0, 0, 0);
            const gp_Vec along(from, to);
            // Any direction across the straight.
            gp_Vec across = along.Crossed(gp_Vec(0, 0, 1));
            if (across.Magnitude() < 1e-9) across = along.Crossed(gp_Vec(1, 0, 0));
            return across.Normalized() * t.shift;
        };
        for (size_t i = 1; i + 1 < n; ++i) {
            const gp_Pnt p0 = pnt(t.points[i - 1], t.offset), p1 = pnt(t.points[i], t.offset),
                         p2 = pnt(t.points[i + 1], t.offset);
            const gp_Vec din = gp_Vec(p0, p1).Normalized(), dout = gp_Vec(p1, p2).Normalized();
            const double theta = std::acos(std::clamp(din.Dot(dout), -1.0, 1.0));
            const double r = i - 1 < t.bendRadii.size() ? t.bendRadii[i - 1] : t.bendRadius;
            const double tangent = r * std::tan(theta / 2);
            const gp_Pnt bendStart = p1.Translated(-din * tangent);
            const gp_Pnt bendEnd = p1.Translated(dout * tangent);
            addStraight(b, c, t, straightStart, bendStart,
                        sideOf(straight, straightStart, bendStart));
            ++straight;
            // The bend: a torus segment starting at its x axis and turning towards din.
            const gp_Vec inward = (dout - din * din.Dot(dout)).Normalized();
            const gp_Pnt centre = bendStart.Translated(inward * r);
            const gp_Dir normal(din.Crossed(inward));
            const gp_Ax2 axis(centre, normal, gp_Dir(-inward));
            const double ro = t.diameter / 2, ri = t.inner / 2;
            auto bend = [&](const gp_Ax2& ax, double angle) {
                b.Add(c,
                      walled(BRepPrimAPI_MakeTorus(ax, r, ro, angle).Shape(),
                             BRepPrimAPI_MakeTorus(ax, r, ri > 0 ? ri : 1, angle).Shape(), ri > 0));
            };
            if (t.splitFaces) {
                bend(axis, theta / 2);
                bend(axis.Rotated(gp_Ax1(centre, normal), theta / 2), theta / 2);
            } else {
                bend(axis, theta);
            }
            straightStart = bendEnd;
        }
        const gp_Pnt last = pnt(t.points[n - 1], t.offset);
        addStraight(b, c, t, straightStart, last, sideOf(straight, straightStart, last));
    }

    Interface_Static::SetCVal("write.step.unit", unit);
    STEPControl_Writer writer;
    const bool ok = writer.Transfer(c, STEPControl_AsIs) == IFSelect_RetDone &&
                    writer.Write(path.toUtf8().constData()) == IFSelect_RetDone;
    Interface_Static::SetCVal("write.step.unit", "MM");
    return ok;
}

void quietLibrary() {
    Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));
}

bool writeBoxStep(const QString& path) {
    STEPControl_Writer writer;
    return writer.Transfer(BRepPrimAPI_MakeBox(40, 30, 20).Shape(), STEPControl_AsIs) ==
               IFSelect_RetDone &&
           writer.Write(path.toUtf8().constData()) == IFSelect_RetDone;
}

} // namespace tubemodels
