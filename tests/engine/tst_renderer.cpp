// Frames of the renderer, pixel by pixel, after the 3D view's start-up; projection and figures.
#include "engine/Renderer.h"
#include "platform/Raster.h"

#include <QDir>
#include <QPainter>
#include <QTest>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>

using namespace engine;

namespace {

constexpr int kWidth = 569, kHeight = 449; // the picture of the 3D view
constexpr int kCentre = 284;               // half of 569, the half rounded to even
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kAxisX = qRgb(0, 0, 255);
const QRgb kAxisY = qRgb(0, 240, 15);
const QRgb kAxisZ = qRgb(255, 0, 0);
const QRgb kMachine = qRgb(255, 255, 0);
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The state as the 3D view's start-up leaves it, with the view-angle dialog's defaults 0 / 180.
void startUp(EngineState& s) {
    engine_start_view(s, kWidth, kHeight);
    s.view.acc_y = 180;
    s.view.view_matrix = rotation_matrix(0, 180);
}

QImage emptyFrame() {
    EngineState s;
    startUp(s);
    renderFrame(s);
    return s.picture.back_buffer;
}

// A piece of tube as the builder adds one: two rings of 26 points, 26 lines along it.
void addTubePiece(EngineState& s, double half, double radius) {
    const int base = s.scene.num_points + 2;
    engine_add_point(s, 0, 0, half);
    engine_add_point(s, 0, 0, -half);
    for (int i = 0; i <= 25; ++i) {
        const double a = deg_to_rad(i * 14.4);
        engine_add_point(s, half, radius * std::cos(a), radius * std::sin(a));
        engine_add_point(s, -half, radius * std::cos(a), radius * std::sin(a));
        const int k = 2 * (i + 1);
        engine_add_line(s, base + k, base + k - 1);
        if (i > 0) {
            engine_add_line(s, base + k, base + k - 2);
            engine_add_line(s, base + k - 1, base + k - 3);
        }
    }
}

// A box of the machine outline, corners at +-(hx, hy, hz), in lines 1 to 12.
void addMachineBox(EngineState& s, double hx, double hy, double hz) {
    for (int i = 0; i < 8; ++i)
        s.overlays.machine_points[i + 1] =
            Vertex{i & 1 ? hx : -hx, i & 2 ? hy : -hy, i & 4 ? hz : -hz, 1};
    const int edges[12][2] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {1, 3}, {2, 4},
                              {5, 7}, {6, 8}, {1, 5}, {2, 6}, {3, 7}, {4, 8}};
    for (int i = 0; i < 12; ++i)
        s.overlays.machine_lines[i + 1] = Line{edges[i][0], edges[i][1]};
}

QString dataDir() {
    const QString dir = qEnvironmentVariable("TORVELIN_TEST_DATA");
    return dir.isEmpty() ? QStringLiteral(TORVELIN_ENGINE_TEST_DATA) : dir;
}

// Compares a frame with data/<name>.png exactly. TORVELIN_UPDATE_REFERENCES=1 rewrites the
// reference instead. On a difference the frame and a diff image (red where pixels differ,
// the frame dimmed elsewhere) are written to the temp folder; `why` names them.
bool matchesReference(const QImage& frame, const QString& name, QString* why) {
    const QString path = QDir(dataDir()).filePath(name + QStringLiteral(".png"));
    if (qEnvironmentVariableIntValue("TORVELIN_UPDATE_REFERENCES") == 1) {
        QDir().mkpath(dataDir());
        if (frame.save(path)) return true;
        *why = QStringLiteral("cannot write ") + path;
        return false;
    }
    const QImage reference = QImage(path).convertToFormat(QImage::Format_RGB32);
    const QImage actual = frame.convertToFormat(QImage::Format_RGB32);
    if (reference.isNull()) {
        *why = QStringLiteral("no reference %1 (TORVELIN_UPDATE_REFERENCES=1 writes it)").arg(path);
        return false;
    }
    int differing = 0;
    QImage diff(actual.size(), QImage::Format_RGB32);
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x) {
            const bool same =
                reference.size() == actual.size() && reference.pixel(x, y) == actual.pixel(x, y);
            const int grey = qGray(actual.pixel(x, y)) / 3;
            diff.setPixel(x, y, same ? qRgb(grey, grey, grey) : qRgb(255, 0, 0));
            differing += same ? 0 : 1;
        }
    if (differing == 0 && reference.size() == actual.size()) return true;
    const QString base = QDir::temp().filePath(QStringLiteral("tst_renderer_") + name);
    actual.save(base + QStringLiteral("_actual.png"));
    diff.save(base + QStringLiteral("_diff.png"));
    *why = QStringLiteral("%1 pixels differ from %2; frame %3, diff %4")
               .arg(differing)
               .arg(path, base + QStringLiteral("_actual.png"), base + QStringLiteral("_diff.png"));
    return false;
}

#define COMPARE_REFERENCE(frame, name)                                                             \
    do {                                                                                           \
        QString why_;                                                                              \
        QVERIFY2(matchesReference(frame, name, &why_), qPrintable(why_));                          \
    } while (false)

bool same(const Vertex& a, const Vertex& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// The same bits, NaN and the sign of zero included.
bool sameBits(const Vertex& a, const Vertex& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Lit pixels of the frame that are not on its border.
int innerLit(const QImage& frame) {
    int lit = 0;
    for (int y = 1; y < frame.height() - 1; ++y)
        for (int x = 1; x < frame.width() - 1; ++x)
            lit += frame.pixel(x, y) != kBlack;
    return lit;
}

} // namespace

class TstRenderer : public QObject {
    Q_OBJECT
    std::unique_ptr<EngineState> m_state;

  private slots:
    void init() {
        m_state = std::make_unique<EngineState>();
        startUp(*m_state);
    }

    void emptySceneAtStartUp() {
        EngineState& s = *m_state;
        QCOMPARE(s.view.centre_offset, kCentre);
        renderFrame(s);
        const QImage& f = s.picture.back_buffer;
        for (int x = 0; x < kWidth; ++x) {
            QCOMPARE(f.pixel(x, 0), kWhite);
            QCOMPARE(f.pixel(x, kHeight - 1), kWhite);
        }
        for (int y = 0; y < kHeight; ++y) {
            QCOMPARE(f.pixel(0, y), kWhite);
            QCOMPARE(f.pixel(kWidth - 1, y), kWhite);
        }
        QCOMPARE(f.pixel(1, 1), kBlack);
        QCOMPARE(f.pixel(kWidth - 2, kHeight - 2), kBlack);
        COMPARE_REFERENCE(f, "startup_empty");
    }

    // The start-up view looks along (0, 180): X points left, Y up, Z at the viewer.
    void axes_data() {
        QTest::addColumn<bool>("machine");
        QTest::addColumn<QPoint>("pixel");
        QTest::addColumn<QRgb>("colour");
        QTest::newRow("X end") << true << QPoint(105, 284) << kAxisX;
        QTest::newRow("past X end") << true << QPoint(104, 284) << kBlack;
        QTest::newRow("on X") << true << QPoint(200, 284) << kAxisX;
        QTest::newRow("Y end") << true << QPoint(284, 105) << kAxisY;
        QTest::newRow("past Y end") << true << QPoint(284, 104) << kBlack;
        QTest::newRow("on Y") << true << QPoint(284, 200) << kAxisY;
        QTest::newRow("right of the origin") << true << QPoint(285, 284) << kBlack;
        // The empty outline slots (0, 0) are dots at the origin, drawn over the axes.
        QTest::newRow("origin, outline shown") << true << QPoint(284, 284) << kMachine;
        // Without them the Z axis, a dot pointing at the eye, is the last thing there.
        QTest::newRow("origin, outline hidden") << false << QPoint(284, 284) << kAxisZ;
        QTest::newRow("X end, outline hidden") << false << QPoint(105, 284) << kAxisX;
    }
    void axes() {
        QFETCH(bool, machine);
        QFETCH(QPoint, pixel);
        QFETCH(QRgb, colour);
        EngineState& s = *m_state;
        s.view.show_machine = machine;
        renderFrame(s);
        QCOMPARE(s.picture.back_buffer.pixel(pixel), colour);
    }

    void objectModeShowsAFixedCross() {
        EngineState& s = *m_state;
        s.view.object_mode = true;
        s.view.show_machine = false;
        s.view.view_scale = 8; // the axes never scale
        renderFrame(s);
        const QImage& f = s.picture.back_buffer;
        QCOMPARE(f.pixel(kCentre + 250, kCentre), kAxisX);
        QCOMPARE(f.pixel(kCentre + 251, kCentre), kBlack);
        QCOMPARE(f.pixel(kCentre + 100, kCentre), kAxisX);
        QCOMPARE(f.pixel(kCentre, kCentre - 250), kAxisY);
        QCOMPARE(f.pixel(kCentre, kCentre - 251), kBlack);
        QCOMPARE(f.pixel(kCentre, kCentre), kAxisZ);
        QCOMPARE(f.pixel(kCentre - 1, kCentre), kBlack);
        QCOMPARE(f.pixel(kCentre, kCentre + 1), kBlack);
        QCOMPARE(innerLit(f), 250 + 250 + 1);
        COMPARE_REFERENCE(f, "object_mode_cross");
    }

    // A model line to (10, 10, 0) and an outline line to (0, 20, 0) (stored form) grow with
    // the scale; the axes keep their size.
    void scaleGrowsModelAndOutlineOnly_data() {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("modelEnd");         // the model line runs diagonally from the origin
        QTest::addColumn<int>("outlineEnd");       // the outline line runs straight down
        QTest::newRow("1:1") << 1.0 << 277 << 298; // 284 - 7.14, 284 + 14.29
        QTest::newRow("1:8") << 8.0 << 227 << 398; // 284 - 57.14, 284 + 114.29
        QTest::newRow("2:1") << 0.5 << 280 << 291; // 284 - 3.57, 284 + 7.14
    }
    void scaleGrowsModelAndOutlineOnly() {
        QFETCH(double, scale);
        QFETCH(int, modelEnd);
        QFETCH(int, outlineEnd);
        EngineState& s = *m_state;
        s.view.acc_y = 0; // points go into the model unturned
        engine_add_point(s, 0, 0, 0);
        engine_add_point(s, 10, 10, 0);
        engine_add_line(s, 1, 2);
        s.overlays.machine_points[1] = Vertex{0, 0, 0, 1};
        s.overlays.machine_points[2] = Vertex{0, 20, 0, 1};
        s.overlays.machine_lines[1] = Line{1, 2};
        s.view.view_scale = scale;
        renderFrame(s);
        const QImage& f = s.picture.back_buffer;
        QCOMPARE(f.pixel(modelEnd, modelEnd), kWhite);
        QCOMPARE(f.pixel(modelEnd - 1, modelEnd - 1), kBlack);
        QCOMPARE(f.pixel(kCentre, outlineEnd), kMachine);
        QCOMPARE(f.pixel(kCentre, outlineEnd + 1), kBlack);
        QCOMPARE(f.pixel(105, kCentre), kAxisX);
        QCOMPARE(f.pixel(kCentre, 105), kAxisY);

        // Hiding the outline leaves model and axes.
        s.view.show_machine = false;
        renderFrame(s);
        QCOMPARE(f.pixel(kCentre, outlineEnd), kBlack);
        QCOMPARE(f.pixel(modelEnd, modelEnd), kWhite);
        QCOMPARE(f.pixel(105, kCentre), kAxisX);
    }

    void modelAtScale() {
        EngineState& s = *m_state;
        s.view.acc_y = 0;
        addTubePiece(s, 60, 20);
        addMachineBox(s, 100, 40, 40);
        // The view turned further by the dialog's suggestion 35 / -150.
        s.view.acc_x = 35;
        s.view.acc_y = 30;
        s.view.view_matrix = rotation_matrix(35, 30);
        s.view.view_scale = 2;
        renderFrame(s);
        COMPARE_REFERENCE(s.picture.back_buffer, "model_scale_2");
    }

    // Points at or behind one unit before the eye are not projected and land on the
    // picture's origin, at any scale.
    void pointsBeforeTheEyeLandAtTheOrigin_data() {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QPoint>("onLine");
        QTest::newRow("1:1") << 1.0 << QPoint(320, 248); // line (355, 213) - (284, 284)
        QTest::newRow("1:8") << 8.0 << QPoint(400, 168); // line (855, -287) - (284, 284)
    }
    void pointsBeforeTheEyeLandAtTheOrigin() {
        QFETCH(double, scale);
        QFETCH(QPoint, onLine);
        EngineState& s = *m_state;
        s.view.acc_y = 0;
        s.view.view_matrix = identityMatrix();
        s.view.show_machine = false;
        s.view.view_scale = scale;
        engine_add_point(s, 100, 100, 0);
        engine_add_point(s, 0, 0, -699.5); // dz = 0.5
        engine_add_line(s, 1, 2);
        renderFrame(s);
        QVERIFY(same(s.frame.screen_points[2], Vertex{}));
        QCOMPARE(s.picture.back_buffer.pixel(onLine), kWhite);
        QCOMPARE(s.picture.back_buffer.pixel(onLine + QPoint(1, 0)), kBlack);
        QCOMPARE(s.picture.back_buffer.pixel(kCentre + 1, kCentre - 1), kWhite);
    }

    void transform3d_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("z");
        QTest::addColumn<double>("sx");
        QTest::addColumn<double>("sy");
        QTest::newRow("before the eye") << 7.0 << -14.0 << -200.0 << 7.0 << -14.0;
        QTest::newRow("dz just above 1") << 1.0 << 0.0 << -698.75 << 400.0 << 0.0;
        QTest::newRow("dz exactly 1") << 1.0 << 1.0 << -699.0 << 0.0 << 0.0;
        QTest::newRow("behind the eye") << 5.0 << 5.0 << -800.0 << 0.0 << 0.0;
        QTest::newRow("NaN depth") << 5.0 << 5.0 << kNaN << 0.0 << 0.0;
    }
    void transform3d() {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(double, z);
        QFETCH(double, sx);
        QFETCH(double, sy);
        EngineState& s = *m_state;
        s.frame.screen_points.assign(10, Vertex{9, 9, 9, 9}); // stale slots from a bigger scene
        s.view.view_matrix = identityMatrix();
        engine_add_point(s, 3, 3, 3);
        engine_add_point(s, 0, 0, 0);
        engine_add_line(s, 1, 2);
        s.scene.object_points[1] = Vertex{x, y, z, 1};
        projectFrame(s);
        QCOMPARE(s.frame.screen_points.size(), std::size_t(3));
        QVERIFY(same(s.frame.screen_points[0], Vertex{}));
        QVERIFY(same(s.frame.screen_points[1], Vertex{sx, sy, 0, 0}));
        QVERIFY(same(s.frame.screen_points[2], Vertex{}));
    }

    // An overlay point projects wherever dz > 0, also when dz <= 1; otherwise it stays turned.
    void overlayNearLimit() {
        EngineState& s = *m_state;
        s.view.view_matrix = identityMatrix();
        s.overlays.machine_points[1] = Vertex{1, 2, -699.5, 1}; // dz = 0.5
        s.overlays.machine_points[2] = Vertex{3, 4, -700, 1};   // dz = 0
        renderFrame(s);
        QVERIFY(same(s.overlays.machine_world_points[1], Vertex{1000, 2000, -699.5, 1}));
        QVERIFY(same(s.overlays.machine_world_points[2], Vertex{3, 4, -700, 1}));
    }

    // The model is turned with exactly transform_vertex's arithmetic and projected with the
    // perspective's (dz > 1 before the eye), also in the renderer's one-pass loop.
    void framePointsMatchTheOperations() {
        EngineState& s = *m_state;
        s.view.acc_y = 0;
        for (int i = 0; i < 500; ++i)
            engine_add_point(s, std::sin(i) * 300, std::cos(i * 1.7) * 200, i * 1.3 - 900);
        for (int i = 1; i < 500; ++i)
            engine_add_line(s, i, i + 1);
        s.view.view_matrix = rotation_matrix(35.5, -150.25);
        s.view.view_matrix[0][3] = 12.5; // and a move
        s.view.view_matrix[3][0] = 1e-3; // and a bottom row that is not (0, 0, 0, 1)
        renderFrame(s);
        EngineState check = s;
        check.frame.screen_points.assign(s.frame.screen_points.size(), Vertex{});
        for (int i = 1; i <= s.scene.num_points; ++i) {
            const Vertex w = transform_vertex(s.scene.object_points[i], s.view.view_matrix);
            check.frame.world_points[i] = w;
            const double dz = w.z - s.view.camera_pos[2];
            if (dz > 1) {
                check.frame.screen_points[i].x = kFocal / dz * (w.x - s.view.camera_pos[0]);
                check.frame.screen_points[i].y = kFocal / dz * (w.y - s.view.camera_pos[1]);
            }
        }
        for (int i = 0; i <= s.scene.num_points; ++i) {
            QVERIFY2(same(s.frame.world_points[i], check.frame.world_points[i]),
                     qPrintable(QString::number(i)));
            QVERIFY2(same(s.frame.screen_points[i], check.frame.screen_points[i]),
                     qPrintable(QString::number(i)));
        }
    }

    // The projection is the same to the last bit for points four at a time and one by one,
    // with odd points among them: exactly one unit before the eye, NaN, infinite, 1e300.
    // The frame shows each line as drawLine draws it between the two screen points.
    void oddPointsProjectAndDrawAsOperations() {
        EngineState& s = *m_state;
        s.view.view_matrix = identityMatrix();
        const double eyeZ = s.view.camera_pos[2];
        const double inf = std::numeric_limits<double>::infinity();
        const Vertex odd[] = {{30, 40, eyeZ + 1, 1},
                              {30, 40, eyeZ + 1.0000001, 1},
                              {kNaN, 1, 0, 1},
                              {1, inf, 0, 1},
                              {1e300, 5e299, 0, 1},
                              {-2e5, 3, eyeZ + 2, 1},
                              {0.5, -0.5, eyeZ + 500, 1},
                              {-0.0, 0.0, 10, 1}};
        for (int i = 0; i < 61; ++i) { // odd points at every place of a group of four
            const Vertex& v = odd[i % 8];
            if (i % 3 == 0)
                engine_add_point(s, std::sin(i) * 200, std::cos(i) * 150, i * 7.0 - 300);
            else
                engine_add_point(s, v.x, -v.y, v.z); // engine_add_point stores -y
        }
        for (int i = 1; i < s.scene.num_points; ++i)
            engine_add_line(s, i, i + 1);
        for (int k = 1; k <= 3; ++k)
            s.overlays.axis_lines[k] = Line{}; // each axis a dot at the centre
        s.view.show_machine = false;
        renderFrame(s);

        QImage expected(kWidth, kHeight, QImage::Format_RGB32);
        expected.fill(kBlack);
        raster::outlineRect(expected, 0, 0, kWidth, kHeight, kWhite);
        const auto pixel = [&](double v) { return s.view.view_scale * v + s.view.centre_offset; };
        for (int i = 1; i <= s.scene.num_points; ++i) {
            const Vertex& w = s.frame.world_points[i];
            QVERIFY2(sameBits(w, transform_vertex(s.scene.object_points[i], s.view.view_matrix)),
                     qPrintable(QString::number(i)));
            Vertex screen;
            const double dz = w.z - eyeZ;
            if (dz > 1) {
                screen.x = kFocal / dz * (w.x - s.view.camera_pos[0]);
                screen.y = kFocal / dz * (w.y - s.view.camera_pos[1]);
            }
            QVERIFY2(sameBits(s.frame.screen_points[i], screen), qPrintable(QString::number(i)));
            if (i > 1) {
                const Vertex& a = s.frame.screen_points[i - 1];
                raster::drawLine(expected, pixel(a.x), pixel(a.y), pixel(screen.x), pixel(screen.y),
                                 kWhite);
            }
        }
        for (int k = 0; k < 3; ++k)
            raster::drawLine(expected, kCentre, kCentre, kCentre, kCentre, s.picture.axis_pens[k]);
        QCOMPARE(s.picture.back_buffer, expected);
    }

    // A frame drawn over the last one equals the same frame drawn into a fresh picture,
    // whatever changed in between: the lines, their pixels, the overlays, the colours, or
    // someone else's drawing in the buffer. Then once more with nothing changed.
    void frameOverTheLastIsAFreshFrame_data() {
        QTest::addColumn<int>("change");
        const char* names[] = {
            "nothing",        "model moved",      "model far away",      "axes moved",
            "sub-pixel move", "a line's end",     "fewer lines",         "pen",
            "background",     "machine hidden",   "pixel in the buffer", "painter in the buffer",
            "far point",      "lines suppressed", "contact lines come",  "contact lines go",
            "piece added"};
        for (int i = 0; i < int(std::size(names)); ++i)
            QTest::newRow(names[i]) << i;
    }
    void frameOverTheLastIsAFreshFrame() {
        QFETCH(int, change);
        EngineState& s = *m_state;
        for (int i = 0; i < 3; ++i)
            addTubePiece(s, 40 + 30 * i, 12);
        addMachineBox(s, 60, 30, 20);
        s.view.show_machine = true;
        s.view.view_matrix = rotation_matrix(20, 150);
        if (change == 15) s.scene.contact_lines = {s.scene.line_list[3], s.scene.line_list[40]};
        renderFrame(s);
        switch (change) {
        case 1:
            s.view.view_matrix[0][3] += 7;
            break;
        case 2:
            s.view.view_matrix[2][3] += 3000;
            break;
        case 3:
            s.overlays.axis_points[1].x += 20;
            break;
        case 4:
            s.scene.object_points[3].x += 1e-9;
            break;
        case 5:
            s.scene.line_list[5].b = 1; // into the tube to the centre of an end
            break;
        case 6:
            s.scene.num_lines -= 10;
            break;
        case 7:
            s.picture.fore_pen = qRgb(1, 2, 3);
            break;
        case 8:
            s.picture.back_brush = qRgb(9, 9, 9);
            break;
        case 9:
            s.view.show_machine = false;
            break;
        case 10:
            s.picture.back_buffer.setPixel(3, 3, qRgb(5, 5, 5));
            break;
        case 11:
            QPainter(&s.picture.back_buffer).fillRect(0, 0, 50, 50, Qt::red);
            break;
        case 12:
            engine_add_point(s, 1e300, 0, 0);
            engine_add_line(s, 1, s.scene.num_points);
            break;
        case 13:
            s.view.suppress_lines = true;
            break;
        case 14: // and the model moves with them
            s.scene.contact_lines = {s.scene.line_list[3], s.scene.line_list[40]};
            s.view.view_matrix[0][3] += 7;
            break;
        case 15:
            s.scene.contact_lines.clear();
            break;
        case 16:
            addTubePiece(s, 90, 25); // lines and points added at the end
            break;
        }
        for (int round = 0; round < 2; ++round) {
            EngineState fresh = s;
            fresh.picture.back_buffer = QImage(kWidth, kHeight, QImage::Format_RGB32);
            fresh.frame.drawn = DrawnFrame{};
            renderFrame(s);
            renderFrame(fresh);
            QCOMPARE(s.picture.back_buffer, fresh.picture.back_buffer);
        }
    }

    // A model whose lines reach out to one side, then are drawn back in: the next frame clears
    // all of the last one, whichever side and whichever point it was (the points' box is found
    // several points at a time, so each place in such a group and the rest after the last
    // group are tried).
    void lastModelClearedOnEverySide() {
        const double out[4][2] = {{-200, 0}, {200, 0}, {0, -150}, {0, 150}};
        for (int spike = 1; spike <= 9; ++spike)
            for (const auto& side : out) {
                EngineState& s = *m_state;
                engine_clear_scene(s);
                for (int i = 1; i <= 9; ++i) {
                    const bool far = i == spike;
                    engine_add_point(s, far ? side[0] : i, far ? side[1] : -i, 0);
                    if (i > 1) engine_add_line(s, i - 1, i);
                }
                renderFrame(s);
                s.scene.object_points[spike] = s.scene.object_points[spike == 1 ? 2 : 1];
                EngineState fresh = s;
                fresh.picture.back_buffer = QImage(kWidth, kHeight, QImage::Format_RGB32);
                fresh.frame.drawn = DrawnFrame{};
                renderFrame(s);
                renderFrame(fresh);
                QVERIFY2(s.picture.back_buffer == fresh.picture.back_buffer,
                         qPrintable(QStringLiteral("point %1 out to (%2, %3)")
                                        .arg(spike)
                                        .arg(side[0])
                                        .arg(side[1])));
            }
    }

    // Lines to a point at 1e300 are clipped to the picture without a hang or a stray pixel.
    void farPoints() {
        EngineState& s = *m_state;
        s.view.acc_y = 0;
        s.view.view_matrix = identityMatrix();
        s.view.show_machine = false;
        engine_add_point(s, 0, 0, 0);
        engine_add_point(s, 1e300, 5e299, 0); // up and right, slope 1/2 on screen
        engine_add_line(s, 1, 2);
        renderFrame(s);
        const QImage& f = s.picture.back_buffer;
        QCOMPARE(f.pixel(500, 176), kWhite); // 284 + 216, 284 - 108
        QCOMPARE(f.pixel(567, 142), kWhite); // the last column inside the border
        QCOMPARE(f.pixel(500, 175), kBlack);
        // The far line from x 284 to 567, the X axis from 285 to 463, the Y axis 105 to 283.
        QCOMPARE(innerLit(f), 284 + 179 + 179);
        COMPARE_REFERENCE(f, "far_line");

        // From millions of pixels off the left edge to 1e300 on the right, at the largest
        // scale: the whole row.
        s.view.view_scale = 8;
        engine_add_point(s, -1e6, 0, 0);
        engine_add_point(s, 1e300, 0, 0);
        engine_add_line(s, 3, 4);
        renderFrame(s);
        QCOMPARE(f.pixel(1, kCentre), kWhite);
        QCOMPARE(f.pixel(kWidth - 2, kCentre), kWhite);
        QCOMPARE(f.pixel(1, kCentre - 1), kBlack);
    }

    // A NaN or infinite coordinate makes the whole turned point NaN (0 times NaN), so it is
    // not projected and lands on the picture's origin like a point behind the eye.
    void nanAndInfinitePointsLandAtTheOrigin() {
        EngineState& s = *m_state;
        s.view.acc_y = 0;
        s.view.view_matrix = identityMatrix();
        engine_add_point(s, -100, -100, 0); // pixel (213, 355)
        engine_add_point(s, std::numeric_limits<double>::quiet_NaN(), 10, 0);
        engine_add_point(s, 10, -std::numeric_limits<double>::infinity(), 0);
        engine_add_line(s, 1, 2);
        engine_add_line(s, 3, 1);
        renderFrame(s);
        QVERIFY(same(s.frame.screen_points[2], Vertex{}));
        QVERIFY(same(s.frame.screen_points[3], Vertex{}));
        QCOMPARE(s.picture.back_buffer.pixel(250, 318), kWhite); // (213 + 37, 355 - 37)
        QCOMPARE(s.picture.back_buffer.pixel(kCentre - 1, kCentre + 1), kWhite);
    }

    void suppressedLinesStillProject() {
        EngineState& s = *m_state;
        s.view.acc_y = 0;
        addTubePiece(s, 50, 10);
        s.view.suppress_lines = true;
        renderFrame(s);
        QCOMPARE(s.picture.back_buffer, emptyFrame());
        QVERIFY(same(s.frame.world_points[5],
                     transform_vertex(s.scene.object_points[5], s.view.view_matrix)));
        QCOMPARE(s.frame.screen_points.size(), std::size_t(s.scene.num_points + 1));
        QVERIFY(s.frame.screen_points[5].x != 0);
    }

    void noModelWithoutPointsOrLines() {
        EngineState& s = *m_state;
        s.view.acc_y = 0;
        engine_add_point(s, 100, 0, 0);
        engine_add_point(s, 0, 100, 0);
        s.frame.world_points[1] = Vertex{1, 2, 3, 4}; // untouched while no line exists
        renderFrame(s);
        QVERIFY(same(s.frame.world_points[1], Vertex{1, 2, 3, 4}));
        QCOMPARE(s.picture.back_buffer, emptyFrame());

        EngineState t;
        startUp(t);
        engine_add_line(t, 0, 0); // a line, but no points
        QCOMPARE(t.scene.num_lines, 1);
        renderFrame(t);
        QCOMPARE(t.picture.back_buffer, emptyFrame());
    }

    void strayIndicesAreSkipped() {
        EngineState& s = *m_state;
        s.view.acc_y = 0;
        engine_add_point(s, 10, 10, 0);
        // Lines as a broken model file could leave them, around one good line.
        s.scene.line_list = {Line{}, Line{-5, 1}, Line{0, 1}, Line{1, 30000}, Line{}};
        s.scene.num_lines = 3;
        s.overlays.machine_lines[1] = Line{-1, 200};
        renderFrame(s);
        QCOMPARE(s.picture.back_buffer.pixel(277, 277), kWhite);
    }

    void figures_data() {
        QTest::addColumn<double>("dispX");
        QTest::addColumn<double>("dispY");
        QTest::addColumn<bool>("degrees");
        QTest::addColumn<QString>("textX");
        QTest::addColumn<QString>("textY");
        QTest::newRow("tiny negative") << -1e-9 << 0.0 << true << "-.001°"
                                       << " 0°";
        QTest::newRow("thousandths, cut") << 12.34567 << -0.5 << false << " 12.345"
                                          << "-.5";
        QTest::newRow("floor downwards") << -1.2345 << 1.2345 << true << "-1.235°"
                                         << " 1.234°";
        QTest::newRow("start-up angles") << 0.0 << 180.0 << true << " 0°"
                                         << " 180°";
        QTest::newRow("half a thousandth") << 0.0005 << -0.0005 << false << " 0"
                                           << "-.001";
        QTest::newRow("pixels, large") << 1e20 << -35.0 << false << " 1E+20"
                                       << "-35";
    }
    void figures() {
        QFETCH(double, dispX);
        QFETCH(double, dispY);
        QFETCH(bool, degrees);
        QFETCH(QString, textX);
        QFETCH(QString, textY);
        EngineState& s = *m_state;
        s.view.disp_x = dispX;
        s.view.disp_y = dispY;
        s.view.rotXY = degrees;
        show_stats(s);
        QCOMPARE(s.view.figureX, textX);
        QCOMPARE(s.view.figureY, textY);
    }

    void resetStats() {
        EngineState& s = *m_state;
        s.view.disp_x = 3;
        show_stats(s);
        reset_stats(s);
        QCOMPARE(s.view.figureX, QStringLiteral("0"));
        QCOMPARE(s.view.figureY, QStringLiteral("0"));
        for (const auto& row : s.view.view_matrix)
            for (double e : row)
                QCOMPARE(e, 0.0);
    }
};

QTEST_GUILESS_MAIN(TstRenderer)
#include "tst_renderer.moc"
