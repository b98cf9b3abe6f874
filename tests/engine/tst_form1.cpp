// The 3D view window: start-up, mouse drags, view-angle dialog, scale, restore and "Ende".
#include "engine/Engine.h"
#include "engine/ui/Form1.h"
#include "engine/ui/FrmRotate.h"
#include "platform/PointerSource.h"
#include "support/ScriptedDialogs.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <cmath>
#include <memory>

using engine::EngineState;
using engine::Matrix;
using engine::Vertex;

namespace {

// Drives the 3D view window with simulated mouse, key and menu input, then checks the shared
// EngineState, the labels and the number of paints. init creates the state before the window that
// works on it, and cleanup removes them in the opposite order. In a drag, mouse-down takes over
// the chosen mode and movement, each move changes the displayed values and the matrix, and release
// commits them; object mode also moves the model's points. Helpers outside the test class build
// models and work out pixel positions separately from the drawing code, so the fit and standard
// view tests have something independent to compare with.
constexpr double kDragPi = 3.14159265358979;

// The program's one engine state, as the program owns it beside its windows.
std::unique_ptr<EngineState> gState;

// Valid only between init and cleanup. It returns the live object, so a test that needs earlier
// values must copy them before acting.
EngineState& state() {
    return *gState;
}

bool nearlyEqual(double a, double b) {
    // Absolute up to a size of 1 and relative above it: for b = 1200 the allowed difference is
    // 1.2e-6. b is meant to be the expected value.
    return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(b));
}

// For matrices whose angles were reached by different sums; where the angles are the very same
// doubles the tests use == instead.
bool matricesClose(const Matrix& a, const Matrix& b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!nearlyEqual(a[r][c], b[r][c])) return false;
    return true;
}

bool verticesClose(const Vertex& a, const Vertex& b) {
    return nearlyEqual(a.x, b.x) && nearlyEqual(a.y, b.y) && nearlyEqual(a.z, b.z) &&
           nearlyEqual(a.w, b.w);
}

// A lopsided box, so that every turn and move shows in the coordinates.
void addBox() {
    // The first four corners form the face at z -30 and the last four the one at z 20. They become
    // points 1 to 8, with y negated on storage.
    const double corners[8][3] = {{-50, -40, -30}, {60, -40, -30}, {60, 40, -30}, {-50, 40, -30},
                                  {-50, -40, 20},  {60, -40, 20},  {60, 40, 20},  {-50, 40, 20}};
    for (const auto& c : corners)
        engine::engine_add_point(state(), c[0], c[1], c[2]);
    // Point numbers start at 1: four edges for each face, then four that join corner n to corner n
    // + 4.
    const int edges[12][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {5, 6}, {6, 7},
                              {7, 8}, {8, 5}, {1, 5}, {2, 6}, {3, 7}, {4, 8}};
    for (const auto& e : edges)
        engine::engine_add_line(state(), e[0], e[1]);
}

// A bent tube's wireframe far from the model's origin: rings of eight points along an L from
// (1200, 300, 400), 900 mm along X and 500 mm along Z.
void addOffTube() {
    const int rings = 30;
    for (int r = 0; r < rings; ++r) {
        // Dividing by rings - 1 makes the last ring land on t = 1 exactly, the far end of the
        // tube.
        const double t = double(r) / (rings - 1);
        // Rings 0 to 17 belong to the leg along X, since 17 / 29 is 0.586; ring 18, at 0.621, is
        // the first on the leg along Z.
        const bool first = t < 0.6;
        const double cx = 1200 + (first ? 900 * t / 0.6 : 900);
        // On the second leg t runs from 0.6 to 1, so z grows from 400 to 900; ring 18 sits at
        // about 426.
        const double cz = 400 + (first ? 0 : 500 * (t - 0.6) / 0.4);
        for (int k = 0; k < 8; ++k) {
            const double a = k * M_PI / 4;
            // Each ring stands across its leg with radius 10: it spreads in y and z while the tube
            // runs along X, and in x and y once it runs along Z.
            engine::engine_add_point(state(), cx + (first ? 0 : 10 * std::cos(a)),
                                     300 + 10 * std::sin(a), cz + (first ? 10 * std::cos(a) : 0));
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int k = 0; k < 8; ++k) {
            // Points are numbered ring by ring from 1: ring 2, k 3 gives 1 + 16 + 3 = 20.
            const int p = 1 + 8 * r + k;
            // The remainder closes the ring: for k = 7 the partner is the ring's first point, not
            // the first of the next ring.
            engine::engine_add_line(state(), p, 1 + 8 * r + (k + 1) % 8);
            // The last ring has no successor, and p + 8 would name a point that does not exist.
            if (r + 1 < rings) engine::engine_add_line(state(), p, p + 8);
        }
}

// Where the view puts a point in the picture, worked out here from the view's state: turned
// by view_matrix, seen from camera_pos at 500 / depth, scaled and offset.
QPointF pixelOf(const Vertex& model) {
    const EngineState& s = state();
    const Vertex w = engine::transform_vertex(model, s.view.view_matrix);
    // Depth is counted from the eye. At the start-up eye of z -700 a point turned to z 0 has depth
    // 700, so one unit covers 500 / 700, about 0.71 pixels, at scale 1.
    const double dz = w.z - s.view.camera_pos[2];
    return {s.view.view_scale * 500 / dz * (w.x - s.view.camera_pos[0]) + s.view.centre_offset,
            s.view.view_scale * 500 / dz * (w.y - s.view.camera_pos[1]) + s.view.centre_offset};
}

// Of the model's points 1..n, how many the picture of 569 x 449 holds, and their box.
int pointsInPicture(QRectF* box = nullptr) {
    const EngineState& s = state();
    int inside = 0;
    // Infinite start values let the first point set all four sides.
    double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    for (int i = 1; i <= s.scene.num_points; ++i) {
        const QPointF p = pixelOf(s.scene.object_points[i]);
        // The far edges are exclusive: 568.9 is still inside, 569 is not. An infinite or NaN
        // position fails the test and counts as outside.
        if (p.x() >= 0 && p.x() < 569 && p.y() >= 0 && p.y() < 449) ++inside;
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    // The box takes in points outside the picture too, so its size is that of the whole model.
    // Callers that need only the count pass nothing.
    if (box) *box = QRectF(QPointF(left, top), QPointF(right, bottom));
    return inside;
}

// The box of the picture's pixels in the model's colour, inside the frame drawn around it.
QRect whiteBox() {
    const QImage& image = state().picture.back_buffer;
    QRect box;
    // Starts at 1 and stops one short of the edge, because the frame around the picture would
    // otherwise stretch the box to full size.
    for (int y = 1; y + 1 < image.height(); ++y)
        for (int x = 1; x + 1 < image.width(); ++x)
            if (image.pixel(x, y) == engine::kForePen) box |= QRect(x, y, 1, 1);
    return box;
}

std::vector<Vertex> modelPoints() {
    const auto& s = state();
    // Copies slots 0 to num_points, so an index into the copy is still the point's number; the
    // spare last slot is left out.
    return {s.scene.object_points.begin(), s.scene.object_points.begin() + s.scene.num_points + 1};
}

class PaintCounter : public QObject {
  public:
    int paints = 0;

  protected:
    // Sees each event before the picture does. Counting here shows whether a paint took place
    // during a call, without running the event loop.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        // Passes the event on; returning true would swallow it and the picture would never be
        // drawn.
        return false;
    }
};

enum Movement { Turn, MoveXY, MoveXZ };

} // namespace

// Needed to carry the enumeration in a test data column.
Q_DECLARE_METATYPE(Movement)

class TstForm1 : public QObject {
    Q_OBJECT

    ScriptedDialogs m_dialogs; // the view's file menu is not used here; outlives the view
    std::unique_ptr<engine::Form1> m_form;
    PaintCounter m_paintCounter;

    // Event positions inside the picture stay the same on purpose: only the cursor's
    // screen position may count.
    void press(QPoint screen) {
        // The screen position has to be set before the event is sent, because the handler reads it
        // while the event is being delivered.
        pointer::setFixed(screen);
        QTest::mousePress(m_form->Picture1(), Qt::LeftButton, {}, QPoint(3, 4));
    }
    void moveTo(QPoint screen) {
        pointer::setFixed(screen);
        QTest::mouseMove(m_form->Picture1(), QPoint(3, 4));
    }
    // Sets no new position, so the release commits what the last move displayed.
    void release() { QTest::mouseRelease(m_form->Picture1(), Qt::LeftButton, {}, QPoint(3, 4)); }
    // Sends a single move event, so the whole distance arrives in one step.
    void drag(QPoint from, QPoint to) {
        press(from);
        moveTo(to);
        release();
    }
    // Only checks the radio button. The view's own flags follow at the next mouse-down, so a drag
    // must come after this call.
    void chooseMovement(Movement m) {
        (m == Turn     ? m_form->opt_rotXY()
         : m == MoveXY ? m_form->opt_movXY()
                       : m_form->opt_movXZ())
            ->setChecked(true);
    }
    // Opens the dialog, fills it and confirms it. setText does not go through the key filter of
    // the fields, so texts such as "12,5" or "x" can reach the reading code.
    void applyAngles(const QString& x, const QString& y) {
        m_form->actionViewAngles()->trigger();
        engine::frm_Rotate* dialog = m_form->rotateDialog();
        dialog->Rot_x()->setText(x);
        dialog->Rot_y()->setText(y);
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    }

  private slots:
    void init() {
        gState = std::make_unique<EngineState>();
        // Drops a cursor position that an earlier test may have left behind.
        pointer::clearFixed();
        m_form = std::make_unique<engine::Form1>(*gState, m_dialogs);
        m_form->show();
        // Paints are delivered only to an exposed window, so the counts below would mean nothing
        // without this wait.
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        m_form->Picture1()->installEventFilter(&m_paintCounter);
        // Cleared last, so that the paints of the first showing do not count.
        m_paintCounter.paints = 0;
    }
    void cleanup() {
        // The window goes first because it still works on the state that the next line deletes.
        m_form.reset();
        gState.reset();
        pointer::clearFixed();
    }

    void startUpLooksAlongTheDialogDefaults() {
        const EngineState& s = state();
        QCOMPARE(s.view.acc_x, 0.0);
        // The view starts with a committed half turn about Y, which the drag tests below have to
        // add to their expected values.
        QCOMPARE(s.view.acc_y, 180.0);
        QVERIFY(s.view.view_matrix == engine::rotation_matrix(0, 180));
        QCOMPARE(s.view.centre_offset, 284); // 284.5 rounds to even
        QCOMPARE(s.view.camera_pos[2], -700.0);
        QCOMPARE(s.view.view_scale, 1.0);
        QVERIFY(s.view.rotXY && !s.view.movXY && !s.view.movXZ && s.view.show_machine);

        QCOMPARE(m_form->Picture1()->geometry().x(), 10);
        QCOMPARE(m_form->Picture1()->size(), QSize(569, 449));
        QCOMPARE(s.picture.back_buffer.size(), QSize(569, 449));
        // The picture shows the back buffer as it stands.
        QCOMPARE(m_form->Picture1()->grab().toImage().convertToFormat(QImage::Format_RGB32),
                 s.picture.back_buffer.convertToFormat(QImage::Format_RGB32));

        // The figures read 0 although the committed Y angle is already 180; they show the
        // displayed values, which no drag has set yet.
        QCOMPARE(m_form->figureX()->text(), QStringLiteral(" 0°"));
        QCOMPARE(m_form->figureY()->text(), QStringLiteral(" 0°"));
        QCOMPARE(m_form->figureX()->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        QVERIFY(!m_form->figureX()->autoFillBackground());

        QVERIFY(m_form->Option2()->isChecked() && m_form->opt_rotXY()->isChecked());
        QCOMPARE(m_form->sld_Scale()->value(), 0);
        QCOMPARE(m_form->scaleLabel()->text(), QStringLiteral("1:1"));
        QVERIFY(!m_form->rotateDialog()->isVisible());

        QCOMPARE(m_form->windowTitle(), QStringLiteral("Torvelin - Engine"));
        QVERIFY(m_form->windowFlags() & Qt::WindowCloseButtonHint); // closing only hides it
        QVERIFY(!(m_form->windowFlags() & Qt::WindowMinMaxButtonsHint));
        // Equal limits fix the window's size, so the picture and its back buffer stay at 569 x
        // 449.
        QCOMPARE(m_form->minimumSize(), m_form->maximumSize());
    }

    // One drag of 60 pixels right and 30 up in each mode; acc_z starts at 5 to show where
    // the committed Z value takes part.
    void dragShowsAndCommitsItsValues_data() {
        QTest::addColumn<bool>("objectMode");
        QTest::addColumn<Movement>("movement");
        QTest::addColumn<double>("dispX");
        QTest::addColumn<double>("dispY");
        QTest::addColumn<double>("dispZ");
        // 30 pixels up give 30 / 15 * pi, about 6.28, and that figure is used as degrees.
        const double turnX = 30.0 / 15 * kDragPi; // moving up turns positively about X
        // 60 pixels to the right give 60 / 30 * 2 * pi, about 12.57 degrees.
        const double turnY = 60.0 / 30 * 2 * kDragPi;
        QTest::newRow("perspective turn") << false << Turn << turnX << 180 + turnY << 0.0;
        // A move starts from the committed values even if a turn set them: Y goes from the
        // start-up angle 180 to 180 - 30 = 150.
        QTest::newRow("perspective move XY") << false << MoveXY << 60.0 << 150.0 << 0.0;
        // Moving up raises Z here: the committed 5 plus 30 gives 35. Y is no part of this movement
        // and keeps its displayed 0.
        QTest::newRow("perspective move XZ") << false << MoveXZ << 60.0 << 0.0 << 35.0;
        QTest::newRow("object turn") << true << Turn << turnX << turnY << 0.0;
        QTest::newRow("object move XY") << true << MoveXY << 60.0 << -30.0 << 0.0;
        // Object mode starts from 0 instead of the committed 5 and counts Z the other way, so 30
        // pixels up give -30.
        QTest::newRow("object move XZ") << true << MoveXZ << 60.0 << 0.0 << -30.0;
    }
    void dragShowsAndCommitsItsValues() {
        QFETCH(bool, objectMode);
        QFETCH(Movement, movement);
        QFETCH(double, dispX);
        QFETCH(double, dispY);
        QFETCH(double, dispZ);
        addBox();
        const std::vector<Vertex> before = modelPoints();
        state().view.acc_z = 5;
        (objectMode ? m_form->Option1() : m_form->Option2())->setChecked(true);
        chooseMovement(movement);

        press(QPoint(300, 300));
        // Taken after the mouse-down, which may paint as well, so the later check covers the move
        // alone.
        const int paintsBeforeMove = m_paintCounter.paints;
        moveTo(QPoint(360, 270));
        const EngineState& s = state();
        QVERIFY2(nearlyEqual(s.view.disp_x, dispX), qPrintable(QString::number(s.view.disp_x)));
        QVERIFY2(nearlyEqual(s.view.disp_y, dispY), qPrintable(QString::number(s.view.disp_y)));
        QVERIFY2(nearlyEqual(s.view.disp_z, dispZ), qPrintable(QString::number(s.view.disp_z)));
        const Matrix shown = movement == Turn     ? engine::rotation_matrix(dispX, dispY)
                             : movement == MoveXY ? engine::translation_matrix(dispX, dispY, 0)
                                                  : engine::translation_matrix(dispX, 0, dispZ);
        QVERIFY(matricesClose(s.view.view_matrix, shown));
        // No event loop runs between the two counts, so a paint merely scheduled for later would
        // not be counted.
        QCOMPARE(m_paintCounter.paints, paintsBeforeMove + 1); // on screen before the handler ends
        QCOMPARE(m_form->figureX()->text(), s.view.figureX);

        release();
        QVERIFY(!s.drag.mouse_down);
        QCOMPARE(s.view.acc_x, s.view.disp_x);
        QCOMPARE(s.view.acc_y, s.view.disp_y);
        // All three values are committed, also an axis the movement did not use: after a turn the
        // 5 set above becomes 0.
        QCOMPARE(s.view.acc_z, s.view.disp_z);
        // Only object mode moves the model itself.
        for (int i = 1; i <= s.scene.num_points; ++i) {
            // Perspective drags change only the view. In object mode the matrix shown at release
            // is worked into the stored points.
            const Vertex expected =
                objectMode ? engine::transform_vertex(before[i], shown) : before[i];
            QVERIFY2(verticesClose(s.scene.object_points[i], expected),
                     qPrintable(QString::number(i)));
        }
        QVERIFY(verticesClose(s.scene.object_points[0], Vertex{}));
    }

    void objectDragStartsAgainFromTheIdentity() {
        addBox();
        m_form->Option1()->setChecked(true);
        drag(QPoint(200, 200), QPoint(350, 125));
        const std::vector<Vertex> baked = modelPoints();
        // 75 pixels up give 75 / 15 * pi, about 15.7 degrees; the 150 to the right give about 31.4
        // in the next check.
        QVERIFY(nearlyEqual(state().view.acc_x, 75.0 / 15 * kDragPi));
        QVERIFY(nearlyEqual(state().view.acc_y, 150.0 / 30 * 2 * kDragPi));

        press(QPoint(10, 10));
        // The first turn is already part of the points, so starting from its angles would apply it
        // twice.
        QVERIFY(state().view.view_matrix == engine::identityMatrix());
        QCOMPARE(m_form->figureX()->text(), QStringLiteral(" 0°"));
        moveTo(QPoint(10, 40)); // a second turn works on the baked model
        release();
        // Moving 30 pixels down turns by about -6.28 degrees, and X stays put, so there is no Y
        // turn.
        const Matrix second = engine::rotation_matrix(-30.0 / 15 * kDragPi, 0);
        for (int i = 1; i <= state().scene.num_points; ++i)
            QVERIFY(verticesClose(state().scene.object_points[i],
                                  engine::transform_vertex(baked[i], second)));
    }

    void clickWithoutMovingKeepsThePerspectiveView() {
        addBox();
        drag(QPoint(100, 100), QPoint(130, 85));
        // A full copy, since state() would show the values after the second click.
        const EngineState committed = state();
        // Far from the end of the last drag on purpose: only the distance from mouse-down counts,
        // not the place itself.
        press(QPoint(400, 400));
        release();
        const EngineState& s = state();
        QCOMPARE(s.view.acc_x, committed.view.acc_x);
        QCOMPARE(s.view.acc_y, committed.view.acc_y);
        QCOMPARE(s.view.acc_z, committed.view.acc_z);
        QVERIFY(s.view.view_matrix ==
                engine::rotation_matrix(committed.view.acc_x, committed.view.acc_y));
        for (int i = 0; i <= s.scene.num_points; ++i)
            QVERIFY(verticesClose(s.scene.object_points[i], committed.scene.object_points[i]));
    }

    void movementOptionsTakeEffectAtMouseDown() {
        m_form->opt_movXY()->setChecked(true);
        // From the committed 0 and 180, 20 pixels right and 10 down in screen numbers (y -10) give
        // 20 and 180 - 10 = 170.
        drag(QPoint(0, 0), QPoint(20, -10)); // commits the pixel offsets 20 and 170
        m_form->opt_rotXY()->setChecked(true);
        QVERIFY(state().view.movXY); // choosing an option alone changes nothing
        press(QPoint(0, 0));
        QVERIFY(state().view.rotXY && !state().view.movXY);
        QVERIFY(state().view.view_matrix == engine::rotation_matrix(20, 170)); // offsets as angles
        release();
    }

    void moveOnlyCountsDuringADragAndNotWhileBusy() {
        addBox();
        moveTo(QPoint(50, 50)); // no drag yet
        QCOMPARE(m_paintCounter.paints, 0);
        // Displayed Y is still 0 although 180 is committed, so even a move of zero length would
        // show up here.
        QCOMPARE(state().view.disp_y, 0.0);

        press(QPoint(100, 100));
        const double restY = state().view.disp_y;
        const int paints = m_paintCounter.paints;
        state().drag.move_busy = true; // a move arriving while the previous one still draws
        moveTo(QPoint(160, 100));
        QCOMPARE(state().view.disp_y, restY);
        QCOMPARE(m_paintCounter.paints, paints);
        // The ignored move must leave the flag set; it belongs to the move that is still drawing.
        QVERIFY(state().drag.move_busy);

        state().drag.move_busy = false;
        moveTo(QPoint(160, 100));
        // The full 60 pixels count, so the distance of the ignored move is not lost.
        QVERIFY(nearlyEqual(state().view.disp_y, restY + 60.0 / 30 * 2 * kDragPi));
        QCOMPARE(m_paintCounter.paints, paints + 1);
        QVERIFY(!state().drag.move_busy);
        release();
    }

    void viewAnglesTurnTheCommittedViewFurther_data() {
        QTest::addColumn<QString>("rotX");
        QTest::addColumn<QString>("rotY");
        QTest::addColumn<double>("accX");
        QTest::addColumn<double>("accY");
        // The angles are added to the committed ones: 0 + 35 and 180 - 150 = 30.
        QTest::newRow("suggested 35 / -150") << "35"
                                             << "-150" << 35.0 << 30.0;
        // Reading stops at the comma, so "12,5" counts as 12 instead of being refused.
        QTest::newRow("decimal comma reads the whole part") << "12,5"
                                                            << "0" << 12.0 << 180.0;
        // A leading blank is skipped and a missing leading 0 accepted: 180 - 0.5 = 179.5.
        QTest::newRow("decimal point") << " 2.5"
                                       << "-.5" << 2.5 << 179.5;
        QTest::newRow("empty reads 0") << ""
                                       << "x" << 0.0 << 180.0;
    }
    void viewAnglesTurnTheCommittedViewFurther() {
        QFETCH(QString, rotX);
        QFETCH(QString, rotY);
        QFETCH(double, accX);
        QFETCH(double, accY);
        addBox();
        const std::vector<Vertex> model = modelPoints();
        m_form->actionViewAngles()->trigger();
        engine::frm_Rotate* dialog = m_form->rotateDialog();
        QVERIFY(dialog->isVisible());
        // Not being modal matters to the test as well: the action returns at once, and the code
        // below can fill in the dialog.
        QVERIFY(!dialog->isModal());
        const int paints = m_paintCounter.paints;
        applyAngles(rotX, rotY);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(state().view.acc_x, accX);
        QCOMPARE(state().view.acc_y, accY);
        QVERIFY(matricesClose(state().view.view_matrix, engine::rotation_matrix(accX, accY)));
        // Asks for at least one paint and leaves the exact number open, unlike the drag test.
        QVERIFY(m_paintCounter.paints > paints);
        for (int i = 1; i <= state().scene.num_points; ++i) // perspective: the model stays
            QVERIFY(verticesClose(state().scene.object_points[i], model[i]));
    }

    void dialogKeepsItsTextAndCancelChangesNothing() {
        engine::frm_Rotate* dialog = m_form->rotateDialog();
        m_form->actionViewAngles()->trigger();
        dialog->Rot_x()->setText("35");
        dialog->Rot_y()->setText("0");
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(state().view.acc_x, 0.0);

        m_form->actionViewAngles()->trigger();
        // One dialog object serves every opening, which is how the typed text outlives
        // "Abbrechen".
        QCOMPARE(m_form->rotateDialog(), dialog);
        QCOMPARE(dialog->Rot_x()->text(), QStringLiteral("35"));
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        m_form->actionViewAngles()->trigger();
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        QCOMPARE(state().view.acc_x, 70.0); // each "OK" adds the angles again
        // The angle 0 adds nothing, so Y stays at its start-up 180 through both confirmations.
        QCOMPARE(state().view.acc_y, 180.0);
    }

    void viewAnglesInObjectModeTurnTheModel() {
        addBox();
        m_form->Option1()->setChecked(true);
        press(QPoint(0, 0)); // object mode is taken at mouse-down
        release();
        // Taken after the click, so it is the model as the dialog finds it in object mode.
        const std::vector<Vertex> model = modelPoints();
        applyAngles("90", "0");
        const Matrix turn = engine::rotation_matrix(90, 0);
        // The turn starts from the identity, not from a committed angle, so the matrix is exactly
        // that of 90 and 0.
        QVERIFY(state().view.view_matrix == turn);
        QCOMPARE(state().view.acc_x, 0.0); // the committed view stays at rest
        for (int i = 1; i <= state().scene.num_points; ++i)
            QVERIFY(verticesClose(state().scene.object_points[i],
                                  engine::transform_vertex(model[i], turn)));
    }

    void angleFieldsTakeOnlyNumberKeys_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("comma dropped") << "12,5"
                                       << "125";
        QTest::newRow("letters dropped") << "a1b2E3"
                                         << "123";
        // The filter looks at each character alone, not at the number as a whole, so misplaced
        // signs and points remain in the field.
        QTest::newRow("sign and point pass anywhere") << "-1.5-."
                                                      << "-1.5-.";
        QTest::newRow("blank and plus dropped") << " +7 "
                                                << "7";
    }
    void angleFieldsTakeOnlyNumberKeys() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        engine::frm_Rotate* dialog = m_form->rotateDialog();
        for (QLineEdit* field : {dialog->Rot_x(), dialog->Rot_y()}) {
            // Empties the field so that a text it already holds does not mix with the typed one.
            field->clear();
            QTest::keyClicks(field, typed);
            QCOMPARE(field->text(), shown);
        }
    }

    void angleFieldsKeepTheirEditingKeys() {
        QLineEdit* field = m_form->rotateDialog()->Rot_y();
        field->clear();
        QTest::keyClicks(field, "12");
        // Puts the cursor between 1 and 2, so the 3 typed next gives "132" with the cursor behind
        // the 3.
        QTest::keyClick(field, Qt::Key_Left);
        QTest::keyClicks(field, "3");
        QCOMPARE(field->text(), QStringLiteral("132"));
        // Removes the 3 to the left of the cursor, which then stands before the 2 that Delete
        // takes away. A filter for number keys has to let these through.
        QTest::keyClick(field, Qt::Key_Backspace);
        QCOMPARE(field->text(), QStringLiteral("12"));
        QTest::keyClick(field, Qt::Key_Delete);
        QCOMPARE(field->text(), QStringLiteral("1"));
    }

    void scaleSlider_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("label");
        QTest::addColumn<double>("scale");
        // Negative values reduce by their size: -50 gives 1 / 50 = 0.02. The values -1, 0 and 1
        // all mean 1:1.
        QTest::newRow("strongest reduction") << -50 << "50:1" << 0.02;
        QTest::newRow("-2 halves") << -2 << "2:1" << 0.5;
        QTest::newRow("-1") << -1 << "1:1" << 1.0;
        QTest::newRow("0") << 0 << "1:1" << 1.0;
        QTest::newRow("1") << 1 << "1:1" << 1.0;
        QTest::newRow("largest magnification") << 8 << "1:8" << 8.0;
    }
    void scaleSlider() {
        QFETCH(int, value);
        QFETCH(QString, label);
        QFETCH(double, scale);
        QSlider* slider = m_form->sld_Scale();
        // Moves to a different value first, because QSlider reports no change when it is set to
        // the value it has; the row for 0 would otherwise do nothing.
        slider->setValue(value == 5 ? 4 : 5);
        const int paints = m_paintCounter.paints;
        slider->setValue(value);
        QCOMPARE(m_form->scaleLabel()->text(), label);
        QCOMPARE(state().view.view_scale, scale);
        QCOMPARE(m_paintCounter.paints, paints + 1);

        state().view.view_scale = 3; // mouse-down takes the scale from the slider again
        press(QPoint(0, 0));
        QCOMPARE(state().view.view_scale, scale);
        release();
    }

    void restoreReturnsToTheIdentity() {
        addBox();
        const std::vector<Vertex> model = modelPoints();
        drag(QPoint(100, 100), QPoint(190, 40));
        QVERIFY(state().view.acc_x != 0);
        const int paints = m_paintCounter.paints;
        m_form->actionRestore()->trigger();
        const EngineState& s = state();
        QVERIFY(s.view.view_matrix == engine::identityMatrix());
        QCOMPARE(s.view.acc_x, 0.0);
        // Restoring leads to the identity, not back to the start-up view with its 180 degrees
        // about Y.
        QCOMPARE(s.view.acc_y, 0.0);
        QCOMPARE(s.view.disp_x, 0.0);
        QCOMPARE(m_form->figureY()->text(), QStringLiteral(" 0°"));
        QVERIFY(m_paintCounter.paints > paints);
        for (int i = 1; i <= s.scene.num_points; ++i) {
            QVERIFY(verticesClose(s.scene.object_points[i], model[i]));
            // The world points are set back as well, so they match the model without any turn.
            QVERIFY(verticesClose(s.frame.world_points[i], model[i]));
        }
    }

    // A turn that takes the tube out of the picture, then "&Einpassen": the whole tube in the
    // picture and filling it, seen in the same direction; a drag goes on from there.
    void fitBringsTheTubeBack() {
        addOffTube();
        m_form->actionRestore()->trigger();
        drag(QPoint(100, 100), QPoint(160, 70));
        QVERIFY(pointsInPicture() < state().scene.num_points); // some of it out of the picture
        // A copy, to show later that the fit left the viewing direction alone.
        const Matrix turned = state().view.view_matrix;
        const double accX = state().view.acc_x, accY = state().view.acc_y;
        const int paints = m_paintCounter.paints;

        QCOMPARE(m_form->actionFit()->text(), QStringLiteral("&Einpassen"));
        m_form->actionFit()->trigger();
        QVERIFY(m_paintCounter.paints > paints);
        QVERIFY(matricesClose(state().view.view_matrix, turned));
        QCOMPARE(state().view.acc_x, accX);
        QCOMPARE(state().view.acc_y, accY);
        // The scale stays 1, so the fit has to be reached by placing the eye.
        QCOMPARE(state().view.view_scale, 1.0);
        QRectF box;
        QCOMPARE(pointsInPicture(&box), state().scene.num_points);
        // 0.8 * 449 is about 359 pixels: the longer side of the box must fill most of the
        // picture's height.
        QVERIFY2(std::max(box.width(), box.height()) >= 0.8 * 449,
                 qPrintable(QStringLiteral("%1 x %2").arg(box.width()).arg(box.height())));
        const QRect drawn = whiteBox(); // what the picture shows, clipped to it
        QVERIFY2(std::max(drawn.width(), drawn.height()) >= 0.8 * 449,
                 qPrintable(QStringLiteral("%1 x %2").arg(drawn.width()).arg(drawn.height())));
        // whiteBox cannot reach past the picture, so a tube cut off at the side would end at its
        // edge. The margin of 2 pixels tells that case apart.
        QVERIFY2(QRect(0, 0, 569, 449).adjusted(2, 2, -2, -2).contains(drawn),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(drawn.x())
                                .arg(drawn.y())
                                .arg(drawn.width())
                                .arg(drawn.height())));

        // The eye stays where the fit put it: a small turn keeps most of the tube in sight.
        const auto eye = state().view.camera_pos;
        // 3 pixels turn by about 0.63 degrees. The tube lies some 2000 units from the origin it
        // turns about, so even this shifts it by over 20 units, and only half the points are
        // required to stay.
        drag(QPoint(100, 100), QPoint(103, 100));
        QVERIFY(state().view.camera_pos == eye);
        QVERIFY(pointsInPicture() > state().scene.num_points / 2);
    }

    // The machine outline, while it is shown, is fitted in with the tube.
    void fitTakesTheMachineWhenShown() {
        addOffTube();
        EngineState& s = state();
        // Written straight into the overlay, far to the other side of the origin from the tube, so
        // that fitting the tube alone would not take it in. The start-up state already has
        // show_machine on.
        s.overlays.machine_points[1] = Vertex{-800, 0, 0, 1};
        s.overlays.machine_points[2] = Vertex{-800, -400, 0, 1};
        s.overlays.machine_lines[1] = engine::Line{1, 2};
        m_form->actionFit()->trigger();
        for (int k : {1, 2}) {
            const QPointF p = pixelOf(s.overlays.machine_points[k]);
            QVERIFY2(QRectF(0, 0, 569, 449).contains(p),
                     qPrintable(QStringLiteral("%1, %2").arg(p.x()).arg(p.y())));
        }
        QCOMPARE(pointsInPicture(), s.scene.num_points);
    }

    // Each standard view looks along its axis (that axis shrinks to a point), the isometric one
    // shows the three axes alike; the tube is fitted in, and the figures show the angles.
    void standardViews_data() {
        QTest::addColumn<int>("view");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("along"); // the axis seen end-on: 0 X, 1 Y, 2 Z; -1 none
        QTest::newRow("Draufsicht") << 0 << "&Draufsicht" << 2;
        QTest::newRow("Vorderansicht") << 1 << "&Vorderansicht" << 1;
        QTest::newRow("Seitenansicht") << 2 << "&Seitenansicht" << 0;
        QTest::newRow("Isometrie") << 3 << "&Isometrie" << -1;
    }
    void standardViews() {
        QFETCH(int, view);
        QFETCH(QString, text);
        QFETCH(int, along);
        addOffTube();
        // Starts from a turned view, since a standard view has to set its direction and not add to
        // the current one.
        drag(QPoint(100, 100), QPoint(170, 20));
        QAction* action = m_form->actionsStandardViews()[view];
        QCOMPARE(action->text(), text);
        action->trigger();

        const EngineState& s = state();
        // The committed angles must describe the view shown, or the next drag would jump.
        QVERIFY(
            matricesClose(s.view.view_matrix, engine::rotation_matrix(s.view.acc_x, s.view.acc_y)));
        // The model's axes as the view turns them (points are stored with y negated).
        double length[3];
        double up[3];
        for (int k = 0; k < 3; ++k) {
            // w is 0 because a direction is wanted: the turn applies, an offset would not.
            Vertex axis{0, 0, 0, 0};
            (k == 0 ? axis.x : k == 1 ? axis.y : axis.z) = k == 1 ? -1 : 1;
            const Vertex w = engine::transform_vertex(axis, s.view.view_matrix);
            // The length as seen in the picture, leaving out depth: 0 for an axis seen end-on, 1
            // for one lying across the view.
            length[k] = std::hypot(w.x, w.y);
            // Picture y grows downwards, so the sign is turned to make upwards positive.
            up[k] = -w.y;
        }
        if (along >= 0) {
            QVERIFY2(length[along] < 1e-9, qPrintable(QString::number(length[along])));
            for (int k = 0; k < 3; ++k)
                if (k != along) QVERIFY(std::abs(length[k] - 1) < 1e-9);
            // Left out for the view along Z, where that axis is a point and has no upward
            // direction.
            if (along != 2) QVERIFY(up[2] > 0.999); // Z up
        } else {
            // Squares of the three seen lengths add up to 2, so equal ones are each about 0.816,
            // which also clears the 0.5 asked of Z below.
            QVERIFY(std::abs(length[0] - length[1]) < 1e-9);
            QVERIFY(std::abs(length[1] - length[2]) < 1e-9);
            QVERIFY(up[2] > 0.5); // Z upwards
        }
        QCOMPARE(pointsInPicture(), s.scene.num_points);
        // Trimmed because the label puts a blank before the number, as in " 0°".
        QCOMPARE(m_form->figureX()->text().trimmed(),
                 QString::number(s.view.acc_x) + QString::fromUtf8("°"));

        // "Objekt ändern" turns the model itself: the views are not offered then.
        m_form->Option1()->setChecked(true);
        QVERIFY(!action->isEnabled());
        m_form->Option2()->setChecked(true);
        QVERIFY(action->isEnabled());
    }

    void endHidesTheWindow() {
        QCOMPARE(m_form->actionEnd()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_X));
        m_form->actionEnd()->trigger();
        // The window is hidden, not deleted: m_form stays valid until cleanup.
        QVERIFY(!m_form->isVisible());
    }
};

// Widgets need a full QApplication, which this macro creates, unlike the guiless one.
QTEST_MAIN(TstForm1)
#include "tst_form1.moc"
