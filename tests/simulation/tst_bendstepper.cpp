// The bend stepper's controls: the number field and the arrows, each change running the real
// step over a working view of five bends on a real database file.
#include "CountingView.h"

#include "platform/Cursor.h"
#include "platform/NumberText.h"
#include "simulation/TubeBuilder.h"
#include "simulation/TubeWalk.h"
#include "simulation/ui/BendStepper.h"
#include "support/TempDatabase.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTest>
#include <memory>

using namespace simulation;

class TstBendStepper : public QObject {
    Q_OBJECT
    support::TempDatabase m_db;
    std::unique_ptr<db::Cursor> m_view;
    std::unique_ptr<engine::EngineState> m_state;
    std::unique_ptr<CountingView> m_port;
    BendInput m_input;
    MainValues m_main;
    std::unique_ptr<BendStepper> m_stepper;
    QStringList m_runs; // the texts the step was run with

    int modelRows() const { return m_state->scene.num_points / kRowPoints; }

  private slots:
    void initTestCase() { num::setUserLocale(QLocale(QLocale::German, QLocale::Germany)); }

    void init() {
        QVERIFY(m_db.make());
        // Rows numbered 1..5: feed 40, twist 30, bend 60 (0 on the last row).
        for (int i = 1; i <= 5; ++i)
            QVERIFY(m_db->exec("insert into Koordinaten (Nr, mzb, vw, bw) values (?, ?, ?, ?)",
                               {i, 40.0, 30.0, i == 5 ? 0.0 : 60.0}));
        m_view = std::make_unique<db::Cursor>(m_db.get());
        QVERIFY(m_view->setTable(QStringLiteral("koordinaten")));
        QVERIFY(m_view->sortBy(QStringLiteral("Nr")));
        m_state = std::make_unique<engine::EngineState>();
        m_port = std::make_unique<CountingView>(*m_state);
        m_input = BendInput{};
        m_main = MainValues{};
        m_main.fakt = 1;
        m_main.r = 20.0;
        m_main.d = 8.0;
        m_stepper = std::make_unique<BendStepper>();
        m_runs.clear();
        m_stepper->setStep([this](const QString& bno) {
            m_runs << bno;
            return step_to_bend(bno, *m_view, m_main, m_input, *m_state, *m_port);
        });
    }
    void cleanup() {
        m_stepper.reset();
        m_view.reset();
        m_db.reset();
    }

    void controls() {
        QCOMPARE(m_stepper->bno()->text(), QStringLiteral("0"));
        QVERIFY(m_stepper->bno()->alignment() & Qt::AlignHCenter);
        QCOMPARE(m_stepper->Command6()->text(), QStringLiteral("<-"));
        QCOMPARE(m_stepper->Command5()->text(), QStringLiteral("->"));
        for (QPushButton* arrow : {m_stepper->Command5(), m_stepper->Command6()}) {
            QVERIFY(arrow->font().bold());
            QCOMPARE(arrow->font().pointSize(), 12);
        }
        QVERIFY(m_runs.isEmpty()); // the first "0" builds nothing
        QCOMPARE(m_port->frames, 0);
    }

    // The arrows count from the number shown and write it in the user's locale; every text the
    // field takes runs the step, the ones the step itself sets included.
    void arrows_data() {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QStringList>("runs");
        QTest::addColumn<QString>("result");
        QTest::newRow("-> from 3") << "3" << true << QStringList{"4"} << "4";
        // No row is numbered 3,5: the walk runs to the end and lands on the last bend.
        QTest::newRow("-> from 2,5") << "2,5" << true << QStringList{"3,5", "5"} << "5";
        // Below 0 the step puts "0" back, the bend the stepper starts on, and builds nothing.
        QTest::newRow("<- at 0") << "0" << false << QStringList{"-1", "0"} << "0";
        QTest::newRow("-> past the last") << "5" << true << QStringList{"6", "5"} << "5";
    }
    void arrows() {
        QFETCH(QString, shown);
        QFETCH(bool, up);
        QFETCH(QStringList, runs);
        QFETCH(QString, result);
        {
            // A number no row has cannot come from the step itself; put it there quietly.
            const QSignalBlocker quiet(m_stepper->bno());
            m_stepper->bno()->setText(shown);
        }
        QTest::mouseClick(up ? m_stepper->Command5() : m_stepper->Command6(), Qt::LeftButton);
        QCOMPARE(m_runs, runs);
        QCOMPARE(m_stepper->bno()->text(), result);
        QCOMPARE(modelRows(), result.toInt());
    }

    // Entering the field selects the number, so typing "12" replaces it one digit at a time:
    // bend 1 is built, then "12" walks past the end and lands on bend 5, built once.
    void typingIntoTheSelectedField() {
        m_stepper->bno()->setText(QStringLiteral("4"));
        QCOMPARE(modelRows(), 4);
        m_runs.clear();
        m_port->frames = 0;
        m_stepper->show();
        QApplication::setActiveWindow(m_stepper.get());
        QVERIFY(QTest::qWaitForWindowActive(m_stepper.get()));
        m_stepper->Command5()->setFocus();
        m_stepper->bno()->setFocus(Qt::TabFocusReason);
        QCOMPARE(m_stepper->bno()->selectedText(), QStringLiteral("4"));
        QTest::keyClicks(m_stepper->bno(), QStringLiteral("12"));
        QCOMPARE(m_runs, (QStringList{"1", "12", "5"}));
        QCOMPARE(m_stepper->bno()->text(), QStringLiteral("5"));
        QCOMPARE(modelRows(), 5);
        QCOMPARE(m_port->frames, 19 + 19 + 4 * 17);
    }
};

QTEST_MAIN(TstBendStepper)
#include "tst_bendstepper.moc"
