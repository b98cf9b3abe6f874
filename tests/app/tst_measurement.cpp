// "Messung vergleichen..." as the program wires it: a part bent from what the grid shows,
// measured, compared in the window, corrected, and the next part bent from the grid again.
#include "app/Windows.h"
#include "bend/TableExport.h"
#include "bend/ui/Erfass.h"
#include "engine/ui/Form1.h"
#include "platform/NumberText.h"
#include "support/Grid.h"
#include "support/Keys.h"
#include "support/MeasuredLoop.h"
#include "support/PdfText.h"
#include "support/ScriptedDialogs.h"
#include "support/Sql.h"
#include "support/TempDatabase.h"
#include "workshop/Jobs.h"
#include "workshop/ui/Maschine.h"
#include "workshop/ui/Messung.h"
#include "workshop/ui/WorksheetPreview.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>
#include <memory>

using namespace measuredloop;

class TstMeasurement : public QObject {
    Q_OBJECT
    support::TempDatabase m_db;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<app::Windows> m_windows;
    int m_parts = 0;

    bend::Erfass& erfass() { return m_windows->mainWindow(); }
    QAction* menu(const char* name) {
        auto* action = erfass().findChild<QAction*>(QLatin1String(name));
        if (!action) qFatal("no menu item %s", name);
        return action;
    }
    QTableView* bendingGrid() {
        return erfass().findChild<QTableView*>(QStringLiteral("gridBiegedaten"));
    }
    // The grid's column, or `plain` where it shows none such.
    QList<double> gridNumbers(const QString& caption, const QString& plain) {
        const bool shown = support::captions(bendingGrid()->model()).contains(caption);
        const QStringList texts = support::columnTexts(bendingGrid(), shown ? caption : plain);
        QList<double> out;
        for (const QString& t : texts)
            out << num::fromText(t).value_or(-99999);
        return out;
    }
    // What the workshop sets on the machine, read off the grid as the bender reads it, bent by
    // the simulated machine and written by the measuring arm into a file.
    QString bendPartFromGrid() {
        const QList<double> nrs = gridNumbers(QStringLiteral("Nr"), {});
        const QList<double> feeds =
            gridNumbers(QStringLiteral("Vorschub\nMaschine"), QStringLiteral("Vorschub"));
        const QList<double> twists =
            gridNumbers(QStringLiteral("Rotation\nMaschine"), QStringLiteral("Rotation"));
        const QList<double> angles =
            gridNumbers(QStringLiteral("Maschine"), QStringLiteral("Biegung"));
        std::vector<bend::MachineRow> rows;
        for (int i = 0; i < nrs.size(); ++i)
            rows.push_back({nrs[i], feeds[i], twists[i], angles[i], 0});
        support::SimulatedBender bender = machine(100 + m_parts);
        bender.axis = {0, 1, 2};
        bender.turn = 30.0 * ++m_parts; // each part lies otherwise on the table
        bender.offset = {100.0 * m_parts, 50, -20};
        const QString path = m_db.filePath(QStringLiteral("teil%1.csv").arg(m_parts));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return {};
        file.write(support::armCsv(bender.bend(rows, kSteel)).toUtf8());
        return path;
    }
    workshop::Messung* measure(const QString& path) {
        m_dialogs->files.enqueue(path);
        support::click(erfass().findChild<QPushButton*>(QStringLiteral("messungVergleichen")));
        return m_windows->measurementWindow();
    }
    // Red and green cells of the measured values and their differences.
    static QPair<int, int> redGreen(const workshop::Messung& w) {
        int red = 0, green = 0;
        for (int r = 0; r < w.grid()->rowCount(); ++r)
            for (int c = 2; c < w.grid()->columnCount(); ++c) {
                if (c % 3 == 1) continue; // the design's columns have no colour
                const QColor colour = w.grid()->item(r, c)->background().color();
                red += colour.red() > colour.green();
                green += colour.green() > colour.red();
            }
        return {red, green};
    }
    void chooseMachine() {
        menu("menuAnsicht")->trigger();
        m_windows->view()->actionEditMachine()->trigger();
        m_windows->machineWindow()->view()->moveTo(0);
        support::click(m_windows->machineWindow()->okButton());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

  private slots:
    void initTestCase() { num::setUserLocale(QLocale(QLocale::German, QLocale::Germany)); }

    void init() {
        QVERIFY(m_db.make());
        QVERIFY(m_db->exec("insert into Maschine (name, p1x, p1y, p1z, p2x, p2y, p2z, p3x, p3y, "
                           "p3z, p4x, p4y, p4z, p5x, p5y, p5z, p6x, p6y, p6z, p7x, p7y, p7z, "
                           "p8x, p8y, p8z) values ('M1', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
                           "0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)"));
        m_dialogs = std::make_unique<ScriptedDialogs>();
        m_windows = std::make_unique<app::Windows>(m_db.get(), m_dialogs.get());
        m_windows->start();
        QVERIFY(QTest::qWaitForWindowExposed(&erfass()));
        const std::vector<support::Point> design = support::exactPart(kDesign, 40);
        for (size_t i = 1; i < design.size(); ++i)
            QVERIFY(m_db->exec("insert into Koordinaten (Nr, XA, YA, ZA) values (?, ?, ?, ?)",
                               {int(i), design[i][0], design[i][1], design[i][2]}));
        QVERIFY(erfass().workingView()->requery());
        bend::JobDocument& job = m_windows->document();
        job.setAbsolut(true);
        job.setTubeData(QStringLiteral("40"), QStringLiteral("20"), QStringLiteral("0"));
        job.setMaterial(kSteel);
        erfass().compute_bending_table();
        m_parts = 0;
        // Corrections belong to a saved job.
        QCOMPARE(workshop::saveJobUndoable(kJob, job, m_windows->jobStoreLocation()).outcome,
                 workshop::SaveOutcome::Saved);
        QCOMPARE(job.jobNumber(), kJob);
    }
    void cleanup() {
        m_windows.reset();
        m_dialogs.reset();
        m_db.reset();
    }

    void partsFromTheGridComeWithinTolerance() {
        chooseMachine();
        workshop::Messung* w = measure(bendPartFromGrid());
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->grid()->rowCount(), 7);
        const auto [red, green] = redGreen(*w);
        QVERIFY2(red >= 12, qPrintable(QString::number(red))); // every bend's angle and feed
        QVERIFY(green > 0);                                    // the first twist, say
        QVERIFY(w->verdict()->text().contains(QStringLiteral("außerhalb der Toleranz")));
        const QStringList before = support::captions(bendingGrid()->model());

        support::click(w->correctionButton());
        QVERIFY2(w->verdict()->text().contains(QStringLiteral("Korrektur übernommen: 5 "
                                                              "Rückfederungspunkte")),
                 qPrintable(w->verdict()->text() + m_dialogs->told().join(u'|')));
        QVERIFY(!w->correctionButton()->isEnabled()); // one part is counted once
        // Taken back and done again, the button follows.
        erfass().document().undoStack()->undo();
        QVERIFY(w->correctionButton()->isEnabled());
        QVERIFY(w->verdict()->text().contains(QStringLiteral("zurückgenommen")));
        erfass().document().undoStack()->redo();
        QVERIFY(!w->correctionButton()->isEnabled());
        QVERIFY(w->verdict()->text().contains(QStringLiteral("Korrektur übernommen")));
        const QStringList after = support::captions(bendingGrid()->model());
        for (const char* caption : {"Vorschub\nMaschine", "Maschine", "Rotation\nMaschine"})
            QVERIFY2(after.contains(QLatin1String(caption)) && !before.contains(caption), caption);

        w = measure(bendPartFromGrid());
        QCOMPARE(redGreen(*w).first, 0);
        QCOMPARE(w->verdict()->text(), QStringLiteral("Alle Werte innerhalb der Toleranz."));
        QVERIFY(w->correctionButton()->isEnabled());
        // A narrower tolerance typed shows at once what it would mean.
        support::typeInto(w->angleTolerance(), QStringLiteral("0,001"));
        QVERIFY(redGreen(*w).first > 0);
        support::typeInto(w->angleTolerance(), QStringLiteral("0,5"));

        // The worksheet prints what the grid shows.
        QVERIFY(m_windows->showWorksheet());
        const QString sheet = m_db.filePath(QStringLiteral("blatt.pdf"));
        QVERIFY(m_windows->worksheet()->savePdf(sheet));
        const QString printed = support::pdfText(sheet);
        const QString feed2 =
            support::columnTexts(bendingGrid(), QStringLiteral("Vorschub\nMaschine"))[1];
        const QString twist2 =
            support::columnTexts(bendingGrid(), QStringLiteral("Rotation\nMaschine"))[1];
        QVERIFY2(
            printed.contains(QStringLiteral("Maschine mit Korrektur: Vorschub %1 mm, Rotation %2°")
                                 .arg(feed2, twist2)),
            qPrintable(printed));

        // Taken back with one step: the grid has no corrections, the points are gone.
        erfass().document().undoStack()->undo();
        QCOMPARE(support::captions(bendingGrid()->model()), before);
        QCOMPARE(support::rowTexts(*m_db.get(), "SELECT count(*) FROM Rueckfederung"),
                 QStringList{"0"});
        QCOMPARE(m_dialogs->unexpected(), 0);
    }

    // The report of the comparison: one page, the job, the verdict, every bend's values.
    void reportIsOnePage() {
        chooseMachine();
        workshop::Messung* w = measure(bendPartFromGrid());
        QVERIFY(w);
        const QString pdf = m_db.filePath(QStringLiteral("bericht.pdf"));
        m_dialogs->files.enqueue(pdf);
        support::click(w->reportButton());
        const QString text = support::pdfText(pdf);
        QVERIFY2(!text.contains(QLatin1Char('\f')) || text.count(QLatin1Char('\f')) == 1,
                 qPrintable(text));
        for (const QString& line :
             {QStringLiteral("TORVELIN - MESSUNG UND AUFTRAG"),
              QStringLiteral("Messung: teil1.csv"), QStringLiteral("Auftrag: A-4711"),
              QStringLiteral("Maschine: M1"), QStringLiteral(": Stahl"),
              w->verdict()->text(), // its "ff" is one letter there
              QStringLiteral("Toleranzen: Vorschub ± 0,5 mm")})
            QVERIFY2(text.contains(line), qPrintable(line + QStringLiteral("\n") + text));
        QCOMPARE(text.count(QLatin1Char('*')), redGreen(*w).first / 2 + 1); // and the key's
        // A tolerance that is no number prints nothing.
        support::typeInto(w->feedTolerance(), QStringLiteral("0,5x"));
        QVERIFY(w->verdict()->text().contains(QStringLiteral("Zahlen")));
        QVERIFY(QFile::remove(pdf));
        support::click(w->reportButton());
        QVERIFY(!QFile::exists(pdf));
        QCOMPARE(m_dialogs->unexpected(), 0);
    }

    // A scan's STEP model goes the STEP import's way in and shows what the arm's points of the
    // same part show.
    void scannedModelIsCompared() {
        const QString data = QStringLiteral(TORVELIN_MEASURED_DATA "/measured_part");
        workshop::Messung* w = measure(data + QStringLiteral(".step"));
        QVERIFY2(w, qPrintable(m_dialogs->told().join(u'|')));
        QCOMPARE(w->grid()->rowCount(), 7);
        const bend::PartComparison scanned = w->comparison();
        w = measure(data + QStringLiteral(".csv"));
        QVERIFY(w);
        for (size_t i = 0; i < scanned.rows.size(); ++i)
            QVERIFY(std::abs(scanned.rows[i].angleDifference() -
                             w->comparison().rows[i].angleDifference()) < 0.05);
        QCOMPARE(m_dialogs->unexpected(), 0);
    }

    // What does not fit is said and changes nothing.
    void mistakesAreTold() {
        // A measurement of another part.
        const QString few = m_db.filePath(QStringLiteral("wenig.csv"));
        QFile file(few);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("1;0;0;0\n2;100;0;0\n3;100;100;0\n");
        file.close();
        QVERIFY(!measure(few));
        QVERIFY2(
            m_dialogs->told().last().contains(QStringLiteral("3 Punkte, der Auftrag braucht 8")),
            qPrintable(m_dialogs->told().join(u'|')));
        // A correction with no machine chosen stores nothing.
        workshop::Messung* w = measure(bendPartFromGrid());
        QVERIFY(w);
        support::click(w->correctionButton());
        QVERIFY(m_dialogs->told().last().contains(QStringLiteral("keine Maschine gewählt")));
        // Nor one made against the table before it changed: a point moved, computed again.
        db::Cursor& rows = *erfass().workingView();
        QVERIFY(rows.moveTo(3));
        QVERIFY(
            rows.setValue(QStringLiteral("ZA"), rows.value(QStringLiteral("ZA")).toDouble() + 5));
        QVERIFY(rows.update());
        erfass().compute_bending_table();
        support::click(w->correctionButton());
        QVERIFY2(m_dialogs->told().last().contains(QStringLiteral("neu vergleichen")),
                 qPrintable(m_dialogs->told().last()));
        // Nor against another job: a new one begun.
        QVERIFY(measure(bendPartFromGrid()) == w);
        menu("menuNeuerAuftrag")->trigger();
        support::click(w->correctionButton());
        QVERIFY2(m_dialogs->told().last().contains(QStringLiteral("„A-4711“")),
                 qPrintable(m_dialogs->told().last()));
        for (const char* table : {"Messkorrektur", "Rueckfederung"})
            QCOMPARE(support::rowTexts(*m_db.get(),
                                       QStringLiteral("SELECT count(*) FROM %1").arg(table)),
                     QStringList{"0"});
        QVERIFY(w->correctionButton()->isEnabled());
        // A file dialog cancelled keeps the window as it was.
        m_dialogs->files.enqueue(QString());
        support::click(erfass().findChild<QPushButton*>(QStringLiteral("messungVergleichen")));
        QCOMPARE(m_windows->measurementWindow()->source(), w->source());
        QCOMPARE(m_dialogs->unexpected(), 0);
    }
};

QTEST_MAIN(TstMeasurement)
#include "tst_measurement.moc"
