// A job without its main window: the 3D view's build, the worksheet, the machine outline and
// the calibration each work on a job document alone, and the document keeps its rules.
#include "bend/JobDocument.h"
#include "bend/Schema.h"
#include "bend/Store.h"
#include "bend/ui/Erfass.h"
#include "engine/ui/Form1.h"
#include "platform/Database.h"
#include "platform/NumberText.h"
#include "simulation/TubeWalk.h"
#include "support/ScriptedDialogs.h"
#include "workshop/MachineOutline.h"
#include "workshop/Worksheet.h"
#include "workshop/ui/Einstellung.h"
#include "workshop/ui/Maschine.h"
#include "workshop/ui/WorksheetPreview.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using bend::JobDocument;

class TstJobDocument : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<db::Database> m_db;
    std::unique_ptr<JobDocument> m_job;
    ScriptedDialogs m_dialogs;

    QString databaseFile() const { return m_dir->filePath(QLatin1String(schema::kDatabaseFile)); }

    // Three points of a tube with two right-angled bends, typed as absolute values.
    void addTube() {
        QVERIFY(m_db->exec("insert into Koordinaten (Nr, XA, YA, ZA) values "
                           "(1, 100, 0, 0), (2, 100, 100, 0), (3, 100, 100, 100)"));
        m_job->workingView()->requery();
        m_job->setAbsolut(true);
    }
    QVariant scalar(const QString& sql) {
        QSqlQuery query(m_db->handle());
        if (!m_db->exec(query, sql) || !query.next()) return {};
        return query.value(0);
    }
    static bool noMainWindow() {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (qobject_cast<bend::Erfass*>(window)) return false;
        return true;
    }
    static void typeInto(QLineEdit* field, const QString& text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
    }

  private slots:
    void initTestCase() { num::setUserLocale(QLocale(QLocale::German, QLocale::Germany)); }

    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_db = std::make_unique<db::Database>();
        QVERIFY(store::openProgramDatabase(*m_db, m_dir->path()));
        m_job = std::make_unique<JobDocument>(m_db.get());
        m_job->start();
    }
    void cleanup() {
        QVERIFY(noMainWindow());
        m_job.reset();
        m_db.reset();
        m_dir.reset();
    }

    // Which edit of a computed table's row makes it stale, and which route a stale table is
    // then computed on: the notes, the results and the sketch offsets are no input.
    void whatMakesTheTableStale_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("stale");
        QTest::addColumn<int>("route"); // -1: as before (the points' route of the computation)
        QTest::newRow("Notizen") << "notizen" << false << -1;
        QTest::newRow("Vorschub, ein Ergebnis") << "mzb" << false << -1;
        QTest::newRow("Skizze") << "XX" << false << -1;
        QTest::newRow("Nr") << "Nr" << true << -1;
        QTest::newRow("Punkt") << "YA" << true << int(JobDocument::Route::Points);
        QTest::newRow("Länge (Y-B-C)") << "blxyz" << true << int(JobDocument::Route::Ybc);
        QTest::newRow("Biegung (Y-B-C)") << "bw" << true << int(JobDocument::Route::Ybc);
    }
    void whatMakesTheTableStale() {
        QFETCH(QString, column);
        QFETCH(bool, stale);
        QFETCH(int, route);
        addTube();
        m_job->setTubeData(QStringLiteral("20"), QStringLiteral("10"), QStringLiteral("0"));
        QVERIFY(m_job->tableStale());
        m_job->compute_bending_table();
        QVERIFY(!m_job->tableStale());
        QCOMPARE(m_job->route(), std::optional(JobDocument::Route::Points));
        m_job->setTubeData(QStringLiteral("20"), QStringLiteral("10"), QStringLiteral("0"));
        QVERIFY(!m_job->tableStale()); // the same texts again change nothing

        QSignalSpy told(m_job.get(), &JobDocument::staleChanged);
        db::Cursor& view = *m_job->workingView();
        QVERIFY(view.moveTo(1));
        QVERIFY(view.setValue(column, column == QLatin1String("notizen") ? QVariant("entgraten")
                                                                         : QVariant(7.0)));
        QVERIFY(view.update());
        QCOMPARE(m_job->tableStale(), stale);
        QCOMPARE(told.size(), stale ? 1 : 0);
        const auto expected = route < 0 ? std::optional(JobDocument::Route::Points)
                                        : std::optional(JobDocument::Route(route));
        QCOMPARE(m_job->route(), expected);
    }

    // "&berechnen" and "3-D Ansicht" of a document: the tube is built with the document's
    // radius, diameter and display factor, and the stepper stops at the bend asked for.
    void viewBuildsTheDocumentsTube() {
        addTube();
        m_job->setTubeData(QStringLiteral("50"), QStringLiteral("20"), QStringLiteral("0"));
        const bend::RunOutcome outcome = m_job->compute_bending_table();
        QCOMPARE(outcome.stored, bend::StoreResult::Stored);
        QCOMPARE(m_job->fakt(), 2.5); // 250 / the longest straight of 100 mm

        engine::EngineState engine;
        engine::Form1 view(engine, m_dialogs);
        view.show();
        simulation::BendInput input;
        const simulation::WalkResult walk = simulation::show_tube(*m_job, input, engine, view);
        QCOMPARE(walk.built, 3);
        QCOMPARE(input.radius, 2.5 * 50);
        QCOMPARE(input.Durchm, 2.5 * 20);
        QVERIFY(engine.scene.num_points > 0);
        const int wholeTube = engine.scene.num_points;

        // A new radius in the document reaches the next build without any field.
        m_job->setRadiusText(QStringLiteral("40"));
        const std::optional<QString> shown =
            simulation::step_to_bend(QStringLiteral("2"), *m_job, input, engine, view);
        QVERIFY(!shown);
        QCOMPARE(input.zaehler, QStringLiteral("2"));
        QCOMPARE(input.radius, 2.5 * 40);
        QVERIFY(engine.scene.num_points < wholeTube);
    }

    // "Druck": the worksheet's header is the document's job and tube data as typed.
    void worksheetShowsTheDocument() {
        addTube();
        m_job->setTubeData(QStringLiteral("40"), QStringLiteral("12,5"), QStringLiteral("3"));
        QVERIFY(m_job->workingView()->moveFirst());
        QVERIFY(m_job->workingView()->setValue(QLatin1String(schema::col::notizen),
                                               QStringLiteral("Muster")));
        QVERIFY(m_job->workingView()->update());
        m_job->setBendRight(true);

        const workshop::WorksheetJob job = workshop::worksheetJob(*m_job);
        const QString header = QStringLiteral(
            "KESTRALUX *** Biegeradius:40 *** Rohrdurchm.:12,5 *** Materialstreckung:3 *** "
            "Biegerichtung:rechts *** Verdrehwinkel:im Uhrzeigersinn *** Muster");
        QCOMPARE(workshop::worksheet_header(job), header);
        std::optional<report::Layout> layout = workshop::prepareWorksheet(databaseFile(), job);
        QVERIFY(layout);
        bool found = false;
        for (const report::Item& item : layout->items)
            found = found || item.text == header;
        QVERIFY(found);

        workshop::WorksheetPreview preview(std::move(*layout), job.auftragnr, m_dialogs);
        const QString pdf = m_dir->filePath(QStringLiteral("blatt.pdf"));
        QVERIFY(preview.savePdf(pdf));
        QVERIFY(QFileInfo(pdf).size() > 0);
    }

    // "OK" of the machine window with a document: the outline takes its display factor,
    // diameter and bend radius.
    void machineOutlineTakesTheDocumentsTube() {
        QVERIFY(m_db->exec("insert into Maschine (name, p1x, p1y, p1z, p2x, p2y, p2z, p3x, p3y, "
                           "p3z, p4x, p4y, p4z, p5x, p5y, p5z, p6x, p6y, p6z, p7x, p7y, p7z, p8x, "
                           "p8y, p8z) values ('B', -800, 0, 300, 200, 0, 300, 200, 0, -600, "
                           "-800, 0, -600, -800, 400, 300, 200, 400, 300, 200, 400, -600, -800, "
                           "400, -600)"));
        m_job->setTubeData(QStringLiteral("50"), QStringLiteral("20"), QStringLiteral("0"));
        workshop::maschine window(m_db.get());
        QVERIFY(window.view()->moveFirst());
        engine::EngineState engine;
        workshop::build_machine_outline(engine, window.cornerTexts(), *m_job);

        // P2 = (200, 0, 300) with f = 0.1, D = 20, R = 50: (20, 1, 25); P6 lies 400 higher.
        const engine::Vertex& p2 = engine.overlays.machine_points[3];
        QCOMPARE(p2.x, 20.0);
        QCOMPARE(p2.y, 1.0);
        QCOMPARE(p2.z, 25.0);
        QCOMPARE(engine.overlays.machine_points[7].y, 2.0 + 40.0);

        m_job->setDiameterText(QStringLiteral("40"));
        workshop::build_machine_outline(engine, window.cornerTexts(), *m_job);
        QCOMPARE(engine.overlays.machine_points[3].y, 2.0);
    }

    // "&?" on a document: the window starts from its radius and diameter, and "Korrektur"
    // writes the radius and stretch found back into it, leaving the diameter.
    void calibrationWritesIntoTheDocument() {
        m_job->setTubeData(QStringLiteral("50"), QStringLiteral("20"), QStringLiteral("0"));
        workshop::Einstellung window(m_dialogs);
        window.workOn(*m_job);
        window.show();
        QCOMPARE(window.r()->text(), QStringLiteral("50"));
        QCOMPARE(window.d()->text(), QStringLiteral("20"));

        QSignalSpy changed(m_job.get(), &JobDocument::tubeDataChanged);
        typeInto(window.am(), QStringLiteral("1000"));
        typeInto(window.sb(), QStringLiteral("300"));
        QTest::mouseClick(window.startButton(), Qt::LeftButton);
        typeInto(window.im1(), QStringLiteral("362"));
        typeInto(window.im2(), QStringLiteral("690"));
        QTest::mouseClick(window.korrekturButton(), Qt::LeftButton);

        QCOMPARE(m_job->radiusText(), QStringLiteral("52"));
        QCOMPARE(m_job->stretchText(), QStringLiteral("1,47"));
        QCOMPARE(m_job->diameterText(), QStringLiteral("20"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(m_dialogs.calls.size(), 1); // the result, told once
    }

    // The document's own rules: a new job empties the working table and resets the tube data;
    // a centre line is taken only when its rows were stored; the flag lives in the job row.
    void documentRules() {
        addTube();
        QVERIFY(m_job->absolut());
        QCOMPARE(scalar("select Absolut from Rohrdaten").toInt(), 1);

        m_job->setTubeData(QStringLiteral("50"), QStringLiteral("20"), QStringLiteral("1"));
        m_job->setJobNumber(QStringLiteral("4711"));
        QSignalSpy stored(m_job.get(), &JobDocument::storeFinished);
        m_job->newJob();
        QCOMPARE(m_job->jobNumber(), QStringLiteral("KESTRALUX"));
        QCOMPARE(m_job->workingView()->count(), 0);
        QCOMPARE(scalar("select count(*) from Koordinaten").toInt(), 0);
        QCOMPARE(m_job->radiusText() + m_job->diameterText() + m_job->stretchText(),
                 QStringLiteral("50201")); // the tube data stay for the next job
        QCOMPARE(stored.count(), 1);
        QVERIFY(stored.at(0).at(0).toBool());

        m_job->setAbsolut(false);
        const std::vector<bend::Point3> line{{0, 0, 0}, {100, 0, 0}, {100, 100, 0}};
        QCOMPARE(m_job->takeCentreLine(line, 30.0, 12.0), bend::StoreResult::Stored);
        QVERIFY(m_job->absolut());
        QCOMPARE(m_job->radiusText(), QStringLiteral("30"));
        QCOMPARE(m_job->diameterText(), QStringLiteral("12"));
        QCOMPARE(m_job->workingView()->count(), 2);

        // A file that refuses the rows: nothing of the document changes.
        m_job->setAbsolut(false);
        QVERIFY(m_db->exec("create trigger refuse before insert on Koordinaten "
                           "begin select raise(abort, 'voll'); end"));
        QCOMPARE(m_job->takeCentreLine(line, 80.0, 40.0), bend::StoreResult::Failed);
        QVERIFY(!m_job->absolut());
        QCOMPARE(m_job->radiusText(), QStringLiteral("30"));
        QCOMPARE(m_job->workingView()->count(), 2);
    }
};

QTEST_MAIN(TstJobDocument)
#include "tst_job_document.moc"
