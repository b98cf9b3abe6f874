// The STEP side of the import: the file through the exchange library, faces to plain pieces.
#include "exchange/StepTube.h"

#include <QFileInfo>

#include <BRepAdaptor_Surface.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <STEPControl_Reader.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Torus.hxx>

#include <cmath>

namespace exchange {

namespace {

Vec3 vec(const gp_XYZ& p) {
    return {p.X(), p.Y(), p.Z()};
}

struct Faces {
    std::vector<StraightFace> straights;
    std::vector<BendFace> bends;
    int other = 0; // faces that are neither planes (ends, walls) nor tube faces
};

StraightFace straight_of(const BRepAdaptor_Surface& surface) {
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

BendFace bend_of(const BRepAdaptor_Surface& surface) {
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

Faces faces_of(const TopoDS_Shape& shape) {
    Faces faces;
    TopTools_IndexedMapOfShape map; // every face once, however often the model refers to it
    TopExp::MapShapes(shape, TopAbs_FACE, map);
    for (int i = 1; i <= map.Extent(); ++i) {
        const BRepAdaptor_Surface surface(TopoDS::Face(map(i)));
        switch (surface.GetType()) {
        case GeomAbs_Plane:
            break;
        case GeomAbs_Cylinder:
            faces.straights.push_back(straight_of(surface));
            break;
        case GeomAbs_Torus:
            faces.bends.push_back(bend_of(surface));
            break;
        default:
            ++faces.other;
            break;
        }
    }
    return faces;
}

QString unreadable() {
    return QStringLiteral("Die Datei ist kein lesbares STEP-Modell (kein STEP-Format oder "
                          "unvollständig).");
}

} // namespace

TubeImport import_step_tube(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return {{}, QStringLiteral("Die Datei lässt sich nicht öffnen.")};
    if (info.size() == 0) return {{}, QStringLiteral("Die Datei ist leer.")};

    // The library reports its own failures by throwing; none of them may reach the caller.
    try {
        STEPControl_Reader reader; // converts every length into mm, the library's default unit
        if (reader.ReadFile(path.toUtf8().constData()) != IFSelect_RetDone)
            return {{}, unreadable()};
        if (reader.TransferRoots() == 0) return {{}, unreadable()};
        const Faces faces = faces_of(reader.OneShape());
        if (faces.other > 0)
            return {{},
                    QStringLiteral("Das Modell enthält %1 Fläche(n), die weder Zylinder noch "
                                   "Torus noch Ebene sind; gelesen werden nur Rohre aus geraden "
                                   "Stücken und Kreisbögen.")
                        .arg(faces.other)};
        return assemble_tube(faces.straights, faces.bends);
    } catch (const Standard_Failure&) {
        return {{}, unreadable()};
    } catch (...) {
        return {{}, unreadable()};
    }
}

} // namespace exchange
