// The calibration window on the offscreen platform: its controls, a test bend typed and
// corrected through them, and "ZURÜCK".
#include "platform/NumberText.h"
#include "support/Keys.h"
#include "support/ScriptedDialogs.h"
#include "workshop/ui/Einstellung.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using support::click;
using support::focus;
using support::typeInto;
using workshop::Einstellung;

// Drives a real calibration window with clicks and keys and checks what it shows, signals and
// reports. For each test and each data row init() builds a new window on the shared
// ScriptedDialogs, which records the messages, and makes it active so that keys reach its fields.
// A test hands over radius and diameter with takeTube_data(), types the material length and the
// bend mark, presses START for the targets and then "Korrektur", whose result leaves through the
// signals correction and mainWindowWanted. The caption helpers look fields up in the grid as a
// user would.
class TstEinstellung : public QObject {
    Q_OBJECT

    ScriptedDialogs m_dialogs; // outlives the window
    std::unique_ptr<Einstellung> m_w;

    // The controls in the row of the caption the user reads, left to right after it.
    QList<QWidget*> besideCaption(const char* caption) const {
        // Without a grid the loop does not run and the function ends in qFatal().
        auto* grid = m_w->findChild<QGridLayout*>();
        for (int i = 0; grid && i < grid->count(); ++i) {
            auto* label = qobject_cast<QLabel*>(grid->itemAt(i)->widget());
            // The caption must match in full. A hidden one is passed over, so a text the user
            // cannot read leads to no controls.
            if (!label || label->text() != QString::fromUtf8(caption) || label->isHidden())
                continue;
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(i, &row, &column, &rows, &columns);
            QList<QWidget*> controls;
            // The search starts to the right of every column the caption spans: at column 0 with a
            // span of 2 it begins at column 2. Empty cells are skipped, and a control spanning
            // several columns would be listed once for each.
            for (int c = column + columns; c < grid->columnCount(); ++c)
                if (QLayoutItem* item = grid->itemAtPosition(row, c)) controls << item->widget();
            return controls;
        }
        // qFatal() ends the whole test program, so no return value is needed after it.
        qFatal("no caption %s", caption);
    }
    bool showsCaption(const char* caption) const {
        // isHidden() asks about the label itself, so a caption still counts as shown while only
        // its window is hidden.
        for (QLabel* label : m_w->findChildren<QLabel*>())
            if (label->text() == QString::fromUtf8(caption) && !label->isHidden()) return true;
        return false;
    }
    QLineEdit* fieldOf(const char* caption) const {
        // value(0) gives null for an empty row, and the cast gives null when the first control is
        // no line edit; both cases end in the message below.
        auto* field = qobject_cast<QLineEdit*>(besideCaption(caption).value(0));
        if (!field) qFatal("no field beside %s", caption);
        return field;
    }

  private slots:
    // The tests type and compare numbers with a decimal comma, such as "681,5", so the locale is
    // set before the first window exists.
    void initTestCase() { num::setUserLocale(QLocale(QLocale::German, QLocale::Germany)); }

    void init() {
        // This drops the messages of the previous test. It is done while no window exists, as
        // cleanup() has already destroyed the last one.
        m_dialogs = ScriptedDialogs();
        m_w = std::make_unique<Einstellung>(m_dialogs);
        m_w->show();
        QApplication::setActiveWindow(m_w.get());
        // The tests read the focus widget and send keys to it, which needs an active window.
        QVERIFY(QTest::qWaitForWindowActive(m_w.get()));
    }
    void cleanup() { m_w.reset(); }

    void layout() {
        QCOMPARE(m_w->windowTitle(), QStringLiteral("Einstellung Maschinendaten"));
        // The arc's length is worked with but neither it nor its caption is shown.
        QVERIFY(m_w->s()->isHidden());
        QVERIFY(!showsCaption("gestr.Länge in mm.:"));
        QVERIFY(m_w->s()->isReadOnly());
        QVERIFY(m_w->sm1()->font().bold());
        QVERIFY(m_w->sm2()->font().bold());
        QCOMPARE(m_w->startButton()->text(), QStringLiteral("START"));
        QCOMPARE(m_w->korrekturButton()->text(), QStringLiteral("Korrektur"));
        QCOMPARE(m_w->zurueckButton()->text(), QStringLiteral("ZURÜCK"));
    }

    // The worked test bend, typed: targets, measured legs, correction.
    void testBendThroughTheWindow() {
        // Every field is found by the caption beside it, as the user finds it.
        m_w->takeTube_data(QStringLiteral("50"), QStringLiteral("20"));
        // Radius comes first in takeTube_data() and diameter second; swapped arguments would show
        // here.
        QCOMPARE(fieldOf("Biegeradius (neutrale Fase) in mm.:")->text(), QStringLiteral("50"));
        QCOMPARE(fieldOf("Rohrdurchmesser in mm.:")->text(), QStringLiteral("20"));
        typeInto(fieldOf("Ausgangslänge Material in mm.:"), QStringLiteral("1000"));
        typeInto(fieldOf("Start Biegung bei Markierung mm.:"), QStringLiteral("300"));
        click(m_w->startButton());
        QVERIFY(showsCaption("Soll-Maße nach Biegung 90° in mm.:"));
        const QList<QWidget*> leg1 = besideCaption("Länge Maß 1 aussen-aussen in mm.:");
        const QList<QWidget*> leg2 = besideCaption("Länge Maß 2 aussen-aussen in mm.:");
        // Each row holds the target on the left and the measured value on the right.
        QCOMPARE(leg1, (QList<QWidget*>{m_w->sm1(), m_w->im1()}));
        QCOMPARE(leg2, (QList<QWidget*>{m_w->sm2(), m_w->im2()}));
        // The targets fit a 90° bend measured to the outside: 300 + 50 + 20/2 = 360 for leg 1. The
        // arc takes 50 · π/2 = 78.54, so leg 2 is 1000 - 300 - 78.54 + 60 = 681.46, shown as
        // 681,5.
        QCOMPARE(m_w->sm1()->text(), QStringLiteral("360"));
        QCOMPARE(m_w->sm2()->text(), QStringLiteral("681,5"));
        QCOMPARE(m_w->im1()->text(), QStringLiteral("0"));
        QCOMPARE(m_w->im2()->text(), QStringLiteral("0"));

        // Entering a measured field selects its "0": what is typed replaces it.
        click(m_w->im1());
        QCOMPARE(m_w->im1()->selectedText(), QStringLiteral("0"));
        support::type(QStringLiteral("362"));
        support::tab();
        // Tab leads straight from one measured field to the next, without a stop at a target.
        QCOMPARE(focus(), m_w->im2());
        QCOMPARE(m_w->im2()->selectedText(), QStringLiteral("0"));
        support::type(QStringLiteral("690"));

        // A spy records only signals emitted after it is created, so both come before the click.
        QSignalSpy correction(m_w.get(), &Einstellung::correction);
        QSignalSpy mainWanted(m_w.get(), &Einstellung::mainWindowWanted);
        click(m_w->korrekturButton());
        QCOMPARE(correction.count(), 1);
        // The measured leg 1 gives the radius back: 362 - 300 - 20/2 = 52.
        QCOMPARE(correction[0][0].toString(), QStringLiteral("52"));
        QCOMPARE(correction[0][1].toString(), QStringLiteral("1,47"));
        QCOMPARE(m_dialogs.told(),
                 QStringList{QStringLiteral("Biegeradius Ist = 52 Materialstreckung = 1,47 %")});
        QCOMPARE(m_dialogs.calls[0].caption, QStringLiteral("Torvelin"));
        QCOMPARE(m_dialogs.calls[0].icon, widgets::MessageIcon::Information);
        // A successful correction hides the window and asks for the main window once.
        QVERIFY(!m_w->isVisible());
        QCOMPARE(mainWanted.count(), 1);

        // Hidden, it keeps what it showed.
        m_w->show();
        QCOMPARE(m_w->sm2()->text(), QStringLiteral("681,5"));
        QCOMPARE(m_w->im2()->text(), QStringLiteral("690"));
        QCOMPARE(m_w->am()->text(), QStringLiteral("1000"));
    }

    // START with a measure of the piece left empty names what is missing, computes nothing
    // and puts the cursor into the first empty field.
    void startNamesEmptyMeasures() {
        m_w->takeTube_data(QStringLiteral("50"), QStringLiteral("20"));
        typeInto(fieldOf("Ausgangslänge Material in mm.:"), QStringLiteral("1000"));
        click(m_w->startButton());
        QCOMPARE(m_dialogs.told(),
                 QStringList{QStringLiteral("Für die Soll-Maße fehlt: „Start Biegung bei "
                                            "Markierung“.\nEs wurden keine Soll-Maße berechnet.")});
        // The measured field is empty too: its "0" is written by a START that succeeds, not by a
        // refused one.
        QCOMPARE(m_w->sm1()->text(), QString());
        QCOMPARE(m_w->im1()->text(), QString());
        QCOMPARE(focus(), fieldOf("Start Biegung bei Markierung mm.:"));
        // Filling the gap is enough; the same window then computes without being reopened.
        typeInto(fieldOf("Start Biegung bei Markierung mm.:"), QStringLiteral("300"));
        click(m_w->startButton());
        QCOMPARE(m_w->sm1()->text(), QStringLiteral("360"));
    }

    // "Korrektur" without targets (START not pressed) or with a measured leg 1 that is no
    // number would empty the main window's bend radius: nothing is handed on, the window
    // stays open and says what is missing.
    void correctionWithoutRadiusChangesNothing_data() {
        QTest::addColumn<bool>("started");
        QTest::addColumn<QString>("measured1");
        QTest::addColumn<QString>("told");
        // Each text is only a part of the message, as the test looks it up with contains().
        QTest::newRow("before START") << false << "362"
                                      << "Zuerst „START“ drücken";
        QTest::newRow("leg 1 no number") << true << "x"
                                         << "Länge Maß 1: „x“ ist keine Zahl.";
        QTest::newRow("leg 1 empty") << true << ""
                                     << "„Länge Maß 1“ müssen Zahlen sein";
    }
    void correctionWithoutRadiusChangesNothing() {
        QFETCH(bool, started);
        QFETCH(QString, measured1);
        QFETCH(QString, told);
        m_w->takeTube_data(QStringLiteral("50"), QStringLiteral("20"));
        typeInto(m_w->am(), QStringLiteral("1000"));
        typeInto(m_w->sb(), QStringLiteral("300"));
        // Without START the measured fields have no "0" yet, and the targets are still empty.
        if (started) click(m_w->startButton());
        typeInto(m_w->im1(), measured1);
        // Typing an empty text cannot replace the "0" that START wrote, so a key press has to
        // remove it.
        if (measured1.isEmpty()) QTest::keyClick(m_w->im1(), Qt::Key_Backspace); // "0" gone
        typeInto(m_w->im2(), QStringLiteral("690"));

        QSignalSpy correction(m_w.get(), &Einstellung::correction);
        QSignalSpy mainWanted(m_w.get(), &Einstellung::mainWindowWanted);
        click(m_w->korrekturButton());
        QCOMPARE(correction.count(), 0);
        QCOMPARE(mainWanted.count(), 0);
        QVERIFY(m_w->isVisible());
        QCOMPARE(m_w->r()->text(), QStringLiteral("50"));
        // A failed QCOMPARE leaves the test, so calls[0] below is read only when exactly one
        // message was recorded.
        QCOMPARE(m_dialogs.calls.size(), 1);
        QVERIFY2(m_dialogs.told().value(0).contains(told), qPrintable(m_dialogs.told().value(0)));
        QCOMPARE(m_dialogs.calls[0].icon, widgets::MessageIcon::Warning);
    }

    void zurueckClosesWithoutAChange() {
        m_w->takeTube_data(QStringLiteral("50"), QStringLiteral("20"));
        QSignalSpy correction(m_w.get(), &Einstellung::correction);
        // No START came before, so leaving must work with the length and mark still empty, and
        // without a message.
        click(m_w->zurueckButton());
        QVERIFY(!m_w->isVisible());
        QCOMPARE(correction.count(), 0);
        QVERIFY(m_dialogs.calls.isEmpty());
        QCOMPARE(m_w->r()->text(), QStringLiteral("50"));
    }
};

QTEST_MAIN(TstEinstellung)
#include "tst_einstellung.moc"
