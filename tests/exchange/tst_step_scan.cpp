// The scan of a STEP file's names before its model is read: which texts it finds to hold no
// tube surface, and every text it must leave to the full read.
#include "exchange/StepScan.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// A whole file around the instances given.
QByteArray file(const QByteArray& instances) {
    return "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\n"
           "FILE_NAME('rohr.step','2027-01-03T00:00:00',(''),(''),'','','');\n"
           "FILE_SCHEMA(('AUTOMOTIVE_DESIGN'));\nENDSEC;\nDATA;\n" +
           instances + "\nENDSEC;\nEND-ISO-10303-21;\n";
}

// Planes and what a box is made of besides.
const QByteArray kPlanes = "#1=CARTESIAN_POINT('',(0.,0.,0.));\n"
                           "#2=DIRECTION('',(0.,0.,1.));\n"
                           "#3=AXIS2_PLACEMENT_3D('',#1,#2,$);\n"
                           "#4=PLANE('',#3);\n"
                           "#5=ADVANCED_FACE('',(#6),#4,.T.);\n";

} // namespace

Q_DECLARE_METATYPE(exchange::SurfaceScan)

class TstStepScan : public QObject {
    Q_OBJECT

  private slots:
    void scan_data() {
        using exchange::SurfaceScan;
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<SurfaceScan>("found");
        const auto none = SurfaceScan::NoTubeSurface;
        const auto may = SurfaceScan::MayHoldTube;

        QTest::newRow("planes only") << file(kPlanes) << none;
        QTest::newRow("colours and curves on planes")
            << file(kPlanes + "#7=SURFACE_STYLE_USAGE(.BOTH.,#8);\n"
                              "#8=SURFACE_SIDE_STYLE('',(#9));\n"
                              "#9=SURFACE_STYLE_FILL_AREA(#10);\n"
                              "#11=SURFACE_CURVE('',#12,(#13),.PCURVE_S1.);\n")
            << none;
        QTest::newRow("white space and comments everywhere")
            << file(" #1 /* a */ = /* b */ CARTESIAN_POINT /* c */ ( '' , ( 0. ) ) /* d */ ;")
            << none;
        // The tube's surfaces, and any other that is no plane, in every way they are written.
        for (const char* surface :
             {"CYLINDRICAL_SURFACE", "TOROIDAL_SURFACE", "SURFACE_OF_LINEAR_EXTRUSION",
              "SURFACE_OF_REVOLUTION", "B_SPLINE_SURFACE_WITH_KNOTS", "BEZIER_SURFACE",
              "CONICAL_SURFACE", "DEGENERATE_TOROIDAL_SURFACE", "OFFSET_SURFACE",
              "RIGHT_CIRCULAR_CYLINDER", "cylindrical_surface"})
            QTest::newRow(surface) << file(kPlanes + "#20=" + surface + "('',#3,10.);") << may;
        QTest::newRow("B-spline in a complex instance")
            << file(kPlanes + "#20=(BOUNDED_SURFACE() B_SPLINE_SURFACE(1,1,((#1,#1),(#1,#1)),"
                              ".UNSPECIFIED.,.F.,.F.,.F.) B_SPLINE_SURFACE_WITH_KNOTS((2),(2),"
                              "(0.,1.),(0.,1.),.UNSPECIFIED.) GEOMETRIC_REPRESENTATION_ITEM() "
                              "RATIONAL_B_SPLINE_SURFACE(((1.,1.),(1.,1.))) "
                              "REPRESENTATION_ITEM('') SURFACE());")
            << may;
        QTest::newRow("a complex instance of no surface")
            << file(kPlanes + "#20=(LENGTH_UNIT() NAMED_UNIT(*) SI_UNIT(.MILLI.,.METRE.));")
            << none;
        QTest::newRow("after a comment and white space")
            << file(kPlanes + "#20 =\n /* rohr */ TOROIDAL_SURFACE('',#3,50.,10.);") << may;
        // Surface names where they name nothing.
        QTest::newRow("in a string")
            << file(kPlanes + "#20=PRODUCT('#21=CYLINDRICAL_SURFACE(''x'',#3,1.);','',''"
                              ",(#8));")
            << none;
        QTest::newRow("in a comment")
            << file(kPlanes + "/* #21=CYLINDRICAL_SURFACE('',#3,1.); */") << none;
        QTest::newRow("in the header")
            << "ISO-10303-21;\nHEADER;\nFILE_NAME('#9=CYLINDRICAL_SURFACE(',(''));\nENDSEC;\n"
               "DATA;\n" +
                   kPlanes + "ENDSEC;\nEND-ISO-10303-21;\n"
            << none;
        QTest::newRow("as a typed value")
            << file(kPlanes + "#20=PLANE(TOROIDAL_SURFACE(1.),#3);") << none;
        // A string or comment that holds what would end or begin the other.
        QTest::newRow("string holding a comment's start, then a cylinder")
            << file(kPlanes + "#20=PRODUCT('it''s /* no comment; (',#3);\n"
                              "#21=CYLINDRICAL_SURFACE('',#3,1.);")
            << may;
        QTest::newRow("comment holding a quote, then a cylinder")
            << file(kPlanes + "/* don't */ #21=CYLINDRICAL_SURFACE('',#3,1.);") << may;
        QTest::newRow("binary holding a quote, then a cylinder")
            << file(kPlanes + "#20=X(\"0'AB\");\n#21=CYLINDRICAL_SURFACE('',#3,1.);") << may;
        // Not enough to judge by: the full read says what is wrong.
        QTest::newRow("cut short") << file(kPlanes).left(file(kPlanes).size() - 25) << may;
        QTest::newRow("no instance") << file("") << may;
        QTest::newRow("no first line") << file(kPlanes).mid(14) << may;
        QTest::newRow("string never closed") << file(kPlanes + "#20=PRODUCT('x);") << may;
        QTest::newRow("comment never closed") << file(kPlanes + "/* #20=PLANE('',#3);") << may;
        QTest::newRow("parenthesis never closed") << file(kPlanes + "#20=PLANE('',#3;") << may;
        QTest::newRow("no entity name") << file(kPlanes + "#20=('',#3);") << may;
        QTest::newRow("plain text") << QByteArray("Rohr 1: 100, 0, 0\n") << may;
        QTest::newRow("nothing") << QByteArray() << may;
    }
    void scan() {
        QFETCH(QByteArray, text);
        QFETCH(exchange::SurfaceScan, found);
        QCOMPARE(exchange::scanStepText(text), found);
    }

    // The file as the import sees it: refused with the full read's reason, or not at all.
    void refusesAFileOfPlanesWithTheReadsReason() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("platte.step"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file(kPlanes));
        f.close();
        QCOMPARE(exchange::refusedByScan(path),
                 QStringLiteral("Das Modell enthält keine Rohrflächen (weder Zylinder noch "
                                "Torus)."));
        QVERIFY(exchange::refusedByScan(dir.filePath(QStringLiteral("fehlt.step"))).isEmpty());
    }
};

QTEST_MAIN(TstStepScan)
#include "tst_step_scan.moc"
