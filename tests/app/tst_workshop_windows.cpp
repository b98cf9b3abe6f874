// The machine and calibration windows as the program wires them: lifetimes, the outline in
// the 3D view, and the calibration's way into the main window's tube data.
#include "app/Windows.h"
#include "bend/Store.h"
#include "bend/ui/Erfass.h"
#include "engine/ui/Form1.h"
#include "platform/Database.h"
#include "platform/NumberText.h"
#include "platform/widgets/CursorTableModel.h"
#include "simulation/ContactCheck.h"
#include "simulation/ui/BendStepper.h"
#include "support/Keys.h"
#include "support/ScriptedDialogs.h"
#include "support/Sql.h"
#include "support/TempDatabase.h"
#include "workshop/JobStore.h"
#include "workshop/ui/Einstellung.h"
#include "workshop/ui/Maschine.h"
#include "workshop/ui/Rueckfederung.h"
#include "workshop/ui/WorksheetPreview.h"

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <array>
#include <memory>
#include <vector>

class TstWorkshopWindows : public QObject {
    Q_OBJECT
    support::TempDatabase m_db;
    std::unique_ptr<ScriptedDialogs> m_dialogs; // every window's dialogs; outlives them
    std::unique_ptr<app::Windows> m_windows;

    bend::Erfass& erfass() { return m_windows->mainWindow(); }
    QAction* menu(const char* name) {
        auto* action = erfass().findChild<QAction*>(QLatin1String(name));
        if (!action) qFatal("no menu item %s", name);
        return action;
    }
    engine::Form1& openView() {
        menu("menuAnsicht")->trigger();
        return *m_windows->view();
    }
    // Windows that close themselves go at the next turn of the event loop.
    static void settle() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    void typeTubeData(const QString& radius, const QString& diameter) {
        erfass().activateWindow();
        support::typeAndLeave(erfass().findChild<QLineEdit*>(QStringLiteral("r")), radius);
        support::typeAndLeave(erfass().findChild<QLineEdit*>(QStringLiteral("d")), diameter);
    }
    static int redPixels(const QImage& frame) {
        int n = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                n += frame.pixel(x, y) == engine::kContactPen;
        return n;
    }
    static QString contactLine() { return QStringLiteral("Achtung: Kollision mit der Maschine B"); }
    // A role of the Nr cell of the bending grid's row whose Nr shows `nr`.
    QVariant gridMark(const QString& nr, int role) {
        auto* grid = erfass().findChild<QTableView*>(QStringLiteral("gridBiegedaten"));
        auto* model = qobject_cast<widgets::CursorTableModel*>(grid->model());
        int column = 0;
        while (column < model->columnCount() && model->columnName(column) != QLatin1String("Nr"))
            ++column;
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, column).data().toString() == nr)
                return model->index(row, column).data(role);
        return QStringLiteral("no row %1").arg(nr);
    }
    // The value of one column in every row of the worksheet shown now.
    QStringList printed(const QString& column) const {
        QStringList out;
        for (const report::Item& item : m_windows->worksheet()->layout().items)
            if (item.band == report::Band::Detail && item.column == column) out << item.text;
        return out;
    }
    static int yellowPixels(const QImage& frame) {
        int n = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                n += frame.pixel(x, y) == qRgb(255, 255, 0);
        return n;
    }

    // Points as increments in the working table, numbered from 1.
    void enterTube(const std::vector<std::array<double, 3>>& points) {
        for (int i = 0; i < static_cast<int>(points.size()); ++i)
            QVERIFY(m_db->exec("insert into Koordinaten (Nr, X, Y, Z) values (?, ?, ?, ?)",
                               {i + 1, points[i][0], points[i][1], points[i][2]}));
        QVERIFY(erfass().workingView()->requery());
    }

  private slots:
    void initTestCase() { num::setUserLocale(QLocale(QLocale::German, QLocale::Germany)); }

    void init() {
        QVERIFY(m_db.make());
        QVERIFY(m_db->exec("insert into Maschine (name) values ('A'), ('B')"));
        QVERIFY(m_db->exec("update Maschine set p1x = 0, p1y = 0, p1z = 0, p2x = 0, p2y = 0, "
                           "p2z = 0, p3x = 0, p3y = 0, p3z = 0, p4x = 0, p4y = 0, p4z = 0, "
                           "p5x = 0, p5y = 0, p5z = 0, p6x = 0, p6y = 0, p6z = 0, p7x = 0, "
                           "p7y = 0, p7z = 0, p8x = 0, p8y = 0, p8z = 0 where name = 'A'"));
        QVERIFY(m_db->exec("update Maschine set p1x = -800, p1z = 300, p2x = 200, p2z = 300, "
                           "p3x = 200, p3z = -600, p4x = -800, p4z = -600, "
                           "p5x = -800, p5y = 400, p5z = 300, p6x = 200, p6y = 400, p6z = 300, "
                           "p7x = 200, p7y = 400, p7z = -600, p8x = -800, p8y = 400, "
                           "p8z = -600, p1y = 0, p2y = 0, p3y = 0, p4y = 0 where name = 'B'"));
        m_dialogs = std::make_unique<ScriptedDialogs>();
        m_windows = std::make_unique<app::Windows>(m_db.get(), m_dialogs.get());
        m_windows->start();
        QVERIFY(QTest::qWaitForWindowExposed(&erfass()));
    }
    void cleanup() {
        m_windows.reset();
        m_dialogs.reset();
        m_db.reset();
    }

    // Made on the first "bearbeiten/auswählen", kept by "OK", made afresh after closing.
    void machineWindowLifetime() {
        engine::Form1& view = openView();
        QVERIFY(!m_windows->machineWindow());
        view.actionEditMachine()->trigger();
        QPointer<workshop::maschine> first = m_windows->machineWindow();
        QVERIFY(first && first->isVisible());
        QVERIFY(!view.findChild<workshop::maschine*>()); // not a child of the 3D view

        first->view()->moveTo(1);
        support::click(first->okButton());
        settle();
        QVERIFY(first && first->isHidden());
        view.actionEditMachine()->trigger();
        QCOMPARE(m_windows->machineWindow(), first.data());
        QCOMPARE(first->masch()->text(), QStringLiteral("B")); // still on its row

        first->close(); // the title bar
        settle();
        QVERIFY(!first);
        QVERIFY(!m_windows->machineWindow());
        view.actionEditMachine()->trigger();
        QVERIFY(m_windows->machineWindow());
        QCOMPARE(m_windows->machineWindow()->masch()->text(), QStringLiteral("A"));
    }

    // The machine chosen with "OK" is this station's machine after a restart: its outline is
    // built at the start, and the first "berechnen" checks the tube against it without the
    // machine window. A machine no longer whole is not taken at the start.
    void chosenMachineSurvivesARestart() {
        engine::Form1& view = openView();
        view.actionEditMachine()->trigger();
        m_windows->machineWindow()->view()->moveTo(1); // B
        support::click(m_windows->machineWindow()->okButton());
        QCOMPARE(workshop::readChosenMachine(m_windows->settingsFile()), QStringLiteral("B"));

        const auto restart = [this] {
            m_windows.reset();
            m_windows = std::make_unique<app::Windows>(m_db.get(), m_dialogs.get());
            m_windows->start();
            QVERIFY(QTest::qWaitForWindowExposed(&erfass()));
        };
        restart();
        QVERIFY(!m_windows->machineWindow());
        QCOMPARE(m_windows->engine().overlays.machine_points[2].x, -80.0); // P1 of B at fakt 0.1
        enterTube({{100, 0, 0}, {0, 100, 0}, {0, 0, -100}, {100, 0, 0}});
        erfass().document().setTubeData(QStringLiteral("20"), QStringLiteral("10"),
                                        QStringLiteral("0"));
        erfass().compute_bending_table();
        QCOMPARE(m_windows->contacts().bends.size(), std::size_t(3));
        QCOMPARE(m_windows->contacts().bends[0].nr, QStringLiteral("2"));

        QVERIFY(m_db->exec("update Maschine set p4z = null where name = 'B'"));
        restart();
        QCOMPARE(m_windows->engine().overlays.machine_points[2].x, 0.0);
        erfass().compute_bending_table();
        QVERIFY(m_windows->contacts().bends.empty());
    }

    // "OK" on the all-zero box with the main window's tube: the outline rests on the tube's end.
    void okPutsTheOutlineIntoTheView() {
        typeTubeData(QStringLiteral("50"), QStringLiteral("20")); // fakt is 0.1 at start
        engine::Form1& view = openView();
        view.actionEditMachine()->trigger();
        support::click(m_windows->machineWindow()->okButton());

        QVERIFY(view.isVisible());
        QVERIFY(m_windows->machineWindow()->isHidden());
        // A box without volume is not checked against, and the view says why.
        QVERIFY2(view.notice()->text().startsWith(u"Keine Kollisionsprüfung: Die Maschine hat "
                                                  u"keinen Rauminhalt"),
                 qPrintable(view.notice()->text()));
        const engine::EngineState& s = m_windows->engine();
        for (int k = 1; k <= 8; ++k) {
            const engine::Vertex& p = s.overlays.machine_points[k + 1];
            QCOMPARE(p.x, 0.0);
            QCOMPARE(p.y, k <= 3 ? 1.0 : 2.0);
            QCOMPARE(p.z, -5.0);
            QCOMPARE(p.w, 1.0);
        }
    }

    // The outline of a large box in the picture, off and on again through the menu entry.
    void showMachineSwitchesTheYellowOutline() {
        typeTubeData(QStringLiteral("50"), QStringLiteral("20"));
        engine::Form1& view = openView();
        QAction* show = view.actionShowMachine();
        QVERIFY(show->isCheckable() && show->isChecked()); // on from the start
        view.actionEditMachine()->trigger();
        m_windows->machineWindow()->view()->moveTo(1);
        support::click(m_windows->machineWindow()->okButton());
        view.engine_render();
        const QImage shown = m_windows->engine().picture.back_buffer.copy();
        QVERIFY(yellowPixels(shown) > 100);

        show->trigger();
        QVERIFY(!show->isChecked());
        QVERIFY(!m_windows->engine().view.show_machine);
        QCOMPARE(yellowPixels(m_windows->engine().picture.back_buffer), 0); // drawn at once

        show->trigger();
        QVERIFY(show->isChecked());
        QVERIFY(m_windows->engine().picture.back_buffer == shown);
    }

    // "OK" draws the chosen machine at once; the outline then follows the display factor of a
    // new computation and a new diameter, without another "OK".
    void outlineShowsAtOnceAndFollowsTheJob() {
        typeTubeData(QStringLiteral("50"), QStringLiteral("20")); // fakt is 0.1 at start
        engine::Form1& view = openView();
        view.actionEditMachine()->trigger();
        m_windows->machineWindow()->view()->moveTo(1);
        support::click(m_windows->machineWindow()->okButton());
        QVERIFY(yellowPixels(m_windows->engine().picture.back_buffer) >
                100); // no later frame needed
        const engine::EngineState& s = m_windows->engine();
        QCOMPARE(s.overlays.machine_points[2].x, -80.0);

        enterTube({{100, 0, 0}, {0, 100, 0}});
        erfass().compute_bending_table(); // fakt = 250 / 100
        QCOMPARE(m_windows->document().fakt(), 2.5);
        QCOMPARE(s.overlays.machine_points[2].x, -2000.0);
        typeTubeData(QStringLiteral("50"), QStringLiteral("40"));
        QCOMPARE(s.overlays.machine_points[2].y, 2.5 * 20);
    }

    // A tube whose third piece turns up into machine B: the view tells the bend while it is
    // built and draws its lines red, the bending grid marks its Nr, the worksheet warns under
    // its block. With the outline switched off nothing is checked or marked.
    void aTubeThatHitsTheMachineIsMarkedEverywhere() {
        enterTube({{100, 0, 0}, {0, 100, 0}, {0, 0, -100}, {100, 0, 0}});
        erfass().document().setTubeData(QStringLiteral("20"), QStringLiteral("10"),
                                        QStringLiteral("0"));
        erfass().compute_bending_table();
        engine::Form1& view = openView();
        view.actionEditMachine()->trigger();
        m_windows->machineWindow()->view()->moveTo(1); // B, a big box above the bending plane
        support::click(m_windows->machineWindow()->okButton());

        // The second twist turns the first piece up into the box at once; the pieces after
        // stay in it.
        const std::vector<simulation::BendContact>& bends = m_windows->contacts().bends;
        QCOMPARE(bends.size(), std::size_t(3));
        QCOMPARE(bends[0].nr, QStringLiteral("2"));
        QVERIFY2(bends[0].notice.startsWith(
                     u"Kollision: Biegung 2 trifft die Maschine beim Verdrehen ab 0° ("),
                 qPrintable(bends[0].notice));
        QVERIFY(bends[0].otherWayFree); // turned the other way, the piece goes down, not up

        m_windows->show_tube();
        QVERIFY2(view.notice()->text().startsWith(bends[0].notice),
                 qPrintable(view.notice()->text()));
        QVERIFY(redPixels(m_windows->engine().picture.back_buffer) > 100);
        // The stepper tells of the bend it shows, also when it takes a kept model up to it.
        QLineEdit* bno = m_windows->stepper()->bno();
        bno->setText(QStringLiteral("1"));
        QVERIFY(!view.notice()->text().contains(u"Kollision"));
        QCOMPARE(redPixels(m_windows->engine().picture.back_buffer), 0);
        bno->setText(QStringLiteral("3"));
        QVERIFY2(view.notice()->text().startsWith(bends[1].notice),
                 qPrintable(view.notice()->text()));
        bno->setText(QStringLiteral("2"));
        QVERIFY2(view.notice()->text().startsWith(bends[0].notice),
                 qPrintable(view.notice()->text()));
        QCOMPARE(gridMark(QStringLiteral("2"), Qt::ForegroundRole), QVariant(QColor(Qt::red)));
        QVERIFY(gridMark(QStringLiteral("2"), Qt::ToolTipRole).toString().contains(u"frei"));
        QCOMPARE(gridMark(QStringLiteral("1"), Qt::ForegroundRole), QVariant());

        menu("menuDruck")->trigger();
        QVERIFY(m_windows->worksheet());
        const QStringList warnings = printed(QStringLiteral("Warnungen"));
        QCOMPARE(warnings, QStringList({QString(), contactLine(), contactLine(), contactLine()}));

        // New tube data make the marks wrong until the next computation checks again: the
        // whole grid is grey then.
        typeTubeData(QStringLiteral("20"), QStringLiteral("10"));
        QCOMPARE(gridMark(QStringLiteral("2"), Qt::ForegroundRole), QVariant(QColor(Qt::gray)));
        erfass().compute_bending_table();
        QCOMPARE(gridMark(QStringLiteral("2"), Qt::ForegroundRole), QVariant(QColor(Qt::red)));

        view.actionShowMachine()->trigger(); // off: nothing checked, nothing marked
        QCOMPARE(redPixels(m_windows->engine().picture.back_buffer), 0);
        QVERIFY(m_windows->contacts().bends.empty());
        QCOMPARE(gridMark(QStringLiteral("2"), Qt::ForegroundRole), QVariant());
        m_windows->show_tube();
        QVERIFY(!view.notice()->text().contains(u"Kollision"));
        menu("menuDruck")->trigger();
        QVERIFY(printed(QStringLiteral("Warnungen")).isEmpty());
    }

    // The notice over the picture says what the check of the tube shown finds, whatever
    // changed the check: "OK" on a machine, "zeige Maschine", a computation, a step, a new
    // scene. Several colliding bends are all named, the line wraps inside the picture, and its
    // tooltip holds each bend's whole line.
    void noticeFollowsWhatIsChecked() {
        // C: the box of B, lifted far above the tube.
        QVERIFY(m_db->exec("insert into Maschine (name) values ('C')"));
        QVERIFY(m_db->exec("update Maschine set p1x = -800, p1z = 300, p2x = 200, p2z = 300, "
                           "p3x = 200, p3z = -600, p4x = -800, p4z = -600, "
                           "p5x = -800, p5y = 5400, p5z = 300, p6x = 200, p6y = 5400, p6z = 300, "
                           "p7x = 200, p7y = 5400, p7z = -600, p8x = -800, p8y = 5400, "
                           "p8z = -600, p1y = 5000, p2y = 5000, p3y = 5000, p4y = 5000 "
                           "where name = 'C'"));
        enterTube({{100, 0, 0}, {0, 100, 0}, {0, 0, -100}, {100, 0, 0}});
        erfass().document().setTubeData(QStringLiteral("20"), QStringLiteral("10"),
                                        QStringLiteral("0"));
        erfass().compute_bending_table();
        engine::Form1& view = openView();
        QLabel* notice = view.notice();
        const auto says = [notice] { return notice->isVisible() ? notice->text() : QString(); };
        const auto choose = [this, &view](int row) {
            view.actionEditMachine()->trigger();
            m_windows->machineWindow()->view()->moveTo(row);
            support::click(m_windows->machineWindow()->okButton());
        };
        QVERIFY(!says().contains(u"Kollision"));

        choose(1); // B: the tube shown turns red, and the line says why
        const std::vector<simulation::BendContact> bends = m_windows->contacts().bends;
        QCOMPARE(bends.size(), std::size_t(3));
        QVERIFY(redPixels(m_windows->engine().picture.back_buffer) > 100);
        QVERIFY2(says().startsWith(bends[0].notice), qPrintable(says()));
        QVERIFY2(says().endsWith(QStringLiteral("Weitere Biegungen mit Kollision: %1, %2.")
                                     .arg(bends[1].nr, bends[2].nr)),
                 qPrintable(says()));
        // Never cut: the line wraps within the picture, as high as its text needs.
        const QFontMetrics metrics(notice->font());
        const QRect needed = notice->wordWrap()
                                 ? metrics.boundingRect(QRect(0, 0, notice->width(), 100000),
                                                        Qt::TextWordWrap, says())
                                 : metrics.boundingRect(says());
        QVERIFY(needed.width() <= notice->width() && needed.height() <= notice->height());
        QVERIFY(notice->geometry().right() <= view.Picture1()->geometry().right());
        for (const simulation::BendContact& bend : bends)
            QVERIFY2(notice->toolTip().contains(bend.notice), qPrintable(notice->toolTip()));

        view.actionShowMachine()->trigger(); // off: no red, no word of a collision
        QCOMPARE(redPixels(m_windows->engine().picture.back_buffer), 0);
        QVERIFY2(!says().contains(u"Kollision"), qPrintable(says()));
        view.actionShowMachine()->trigger(); // on again
        QVERIFY(says().startsWith(bends[0].notice));

        choose(2); // C, far above: free
        QCOMPARE(redPixels(m_windows->engine().picture.back_buffer), 0);
        QVERIFY2(!says().contains(u"Kollision"), qPrintable(says()));
        choose(1);
        QVERIFY(says().startsWith(bends[0].notice));

        // A step speaks of the bend it shows.
        QLineEdit* bno = m_windows->stepper()->bno();
        bno->setText(QStringLiteral("1"));
        QVERIFY2(!says().contains(u"Kollision"), qPrintable(says()));
        bno->setText(bends[1].nr);
        QCOMPARE(says(), bends[1].notice);

        // New tube data: the check no longer holds until the next computation checks again.
        erfass().document().setRadiusText(QStringLiteral("25"));
        QVERIFY2(!says().contains(u"Kollision"), qPrintable(says()));
        erfass().compute_bending_table();
        QString expected;
        for (const simulation::BendContact& bend : m_windows->contacts().bends)
            if (bend.nr == bends[1].nr) expected = bend.notice;
        QVERIFY(!expected.isEmpty());
        QCOMPARE(says(), expected);

        // A new scene holds no tube of the job: nothing to say, even after another "OK".
        view.actionNew()->trigger();
        QVERIFY(!says().contains(u"Kollision"));
        choose(1);
        QVERIFY2(!says().contains(u"Kollision"), qPrintable(says()));
    }

    // "&?", the test bend, "Korrektur" into the main window, and "&?" again.
    // A corner that is no number is framed red and named; "OK" builds no outline from it.
    void machineCornerThatIsNoNumberIsRefused() {
        typeTubeData(QStringLiteral("50"), QStringLiteral("20"));
        engine::Form1& view = openView();
        view.actionEditMachine()->trigger();
        workshop::maschine* machine = m_windows->machineWindow();
        QLineEdit* corner = machine->cornerField(3, 1);
        support::typeInto(corner, QStringLiteral("1O"));
        QVERIFY(corner->property("notANumber").toBool());
        auto* line = machine->findChild<QLabel*>(QStringLiteral("fieldStatus"));
        QVERIFY(line && line->isVisible());
        QVERIFY2(line->text().startsWith(QStringLiteral("P3 Y: „1O“ ist keine Zahl.")),
                 qPrintable(line->text()));
        QSignalSpy outline(machine, &workshop::maschine::okPressed); // the outline's build
        support::click(machine->okButton());
        QVERIFY(machine->isVisible()); // refused: the window stays, no outline
        QCOMPARE(QApplication::focusWidget(), corner);
        QCOMPARE(outline.count(), 0);
        support::typeInto(corner, QStringLiteral("10"));
        QVERIFY(!line->isVisible());
        support::click(machine->okButton());
        settle();
        QVERIFY(machine->isHidden());
        QCOMPARE(outline.count(), 1);
    }

    // The calibration's fields say when they hold no number, START and "Korrektur" refuse
    // them, and a correction no tube can have is refused: the job keeps its tube data.
    void calibrationRefusesWhatNoTubeCanBe() {
        typeTubeData(QStringLiteral("50"), QStringLiteral("25"));
        support::click(erfass().findChild<QPushButton*>(QStringLiteral("kalibrieren")));
        workshop::Einstellung* w = m_windows->calibrationWindow();
        QVERIFY(w && w->isVisible());
        support::typeAndLeave(w->am(), QStringLiteral("1OOO")); // letters O, not zeros
        support::typeAndLeave(w->sb(), QStringLiteral("300"));
        QVERIFY(w->am()->property("notANumber").toBool());
        QCOMPARE(w->fieldStatus(),
                 QStringLiteral("Ausgangslänge Material: „1OOO“ ist keine Zahl."));
        support::click(w->startButton());
        QCOMPARE(w->sm1()->text(), QString()); // no targets from a length that is no number
        support::typeAndLeave(w->im1(), QStringLiteral("362"));
        support::typeAndLeave(w->im2(), QStringLiteral("690"));
        support::click(w->korrekturButton());
        QCOMPARE(m_dialogs->told().size(), 2);
        for (const QString& told : m_dialogs->told())
            QVERIFY2(told.startsWith(QStringLiteral("Ausgangslänge Material: „1OOO“")),
                     qPrintable(told));
        QCOMPARE(erfass().document().stretchText(), QStringLiteral("0"));
        QVERIFY(w->isVisible());

        // START with the length, then a first leg measured 48.5 short: R = 1.5 for a 25 mm
        // tube, which no tube can be bent with.
        support::typeAndLeave(w->am(), QStringLiteral("1000"));
        QCOMPARE(w->fieldStatus(), QString());
        support::click(w->startButton());
        QCOMPARE(w->sm1()->text(), QStringLiteral("362,5"));
        support::typeAndLeave(w->im1(), QStringLiteral("314"));
        support::click(w->korrekturButton());
        QCOMPARE(m_dialogs->told().size(), 3);
        QVERIFY2(m_dialogs->told().last().contains(
                     QStringLiteral("Der Biegeradius 1,5 mm ist kleiner als der halbe "
                                    "Rohrdurchmesser (12,5 mm)")),
                 qPrintable(m_dialogs->told().last()));
        QCOMPARE(erfass().document().radiusText(), QStringLiteral("50"));
        QCOMPARE(erfass().document().stretchText(), QStringLiteral("0"));
        QVERIFY(w->isVisible());
    }

    // The angle measured on the released test bend gives a springback point, offered for the
    // chosen machine and the job's material: stored, it replaces the one for 90 degrees, the
    // grid shows the column "Maschine", and Strg+Z takes it back.
    void calibrationFindsSpringback() {
        typeTubeData(QStringLiteral("50"), QStringLiteral("20"));
        const auto measure = [this](const QString& angle) {
            support::click(erfass().findChild<QPushButton*>(QStringLiteral("kalibrieren")));
            workshop::Einstellung* w = m_windows->calibrationWindow();
            QVERIFY(w && w->isVisible());
            support::typeAndLeave(w->am(), QStringLiteral("1000"));
            support::typeAndLeave(w->sb(), QStringLiteral("300"));
            support::click(w->startButton());
            support::typeAndLeave(w->im1(), QStringLiteral("362,5"));
            support::typeAndLeave(w->im2(), QStringLiteral("681"));
            support::typeAndLeave(w->wm(), angle);
            support::click(w->korrekturButton());
        };
        const auto points = [this] {
            return support::rowTexts(*m_db.get(), "SELECT Maschine, Werkstoff, Soll, Einstellen "
                                                  "FROM Rueckfederung ORDER BY rowid");
        };
        // No machine chosen yet: said, nothing stored.
        erfass().document().setMaterial(QStringLiteral("St37"));
        measure(QStringLiteral("87"));
        QVERIFY2(m_dialogs->told().last().contains(QStringLiteral("keine Maschine gewählt")),
                 qPrintable(m_dialogs->told().join(u'|')));
        QVERIFY(points().isEmpty());

        engine::Form1& view = openView();
        view.actionEditMachine()->trigger();
        m_windows->machineWindow()->view()->moveTo(1); // B
        support::click(m_windows->machineWindow()->okButton());
        settle();
        m_dialogs->answers.enqueue(true);
        measure(QStringLiteral("87"));
        QVERIFY2(m_dialogs->told().join(u'|').contains(
                     QStringLiteral("Rückfederung: für 90° an der Maschine 93° einstellen.")),
                 qPrintable(m_dialogs->told().join(u'|')));
        QVERIFY2(m_dialogs->asked().last().contains(QStringLiteral(
                     "Den Rückfederungspunkt 90° → 93° für die Maschine „B“ und den Werkstoff "
                     "„St37“ speichern?")),
                 qPrintable(m_dialogs->asked().join(u'|')));
        QCOMPARE(points(), QStringList{"B|St37|90|93"});
        QCOMPARE(erfass().springback(), (std::vector<bend::SpringbackPoint>{{90, 93}}));

        // The springback window, open all the while, shows the point as the table holds it:
        // replaced, taken back, done again.
        support::click(m_windows->machineWindow()->springbackButton());
        workshop::Rueckfederung* list = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<workshop::Rueckfederung*>(top)) list = found;
        QVERIFY(list && list->isVisible());
        const auto listed = [list] {
            QStringList out;
            for (int row = 0; row < list->grid()->model()->rowCount(); ++row)
                out << list->grid()->model()->index(row, 3).data().toString();
            return out;
        };
        QCOMPARE(listed(), QStringList{"93"});

        m_dialogs->answers.enqueue(true);
        measure(QStringLiteral("88"));
        QCOMPARE(points(), QStringList{"B|St37|90|92"});
        QCOMPARE(listed(), QStringList{"92"});
        erfass().document().undoStack()->undo();
        QCOMPARE(points(), QStringList{"B|St37|90|93"});
        QCOMPARE(erfass().springback(), (std::vector<bend::SpringbackPoint>{{90, 93}}));
        QCOMPARE(listed(), QStringList{"93"});
        erfass().document().undoStack()->redo();
        QCOMPARE(listed(), QStringList{"92"});
        erfass().document().undoStack()->undo();

        // "Nein": nothing changes.
        m_dialogs->answers.enqueue(false);
        measure(QStringLiteral("85"));
        QCOMPARE(points(), QStringList{"B|St37|90|93"});
        QCOMPARE(m_dialogs->unexpected(), 0);
    }

    void calibrationReachesTheMainWindow() {
        typeTubeData(QStringLiteral("50"), QStringLiteral("20"));
        auto* calibrate = erfass().findChild<QPushButton*>(QStringLiteral("kalibrieren"));
        QVERIFY(calibrate->isEnabled());
        support::click(calibrate);
        QPointer<workshop::Einstellung> w = m_windows->calibrationWindow();
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->r()->text(), QStringLiteral("50"));
        QCOMPARE(w->d()->text(), QStringLiteral("20"));

        support::typeAndLeave(w->am(), QStringLiteral("1000"));
        support::typeAndLeave(w->sb(), QStringLiteral("300"));
        support::click(w->startButton());
        support::typeAndLeave(w->im1(), QStringLiteral("362"));
        support::typeAndLeave(w->im2(), QStringLiteral("690"));
        support::click(w->korrekturButton());

        QCOMPARE(erfass().document().radiusText(), QStringLiteral("52"));
        QCOMPARE(erfass().document().stretchText(), QStringLiteral("1,47"));
        QCOMPARE(erfass().document().diameterText(), QStringLiteral("20"));
        QCOMPARE(m_dialogs->told(),
                 QStringList{QStringLiteral("Biegeradius Ist = 52 Materialstreckung = 1,47 %")});
        settle();
        QVERIFY(w && w->isHidden());

        // Opened again: the earlier texts, with the radius found now in r.
        support::click(calibrate);
        QCOMPARE(m_windows->calibrationWindow(), w.data());
        QCOMPARE(w->r()->text(), QStringLiteral("52"));
        QCOMPARE(w->sm2()->text(), QStringLiteral("681,5"));
        QCOMPARE(w->im1()->text(), QStringLiteral("362"));

        // "ZURÜCK" discards it and changes nothing; the next "&?" starts empty.
        support::click(w->zurueckButton());
        settle();
        QVERIFY(!w);
        QCOMPARE(erfass().document().radiusText(), QStringLiteral("52"));
        support::click(calibrate);
        QVERIFY(m_windows->calibrationWindow());
        QCOMPARE(m_windows->calibrationWindow()->am()->text(), QString());
        QCOMPARE(m_windows->calibrationWindow()->r()->text(), QStringLiteral("52"));
    }
};

QTEST_MAIN(TstWorkshopWindows)
#include "tst_workshop_windows.moc"
