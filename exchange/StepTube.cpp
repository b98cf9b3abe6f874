// The STEP side of the import: the file through the exchange library, faces to plain pieces.
#include "exchange/StepTube.h"

#include "exchange/StepFaces.h"

#include <QFileInfo>

#include <BRepAdaptor_Surface.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <STEPControl_Reader.hxx>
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
        default:
            ++faces.other;
            break;
        }
    }
    return faces;
}

constexpr int kReadTimeoutMs = 30000; // far beyond any tube model; a stuck read ends here

QString unreadable() {
    return QStringLiteral("Die Datei ist kein lesbares STEP-Modell (kein STEP-Format oder "
                          "unvollständig).");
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

TubeImport importStepTube(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return {{}, QStringLiteral("Die Datei lässt sich nicht öffnen.")};
    if (info.size() == 0) return {{}, QStringLiteral("Die Datei ist leer.")};

    // A damaged file can crash the library or keep it busy: it reads in a child process.
    const IsolatedRead read = readFacesIsolated(path.toStdString(), kReadTimeoutMs);
    if (read.end == ChildEnd::TimedOut)
        return {{},
                QStringLiteral("Das Lesen der Datei dauerte länger als %1 Sekunden und wurde "
                               "abgebrochen.")
                    .arg(kReadTimeoutMs / 1000)};
    if (read.end == ChildEnd::Failed || !read.faces.readable) return {{}, unreadable()};
    const ModelFaces& faces = read.faces;
    if (faces.other > 0)
        return {{},
                QStringLiteral("Das Modell enthält %1 Fläche(n), die weder Zylinder noch "
                               "Torus noch Ebene sind; gelesen werden nur Rohre aus geraden "
                               "Stücken und Kreisbögen.")
                    .arg(faces.other)};
    return assembleTube(faces.straights, faces.bends);
}

} // namespace exchange
