// Engine matrices, point and line storage, and the view state operations.
#include "engine/Engine.h"

#include <QTest>
#include <cmath>
#include <limits>
#include <memory>

using namespace engine;

namespace {

// Checks the matrix helpers, the storage of points and lines and the view operations by calling
// the engine functions directly, without a window. init gives every test row its own EngineState;
// a test fills that state, calls one or more operations and reads the scene, frame and view fields
// back. Qt Test pairs a method ending in _data with the test of the same name and runs that test
// once for each row. Comparison goes through same where the arithmetic is exact, and through near
// where sines and cosines leave rounding.
bool near(double a, double b, double tolerance = 1e-9) {
    // The tolerance is absolute, not relative, which suits the small coordinates compared here. A
    // NaN on either side makes the result false, so it fails the test.
    return std::fabs(a - b) <= tolerance;
}

// Used in failure messages only. arg prints six significant digits by default, so two vertices
// that differ by less may read the same.
QString text(const Vertex& v) {
    return QStringLiteral("(%1, %2, %3, %4)").arg(v.x).arg(v.y).arg(v.z).arg(v.w);
}

// w is compared too, so a matrix that spoils the fourth coordinate is noticed even when x, y and z
// fit.
bool near(const Vertex& a, const Vertex& b, double tolerance = 1e-9) {
    return near(a.x, b.x, tolerance) && near(a.y, b.y, tolerance) && near(a.z, b.z, tolerance) &&
           near(a.w, b.w, tolerance);
}

// Compares with ==, so 0.0 and -0.0 count as equal: the sign that a negated sine or a negated y of
// 0 leaves behind does not matter.
bool same(const Vertex& a, const Vertex& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// Exact like the vertex version; one differing entry is enough to end the search.
bool same(const Matrix& a, const Matrix& b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (a[r][c] != b[r][c]) return false;
    return true;
}

// Takes y as it stands, unlike engine_add_point, which negates it. Expected stored points must
// therefore be written with the sign already turned, as in point(5, -5, 5) for an added (5, 5, 5).
Vertex point(double x, double y, double z) {
    return Vertex{x, y, z, 1};
}

} // namespace

// Lets Vertex travel through the QVariant behind addColumn and QFETCH. The macro specialises a Qt
// template, so it must stand outside the unnamed namespace.
Q_DECLARE_METATYPE(engine::Vertex)

class TstEngineMath : public QObject {
    Q_OBJECT
    std::unique_ptr<EngineState> m_state;

  private slots:
    // Runs before each data row as well as before each plain test, so no row sees points or angles
    // left by another.
    void init() { m_state = std::make_unique<EngineState>(); }

    void rotationAtZeroIsExactlyIdentity() {
        QVERIFY(same(rotation_matrix(0, 0), identityMatrix()));
        // The huge z is the probe: a stray 1e-16 in the matrix would add about 1e4 to x or y.
        const Vertex v{1.25, -3.5, 1e20, 1};
        QVERIFY(same(transform_vertex(v, rotation_matrix(0, 0)), v));
    }

    void rotationKeepsTheFloatingPointSineOf180() {
        // sin 180 degrees is about 1.2e-16 in doubles, not 0; the view of the start-up relies
        // on the matrix holding exactly what the sines and cosines give.
        const Matrix m = rotation_matrix(0, 180);
        // Goes through deg_to_rad so that the expected sine comes from the same rounded angle as
        // the matrix.
        const double s180 = std::sin(deg_to_rad(180));
        QVERIFY(s180 != 0);
        QCOMPARE(m[0][0], std::cos(deg_to_rad(180)));
        // Rows are output coordinates and columns input ones, so m[2][0] is the share of x in z',
        // which is sin b. QCOMPARE allows doubles a small relative error, yet an entry of exactly
        // 0 would still fail against 1.2e-16.
        QCOMPARE(m[2][0], s180);
        // The share of z in x' is -cos a sin b, because the X turn has already scaled z by cos a
        // when the Y turn takes it; here cos a is 1.
        QCOMPARE(m[0][2], -std::cos(deg_to_rad(0)) * s180);
        QCOMPARE(m[1][1], 1.0);
        QCOMPARE(m[3][3], 1.0);
    }

    void rotation_data() {
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<Vertex>("in");
        QTest::addColumn<Vertex>("out");
        // (0, 180) turns the view round: (x, y, z) -> (-x, y, -z).
        QTest::newRow("half turn x") << 0.0 << 180.0 << point(1, 0, 0) << point(-1, 0, 0);
        // x' = 3 * -1 - 5 * 0 = -3 and z' = 3 * 0 + 5 * -1 = -5, while y lies along the axis and
        // stays -4.
        QTest::newRow("half turn mixed") << 0.0 << 180.0 << point(3, -4, 5) << point(-3, -4, -5);
        // About X: y' = y cos a + z sin a, z' = -y sin a + z cos a.
        QTest::newRow("X 90, y") << 90.0 << 0.0 << point(0, 1, 0) << point(0, 0, -1);
        // y' = 0 * cos 90 + 1 * sin 90 = 1, and z' = 1 * cos 90 = 0 up to rounding.
        QTest::newRow("X 90, z") << 90.0 << 0.0 << point(0, 0, 1) << point(0, 1, 0);
        QTest::newRow("X 90, x stays") << 90.0 << 0.0 << point(7, 0, 0) << point(7, 0, 0);
        // About Y: x' = x cos b - z sin b, z' = x sin b + z cos b.
        QTest::newRow("Y 90, x") << 0.0 << 90.0 << point(1, 0, 0) << point(0, 0, 1);
        // x' = 0 * cos 90 - 1 * sin 90 = -1, the opposite sense to the X row above it.
        QTest::newRow("Y 90, z") << 0.0 << 90.0 << point(0, 0, 1) << point(-1, 0, 0);
        QTest::newRow("Y 90, y stays") << 0.0 << 90.0 << point(0, 7, 0) << point(0, 7, 0);
        // Both: the X turn first, then the Y turn. (0,1,0) -X-> (0,0,-1) -Y-> (1,0,0);
        // the other order would leave it at (0,0,-1).
        QTest::newRow("X then Y") << 90.0 << 90.0 << point(0, 1, 0) << point(1, 0, 0);
        QTest::newRow("w is kept") << 30.0 << 60.0 << Vertex{0, 0, 0, 1} << Vertex{0, 0, 0, 1};
    }
    void rotation() {
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(Vertex, in);
        QFETCH(Vertex, out);
        const Vertex got = transform_vertex(in, rotation_matrix(a, b));
        // Needs the tolerance because the cosine of 90 degrees comes out near 6e-17, not 0.
        QVERIFY2(near(got, out), qPrintable(text(got)));
    }

    void rotationIsXTurnThenYTurn_data() {
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::newRow("35 / -150") << 35.0 << -150.0;
        QTest::newRow("-72.5 / 13") << -72.5 << 13.0;
        // Angles past a full turn must work without being reduced first: 400 acts as 40 and 720.25
        // as 0.25.
        QTest::newRow("400 / 720.25") << 400.0 << 720.25;
    }
    void rotationIsXTurnThenYTurn() {
        QFETCH(double, a);
        QFETCH(double, b);
        const Vertex v = point(12.5, -7, 3);
        const Vertex both = transform_vertex(v, rotation_matrix(a, b));
        // The inner call is applied first, so this spells out X before Y; swapping the two would
        // give another point for these angles.
        const Vertex steps =
            transform_vertex(transform_vertex(v, rotation_matrix(a, 0)), rotation_matrix(0, b));
        // The tolerance is tighter than the default but leaves room for rounding: doubles near
        // 12.5 lie about 2e-15 apart.
        QVERIFY2(near(both, steps, 1e-12), qPrintable(text(both) + " vs " + text(steps)));
    }

    void translation_data() {
        QTest::addColumn<Vertex>("in");
        QTest::addColumn<Vertex>("out");
        QTest::newRow("point moves") << point(1, 2, 3) << point(11, -18, 33.5);
        QTest::newRow("direction (w 0) stays") << Vertex{1, 2, 3, 0} << Vertex{1, 2, 3, 0};
        // The offset is multiplied by w: 2 * 10 = 20, 2 * -20 = -40 and 2 * 30.5 = 61.
        QTest::newRow("w 2 moves twice") << Vertex{0, 0, 0, 2} << Vertex{20, -40, 61, 2};
    }
    void translation() {
        QFETCH(Vertex, in);
        QFETCH(Vertex, out);
        // Exact comparison is possible because all these numbers and their sums are held exactly
        // in binary.
        QVERIFY(same(transform_vertex(in, translation_matrix(10, -20, 30.5)), out));
    }

    void addPointStoresNegatedY() {
        EngineState& s = *m_state;
        engine_add_point(s, 1, 2, 3);
        QCOMPARE(s.scene.num_points, 1);
        QVERIFY(same(s.scene.object_points[1], Vertex{1, -2, 3, 1}));
        // With both committed angles at 0 the turn is the exact identity, so the world point
        // equals the model point.
        QVERIFY(same(s.frame.world_points[1], Vertex{1, -2, 3, 1}));
        QVERIFY(same(s.scene.object_points[0], Vertex{}));
        QVERIFY(same(s.frame.world_points[0], Vertex{}));
        // The size is the count plus 2: slot 0, the points from 1 on, and one spare slot at the
        // end.
        QCOMPARE(s.scene.object_points.size(), std::size_t(3));
        QCOMPARE(s.frame.world_points.size(), std::size_t(3));
    }

    void addPointTurnsByCommittedAngles() {
        EngineState& s = *m_state;
        // Committed values count as angles, whichever movement set them.
        s.view.acc_x = 90;
        s.view.movXY = true;
        engine_add_point(s, 1, 2, 3); // stored (1, -2, 3): y' = 3, z' = 2
        // The model point ignores the committed angles; only its world copy is turned.
        QVERIFY(same(s.scene.object_points[1], Vertex{1, -2, 3, 1}));
        QVERIFY2(near(s.frame.world_points[1], Vertex{1, 3, 2, 1}),
                 qPrintable(text(s.frame.world_points[1])));
        // add_matrix keeps the turn used for the latest point, so it must follow acc_x and acc_y.
        QVERIFY(same(s.view.add_matrix, rotation_matrix(90, 0)));

        // New angles take effect at once, and the rest position gives the model point again.
        s.view.acc_x = 0;
        s.view.acc_y = 180;
        engine_add_point(s, 1, 0, 0);
        QVERIFY(near(s.frame.world_points[2], Vertex{-1, 0, 0, 1}));
        s.view.acc_y = 0;
        engine_add_point(s, 4, 5, 6);
        QVERIFY(same(s.frame.world_points[3], Vertex{4, -5, 6, 1}));
        // Translations of the move options are not applied to new points.
        s.view.view_matrix = translation_matrix(100, 100, 100);
        engine_add_point(s, 4, 5, 6);
        QVERIFY(same(s.frame.world_points[4], Vertex{4, -5, 6, 1}));
    }

    void addPointSizesArraysExactly() {
        EngineState& s = *m_state;
        for (int i = 1; i <= 1000; ++i)
            engine_add_point(s, i, i, i);
        QCOMPARE(s.scene.num_points, 1000);
        QCOMPARE(s.scene.object_points.size(), std::size_t(1002));
        QCOMPARE(s.frame.world_points.size(), std::size_t(1002));
        QVERIFY(same(s.scene.object_points[500], Vertex{500, -500, 500, 1}));
        // Arrays sized ahead (as by a model reader) are cut back to the count by the next point.
        engine_clear_scene(s);
        // Both arrays must be enlarged, since the next point has to cut each of them from 5000
        // back to 1 + 2 = 3.
        s.scene.object_points.resize(5000);
        s.frame.world_points.resize(5000);
        engine_add_point(s, 7, 8, 9);
        QCOMPARE(s.scene.object_points.size(), std::size_t(3));
        QCOMPARE(s.frame.world_points.size(), std::size_t(3));
        QVERIFY(same(s.scene.object_points[1], Vertex{7, -8, 9, 1}));
    }

    void addLine_data() {
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<bool>("accepted");
        // Three points exist: 0 (the zero slot) to 3 may be named.
        QTest::newRow("1-2") << 1 << 2 << true;
        QTest::newRow("zero slot") << 0 << 3 << true;
        QTest::newRow("last point") << 3 << 0 << true;
        QTest::newRow("same point") << 2 << 2 << true;
        QTest::newRow("a below 0") << -1 << 1 << false;
        QTest::newRow("b below 0") << 1 << -1 << false;
        QTest::newRow("a past last") << 4 << 1 << false;
        QTest::newRow("b past last") << 1 << 4 << false;
        // Cut to 16 bits, 65537 would become 1 and pass as a valid point, so the range has to be
        // checked on the full int.
        QTest::newRow("beyond 16 bits") << 1 << 65537 << false;
        // The smallest int has no positive counterpart, so a check that took the absolute value
        // first would not hold here.
        QTest::newRow("far negative") << std::numeric_limits<int>::min() << 1 << false;
    }
    void addLine() {
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(bool, accepted);
        EngineState& s = *m_state;
        for (int i = 0; i < 3; ++i)
            engine_add_point(s, i, i, i);
        engine_add_line(s, 1, 3);
        engine_add_line(s, a, b);
        QCOMPARE(s.scene.num_lines, accepted ? 2 : 1);
        QCOMPARE(s.scene.line_list.size(), std::size_t(s.scene.num_lines + 2));
        QCOMPARE(s.scene.line_list[1].a, std::int32_t(1));
        QCOMPARE(s.scene.line_list[1].b, std::int32_t(3));
        if (accepted) {
            QCOMPARE(int(s.scene.line_list[2].a), a);
            QCOMPARE(int(s.scene.line_list[2].b), b);
        }
    }

    // A coil of 200 bends has about 146,000 points: a line names any of them, none beyond.
    void addLineNamesPointsBeyondSixteenBits() {
        EngineState& s = *m_state;
        for (int i = 0; i < 146000; ++i)
            engine_add_point(s, 0, 0, i);
        // 32767 is the largest signed 16-bit number and the next line uses 32768, which would turn
        // negative in such a field.
        engine_add_line(s, 32767, 1);
        engine_add_line(s, 1, 32768);
        // The last point's number equals the count and is still allowed; one more, as in the
        // following call, is not.
        engine_add_line(s, 145999, 146000);
        engine_add_line(s, 1, 146001); // no such point yet
        QCOMPARE(s.scene.num_lines, 3);
        QCOMPARE(s.scene.line_list[2].b, std::int32_t(32768));
        QCOMPARE(s.scene.line_list[3].a, std::int32_t(145999));
        QCOMPARE(s.scene.line_list[3].b, std::int32_t(146000));
    }

    void refreshView_data() {
        QTest::addColumn<bool>("rotXY");
        QTest::addColumn<bool>("movXY");
        QTest::addColumn<bool>("movXZ");
        QTest::addColumn<bool>("objectMode");
        QTest::addColumn<double>("dispX");
        QTest::addColumn<double>("dispY");
        QTest::addColumn<double>("dispZ");
        QTest::addColumn<int>("matrix"); // 0 kept, 1 rotation, 2 move XY, 3 move XZ
        // Committed 10 / 20 / 30, current 7 / 8 / 9 beforehand.
        QTest::newRow("turn, view") << true << false << false << false << 10.0 << 20.0 << 9.0 << 1;
        // In object mode the axes being moved start from 0 instead of the committed 10 and 20. Z
        // takes no part in a turn and keeps its current 9.
        QTest::newRow("turn, object") << true << false << false << true << 0.0 << 0.0 << 9.0 << 1;
        QTest::newRow("move XY, view")
            << false << true << false << false << 10.0 << 20.0 << 9.0 << 2;
        QTest::newRow("move XY, object")
            << false << true << false << true << 0.0 << 0.0 << 9.0 << 2;
        // Here X and Z come from the committed values and Y keeps its current 8.
        QTest::newRow("move XZ, view")
            << false << false << true << false << 10.0 << 8.0 << 30.0 << 3;
        QTest::newRow("move XZ, object")
            << false << false << true << true << 0.0 << 8.0 << 0.0 << 3;
        QTest::newRow("no option") << false << false << false << false << 7.0 << 8.0 << 9.0 << 0;
        QTest::newRow("turn wins") << true << true << true << false << 10.0 << 20.0 << 9.0 << 1;
    }
    void refreshView() {
        QFETCH(bool, rotXY);
        QFETCH(bool, movXY);
        QFETCH(bool, movXZ);
        QFETCH(bool, objectMode);
        QFETCH(double, dispX);
        QFETCH(double, dispY);
        QFETCH(double, dispZ);
        QFETCH(int, matrix);
        EngineState& s = *m_state;
        s.view.rotXY = rotXY;
        s.view.movXY = movXY;
        s.view.movXZ = movXZ;
        s.view.object_mode = objectMode;
        s.view.acc_x = 10;
        s.view.acc_y = 20;
        s.view.acc_z = 30;
        // The current values differ from the committed ones and from 0, so each result shows which
        // source it came from.
        s.view.disp_x = 7;
        s.view.disp_y = 8;
        s.view.disp_z = 9;
        // A matrix that none of the three movements would produce, so the row without an option
        // proves that view_matrix was left alone.
        const Matrix before = translation_matrix(1, 2, 3);
        s.view.view_matrix = before;
        engine_refresh_view(s);
        QCOMPARE(s.view.disp_x, dispX);
        QCOMPARE(s.view.disp_y, dispY);
        QCOMPARE(s.view.disp_z, dispZ);
        const Matrix expected = matrix == 0   ? before
                                : matrix == 1 ? rotation_matrix(dispX, dispY)
                                : matrix == 2 ? translation_matrix(dispX, dispY, 0)
                                              : translation_matrix(dispX, 0, dispZ);
        QVERIFY(same(s.view.view_matrix, expected));
        // Nothing is committed by a refresh.
        QCOMPARE(s.view.acc_x, 10.0);
        QCOMPARE(s.view.acc_y, 20.0);
        QCOMPARE(s.view.acc_z, 30.0);
    }

    void resetViewKeepsZ() {
        EngineState& s = *m_state;
        s.view.acc_x = 1;
        s.view.acc_y = 2;
        s.view.acc_z = 3;
        s.view.disp_x = 4;
        s.view.disp_y = 5;
        s.view.disp_z = 6;
        s.view.view_matrix = rotation_matrix(10, 20);
        engine_reset_view(s);
        QCOMPARE(s.view.acc_x, 0.0);
        QCOMPARE(s.view.acc_y, 0.0);
        QCOMPARE(s.view.disp_x, 0.0);
        QCOMPARE(s.view.disp_y, 0.0);
        // The reset covers X and Y only; the committed and the displayed Z must come through
        // unchanged.
        QCOMPARE(s.view.acc_z, 3.0);
        QCOMPARE(s.view.disp_z, 6.0);
        QVERIFY(same(s.view.view_matrix, identityMatrix()));
    }

    void restoreAndBake() {
        EngineState& s = *m_state;
        engine_add_point(s, 1, 2, 3);
        engine_add_point(s, 4, 5, 6);
        // Sets world points that no turn of the model points would give, so that the copy made by
        // bake_world_points shows.
        s.frame.world_points[1] = point(9, 9, 9);
        s.frame.world_points[2] = point(8, 8, 8);
        bake_world_points(s);
        QVERIFY(same(s.scene.object_points[1], point(9, 9, 9)));
        QVERIFY(same(s.scene.object_points[2], point(8, 8, 8)));
        s.frame.world_points[1] = point(0, 0, 0);
        // Copies the other way from the bake: the baked (9, 9, 9) overwrites the zeros just
        // written to the world point.
        restore_world_points(s);
        QVERIFY(same(s.frame.world_points[1], point(9, 9, 9)));
        QVERIFY(same(s.frame.world_points[0], Vertex{})); // slot 0 is never touched
    }

    void clearScene() {
        EngineState& s = *m_state;
        for (int i = 0; i < 10; ++i)
            engine_add_point(s, i, i, i);
        engine_add_line(s, 1, 2);
        engine_clear_scene(s);
        QCOMPARE(s.scene.num_points, 0);
        QCOMPARE(s.scene.num_lines, 0);
        // An empty scene still keeps two slots per array, slot 0 and the spare one.
        QCOMPARE(s.scene.line_list.size(), std::size_t(2));
        QCOMPARE(s.frame.world_points.size(), std::size_t(2));
        QVERIFY(same(s.frame.world_points[1], Vertex{}));
        QCOMPARE(s.scene.line_list[1].a, std::int32_t(0));
        // The next point is point 1 again.
        engine_add_point(s, 5, 5, 5);
        QCOMPARE(s.scene.num_points, 1);
        QVERIFY(same(s.scene.object_points[1], point(5, -5, 5)));
        // One point exists, so 0 and 1 may be named. The array does have a slot 2, the spare one,
        // but the count sets the limit.
        engine_add_line(s, 0, 2);
        QCOMPARE(s.scene.num_lines, 0);
    }
};

// Starts without a GUI application, so these tests need no display.
QTEST_GUILESS_MAIN(TstEngineMath)
#include "tst_engine_math.moc"
