// The walks over a working view on a real database file: the whole tube, and the bend stepper.
#include "CountingView.h"

#include "platform/Cursor.h"
#include "platform/Database.h"
#include "platform/NumberText.h"
#include "simulation/TubeBuilder.h"
#include "simulation/TubeWalk.h"
#include "support/TempDatabase.h"

#include <QTest>
#include <algorithm>
#include <memory>

using namespace simulation;

class TstTubeWalk : public QObject {
    Q_OBJECT

    support::TempDatabase m_db;
    std::unique_ptr<db::Cursor> m_view;
    std::unique_ptr<engine::EngineState> m_state;
    std::unique_ptr<CountingView> m_port;
    BendInput m_input;
    MainValues m_main;
    int m_stepperRuns = 0;

    // A table of rows numbered 1..n: feed 40, twist 30, bend 60 (0 on the last row).
    void fill(int rows) {
        for (int i = 1; i <= rows; ++i)
            QVERIFY(m_db->exec("insert into Koordinaten (Nr, mzb, vw, bw) values (?, ?, ?, ?)",
                               {i, 40.0, 30.0, i == rows ? 0.0 : 60.0}));
        QVERIFY(m_view->requery());
        QVERIFY(m_view->sortBy(QStringLiteral("Nr")));
    }

    int modelRows() const { return m_state->scene.num_points / kRowPoints; }

    // Puts a text into the stepper's field as the field does: every change of the text runs
    // the stepper, which may set the text again. Returns what the field ends up showing.
    QString type(const QString& text) {
        std::optional<QString> next = text;
        QString shown;
        while (next && m_stepperRuns < 20) {
            shown = *next;
            ++m_stepperRuns;
            next = step_to_bend(shown, *m_view, m_main, m_input, *m_state, *m_port);
        }
        return shown;
    }

    // The arrows: the number in the field plus or minus one, in the user's locale.
    QString arrow(const QString& shown, int step) {
        return type(num::toText(num::fromText(shown).value() + step));
    }

  private slots:
    void initTestCase() { num::setUserLocale(QLocale(QLocale::German, QLocale::Germany)); }

    void init() {
        QVERIFY(m_db.make());
        m_view = std::make_unique<db::Cursor>(m_db.get());
        QVERIFY(m_view->setTable(QStringLiteral("koordinaten")));
        m_state = std::make_unique<engine::EngineState>();
        m_port = std::make_unique<CountingView>(*m_state);
        m_input = BendInput{};
        m_main = MainValues{};
        m_main.fakt = 1;
        m_main.r = 20.0;
        m_main.d = 8.0;
        m_stepperRuns = 0;
    }

    void showTubeBuildsEveryRowAndEndsOnTheFirst() {
        fill(5);
        QVERIFY(m_view->moveLast());
        const WalkResult walk = show_tube(*m_view, m_main, m_input, *m_state, *m_port);
        QCOMPARE(walk.built, 5);
        QCOMPARE(modelRows(), 5);
        QCOMPARE(m_port->frames, 19 + 4 * 17);
        QCOMPARE(m_view->position(), 0);
        QCOMPARE(m_input.zaehler, QStringLiteral("5"));
        QCOMPARE(m_port->notice, QString());
    }

    // Rows whose Nr, twist or bend is no number are left out, and the view says so.
    void unreadableRowsAreLeftOut() {
        fill(4);
        QVERIFY(m_db->exec("insert into Koordinaten (Nr, mzb, vw, bw) values (2.5, 40, 'x', 10)"));
        QVERIFY(m_db->exec("insert into Koordinaten (Nr, mzb, vw, bw) values (3.5, 40, 0, '')"));
        QVERIFY(m_view->requery());
        QVERIFY(m_view->sortBy(QStringLiteral("Nr")));
        const WalkResult walk = show_tube(*m_view, m_main, m_input, *m_state, *m_port);
        QCOMPARE(walk.built, 4);
        QCOMPARE(walk.unreadable, 2);
        QCOMPARE(modelRows(), 4);
        QCOMPARE(m_port->notice,
                 QStringLiteral("2 Zeilen nicht gezeichnet: Nr, Rotation oder Biegung ist keine "
                                "Zahl."));
    }

    // A coil of 200 rows is built whole, its lines naming points far beyond 16 bits, and the
    // stepper goes to its last bend.
    void coilOfTwoHundredRows() {
        fill(200);
        const WalkResult walk = show_tube(*m_view, m_main, m_input, *m_state, *m_port);
        QCOMPARE(walk.built, 200);
        QVERIFY(!walk.modelFull);
        QCOMPARE(m_state->scene.num_points, 200 * kRowPoints);
        QCOMPARE(m_state->scene.num_lines, 200 * kRowLines);
        int highest = 0;
        for (int i = 1; i <= m_state->scene.num_lines; ++i) {
            const engine::Line l = m_state->scene.line_list[i];
            QVERIFY(l.a >= 0 && l.b >= 0 && l.a <= m_state->scene.num_points &&
                    l.b <= m_state->scene.num_points);
            highest = std::max({highest, l.a, l.b});
        }
        QCOMPARE(highest, 200 * kRowPoints);
        QCOMPARE(m_port->notice, QString());
        QCOMPARE(m_view->position(), 0);

        m_port->frames = 0;
        QCOMPARE(type(QStringLiteral("199")), QStringLiteral("199"));
        QCOMPARE(m_port->frames, 19 + 198 * 17);
        QCOMPARE(m_state->scene.num_points, 199 * kRowPoints);
    }

    // Rows beyond what the model holds: the walk stops before the first of them, the view
    // says why the rest is missing, and the stepper past the end lands on the last bend built.
    void rowBeyondTheModelStopsTheBuild() {
        for (int nr = 2; nr <= 4; ++nr) // from 2 on: appended to the model there
            QVERIFY(m_db->exec("insert into Koordinaten (Nr, mzb, vw, bw) values (?, 40, 30, 60)",
                               {nr}));
        QVERIFY(m_view->requery());
        QVERIFY(m_view->sortBy(QStringLiteral("Nr")));
        // A model all but one row short of the limit, as points without lines.
        while (m_state->scene.num_points < kMaxPoints - kRowPoints)
            engine::engine_add_point(*m_state, 0, 0, 0);
        const WalkResult walk = show_tube(*m_view, m_main, m_input, *m_state, *m_port);
        QCOMPARE(walk.built, 1);
        QVERIFY(walk.modelFull);
        QCOMPARE(m_state->scene.num_points, kMaxPoints);
        QCOMPARE(m_port->notice, QStringLiteral("Es werden nur 1 von 3 Biegungen gezeigt: Das "
                                                "3D-Modell fasst höchstens 1000 Biegungen."));
        QCOMPARE(m_view->position(), 0);
    }

    void emptyViewBuildsNothing() {
        QVERIFY(m_view->moveFirst() || m_view->isEof());
        const WalkResult walk = show_tube(*m_view, m_main, m_input, *m_state, *m_port);
        QCOMPARE(walk.built, 0);
        QCOMPARE(m_port->frames, 0);
        QCOMPARE(m_state->scene.num_points, 0);
        m_input.zaehler = QStringLiteral("7");
        QCOMPARE(type(QStringLiteral("3")), QStringLiteral("7"));
        QCOMPARE(m_port->frames, 0);
    }

    // The stepper on a table of rows numbered 1 to 5: where it starts, what is put into the
    // field, where the field lands, how many rows it rebuilt.
    void stepper_data() {
        // The bend shown before, typed into the field; empty: "3-D Ansicht" showed the whole
        // tube and the field still holds its first "0".
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("input"); // "->", "<-", or a text typed into the field
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("rebuilt");
        QTest::newRow("-> from 3") << "3"
                                   << "->"
                                   << "4" << 4;
        QTest::newRow("-> past the last") << "5"
                                          << "->"
                                          << "5" << 5;
        QTest::newRow("<- below 1") << "1"
                                    << "<-"
                                    << "5" << 5;
        QTest::newRow("<- at 0 after the whole tube") << ""
                                                      << "<-"
                                                      << "5" << 5;
        QTest::newRow("-> from 0 after the whole tube") << ""
                                                        << "->"
                                                        << "1" << 1;
        QTest::newRow("typed 12 after 1") << "1"
                                          << "12"
                                          << "5" << 5;
        QTest::newRow("leading zero matches no row") << "2"
                                                     << "01"
                                                     << "5" << 5;
        QTest::newRow("decimal comma matches no row") << "2"
                                                      << "2,0"
                                                      << "5" << 5;
        QTest::newRow("the bend shown rebuilds nothing") << "3"
                                                         << "3"
                                                         << "3" << 0;
        QTest::newRow("not a number becomes 0, then all") << "3"
                                                          << "abc"
                                                          << "5" << 5;
        QTest::newRow("lower bend rebuilds from the first") << "4"
                                                            << "2"
                                                            << "2" << 2;
    }
    void stepper() {
        QFETCH(QString, start);
        QFETCH(QString, input);
        QFETCH(QString, shown);
        QFETCH(int, rebuilt);
        fill(5);
        QString field = QStringLiteral("0");
        if (start.isEmpty()) {
            show_tube(*m_view, m_main, m_input, *m_state, *m_port); // "3-D Ansicht"
        } else {
            field = type(start);
            QCOMPARE(field, start);
        }
        m_port->frames = 0;
        if (input == QLatin1String("->"))
            field = arrow(field, +1);
        else if (input == QLatin1String("<-"))
            field = arrow(field, -1);
        else
            field = type(input);
        QCOMPARE(field, shown);
        QCOMPARE(m_input.zaehler, shown);
        QCOMPARE(m_port->frames, rebuilt == 0 ? 0 : 19 + 17 * (rebuilt - 1));
        QCOMPARE(modelRows(), shown.toInt());
        // A walk that finds its bend stays on the row after it. One that runs to the end sets
        // the field, and the stepper's run for the new text starts on the first row again.
        if (rebuilt > 0)
            QCOMPARE(m_view->position(), shown == QLatin1String("5") ? 0 : shown.toInt());
    }

    // A negative feed on row 3: its bend overlaps the one before. The view's notice says so
    // while bend 3 is the last one built, and at no other bend.
    void stepperTellsOfOverlapAtThatBendOnly() {
        fill(5);
        QVERIFY(m_db->exec("update Koordinaten set mzb = -12.3 where Nr = 3"));
        QVERIFY(m_view->requery());
        QVERIFY(m_view->sortBy(QStringLiteral("Nr")));
        const QString warning = QStringLiteral("Vorschub negativ: Biegung 3 überschneidet die "
                                               "davor um 12,3 mm, so nicht biegbar.");
        for (const char* bno : {"1", "2", "3", "4", "5", "3", "3", "99"}) {
            const QString shown = type(QLatin1String(bno));
            QCOMPARE(m_port->notice, shown == QLatin1String("3") ? warning : QString());
        }
        type(QStringLiteral("3"));
        show_tube(*m_view, m_main, m_input, *m_state, *m_port); // the whole tube: no bend shown
        QCOMPARE(m_port->notice, QString());
    }
};

QTEST_GUILESS_MAIN(TstTubeWalk)
#include "tst_tubewalk.moc"
