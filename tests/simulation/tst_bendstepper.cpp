// The bend stepper's controls: the number field, the arrows, and the step run on every change.
#include "platform/NumberText.h"
#include "simulation/ui/BendStepper.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

using simulation::BendStepper;

class TstBendStepper : public QObject {
    Q_OBJECT
    std::unique_ptr<BendStepper> m_stepper;
    QStringList m_runs; // the texts the step was run with

  private slots:
    void initTestCase() { num::setUserLocale(QLocale(QLocale::German, QLocale::Germany)); }

    void init() {
        m_stepper = std::make_unique<BendStepper>();
        m_runs.clear();
        // A step like the real one: below 0 becomes "0"; 9 and above land on 5 (the last row).
        m_stepper->set_step([this](const QString& bno) -> std::optional<QString> {
            m_runs << bno;
            const std::optional<double> n = num::fromText(bno);
            if (!n || *n < 0) return QStringLiteral("0");
            if (*n >= 9) return QStringLiteral("5");
            return std::nullopt;
        });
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
    }

    // The arrows count from the number shown and write it in the user's locale; every text the
    // field takes runs the step, the ones the step itself sets included.
    void arrows_data() {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QStringList>("runs");
        QTest::addColumn<QString>("result");
        QTest::newRow("-> from 3") << "3" << true << QStringList{"4"} << "4";
        QTest::newRow("-> from 2,5") << "2,5" << true << QStringList{"3,5"} << "3,5";
        QTest::newRow("<- at 0") << "0" << false << QStringList{"-1", "0"} << "0";
        QTest::newRow("-> past the last") << "8" << true << QStringList{"9", "5"} << "5";
    }
    void arrows() {
        QFETCH(QString, shown);
        QFETCH(bool, up);
        QFETCH(QStringList, runs);
        QFETCH(QString, result);
        m_stepper->bno()->setText(shown);
        m_runs.clear();
        QTest::mouseClick(up ? m_stepper->Command5() : m_stepper->Command6(), Qt::LeftButton);
        QCOMPARE(m_runs, runs);
        QCOMPARE(m_stepper->bno()->text(), result);
    }

    // Entering the field selects the number, so typing "12" replaces it, one digit at a time.
    void typingIntoTheSelectedField() {
        m_stepper->bno()->setText(QStringLiteral("4"));
        m_runs.clear();
        m_stepper->show();
        QApplication::setActiveWindow(m_stepper.get());
        QVERIFY(QTest::qWaitForWindowActive(m_stepper.get()));
        m_stepper->Command5()->setFocus();
        m_stepper->bno()->setFocus(Qt::TabFocusReason);
        QCOMPARE(m_stepper->bno()->selectedText(), QStringLiteral("4"));
        QTest::keyClicks(m_stepper->bno(), QStringLiteral("12"));
        QCOMPARE(m_runs, (QStringList{"1", "12", "5"}));
        QCOMPARE(m_stepper->bno()->text(), QStringLiteral("5"));
    }
};

QTEST_MAIN(TstBendStepper)
#include "tst_bendstepper.moc"
