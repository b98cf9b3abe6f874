// The tube builder on the engine state: geometry, counts, frames and the reading of a row.
#include "CountingView.h"

#include "bend/BendTable.h"
#include "platform/NumberText.h"
#include "simulation/ContactCheck.h"
#include "simulation/HandOver.h"
#include "simulation/TubeBuilder.h"

#include <QTest>
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

using namespace simulation;
using engine::EngineState;
using engine::Vertex;

namespace {

using Vec = std::array<double, 3>;
using Increments = std::vector<Vec>;

Vec add(Vec a, Vec b, double f = 1) {
    return {a[0] + f * b[0], a[1] + f * b[1], a[2] + f * b[2]};
}
double dot(Vec a, Vec b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
double length(Vec a) {
    return std::sqrt(dot(a, a));
}
double distance(Vec a, Vec b) {
    return length(add(a, b, -1));
}

// A row of the bending table in the texts the main window shows.
struct RowTexts {
    QString nr, mzb, vw, bw;
};

// The row as the working view hands it over: its texts read once as numbers.
bend::TubeRow rowOf(const RowTexts& row) {
    return bend::tubeRowOf(row.nr, row.mzb, row.vw, row.bw);
}

// The bending table of points given as increments, as "berechnen" computes it, in the texts
// the main window shows.
struct Table {
    std::vector<RowTexts> rows;
    double fakt = 0;
};

Table tableOf(const Increments& increments, double r, double d) {
    std::vector<bend::PointRow> points;
    for (const Vec& v : increments) {
        bend::PointRow p;
        p.x = v[0];
        p.y = v[1];
        p.z = v[2];
        points.push_back(p);
    }
    bend::JobValues job;
    job.r = r;
    job.d = d;
    job.s = 0.0;
    const bend::BendTableResult result = bend::compute_bending_table(points, job);
    Table table;
    table.fakt = result.fakt.value_or(0);
    for (std::size_t i = 0; i < result.rows.size(); ++i) {
        const bend::PointResult& row = result.rows[i];
        table.rows.push_back(RowTexts{num::toText(double(i + 1)), num::toText(row.mzb.value()),
                                      num::toText(row.vw.value()), num::toText(row.bw.value())});
    }
    return table;
}

// Where the straight pieces of the tube through these points lie: from the end of the bend
// before to the start of the bend after, each bend cutting its tangent length r tan(b / 2)
// off both segments it joins.
std::vector<Vec> pieceEnds(const Increments& increments, double r) {
    std::vector<double> tangent(increments.size(), 0.0);
    for (std::size_t i = 0; i + 1 < increments.size(); ++i) {
        const Vec a = increments[i], b = increments[i + 1];
        const double c = std::clamp(dot(a, b) / (length(a) * length(b)), -1.0, 1.0);
        tangent[i] = r * std::tan(std::acos(c) / 2);
    }
    std::vector<Vec> ends;
    Vec at{0, 0, 0};
    for (std::size_t i = 0; i < increments.size(); ++i) {
        const Vec v = increments[i];
        const Vec u = add({0, 0, 0}, v, 1 / length(v));
        const Vec next = add(at, v);
        ends.push_back(add(at, u, i == 0 ? 0.0 : tangent[i - 1]));
        ends.push_back(add(next, u, -tangent[i]));
        at = next;
    }
    return ends;
}

// The same ends in the built model: the centres of each straight piece's two end rings (the
// 25 distinct points of each), piece k being the first 54 points of the k-th row's 730.
std::vector<Vec> modelPieceEnds(const EngineState& s, int rows) {
    std::vector<Vec> ends;
    for (int k = 0; k < rows; ++k) {
        const int b = k * kRowPoints;
        Vec back{0, 0, 0}, front{0, 0, 0};
        for (int i = 0; i < 25; ++i) {
            const Vertex& f = s.scene.object_points[b + 3 + 2 * i]; // ring at +L, the forward end
            const Vertex& r = s.scene.object_points[b + 4 + 2 * i]; // ring at -L
            front = add(front, {f.x, f.y, f.z}, 1.0 / 25);
            back = add(back, {r.x, r.y, r.z}, 1.0 / 25);
        }
        ends.push_back(back);
        ends.push_back(front);
    }
    return ends;
}

// Largest difference of all pairwise distances, relative to the largest distance.
double shapeError(const std::vector<Vec>& got, const std::vector<Vec>& expected, double scale) {
    double worst = 0, largest = 0;
    for (std::size_t i = 0; i < got.size(); ++i)
        for (std::size_t j = i + 1; j < got.size(); ++j) {
            const double want = scale * distance(expected[i], expected[j]);
            largest = std::max(largest, want);
            worst = std::max(worst, std::fabs(distance(got[i], got[j]) - want));
        }
    return largest > 0 ? worst / largest : worst;
}

// Sign of the turn the first three piece centres and a fourth make: +1 or -1 (0 if flat).
int handedness(const std::vector<Vec>& ends) {
    const Vec a = add(ends[1], ends[0]), b = add(ends[3], ends[2]), c = add(ends[5], ends[4]),
              d = add(ends[7], ends[6]);
    const Vec u = add(b, a, -1), v = add(c, a, -1), w = add(d, a, -1);
    const double volume = u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) +
                          u[2] * (v[0] * w[1] - v[1] * w[0]);
    return volume > 1e-9 ? 1 : volume < -1e-9 ? -1 : 0;
}

MainValues mainValues(double fakt, double r, double d, bool bendRight = false,
                      bool twistCcw = false) {
    MainValues m;
    m.fakt = fakt;
    m.r = r;
    m.d = d;
    m.bendRight = bendRight;
    m.twistCcw = twistCcw;
    return m;
}

// Hands the rows over one by one, as the walk over the working view does.
int build(const std::vector<RowTexts>& rows, const MainValues& main, BendInput& input,
          EngineState& s, CountingView& view) {
    int built = 0;
    for (const RowTexts& row : rows) {
        const std::optional<BendInput> next = bendInputFor(rowOf(row), main, input);
        if (!next || !add_bend_segment(s, view, *next)) continue;
        input = *next;
        ++built;
    }
    return built;
}

// Draws every frame as the view does and, for a frame of a move being made, draws it once
// more the way a view that moves the model itself would: the points before the move (those of
// the frame before) turned by the move. Both pictures are drawn afresh and must be the same.
class MoveCheckingView : public CountingView {
  public:
    explicit MoveCheckingView(EngineState& s) : CountingView(s), m_state(s) {}
    void engine_render() override {
        CountingView::engine_render();
        if (!m_state.view.model_moved) {
            m_before = m_state.scene.object_points;
            return;
        }
        ++moves;
        EngineState built = m_state, turned = m_state;
        turned.scene.object_points = m_before;
        turned.view.model_moved = false;
        for (EngineState* s : {&built, &turned}) {
            s->frame.drawn = {};
            s->picture.back_buffer = QImage(kWidth, kHeight, QImage::Format_RGB32);
            engine::renderFrame(*s);
        }
        if (built.picture.back_buffer != turned.picture.back_buffer) ++different;
    }
    int moves = 0, different = 0;

  private:
    EngineState& m_state;
    std::vector<engine::Vertex> m_before;
};

const Increments kThreePoints{{100, 0, 0}, {0, 100, 0}, {0, 0, 100}};
// Twists and bends at odd angles, one bend close to 180 and one segment along -Z.
const Increments kArbitrary{{150, 0, 0},    {60, 90, 20},   {-30, 40, 110},
                            {100, -20, 60}, {-90, -10, -5}, {0, 0, -130}};

} // namespace

Q_DECLARE_METATYPE(Increments)
Q_DECLARE_METATYPE(RowTexts)
Q_DECLARE_METATYPE(std::vector<RowTexts>)

class TstTubeBuilder : public QObject {
    Q_OBJECT
    std::unique_ptr<EngineState> m_state;
    std::unique_ptr<CountingView> m_view;

  private slots:
    void initTestCase() { num::setUserLocale(QLocale(QLocale::German, QLocale::Germany)); }

    void init() {
        m_state = std::make_unique<EngineState>();
        m_view = std::make_unique<CountingView>(*m_state);
    }

    // The straight pieces sit where the points put them, up to a rigid motion and fakt.
    void piecesSitWhereThePointsPutThem_data() {
        QTest::addColumn<Increments>("increments");
        QTest::addColumn<double>("tolerance");
        QTest::newRow("three points") << kThreePoints << 1e-9;
        // The table keeps feeds to 0.01 mm and angles to 0.01 degrees (about 2e-4 here; the
        // builder itself adds nothing measurable when handed the unrounded values).
        QTest::newRow("arbitrary angles") << kArbitrary << 1e-3;
    }
    void piecesSitWhereThePointsPutThem() {
        QFETCH(Increments, increments);
        QFETCH(double, tolerance);
        const double r = 40, d = 12;
        const Table table = tableOf(increments, r, d);
        BendInput input;
        const int rows = build(table.rows, mainValues(table.fakt, r, d), input, *m_state, *m_view);
        QCOMPARE(rows, int(increments.size()));

        const std::vector<Vec> got = modelPieceEnds(*m_state, rows);
        const std::vector<Vec> expected = pieceEnds(increments, r);
        const double error = shapeError(got, expected, table.fakt);
        QVERIFY2(error < tolerance, qPrintable(QStringLiteral("relative error %1").arg(error)));
        // Distances cannot tell a tube from its mirror image, which every twist turned the
        // wrong way round would give: the model keeps the handedness of the points.
        if (increments.size() >= 4) QCOMPARE(handedness(got), handedness(expected));
    }

    // "Biegerichtung rechts" mirrors every point on a line in x, a 180-degree bend included.
    void bendRightMirrorsTheModel() {
        const Increments points{{100, 0, 0}, {0, 80, 30}, {-100, 0, 0}, {0, 0, 90}};
        Table table = tableOf(points, 30, 10);
        table.rows[1].bw = QStringLiteral("180"); // as typed on the Y-B-C tab
        BendInput plain, right;
        build(table.rows, mainValues(table.fakt, 30, 10), plain, *m_state, *m_view);
        const EngineState left = *m_state;

        init();
        build(table.rows, mainValues(table.fakt, 30, 10, true), right, *m_state, *m_view);
        QCOMPARE(m_state->scene.num_points, left.scene.num_points);
        QCOMPARE(m_state->scene.num_lines, left.scene.num_lines);
        for (int i = 1; i <= left.scene.num_points; ++i) {
            if (i % kRowPoints == 1 || i % kRowPoints == 2) continue; // the two unconnected
            const Vertex& a = left.scene.object_points[i];
            const Vertex& b = m_state->scene.object_points[i];
            QVERIFY(std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.z));
            if (std::fabs(a.x + b.x) > 1e-9 || std::fabs(a.y - b.y) > 1e-9 ||
                std::fabs(a.z - b.z) > 1e-9)
                QFAIL(qPrintable(QStringLiteral("point %1: (%2, %3, %4) vs (%5, %6, %7)")
                                     .arg(i)
                                     .arg(a.x)
                                     .arg(a.y)
                                     .arg(a.z)
                                     .arg(b.x)
                                     .arg(b.y)
                                     .arg(b.z)));
        }
    }

    // A 180-degree bend either way round: the legs run back almost parallel, 2 radius apart.
    void halfTurnIsBuiltAs179point9_data() {
        QTest::addColumn<QString>("bend");
        QTest::addColumn<bool>("bendRight");
        QTest::newRow("180") << QStringLiteral("180") << false;
        QTest::newRow("-180 by bending right") << QStringLiteral("180") << true;
        QTest::newRow("-180 typed") << QStringLiteral("-180") << false;
    }
    void halfTurnIsBuiltAs179point9() {
        QFETCH(QString, bend);
        QFETCH(bool, bendRight);
        const std::vector<RowTexts> rows{
            {QStringLiteral("1"), QStringLiteral("100"), QStringLiteral("0"), bend},
            {QStringLiteral("2"), QStringLiteral("100"), QStringLiteral("0"), QStringLiteral("0")}};
        BendInput input;
        QCOMPARE(build(rows, mainValues(1, 20, 10, bendRight), input, *m_state, *m_view), 2);
        const std::vector<Vec> ends = modelPieceEnds(*m_state, 2);
        // The two legs: start and end of each piece, 100 long, about 40 apart, side by side.
        const double gap = distance(ends[1], ends[2]);
        QVERIFY2(std::fabs(gap - 40) < 0.1, qPrintable(QString::number(gap)));
        QVERIFY(std::fabs(distance(ends[0], ends[3]) - 40) < 0.5);
        for (int i = 1; i <= m_state->scene.num_points; ++i) {
            const Vertex& p = m_state->scene.object_points[i];
            QVERIFY(std::fabs(p.x) < 1e3 && std::fabs(p.y) < 1e3 && std::fabs(p.z) < 1e3);
        }
    }

    // 730 points and 1376 lines a row, a bend of 0 included; 19 frames for a row that starts a
    // model, 17 for one that is appended.
    void countsAndFrames_data() {
        QTest::addColumn<int>("rows");
        QTest::newRow("1") << 1;
        QTest::newRow("2") << 2;
        QTest::newRow("44") << 44;
    }
    void countsAndFrames() {
        QFETCH(int, rows);
        std::vector<RowTexts> table;
        for (int i = 1; i <= rows; ++i)
            table.push_back({QString::number(i), QStringLiteral("40"), QStringLiteral("33,5"),
                             i == rows ? QStringLiteral("0") : QStringLiteral("75")});
        BendInput input;
        QCOMPARE(build(table, mainValues(0.5, 30, 10), input, *m_state, *m_view), rows);
        QCOMPARE(m_state->scene.num_points, rows * 730);
        QCOMPARE(m_state->scene.num_lines, rows * 1376);
        QCOMPARE(m_view->frames, 19 + 17 * (rows - 1));
        for (int i = 1; i <= m_state->scene.num_lines; ++i) {
            const engine::Line l = m_state->scene.line_list[i];
            QVERIFY(l.a >= 0 && l.a <= m_state->scene.num_points && l.b >= 0 &&
                    l.b <= m_state->scene.num_points);
        }
        QCOMPARE(input.zaehler, QString::number(rows));
    }

    // Each frame of a move shows the model where the move takes it, with the axes turned by
    // the move, as if the view moved the model: the builder moves it itself without changing
    // a pixel of the animation.
    void framesOfAMoveAreThoseOfTheViewMovingTheModel() {
        EngineState s;
        MoveCheckingView view(s);
        BendInput input;
        const MainValues main = mainValues(1, 30, 10);
        const auto t = [](const char* text) { return QString::fromLatin1(text); };
        for (const RowTexts& row : {RowTexts{t("1"), t("80"), t("0"), t("90")},
                                    RowTexts{t("2"), t("60"), t("35"), t("70")},
                                    RowTexts{t("3"), t("40"), t("-120"), t("0")}}) {
            const std::optional<BendInput> next = bendInputFor(rowOf(row), main, input);
            QVERIFY(next && add_bend_segment(s, view, *next));
            input = *next;
        }
        QCOMPARE(view.moves, 3 * 6); // two shifts of the feed, the twist, three of the bend
        QCOMPARE(view.different, 0);
    }

    // The tube as data: each move of the build in order, the model's size after it, and the
    // pose that carries the frame the first piece was placed in to where the moves took it.
    void modelLogsEveryMoveWithItsPose() {
        const auto t = [](const char* text) { return QString::fromLatin1(text); };
        const std::vector<RowTexts> texts{{t("1"), t("80"), t("0"), t("90")},
                                          {t("2"), t("60"), t("35"), t("70")},
                                          {t("3"), t("40"), t("-120"), t("0")}};
        std::vector<bend::TubeRow> rows;
        for (const RowTexts& row : texts)
            rows.push_back(rowOf(row));
        const BuiltTube tube = buildTube(rows, mainValues(1, 30, 10));
        QVERIFY(tube.whole);
        QCOMPARE(int(tube.moves.size()), 3 * 6);
        using S = engine::MachineContact::Step;
        const S order[6] = {S::Feed, S::Feed, S::Twist, S::Bend, S::Bend, S::Bend};
        for (int i = 0; i < 18; ++i) {
            QCOMPARE(tube.moves[i].step, order[i % 6]);
            // Pieces are added after the first feed and the second bend move of a row.
            const int row = i / 6, after = i % 6;
            const int points = row * kRowPoints + (after >= 1 ? 54 : 0) + (after >= 5 ? 676 : 0);
            QCOMPARE(tube.moves[i].points, points);
        }
        QCOMPARE(tube.moves.back().points, tube.state.scene.num_points);

        // The first point, placed after the first move at (0, -0, L): before that move it lay
        // at (L, 0, L). The last pose carries it to where the model has it now.
        const double L = tube.moves.front().move.tx * -1;
        const engine::Vertex placed{L, 0, L, 1};
        const engine::Vertex now = engine::transform_vertex(placed, tube.moves.back().pose);
        const engine::Vertex& want = tube.state.scene.object_points[1];
        QVERIFY2(std::fabs(now.x - want.x) + std::fabs(now.y - want.y) + std::fabs(now.z - want.z) <
                     1e-9,
                 qPrintable(QStringLiteral("%1 %2 %3 / %4 %5 %6")
                                .arg(now.x)
                                .arg(now.y)
                                .arg(now.z)
                                .arg(want.x)
                                .arg(want.y)
                                .arg(want.z)));
        QVERIFY(std::fabs(want.x - L) > 1); // the model has really moved since
    }

    // The tube as data places every point once, after the last move; the view's model has
    // been moved move by move. Both must be the same tube to rounding, whatever the rows: a
    // wrong range of points or product order puts whole pieces elsewhere.
    void modelPlacedAtTheEndIsTheModelMovedEachMove_data() {
        const auto t = [](const char* text) { return QString::fromLatin1(text); };
        QTest::addColumn<std::vector<RowTexts>>("rows");
        QTest::newRow("three rows") << std::vector<RowTexts>{{t("1"), t("80"), t("0"), t("90")},
                                                             {t("2"), t("60"), t("35"), t("70")},
                                                             {t("3"), t("40"), t("-120"), t("0")}};
        // "1" starts the model anew: only the moves of the second model place its points.
        QTest::newRow("new model, row left out") << std::vector<RowTexts>{
            {t("1"), t("80"), t("0"), t("90")},    {t("2"), t("60"), t("35"), t("70")},
            {t("1"), t("50"), t("10"), t("45")},   {t("x"), t("50"), t("10"), t("45")},
            {t("2"), t("30"), t("-80"), t("180")}, {t("3"), t("70"), t("15"), t("-30")}};
        std::vector<RowTexts> coil;
        for (int i = 1; i <= 200; ++i)
            coil.push_back({QString::number(i), QString::number(20 + i % 7 * 13),
                            QString::number((i * 37) % 360 - 180), QString::number(10 + i % 17)});
        QTest::newRow("200 rows") << coil;
    }
    void modelPlacedAtTheEndIsTheModelMovedEachMove() {
        QFETCH(std::vector<RowTexts>, rows);
        const MainValues main = mainValues(1, 30, 10);
        std::vector<bend::TubeRow> tubeRows;
        for (const RowTexts& row : rows)
            tubeRows.push_back(rowOf(row));
        const BuiltTube tube = buildTube(tubeRows, main);

        EngineState moved;
        engine::engine_start_view(moved, 2, 2);
        BendInput input;
        for (const bend::TubeRow& row : tubeRows) {
            const std::optional<BendInput> next = bendInputFor(row, main, input);
            if (!next) continue;
            QVERIFY(add_bend_segment(moved, *next));
            input = *next;
        }
        const engine::Scene& a = tube.state.scene;
        const engine::Scene& b = moved.scene;
        QCOMPARE(a.num_points, b.num_points);
        QCOMPARE(a.num_lines, b.num_lines);
        double worst = 0, size = 0;
        for (int i = 1; i <= a.num_points; ++i) {
            const Vertex &p = a.object_points[i], &q = b.object_points[i];
            worst = std::max({worst, std::fabs(p.x - q.x), std::fabs(p.y - q.y),
                              std::fabs(p.z - q.z), std::fabs(p.w - q.w)});
            size = std::max({size, std::fabs(q.x), std::fabs(q.y), std::fabs(q.z)});
        }
        QVERIFY2(worst <= 1e-10 * std::max(size, 1.0),
                 qPrintable(QStringLiteral("%1 apart in a model %2 across").arg(worst).arg(size)));
        for (int i = 1; i <= a.num_lines; ++i)
            QVERIFY(a.line_list[i].a == b.line_list[i].a && a.line_list[i].b == b.line_list[i].b);
        QVERIFY(std::all_of(tube.moves.begin(), tube.moves.end(),
                            [](const TubeMove& m) { return m.made; }));
    }

    // A first row numbered above 1 is appended; a row numbered 0 or 1 starts a new model.
    void counterDecidesNewModelOrAppend_data() {
        QTest::addColumn<QString>("nr");
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("frames");
        QTest::newRow("2 appends") << QStringLiteral("2") << 1460 << 17;
        QTest::newRow("1 starts anew") << QStringLiteral("1") << 730 << 19;
        QTest::newRow("0 starts anew") << QStringLiteral("0") << 730 << 19;
        QTest::newRow("1,5 appends") << QStringLiteral("1,5") << 1460 << 17;
    }
    void counterDecidesNewModelOrAppend() {
        QFETCH(QString, nr);
        QFETCH(int, points);
        QFETCH(int, frames);
        BendInput input;
        const MainValues main = mainValues(1, 20, 10);
        build({{QStringLiteral("1"), QStringLiteral("50"), QStringLiteral("0"),
                QStringLiteral("90")}},
              main, input, *m_state, *m_view);
        m_view->frames = 0;
        build({{nr, QStringLiteral("50"), QStringLiteral("0"), QStringLiteral("90")}}, main, input,
              *m_state, *m_view);
        QCOMPARE(m_state->scene.num_points, points);
        QCOMPARE(m_view->frames, frames);
    }

    // The 45th row, beyond what 16-bit indices held, is built like any other; a row beyond
    // kMaxRows is refused whole, and a new model still fits.
    void fullModelRefusesARow() {
        std::vector<RowTexts> table;
        for (int i = 1; i <= 46; ++i)
            table.push_back({QString::number(i), QStringLiteral("10"), QStringLiteral("0"),
                             QStringLiteral("10")});
        BendInput input;
        QCOMPARE(build(table, mainValues(1, 5, 2), input, *m_state, *m_view), 46);
        QCOMPARE(m_state->scene.num_points, 46 * kRowPoints);
        const engine::Line last = m_state->scene.line_list[m_state->scene.num_lines];
        QCOMPARE(last.a, m_state->scene.num_points); // the last ring's last point, far beyond 32767

        // The rows up to the limit, as points without lines (they cost no frame).
        while (m_state->scene.num_points < kMaxPoints - kRowPoints)
            engine::engine_add_point(*m_state, 0, 0, 0);
        QVERIFY(rowFits(*m_state, false));
        engine::engine_add_point(*m_state, 0, 0, 0);
        QVERIFY(!rowFits(*m_state, false));
        QVERIFY(rowFits(*m_state, true));
        const int points = m_state->scene.num_points, lines = m_state->scene.num_lines;
        QVERIFY(add_bend_segment(*m_state, *m_view, input) == false); // "46" appends: no room
        QCOMPARE(m_state->scene.num_points, points);
        QCOMPARE(m_state->scene.num_lines, lines);
        BendInput first = input;
        first.zaehler = QStringLiteral("1");
        QVERIFY(add_bend_segment(*m_state, *m_view, first));
        QCOMPARE(m_state->scene.num_points, 730);
    }

    // What a row's texts and the main window's values give the builder.
    void readingARow_data() {
        QTest::addColumn<RowTexts>("row");
        QTest::addColumn<bool>("bendRight");
        QTest::addColumn<bool>("twistCcw");
        QTest::addColumn<bool>("built");
        // Expected radius, Durchm, laenge, rotation, Biegung; previous values 7, 8, 9, 1, 2.
        QTest::addColumn<QList<double>>("expected");
        const auto row = [](const char* nr, const char* mzb, const char* vw, const char* bw) {
            return RowTexts{QString::fromUtf8(nr), QString::fromUtf8(mzb), QString::fromUtf8(vw),
                            QString::fromUtf8(bw)};
        };
        QTest::newRow("plain") << row("3", "50,5", "-35,36", "90") << false << false << true
                               << QList<double>{25, 10, 6.3125, -35.36, 90};
        QTest::newRow("bending right") << row("3", "50,5", "-35,36", "90") << true << false << true
                                       << QList<double>{25, 10, -6.3125, -35.36, -90};
        QTest::newRow("twist ccw") << row("3", "50,5", "-35,36", "90") << false << true << true
                                   << QList<double>{25, 10, 6.3125, 35.36, 90};
        QTest::newRow("feed unreadable keeps its value, unnegated")
            << row("3", "x", "10", "20") << true << false << true
            << QList<double>{25, 10, 9, 10, -20};
        QTest::newRow("feed empty") << row("3", "", "10", "20") << false << false << true
                                    << QList<double>{25, 10, 9, 10, 20};
        QTest::newRow("point as decimal separator is not read")
            << row("3", "1.5", "10", "20") << false << false << true
            << QList<double>{25, 10, 9, 10, 20};
        QTest::newRow("twist unreadable")
            << row("3", "50", "", "20") << false << false << false << QList<double>{};
        QTest::newRow("bend unreadable")
            << row("3", "50", "1", "abc") << false << false << false << QList<double>{};
        QTest::newRow("Nr unreadable")
            << row("", "50", "1", "2") << false << false << false << QList<double>{};
    }
    void readingARow() {
        QFETCH(RowTexts, row);
        QFETCH(bool, bendRight);
        QFETCH(bool, twistCcw);
        QFETCH(bool, built);
        QFETCH(QList<double>, expected);
        BendInput previous{7, 8, 9, 1, 2, QStringLiteral("2")};
        const std::optional<BendInput> in =
            bendInputFor(rowOf(row), mainValues(0.25, 100, 40, bendRight, twistCcw), previous);
        QCOMPARE(in.has_value(), built);
        if (!in) return;
        QCOMPARE(in->radius, expected[0]);
        QCOMPARE(in->Durchm, expected[1]);
        QCOMPARE(in->laenge, expected[2]);
        QCOMPARE(in->rotation, expected[3]);
        QCOMPARE(in->Biegung, expected[4]);
        QCOMPARE(in->zaehler, row.nr);
    }

    // Tube data that cannot be read keeps the radius and diameter of the row before.
    void unreadableTubeDataKeepsPreviousValues() {
        MainValues main = mainValues(2, 10, 6);
        main.r = num::TypedNumber(QStringLiteral("zehn")).value();
        main.d = num::TypedNumber(QString()).value();
        const BendInput previous{7, 8, 9, 1, 2, QStringLiteral("1")};
        const auto in = bendInputFor(rowOf({QStringLiteral("2"), QStringLiteral("4"),
                                            QStringLiteral("0"), QStringLiteral("0")}),
                                     main, previous);
        QVERIFY(in);
        QCOMPARE(in->radius, 7.0);
        QCOMPARE(in->Durchm, 8.0);
        QCOMPARE(in->laenge, 4.0);
    }
};

QTEST_GUILESS_MAIN(TstTubeBuilder)
#include "tst_tubebuilder.moc"
