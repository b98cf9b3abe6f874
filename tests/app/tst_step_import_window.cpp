// "STEP-Modell importieren..." on the main window: the rows and tube data after "Ja", and a
// file, the tube data and the entry mode left as they were after "Nein", a bad model, a
// cancelled file dialog or a file that refuses the rows.
#include "TubeModels.h"
#include "app/Windows.h"
#include "bend/Store.h"
#include "bend/ui/Erfass.h"
#include "platform/Cursor.h"
#include "platform/Database.h"
#include "platform/NumberText.h"
#include "support/ScriptedDialogs.h"
#include "support/Sql.h"
#include "support/TempDatabase.h"

#include <QCheckBox>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>
#include <memory>

class TstStepImportWindow : public QObject {
    Q_OBJECT
    support::TempDatabase m_db;
    std::unique_ptr<db::Database> m_other; // another program on the same file
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    // Holds plain pointers to the database and the dialogs, so it has to be destroyed before
    // either of them.
    std::unique_ptr<app::Windows> m_windows;

    // Usable only between init and cleanup, because it dereferences m_windows.
    bend::Erfass& erfass() { return m_windows->mainWindow(); }

    // Every row of the working table in the file, by Nr: "Nr|XA|YA|ZA|X|Y|Z".
    QStringList fileRows() const {
        // Reading goes through the second connection, so only committed rows show up. A failed
        // query gives the single entry "unreadable", which cannot pass for a list of two or three
        // rows.
        QStringList rows;
        QSqlQuery q(m_other->handle());
        if (!q.exec("SELECT Nr, XA, YA, ZA, X, Y, Z FROM Koordinaten ORDER BY Nr"))
            return {"unreadable"};
        while (q.next()) {
            QStringList values;
            // The limit 7 matches the columns in the SELECT. NULL becomes "-" so that it stays
            // distinct from a stored 0, and rounding to six places keeps floating-point noise from
            // the model geometry out of the text comparison.
            for (int c = 0; c < 7; ++c)
                values << (q.value(c).isNull()
                               ? QStringLiteral("-")
                               : QString::number(num::roundHalfEven(q.value(c).toDouble(), 6)));
            rows << values.join('|');
        }
        return rows;
    }
    bool fileAbsolut() const {
        return support::scalar(*m_other, "SELECT Absolut FROM Rohrdaten").toBool();
    }

  private slots:
    void initTestCase() {
        num::setUserLocale(QLocale(QLocale::German, QLocale::Germany));
        tubemodels::quietLibrary();
    }

    void init() {
        QVERIFY(m_db.make());
        m_other = m_db.openSecond();
        QVERIFY(m_other);
        m_dialogs = std::make_unique<ScriptedDialogs>();
        // The windows take raw pointers, so the database and the dialogs must exist first and
        // outlive them.
        m_windows = std::make_unique<app::Windows>(m_db.get(), m_dialogs.get());
        m_windows->start();
        QVERIFY(QTest::qWaitForWindowExposed(&erfass()));
        // A job being typed: two rows and tube data of its own.
        for (int nr : {7, 8})
            QVERIFY(m_db->exec("insert into Koordinaten (Nr, X, Y, Z) values (?, ?, 0, 0)",
                               {nr, nr * 10}));
        // The rows went in by plain SQL behind the view's back, so it has to query again before it
        // counts them. Their numbers 7 and 8 with X 70 and 80 cannot be confused with imported
        // rows, which are numbered from 1.
        QVERIFY(erfass().workingView()->requery());
        // Radius 30 and diameter 12 differ from the 50 and 20 an import brings, so the later
        // checks can tell whether the tube data was replaced.
        erfass().document().setTubeData(QStringLiteral("30"), QStringLiteral("12"),
                                        QStringLiteral("0"));
    }
    void cleanup() {
        // Users go before what they use: the windows point at the dialogs and the database, and
        // the second connection is closed before the database is cleared away.
        m_windows.reset();
        m_dialogs.reset();
        m_other.reset();
        m_db.reset();
    }

    void replacesRowsAndTubeData() {
        // The three-point tube, placed away from the origin: the rows start at its free end.
        tubemodels::Tube tube;
        tube.points = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {100, 100, 100}};
        tube.offset = {5, -6, 7};
        const QString chosen = m_db.filePath(QStringLiteral("rohr.stp"));
        QVERIFY(tubemodels::writeStep({tube}, chosen));
        m_dialogs->files << chosen;
        m_dialogs->answers << true;

        erfass().tabs()->setCurrentIndex(0); // "&Koordinaten"
        QTest::mouseClick(erfass().findChild<QPushButton*>(QStringLiteral("stepImport")),
                          Qt::LeftButton);

        const QStringList told = m_dialogs->told();
        QVERIFY2(told.isEmpty(), qPrintable(told.join('\n')));
        QCOMPARE(m_dialogs->calls.size(), 2);
        const ScriptedDialogs::Call file = m_dialogs->calls[0];
        QCOMPARE(file.kind, ScriptedDialogs::Kind::Open);
        QCOMPARE(file.caption, QStringLiteral("STEP-Modell importieren"));
        QCOMPARE(file.filters, QStringLiteral("STEP-Modelle (*.step *.stp *.STEP *.STP)"));
        QVERIFY(file.parent == &erfass());
        const ScriptedDialogs::Call question = m_dialogs->calls[1];
        QCOMPARE(question.kind, ScriptedDialogs::Kind::Ask);
        QCOMPARE(question.caption, QStringLiteral("Torvelin"));
        QVERIFY2(question.text.contains(QStringLiteral("ersetzen")), qPrintable(question.text));
        QVERIFY2(question.text.contains(QStringLiteral("ergibt 3 Punkte,")),
                 qPrintable(question.text));
        QVERIFY(!erfass().findChild<QProgressDialog*>()); // gone once the model is read
        QCOMPARE(question.buttons, widgets::QuestionButtons::YesNo);
        QCOMPARE(question.defaultAnswer, widgets::DefaultAnswer::Yes); // the file was just chosen
        QCOMPARE(fileRows(), (QStringList{"1|100|0|0|100|0|0", "2|100|100|0|0|100|0",
                                          "3|100|100|100|0|0|100"}));
        QCOMPARE(erfass().workingView()->count(), 3);
        QCOMPARE(erfass().document().radiusText(), QStringLiteral("50"));
        QCOMPARE(erfass().document().diameterText(), QStringLiteral("20"));
        QCOMPARE(erfass().document().stretchText(), QStringLiteral("0"));
        QVERIFY(erfass().document().absolut());
        QVERIFY(fileAbsolut());

        // Ready for "&berechnen": the bending table of the three-point example.
        erfass().compute_bending_table();
        bend::Erfass& w = erfass();
        QStringList marks;
        for (int r = 0; r < 3; ++r) {
            QVERIFY(w.workingView()->moveTo(r));
            marks << w.workingView()->value(QStringLiteral("m")).toString() + "/" +
                         w.workingView()->value(QStringLiteral("bw")).toString();
        }
        QCOMPARE(marks, (QStringList{"50/90", "128.5/90", "257/0"}));
    }

    // Over an empty table there is nothing to lose: the points are taken without a question.
    void emptyTableTakesThePointsWithoutAsking() {
        QVERIFY(m_db->exec("delete from Koordinaten"));
        QVERIFY(erfass().workingView()->requery());
        QCOMPARE(erfass().workingView()->count(), 0);
        tubemodels::Tube tube;
        tube.points = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {100, 100, 100}};
        const QString chosen = m_db.filePath(QStringLiteral("rohr.step"));
        QVERIFY(tubemodels::writeStep({tube}, chosen));
        m_dialogs->files << chosen;

        erfass().tabs()->setCurrentIndex(0); // "&Koordinaten"
        QTest::mouseClick(erfass().findChild<QPushButton*>(QStringLiteral("stepImport")),
                          Qt::LeftButton);

        QCOMPARE(m_dialogs->calls.size(), 1); // the file dialog only
        QCOMPARE(m_dialogs->unexpected(), 0);
        QCOMPARE(erfass().workingView()->count(), 3);
        QCOMPARE(erfass().document().radiusText(), QStringLiteral("50"));
    }

    // A straight tube gives one row, and the question says so in the singular.
    void asksAboutOnePoint() {
        tubemodels::Tube tube;
        // Two points and no bend: one row results, and there is no radius to name, hence "keiner"
        // in the question.
        tube.points = {{0, 0, 0}, {250, 0, 0}};
        const QString chosen = m_db.filePath(QStringLiteral("gerade.step"));
        QVERIFY(tubemodels::writeStep({tube}, chosen));
        m_dialogs->files << chosen;
        m_dialogs->answers << false;

        erfass().tabs()->setCurrentIndex(0); // "&Koordinaten"
        QTest::mouseClick(erfass().findChild<QPushButton*>(QStringLiteral("stepImport")),
                          Qt::LeftButton);

        const QStringList asked = m_dialogs->asked();
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked[0].startsWith(
                     QStringLiteral("Das Modell ergibt 1 Punkt, Biegeradius keiner (gerades Rohr), "
                                    "Rohrdurchmesser 20 mm.")),
                 qPrintable(asked[0]));
    }

    // While a large file is read the windows keep answering, a progress window offers
    // "Abbrechen", and "Abbrechen" leaves the table, the tube data and the file as they were.
    void abbrechenWhileReading() {
        const QString chosen = m_db.filePath(QStringLiteral("gross.step"));
        // The model has to be big enough that reading is still going on when the timer below
        // fires.
        QVERIFY(tubemodels::writeManyPointsStep(chosen, 1500000));
        m_dialogs->files << chosen;
        const QStringList before = fileRows();

        // Runs from the event loop: only while the model is being read if the loop runs then.
        QString seen;
        // A zero timer fires only when an event loop runs. If the import blocked without
        // processing events, seen would still be empty after the click and the comparison would
        // fail.
        QTimer::singleShot(0, this, [&] {
            auto* progress = erfass().findChild<QProgressDialog*>(QStringLiteral("stepProgress"));
            if (!progress || !progress->isVisible()) {
                seen = QStringLiteral("no progress window");
                return;
            }
            // The texts are collected before "Abbrechen" is clicked, while the progress window is
            // certain to exist. If the button is missing, the third part is missing too and the
            // comparison fails.
            seen = progress->windowTitle() + "|" + progress->labelText();
            auto* cancel = progress->findChild<QPushButton*>();
            if (!cancel) return;
            seen += "|" + cancel->text();
            QTest::mouseClick(cancel, Qt::LeftButton);
        });
        erfass().tabs()->setCurrentIndex(0); // "&Koordinaten"
        QTest::mouseClick(erfass().findChild<QPushButton*>(QStringLiteral("stepImport")),
                          Qt::LeftButton);

        QCOMPARE(seen, QStringLiteral(
                           "STEP-Modell importieren|Das STEP-Modell wird gelesen …|Abbrechen"));
        QVERIFY(!erfass().findChild<QProgressDialog*>());
        // Cancelling ends the import before the question about replacing rows, which is why no
        // answer was queued.
        QCOMPARE(m_dialogs->asked().size(), 0);
        QVERIFY(m_dialogs->told().isEmpty());
        QCOMPARE(m_dialogs->unexpected(), 0);
        QCOMPARE(fileRows(), before);
        QCOMPARE(erfass().workingView()->count(), 2);
        QCOMPARE(erfass().document().radiusText(), QStringLiteral("30"));
        QCOMPARE(erfass().document().diameterText(), QStringLiteral("12"));
        QVERIFY(!erfass().document().absolut());
    }

    // A large model that names no tube surface is refused at once, before any reading: no
    // progress window comes up, and the message gives the reason the full read would give.
    void largeFileWithoutTubeSurfacesIsRefusedAtOnce() {
        const QString chosen = m_db.filePath(QStringLiteral("punkte.step"));
        QVERIFY(tubemodels::writeManyPointsStep(chosen, 300000, false));
        m_dialogs->files << chosen;
        const QStringList before = fileRows();
        // Runs from the event loop, which a read with its progress window would run.
        bool progressSeen = false;
        QTimer::singleShot(0, this, [&] {
            if (erfass().findChild<QProgressDialog*>()) progressSeen = true;
        });
        erfass().tabs()->setCurrentIndex(0); // "&Koordinaten"
        QTest::mouseClick(erfass().findChild<QPushButton*>(QStringLiteral("stepImport")),
                          Qt::LeftButton);

        QVERIFY(!progressSeen);
        QCOMPARE(m_dialogs->told().size(), 1);
        QCOMPARE(m_dialogs->told().first(),
                 QStringLiteral("Das STEP-Modell kann nicht übernommen werden:\nDas Modell "
                                "enthält keine Rohrflächen (weder Zylinder noch Torus)."));
        QCOMPARE(m_dialogs->asked().size(), 0);
        QCOMPARE(fileRows(), before);
    }

    void changesNothing_data() {
        QTest::addColumn<QString>("file"); // "" cancels the file dialog
        QTest::addColumn<bool>("answer");
        // "lock": another program holds the file's write lock; "third": the file refuses the
        // third new row, after the old rows went and two new ones came.
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<int>("questions");
        QTest::addColumn<QString>("message"); // part of the one message, "" for none

        QTest::newRow("Nein") << "good" << false << "" << 1 << "";
        QTest::newRow("dialog cancelled") << "" << true << "" << 0 << "";
        // The box fails before any question, so its answer column has no effect.
        QTest::newRow("not a tube") << "box" << true << "" << 0 << "keine Rohrflächen";
        QTest::newRow("file locked") << "good" << true << "lock" << 1 << "nicht gespeichert";
        QTest::newRow("third row refused") << "good" << true << "third" << 1 << "nicht gespeichert";
    }
    void changesNothing() {
        QFETCH(QString, file);
        QFETCH(bool, answer);
        QFETCH(QString, refusal);
        QFETCH(int, questions);
        QFETCH(QString, message);
        QString chosen;
        if (file == QLatin1String("good")) {
            tubemodels::Tube tube;
            tube.points = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {100, 100, 100}};
            chosen = m_db.filePath(QStringLiteral("rohr.step"));
            QVERIFY(tubemodels::writeStep({tube}, chosen));
        } else if (file == QLatin1String("box")) {
            chosen = m_db.filePath(QStringLiteral("kiste.step"));
            QVERIFY(tubemodels::writeBoxStep(chosen));
        }
        // In the cancelled case chosen is still empty, and the empty name stands for a dismissed
        // file dialog.
        m_dialogs->files << chosen;
        // Queued only where a question is expected, so a surplus question finds no prepared
        // answer.
        if (questions > 0) m_dialogs->answers << answer;
        const QStringList before = fileRows();
        // Makes sure the later comparison has real rows to work with and not the single
        // "unreadable" entry.
        QCOMPARE(before.size(), 2);
        // BEGIN IMMEDIATE takes SQLite's write lock at once, without waiting for a first write, so
        // the import meets it as soon as it tries to store.
        if (refusal == QLatin1String("lock")) QVERIFY(m_other->exec("BEGIN IMMEDIATE"));
        // The trigger counts rows before each insert. Once the two old rows are deleted, the new
        // ones meet counts of 0, 1 and 2, so the third is refused. The old rows can only come back
        // if deletion and inserts are undone together.
        if (refusal == QLatin1String("third"))
            QVERIFY(m_other->exec("CREATE TRIGGER refuse BEFORE INSERT ON Koordinaten WHEN "
                                  "(SELECT count(*) FROM Koordinaten) >= 2 "
                                  "BEGIN SELECT RAISE(ABORT, 'refused'); END"));

        erfass().tabs()->setCurrentIndex(0); // "&Koordinaten"
        QTest::mouseClick(erfass().findChild<QPushButton*>(QStringLiteral("stepImport")),
                          Qt::LeftButton);

        // Released only after the click has returned, so the lock covers the whole import attempt.
        if (refusal == QLatin1String("lock")) QVERIFY(m_other->exec("ROLLBACK"));
        QCOMPARE(m_dialogs->asked().size(), questions);
        const QList<ScriptedDialogs::Call> told = m_dialogs->callsOf(ScriptedDialogs::Kind::Tell);
        if (message.isEmpty()) {
            QVERIFY(told.isEmpty());
        } else {
            QCOMPARE(told.size(), 1);
            QVERIFY2(told[0].text.contains(message), qPrintable(told[0].text));
            QCOMPARE(told[0].caption, QStringLiteral("Torvelin"));
            QCOMPARE(told[0].icon, widgets::MessageIcon::Warning);
        }
        QCOMPARE(m_dialogs->unexpected(), 0);
        // The file and the window are checked separately: undoing the change in the database alone
        // would still leave the wrong rows or tube data on screen.
        QCOMPARE(fileRows(), before);
        QCOMPARE(erfass().workingView()->count(), 2);
        QCOMPARE(erfass().document().radiusText(), QStringLiteral("30"));
        QCOMPARE(erfass().document().diameterText(), QStringLiteral("12"));
        QVERIFY(!erfass().document().absolut());
        QVERIFY(!fileAbsolut());
    }
};

// Supplies a main with the QApplication that widgets need. The moc include has to follow because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TstStepImportWindow)
#include "tst_step_import_window.moc"
