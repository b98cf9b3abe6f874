// What is printed is what the tube data give: a bending table whose input changed is marked in
// the grid and computed again before "Druck", "3-D Ansicht", a step and saving; every warning
// of the grid reaches the worksheet, and the command line's worksheet is the window's.
#include "app/Windows.h"
#include "bend/Schema.h"
#include "bend/ui/Erfass.h"
#include "engine/ui/Form1.h"
#include "platform/Database.h"
#include "platform/NumberText.h"
#include "platform/widgets/CursorTableModel.h"
#include "simulation/ui/BendStepper.h"
#include "support/Keys.h"
#include "support/PdfText.h"
#include "support/ScriptedDialogs.h"
#include "support/Sql.h"
#include "support/TempDatabase.h"
#include "workshop/Worksheet.h"
#include "workshop/ui/Auftrag.h"
#include "workshop/ui/Maschine.h"
#include "workshop/ui/WorksheetPreview.h"

#include <QAction>
#include <QCheckBox>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <array>
#include <memory>
#include <vector>

namespace {

// The pictures of a PDF as pdfimages writes them, in their order; none when it cannot read it.
QList<QImage> pdfPictures(const QString& pdf) {
    QTemporaryDir dir;
    QProcess run;
    run.start(QStringLiteral("pdfimages"), {QStringLiteral("-png"), pdf, dir.filePath("p")});
    if (!run.waitForFinished(60000) || run.exitCode() != 0) return {};
    QList<QImage> out;
    for (const QString& name :
         QDir(dir.path()).entryList({QStringLiteral("p-*.png")}, QDir::Files, QDir::Name))
        out << QImage(dir.filePath(name)).convertToFormat(QImage::Format_RGB32);
    return out;
}

// The program as a script starts it: no display, a German locale.
int runProgram(const QStringList& arguments, QString* err) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name :
         {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANG", "LANGUAGE", "LC_NUMERIC"})
        env.remove(QLatin1String(name));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(TORVELIN_EXE), arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) return -1;
    *err = QString::fromUtf8(process.readAllStandardError());
    return process.exitCode();
}

} // namespace

class TstPrintedJob : public QObject {
    Q_OBJECT
    support::TempDatabase m_db;
    std::unique_ptr<ScriptedDialogs> m_dialogs; // every window's dialogs; outlives them
    std::unique_ptr<app::Windows> m_windows;
    int m_pdfs = 0;

    bend::Erfass& erfass() { return m_windows->mainWindow(); }
    bend::JobDocument& job() { return m_windows->document(); }
    QAction* menu(const char* name) {
        auto* action = erfass().findChild<QAction*>(QLatin1String(name));
        if (!action) qFatal("no menu item %s", name);
        return action;
    }
    QLineEdit* field(const char* name) {
        auto* edit = erfass().findChild<QLineEdit*>(QLatin1String(name));
        if (!edit) qFatal("no field %s", name);
        return edit;
    }
    // Typed on its tab, as a user does: the tab shown, the text typed over, Tab.
    void typeOnTab(int tab, const char* name, const QString& text) {
        erfass().activateWindow();
        erfass().tabs()->setCurrentIndex(tab);
        support::typeAndLeave(field(name), text);
    }
    void clickButton(int tab, const char* name) {
        erfass().tabs()->setCurrentIndex(tab);
        support::click(erfass().findChild<QPushButton*>(QLatin1String(name)));
    }
    void compute() { clickButton(0, "berechnen"); }
    // Points as increments in the working table, numbered from 1.
    void enterTube(const std::vector<std::array<double, 3>>& points) {
        for (int i = 0; i < static_cast<int>(points.size()); ++i)
            QVERIFY(m_db->exec("insert into Koordinaten (Nr, X, Y, Z) values (?, ?, ?, ?)",
                               {i + 1, points[i][0], points[i][1], points[i][2]}));
        QVERIFY(erfass().workingView()->requery());
    }
    // "Druck", then the preview's PDF as pdftotext reads it, the print date left out.
    QString printed() {
        menu("menuDruck")->trigger();
        if (!m_windows->worksheet()) return QStringLiteral("(kein Arbeitsblatt)");
        const QString pdf = m_db.filePath(QStringLiteral("druck%1.pdf").arg(++m_pdfs));
        if (!m_windows->worksheet()->savePdf(pdf)) return QStringLiteral("(kein PDF)");
        return support::pdfTextWithoutDate(pdf);
    }
    // The value of one column in every row of the worksheet shown now.
    QStringList printedColumn(const QString& column) const {
        QStringList out;
        for (const report::Item& item : m_windows->worksheet()->layout().items)
            if (item.band == report::Band::Detail && item.column == column) out << item.text;
        return out;
    }
    QVariant bendingCell(int row, const QString& column, int role) {
        return gridCell("gridBiegedaten", row, column, role);
    }
    QVariant gridCell(const char* name, int row, const QString& column, int role) {
        auto* grid = erfass().findChild<QTableView*>(QLatin1String(name));
        auto* model = qobject_cast<widgets::CursorTableModel*>(grid->model());
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->columnName(c).compare(column, Qt::CaseInsensitive) == 0)
                return model->index(row, c).data(role);
        return QStringLiteral("no column %1").arg(column);
    }
    void saveJob(const QString& name) {
        workshop::Auftrag& jobs = m_windows->showJobs();
        jobs.tname()->setText(name);
        support::click(jobs.findChild<QPushButton*>(QStringLiteral("save")));
    }
    void openJob(const QString& name) {
        workshop::Auftrag& jobs = m_windows->showJobs();
        jobs.tname()->setText(name);
        support::click(jobs.findChild<QPushButton*>(QStringLiteral("open")));
    }
    QStringList tableColumn(const QString& table, const char* column) {
        QStringList out;
        for (const QVariant& value :
             support::column(*m_db.get(), QStringLiteral("SELECT [%1] FROM [%2] ORDER BY Nr")
                                              .arg(QLatin1String(column), table)))
            out << value.toString();
        return out;
    }
    void chooseMachine(int row) {
        engine::Form1& view = *m_windows->view();
        view.actionEditMachine()->trigger();
        m_windows->machineWindow()->view()->moveTo(row);
        support::click(m_windows->machineWindow()->okButton());
    }

  private slots:
    void initTestCase() { num::setUserLocale(QLocale(QLocale::German, QLocale::Germany)); }

    void init() {
        QVERIFY(m_db.make());
        // B: a big box above the bending plane, which the tube below turns up into.
        QVERIFY(m_db->exec("insert into Maschine (name) values ('B')"));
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

    // After "berechnen", each change of what the table is computed from greys the grid with
    // a note over it; "Druck" then prints what a new "berechnen" gives, not the old rows.
    void changedInputIsMarkedAndPrintedComputed_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("rowsChange"); // the rows printed differ from those before
        QTest::newRow("Biegeradius") << "r" << true;
        QTest::newRow("Rohrdurchmesser") << "d" << false;
        QTest::newRow("Materialstreckung") << "msp" << true;
        QTest::newRow("Biegerichtung rechts") << "Check1" << true;
        QTest::newRow("Verdrehwinkel gegen Uhrzeigersinn") << "Check2" << true;
        QTest::newRow("Punkt") << "bx" << true;
        QTest::newRow("Punkt, ohne das Feld zu verlassen") << "bx typed" << true;
        QTest::newRow("Nr") << "nr" << true;
    }
    void changedInputIsMarkedAndPrintedComputed() {
        QFETCH(QString, change);
        QFETCH(bool, rowsChange);
        enterTube({{100, 0, 0}, {0, 100, 0}, {0, 0, 100}, {100, 0, 0}});
        typeOnTab(1, "r", QStringLiteral("50"));
        typeOnTab(1, "d", QStringLiteral("20"));
        compute();
        QVERIFY(!job().tableStale());
        QVERIFY(erfass().staleNote()->isHidden());
        const QString before = printed();

        if (change == QLatin1String("Check1") || change == QLatin1String("Check2")) {
            erfass().tabs()->setCurrentIndex(1);
            auto* box = erfass().findChild<QCheckBox*>(change);
            box->setFocus(Qt::TabFocusReason);
            QTest::keyClick(box, Qt::Key_Space);
        } else if (change == QLatin1String("bx typed")) {
            QVERIFY(erfass().workingView()->moveTo(1));
            erfass().tabs()->setCurrentIndex(0);
            support::typeInto(field("bx"), QStringLiteral("50")); // "Druck" comes while typing
        } else if (change == QLatin1String("bx") || change == QLatin1String("nr")) {
            QVERIFY(erfass().workingView()->moveTo(1));
            typeOnTab(0, qPrintable(change), change == QLatin1String("nr") ? "7" : "50");
        } else {
            typeOnTab(1, qPrintable(change), change == QLatin1String("msp") ? "2,5" : "40");
        }
        QVERIFY(job().tableStale());
        QVERIFY(!erfass().staleNote()->isHidden());
        QVERIFY(erfass().staleNote()->text().contains(u"nicht neu berechnet"));
        QCOMPARE(bendingCell(0, QStringLiteral("m"), Qt::ForegroundRole),
                 QVariant(QColor(Qt::gray)));
        QCOMPARE(bendingCell(0, QStringLiteral("m"), Qt::ToolTipRole),
                 QVariant(QStringLiteral("nicht neu berechnet")));
        // The length on the coordinates grid is computed too; the points typed are not.
        QCOMPARE(gridCell("gridKoordinaten", 0, QStringLiteral("blxyz"), Qt::ForegroundRole),
                 QVariant(QColor(Qt::gray)));
        QCOMPARE(gridCell("gridKoordinaten", 0, QStringLiteral("blxyz"), Qt::ToolTipRole),
                 QVariant(QStringLiteral("nicht neu berechnet")));
        QCOMPARE(gridCell("gridKoordinaten", 0, QStringLiteral("X"), Qt::ForegroundRole),
                 QVariant());

        const QString druck = printed(); // computes first
        QVERIFY(!job().tableStale());
        QVERIFY(erfass().staleNote()->isHidden());
        QCOMPARE(bendingCell(0, QStringLiteral("m"), Qt::ForegroundRole), QVariant());
        QCOMPARE(gridCell("gridKoordinaten", 0, QStringLiteral("blxyz"), Qt::ForegroundRole),
                 QVariant());
        compute();
        QCOMPARE(druck, printed());
        if (rowsChange) QVERIFY(druck != before);
        QVERIFY2(m_dialogs->calls.isEmpty(), qPrintable(m_dialogs->told().join(u'|')));
    }

    // A machine's limits: a bend that breaks one shows its Nr in red with the reason, and the
    // worksheet prints the reason under the bend; a change of the input takes the marks away
    // until the next "berechnen".
    void machineLimitsAreMarkedAndPrinted() {
        // F: far off the tube, its clamp needs 40 mm and it bends at most 80 degrees.
        QVERIFY(m_db->exec(
            "insert into Maschine (name, p1x, p1y, p1z, p2x, p2y, p2z, p3x, p3y, p3z, p4x, p4y, "
            "p4z, p5x, p5y, p5z, p6x, p6y, p6z, p7x, p7y, p7z, p8x, p8y, p8z, MinGerade, "
            "MaxBiegewinkel) values ('F', 5000, 0, 100, 5100, 0, 100, 5100, 0, 0, 5000, 0, 0, "
            "5000, 100, 100, 5100, 100, 100, 5100, 100, 0, 5000, 100, 0, 40, 80)"));
        enterTube({{100, 0, 0}, {0, 100, 0}, {0, 0, 100}});
        typeOnTab(1, "r", QStringLiteral("50"));
        typeOnTab(1, "d", QStringLiteral("20"));
        compute();
        menu("menuAnsicht")->trigger();
        chooseMachine(1);
        const QString angle =
            QStringLiteral("Biegewinkel 90° größer als der größte der Maschine (80°).");
        const QString straight = QStringLiteral("Gerade vor der Biegung 0 mm: die Spannbacke der "
                                                "Maschine braucht mindestens 40 mm.");
        QCOMPARE(bendingCell(0, QStringLiteral("Nr"), Qt::ToolTipRole), QVariant(angle));
        QCOMPARE(bendingCell(1, QStringLiteral("Nr"), Qt::ToolTipRole),
                 QVariant(straight + QLatin1Char('\n') + angle));
        QCOMPARE(bendingCell(1, QStringLiteral("Nr"), Qt::ForegroundRole),
                 QVariant(QColor(Qt::red)));
        QCOMPARE(bendingCell(2, QStringLiteral("Nr"), Qt::ForegroundRole), QVariant());
        const QString page = printed().simplified();
        QCOMPARE(page.count(angle), 2);
        QCOMPARE(page.count(straight), 1);

        typeOnTab(1, "r", QStringLiteral("40"));
        QCOMPARE(bendingCell(1, QStringLiteral("Nr"), Qt::ForegroundRole),
                 QVariant(QColor(Qt::gray)));
        compute();
        QCOMPARE(bendingCell(1, QStringLiteral("Nr"), Qt::ForegroundRole),
                 QVariant(QColor(Qt::red)));
        QVERIFY2(m_dialogs->calls.isEmpty(), qPrintable(m_dialogs->told().join(u'|')));
    }

    // "3-D Ansicht", a step of the stepper and "speichern" each compute a stale table first;
    // a table whose rows tell no route is refused with a message instead of computed wrong.
    void viewStepAndSaveComputeFirst() {
        enterTube({{100, 0, 0}, {0, 100, 0}, {0, 0, 100}});
        typeOnTab(1, "r", QStringLiteral("50"));
        typeOnTab(1, "d", QStringLiteral("20"));
        compute();

        typeOnTab(1, "r", QStringLiteral("40"));
        menu("menuAnsicht")->trigger();
        QVERIFY(!job().tableStale());
        QCOMPARE(m_windows->bendInput().radius, 40 * job().fakt());
        QCOMPARE(tableColumn(QStringLiteral("Koordinaten"), "biegeradius"),
                 QStringList({"40", "40", "40"}));

        typeOnTab(1, "r", QStringLiteral("30"));
        m_windows->stepper()->bno()->setText(QStringLiteral("2"));
        QVERIFY(!job().tableStale());
        QCOMPARE(m_windows->bendInput().radius, 30 * job().fakt());

        typeOnTab(1, "r", QStringLiteral("25"));
        saveJob(QStringLiteral("J1"));
        QCOMPARE(job().jobNumber(), QStringLiteral("J1"));
        QCOMPARE(tableColumn(QStringLiteral("J1"), "biegeradius"), QStringList({"25", "25", "25"}));
        QVERIFY(m_dialogs->calls.isEmpty());

        // Tube data that "berechnen" refuses are not computed on the way to a print.
        typeOnTab(1, "r", QStringLiteral("0"));
        workshop::WorksheetPreview* shown = m_windows->worksheet();
        menu("menuDruck")->trigger();
        QCOMPARE(m_windows->worksheet(), shown);
        QCOMPARE(m_dialogs->told().size(), 1);
        QVERIFY2(m_dialogs->told().first().contains(u"Biegeradius"),
                 qPrintable(m_dialogs->told().first()));
        QVERIFY(job().tableStale());
        QCOMPARE(tableColumn(QStringLiteral("J1"), "biegeradius"), QStringList({"25", "25", "25"}));
        m_dialogs->calls.clear();
        typeOnTab(1, "r", QStringLiteral("25"));

        // Rows of nothing but numbers: neither route can tell what to compute.
        erfass().newJob();
        QVERIFY(m_db->exec("insert into Koordinaten (Nr) values (1), (2)"));
        QVERIFY(erfass().workingView()->requery());
        typeOnTab(1, "r", QStringLiteral("60"));
        QVERIFY(job().tableStale());
        workshop::WorksheetPreview* earlier = m_windows->worksheet();
        menu("menuDruck")->trigger();
        QCOMPARE(m_windows->worksheet(), earlier); // none shown
        QCOMPARE(m_dialogs->told().size(), 1);
        QVERIFY2(m_dialogs->told().first().contains(u"nicht neu berechnet"),
                 qPrintable(m_dialogs->told().first()));
    }

    // A sheet with headings and no bend is refused on the status line, with no message box:
    // an empty table, then rows that no computation has filled.
    void emptyTableIsNotPrinted() {
        menu("menuDruck")->trigger();
        QVERIFY(!m_windows->worksheet());
        QVERIFY2(erfass().storeStatus().contains(u"Kein Arbeitsblatt gedruckt: Die Biegetabelle "
                                                 u"hat keine Zeilen."),
                 qPrintable(erfass().storeStatus()));

        enterTube({{100, 0, 0}, {0, 100, 0}});
        QVERIFY(!job().tableStale());
        menu("menuDruck")->trigger();
        QVERIFY(!m_windows->worksheet());
        QVERIFY2(erfass().storeStatus().contains(u"Keine Zeile der Biegetabelle ist berechnet"),
                 qPrintable(erfass().storeStatus()));
        QVERIFY(m_dialogs->calls.isEmpty());

        typeOnTab(1, "r", QStringLiteral("50"));
        typeOnTab(1, "d", QStringLiteral("20"));
        compute();
        QVERIFY(printed().contains(u"Biegeradius:50"));
        QCOMPARE(erfass().storeStatus(), QString());
    }

    // A table typed as lengths, twists and bends is computed on its own route: a stale one is
    // not computed from its coordinates (all 0 here) over the lengths typed.
    void ybcTableIsComputedOnItsOwnRoute() {
        for (int nr = 1; nr <= 3; ++nr)
            QVERIFY(m_db->exec("insert into Koordinaten (Nr, X, Y, Z, blxyz, vw, bw) "
                               "values (?, 0, 0, 0, ?, ?, ?)",
                               {nr, 100 * nr, nr == 2 ? 90 : 0, nr < 3 ? 90 : 0}));
        QVERIFY(erfass().workingView()->requery());
        typeOnTab(1, "r", QStringLiteral("50"));
        typeOnTab(1, "d", QStringLiteral("20"));
        clickButton(3, "berechnen_ybc");
        QVERIFY(!job().tableStale());
        const QStringList marks = tableColumn(QStringLiteral("Koordinaten"), "m");

        typeOnTab(1, "r", QStringLiteral("40"));
        QVERIFY(job().tableStale());
        // Typed on this route, the length is input: not marked as an old result.
        QCOMPARE(gridCell("gridKoordinaten", 0, QStringLiteral("blxyz"), Qt::ForegroundRole),
                 QVariant());
        printed();
        QVERIFY(!job().tableStale());
        QCOMPARE(tableColumn(QStringLiteral("Koordinaten"), "blxyz"),
                 QStringList({"100", "200", "300"}));
        QVERIFY(tableColumn(QStringLiteral("Koordinaten"), "m") != marks);
        QVERIFY(m_dialogs->calls.isEmpty());
    }

    // A step taken back brings the table back as computed as it was: rows put back make it
    // stale, and the job shown before an "öffnen" comes back with its own mark.
    void undoBringsBackTheMark() {
        enterTube({{100, 0, 0}, {0, 100, 0}, {0, 0, 100}});
        typeOnTab(1, "r", QStringLiteral("50"));
        typeOnTab(1, "d", QStringLiteral("20"));
        compute();
        saveJob(QStringLiteral("J3"));
        erfass().newJob();
        enterTube({{100, 0, 0}, {0, 100, 0}, {0, 0, 100}});
        typeOnTab(1, "r", QStringLiteral("50"));
        compute();

        QVERIFY(erfass().workingView()->moveTo(1));
        clickButton(0, "loeschen");
        QCOMPARE(erfass().workingView()->count(), 2);
        QVERIFY(job().tableStale());
        printed();
        QVERIFY(!job().tableStale());
        job().undoStack()->undo(); // the row is back among rows computed without it
        QCOMPARE(erfass().workingView()->count(), 3);
        QVERIFY(job().tableStale());
        QVERIFY(!erfass().staleNote()->isHidden());
        const QString druck = printed();
        compute();
        QCOMPARE(printed(), druck);

        typeOnTab(1, "r", QStringLiteral("45"));
        QVERIFY(job().tableStale());
        openJob(QStringLiteral("J3"));
        QVERIFY(!job().tableStale());
        job().undoStack()->undo(); // back to the working table, still not computed with 45
        QCOMPARE(job().jobNumber(), QStringLiteral("KESTRALUX"));
        QVERIFY(job().tableStale());
        job().undoStack()->redo();
        QCOMPARE(job().jobNumber(), QStringLiteral("J3"));
        QVERIFY(!job().tableStale());
    }

    // A job opened from the store is fresh: its rows were computed with its tube data, and
    // the display factor is the one they give, whatever was computed before the opening.
    void openedJobIsFresh() {
        enterTube({{100, 0, 0}, {0, 100, 0}, {0, 0, 100}});
        typeOnTab(1, "r", QStringLiteral("50"));
        typeOnTab(1, "d", QStringLiteral("20"));
        compute();
        const double fakt = job().fakt();
        saveJob(QStringLiteral("J2"));
        const QStringList marks = tableColumn(QStringLiteral("J2"), "m");

        erfass().newJob();
        enterTube({{1000, 0, 0}, {0, 1000, 0}});
        typeOnTab(1, "r", QStringLiteral("50"));
        compute();
        QVERIFY(job().fakt() != fakt);

        openJob(QStringLiteral("J2"));
        QCOMPARE(job().jobNumber(), QStringLiteral("J2"));
        QVERIFY(!job().tableStale());
        QVERIFY(erfass().staleNote()->isHidden());
        QCOMPARE(job().fakt(), fakt);
        const QString sheet = printed();
        QVERIFY(sheet.contains(u"Biegeradius:50"));
        QCOMPARE(tableColumn(QStringLiteral("J2"), "m"), marks); // printed as stored
    }

    // "berechnen" while the 3D view shows the tube: the picture is built again from the new
    // table, as "3-D Ansicht" builds it, so the notice over it speaks of the tube it shows.
    void computationRebuildsTheShownTube() {
        enterTube({{100, 0, 0}, {0, 100, 0}, {0, 0, -100}, {100, 0, 0}});
        typeOnTab(1, "r", QStringLiteral("20"));
        typeOnTab(1, "d", QStringLiteral("10"));
        compute();
        menu("menuAnsicht")->trigger();
        chooseMachine(0);
        const auto picture = [this] {
            const engine::EngineState& s = m_windows->engine();
            QList<double> out;
            for (int i = 1; i <= s.scene.num_points; ++i)
                out << s.scene.object_points[i].x << s.scene.object_points[i].y
                    << s.scene.object_points[i].z;
            return out;
        };
        const QList<double> before = picture();
        QVERIFY(!before.isEmpty());
        typeOnTab(1, "r", QStringLiteral("60"));
        compute();
        QVERIFY(m_windows->view()->isVisible());
        const QList<double> computed = picture();
        const auto notice = [this] {
            return m_windows->view()->findChild<QLabel*>(QStringLiteral("notice"))->text();
        };
        const QString shown = notice();
        QVERIFY(computed != before);
        menu("menuAnsicht")->trigger();
        QCOMPARE(computed, picture());
        QCOMPARE(notice(), shown);

        // A step shown: built again up to the same bend.
        QLineEdit* bno = m_windows->stepper()->bno();
        bno->setText(QStringLiteral("2"));
        const QList<double> stepped = picture();
        const QString steppedNotice = notice();
        typeOnTab(1, "r", QStringLiteral("40"));
        compute();
        const QList<double> restepped = picture();
        QVERIFY(restepped != stepped);
        const QString resteppedNotice = notice();
        bno->setText(QStringLiteral("1"));
        bno->setText(QStringLiteral("2"));
        QCOMPARE(picture(), restepped);
        QCOMPARE(notice(), resteppedNotice);
        QVERIFY(!steppedNotice.isNull());
    }

    // A negative feed and bends that run into the machine: each warning under its bend, on
    // the unsaved job's sheet and on the saved job's, and the command line's sheet of the
    // saved job is the window's, line for line.
    void warningsReachBothWorksheets() {
        // The third piece is shorter than its two bends need: a feed of -20.
        enterTube({{100, 0, 0}, {0, 100, 0}, {0, 0, -20}, {100, 0, 0}});
        typeOnTab(1, "r", QStringLiteral("20"));
        typeOnTab(1, "d", QStringLiteral("10"));
        compute();
        menu("menuAnsicht")->trigger();
        chooseMachine(0);
        const std::vector<simulation::BendContact>& bends = m_windows->contacts().bends;
        QVERIFY(!bends.empty());
        QCOMPARE(bendingCell(2, QStringLiteral("mzb"), Qt::ForegroundRole),
                 QVariant(QColor(Qt::red)));

        const QString overlap = QStringLiteral("Vorschub negativ: die Bögen davor und danach "
                                               "überschneiden sich um 20 mm. So ist das Rohr "
                                               "nicht biegbar.");
        const QString contact = QStringLiteral("Achtung: Kollision mit der Maschine B");
        QStringList expected;
        for (const QString nr : {"1", "2", "3", "4"}) {
            QStringList lines;
            if (nr == QLatin1String("3")) lines << overlap;
            for (const simulation::BendContact& bend : bends)
                if (bend.nr == nr) lines << contact;
            expected << lines.join(u'\n');
        }
        // Notes typed, as into the notes field: they are the first row's, whichever row the
        // grids show when "Druck" comes.
        erfass().tabs()->setCurrentIndex(2);
        auto* info = erfass().findChild<QPlainTextEdit*>(QStringLiteral("info"));
        info->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(info, QStringLiteral("entgraten"));
        QTest::keyClick(info, Qt::Key_Tab);
        for (const QString& name : {QStringLiteral("KESTRALUX"), QStringLiteral("K1")}) {
            if (name != QLatin1String("KESTRALUX")) saveJob(name);
            QVERIFY(erfass().workingView()->moveTo(2));
            const QString window = printed();
            QVERIFY2(window.contains(u"entgraten"), qPrintable(window));
            QCOMPARE(printedColumn(QLatin1String(workshop::kWarningColumn)), expected);
            QVERIFY2(window.contains(overlap.left(40)), qPrintable(window));
            QVERIFY2(window.contains(contact), qPrintable(window));
        }

        // The saved job's sheet from the command line, checked against the same machine.
        const QString pdf = m_db.filePath(QStringLiteral("kommandozeile.pdf"));
        QString err;
        QCOMPARE(runProgram({"arbeitsblatt", "K1", "--maschine", "B", "--datenbank", m_db->path(),
                             "-o", pdf},
                            &err),
                 0);
        QVERIFY2(err.isEmpty(), qPrintable(err));
        const QString window =
            support::pdfTextWithoutDate(m_db.filePath(QStringLiteral("druck%1.pdf").arg(m_pdfs)));
        QVERIFY(!window.isEmpty());
        QCOMPARE(support::pdfTextWithoutDate(pdf), window);
        // The same picture of the tube, pixel for pixel.
        const QList<QImage> windowPictures =
            pdfPictures(m_db.filePath(QStringLiteral("druck%1.pdf").arg(m_pdfs)));
        QCOMPARE(windowPictures.size(), 1);
        QVERIFY(pdfPictures(pdf) == windowPictures);
        // Without --maschine the station's machine chosen with "OK" is checked, as the window
        // checks it: the same sheet, collision lines and all.
        const QString remembered = m_db.filePath(QStringLiteral("gemerkt.pdf"));
        QCOMPARE(
            runProgram({"arbeitsblatt", "K1", "--datenbank", m_db->path(), "-o", remembered}, &err),
            0);
        QVERIFY2(err.isEmpty(), qPrintable(err));
        QCOMPARE(support::pdfTextWithoutDate(remembered), window);

        // A machine the store does not hold is refused, and nothing is written.
        const QString none = m_db.filePath(QStringLiteral("keine.pdf"));
        QCOMPARE(runProgram({"arbeitsblatt", "K1", "--maschine", "Z", "--datenbank", m_db->path(),
                             "-o", none},
                            &err),
                 1);
        QVERIFY2(err.contains(u"Eine Maschine „Z“ gibt es nicht."), qPrintable(err));
        QVERIFY(!QFile::exists(none));
    }

    // A measured part's corrections of a saved job: under each bend on the window's sheet,
    // and the command line's sheet of the job is the window's, line for line.
    void correctionsReachBothWorksheets() {
        enterTube({{100, 0, 0}, {0, 100, 0}, {0, 0, 100}});
        typeOnTab(1, "r", QStringLiteral("20"));
        typeOnTab(1, "d", QStringLiteral("10"));
        compute();
        QVERIFY(m_db->exec("INSERT INTO Messkorrektur (Auftrag, Nr, Vorschub, Rotation) VALUES "
                           "('K2', 1, -0.75, 0), ('K2', 2, 0.5, 1.25), ('K3', 2, 9, 9)"));
        saveJob(QStringLiteral("K2"));
        QCOMPARE(job().jobNumber(), QStringLiteral("K2"));
        const QString window = printed();
        QCOMPARE(window.count(u"Maschine mit Korrektur:"), 3);
        QVERIFY2(window.contains(u"Maschine mit Korrektur: Vorschub 79,25 mm, Rotation 0°"),
                 qPrintable(window));
        QVERIFY2(window.contains(u"Maschine mit Korrektur: Vorschub 60,5 mm, Rotation 91,25°"),
                 qPrintable(window));
        const QString pdf = m_db.filePath(QStringLiteral("kommandozeile.pdf"));
        QString err;
        QCOMPARE(runProgram({"arbeitsblatt", "K2", "--datenbank", m_db->path(), "-o", pdf}, &err),
                 0);
        QVERIFY2(err.isEmpty(), qPrintable(err));
        QCOMPARE(support::pdfTextWithoutDate(pdf), window);
    }
};

QTEST_MAIN(TstPrintedJob)
#include "tst_printed_job.moc"
