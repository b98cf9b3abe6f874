// The bending grid's column "Maschine" from springback points, its export, and the job's material.
#include "bend/TableExport.h"
#include "bend/ui/Erfass.h"
#include "platform/Database.h"
#include "platform/NumberText.h"
#include "support/Grid.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDatabase.h"

#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <memory>

class TstMachineColumn : public QObject {
    Q_OBJECT

    support::TempDatabase m_db;
    std::unique_ptr<bend::JobDocument> m_job;
    ScriptedDialogs m_dialogs; // outlives the window
    std::unique_ptr<bend::Erfass> m_window;
    QTableView* m_view = nullptr;

    // Two bends of 90 degrees and one of 45 (r 50, d 20).
    void compute() {
        const QList<std::array<double, 3>> points{
            {0, 0, 0}, {200, 0, 0}, {200, 200, 0}, {200, 200, 200}, {400, 200, 400}};
        for (int i = 0; i < points.size(); ++i)
            QVERIFY(m_db->exec("insert into Koordinaten (Nr, XA, YA, ZA) values (?, ?, ?, ?)",
                               {i + 1, points[i][0], points[i][1], points[i][2]}));
        QVERIFY(m_window->workingView()->requery());
        m_job->setAbsolut(true);
        m_job->setTubeData(QStringLiteral("50"), QStringLiteral("20"), QStringLiteral("0"));
        m_window->compute_bending_table();
    }

    QString materialInEntry() {
        QSqlQuery q(m_db->handle());
        if (!m_db->exec(q, "SELECT Werkstoff FROM Rohrdaten LIMIT 1") || !q.next()) return "?";
        return q.value(0).toString();
    }

  private slots:
    void init() {
        num::setUserLocale(QLocale(QLocale::German, QLocale::Germany));
        QVERIFY(m_db.make());
        m_job = std::make_unique<bend::JobDocument>(m_db.get());
        m_window = std::make_unique<bend::Erfass>(*m_job, m_dialogs);
        m_view = m_window->findChild<QTableView*>(QStringLiteral("gridBiegedaten"));
        QVERIFY(m_view);
    }

    void cleanup() {
        m_window.reset();
        m_job.reset();
        m_db.reset();
    }

    // With points the column follows "Biegung" and holds the angle to set; taken away, the
    // grid is as before.
    void columnFollowsThePoints() {
        compute();
        const QStringList plain = support::captions(m_view->model());
        QVERIFY(!plain.contains(QStringLiteral("Maschine")));
        const QStringList bends = support::columnTexts(m_view, QStringLiteral("Biegung"));
        QCOMPARE(bends.mid(1, 3), (QStringList{"90", "90", "45"}));

        m_window->setSpringback({{90, 93}, {45, 46}});
        QStringList shown = plain;
        shown.insert(plain.indexOf(QStringLiteral("Biegung")) + 1, QStringLiteral("Maschine"));
        QCOMPARE(support::captions(m_view->model()), shown);
        QCOMPARE(support::columnTexts(m_view, QStringLiteral("Maschine")).mid(1, 3),
                 (QStringList{"93", "93", "46"}));
        QCOMPARE(support::columnTexts(m_view, QStringLiteral("Biegung")), bends);

        m_window->setSpringback({});
        QCOMPARE(support::captions(m_view->model()), plain);
    }

    // With a measured part's corrections the feed and twist to set follow the table's own,
    // each row's correction found by its Nr, whichever order the grid shows; without, gone.
    void correctedColumnsFollowTheCorrections() {
        compute();
        QVERIFY(m_window->workingView()->sortBy(QStringLiteral("mzb"))); // Nr no longer in order
        const QStringList plain = support::captions(m_view->model());
        const QStringList feeds = support::columnTexts(m_view, QStringLiteral("Vorschub"));
        const QStringList twists = support::columnTexts(m_view, QStringLiteral("Rotation"));
        m_window->setCorrections({{2, 0.5, -1.25}, {4, -2, 3}});
        QStringList shown = plain;
        shown.insert(shown.indexOf(QStringLiteral("Vorschub")) + 1,
                     QStringLiteral("Vorschub\nMaschine"));
        shown.insert(shown.indexOf(QStringLiteral("Rotation")) + 1,
                     QStringLiteral("Rotation\nMaschine"));
        QCOMPARE(support::captions(m_view->model()), shown);
        const QStringList nrs = support::columnTexts(m_view, QStringLiteral("Nr"));
        const QStringList machineFeeds =
            support::columnTexts(m_view, QStringLiteral("Vorschub\nMaschine"));
        const QStringList machineTwists =
            support::columnTexts(m_view, QStringLiteral("Rotation\nMaschine"));
        for (int row = 0; row < nrs.size(); ++row) {
            const double feed = num::fromText(feeds[row]).value_or(0);
            const double twist = num::fromText(twists[row]).value_or(0);
            const double addFeed = nrs[row] == "2" ? 0.5 : nrs[row] == "4" ? -2 : 0;
            const double addTwist = nrs[row] == "2" ? -1.25 : nrs[row] == "4" ? 3 : 0;
            QCOMPARE(machineFeeds[row], num::toText(feed + addFeed));
            QCOMPARE(machineTwists[row], num::toText(twist + addTwist));
        }
        m_window->setCorrections({});
        QCOMPARE(support::captions(m_view->model()), plain);
    }

    // At the window's own size every heading of the bending grid shows whole, with the
    // machine's column too, and the columns fill the grid's width side by side. With the
    // corrections as well they cannot all fit: every column stays in sight then.
    void headingsShowWhole_data() {
        QTest::addColumn<bool>("machine");
        QTest::addColumn<bool>("corrected");
        QTest::addColumn<bool>("whole"); // every heading whole
        QTest::newRow("ohne Maschine") << false << false << true;
        QTest::newRow("mit Maschine") << true << false << true;
        QTest::newRow("mit Maschine und Korrekturen") << true << true << false;
    }
    void headingsShowWhole() {
        QFETCH(bool, machine);
        QFETCH(bool, corrected);
        QFETCH(bool, whole);
        compute();
        if (machine) m_window->setSpringback({{90, 93}, {45, 46}});
        if (corrected) m_window->setCorrections({{2, 0.5, -1.25}});
        m_window->show();
        m_window->tabs()->setCurrentWidget(m_view->parentWidget());
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QHeaderView* header = m_view->horizontalHeader();
        for (int section = 0; whole && section < header->count(); ++section)
            QVERIFY2(
                header->sectionSize(section) >= header->sectionSizeHint(section),
                qPrintable(QStringLiteral("%1: %2 px of %3")
                               .arg(m_view->model()->headerData(section, Qt::Horizontal).toString())
                               .arg(header->sectionSize(section))
                               .arg(header->sectionSizeHint(section))));
        QCOMPARE(header->length(), m_view->viewport()->width());
    }

    // The export writes the machine angle as its last column, and only with points.
    void exportHasTheColumnWithPoints() {
        compute();
        QTemporaryDir dir;
        const std::vector<bend::SpringbackPoint> points{{90, 93}};
        QString why;
        const QString path = dir.filePath("t.csv");
        QVERIFY(bend::exportBendingTable(*m_window->workingView(), num::userLocale(), path, why,
                                         points));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        QVERIFY(lines[0].trimmed().endsWith(";Maschine"));
        QVERIFY2(lines[2].trimmed().endsWith(";93"), lines[2].constData());
        QVERIFY2(lines[4].trimmed().endsWith(";46,5"), lines[4].constData());
        const QByteArray plain =
            bend::tableCsv(bend::readTableRows(*m_window->workingView()), num::userLocale());
        QVERIFY(!plain.contains("Maschine"));
    }

    // The material typed is the job's, kept in its entry even while the field is still being
    // typed in when a command comes.
    void materialIsStoredWithTheEntry() {
        auto* field = m_window->findChild<QLineEdit*>(QStringLiteral("werkstoff"));
        QVERIFY(field);
        field->setText(QStringLiteral(" 1.4301 "));
        QVERIFY(m_window->commitPendingEdit());
        QCOMPARE(m_job->material(), QStringLiteral("1.4301"));
        QCOMPARE(materialInEntry(), QStringLiteral("1.4301"));
        m_job->setMaterial(QStringLiteral("AlMg3"));
        QCOMPARE(field->text(), QStringLiteral("AlMg3"));
        QCOMPARE(materialInEntry(), QStringLiteral("AlMg3"));
        // Taken back as a step of its own, in the field and the entry alike.
        m_job->undoStack()->undo();
        QCOMPARE(field->text(), QStringLiteral("1.4301"));
        QCOMPARE(materialInEntry(), QStringLiteral("1.4301"));
    }
};

QTEST_MAIN(TstMachineColumn)
#include "tst_machinecolumn.moc"
