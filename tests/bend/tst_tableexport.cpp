// The bending table out as CSV: bytes of a computed table, the way back, and failed writes.
#include "bend/Computation.h"
#include "bend/Store.h"
#include "bend/TableCsv.h"
#include "bend/TableExport.h"
#include "bend/ui/Erfass.h"
#include "platform/Cursor.h"
#include "platform/Database.h"
#include "platform/NumberText.h"
#include "support/ScriptedDialogs.h"
#include "support/SmallFileSystem.h"
#include "support/TempDatabase.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTableView>
#include <QTest>
#include <array>
#include <cmath>
#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

namespace {

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A minimal CSV reader for the round trip: the coordinate columns by their titles, numbers in
// the locale the file was written for. Fields here are never quoted.
QList<std::array<double, 3>> readPoints(const QByteArray& bytes, const QLocale& locale,
                                        const QStringList& titles) {
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    const QChar separator = locale.decimalPoint() == QLatin1String(",") ? ';' : ',';
    const QStringList header = lines.takeFirst().split(separator);
    QList<std::array<double, 3>> points;
    for (const QString& line : lines) {
        const QStringList fields = line.split(separator);
        std::array<double, 3> p{};
        for (int axis = 0; axis < 3; ++axis) {
            bool ok = false;
            p[axis] = locale.toDouble(fields.value(header.indexOf(titles[axis])), &ok);
            if (!ok) p[axis] = std::nan("");
        }
        points << p;
    }
    return points;
}

} // namespace

class TstTableExport : public QObject {
    Q_OBJECT

    support::TempDatabase m_db;
    int m_files = 0; // write folders made in this test
    std::unique_ptr<db::Cursor> m_view;

    void insertPoint(double nr, double x, double y, double z) {
        QVERIFY(
            m_db->exec("insert into Koordinaten (Nr, X, Y, Z) values (?, ?, ?, ?)", {nr, x, y, z}));
    }

    // Points typed incrementally, stored in the order given, then "berechnen" as the window
    // runs it.
    void computeTable(const QList<std::array<double, 4>>& points) {
        for (const auto& p : points)
            insertPoint(p[0], p[1], p[2], p[3]);
        QVERIFY(m_view->setTable(QStringLiteral("koordinaten")));
        bend::JobValues job;
        job.r = 50.0;
        job.d = 20.0;
        job.s = 0.0;
        std::array<double, 3> runningAbs{};
        QCOMPARE(bend::runBendingTable(*m_view, job, runningAbs).stored, bend::StoreResult::Stored);
    }

    // A folder of its own for each write, so that leftovers are seen.
    QString freshFolder() {
        const QString path = m_db.filePath(QStringLiteral("out%1").arg(++m_files));
        QDir().mkpath(path);
        return path;
    }

  private slots:
    void init() {
        num::setUserLocale(QLocale(QLocale::German, QLocale::Germany));
        QVERIFY(m_db.make());
        m_view = std::make_unique<db::Cursor>(m_db.get());
    }

    void cleanup() {
        m_view.reset();
        m_db.reset();
    }

    // The three-point example (r 50, d 20, s 0), its points stored out of Nr order and the
    // view left on the last row, byte for byte against files written by hand. The user's
    // locale stays German: the file's locale is the one asked for.
    void workedExampleMatchesGolden_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("golden");
        QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany)
                               << "biegetabelle_de.csv";
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates)
                               << "biegetabelle_en.csv";
        QTest::newRow("C") << QLocale::c() << "biegetabelle_en.csv";
    }
    void workedExampleMatchesGolden() {
        QFETCH(QLocale, locale);
        QFETCH(QString, golden);
        computeTable({{3, 0, 0, 100}, {1, 100, 0, 0}, {2, 0, 100, 0}});
        QVERIFY(m_view->requery()); // back in the stored order, as after opening a job
        m_view->moveLast();
        const int currentNr = m_view->value(QStringLiteral("Nr")).toInt();

        const QString path = QDir(freshFolder()).filePath(QStringLiteral("tabelle.csv"));
        QString why;
        QVERIFY(bend::exportBendingTable(*m_view, locale, path, why));
        QCOMPARE(why, QString());
        const QString data = qEnvironmentVariable("TORVELIN_TEST_DATA");
        QCOMPARE(fileBytes(path), fileBytes(QDir(data).filePath(golden)));
        // Reading the table does not move the user's row.
        QCOMPARE(m_view->value(QStringLiteral("Nr")).toInt(), currentNr);
    }

    // What the file says about the points reads back as the points the table holds: the
    // absolute ones as computed, the incremental ones as typed.
    void coordinatesReadBack_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany);
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates);
    }
    void coordinatesReadBack() {
        QFETCH(QLocale, locale);
        const QList<std::array<double, 3>> typed = {
            {120.25, -3.5, 0.125}, {0.1, 250.75, -40}, {-1234.5678, 0.2, 99.99}, {0, 0, 60.4}};
        QList<std::array<double, 4>> rows;
        for (int i = 0; i < typed.size(); ++i)
            rows.append({double(i + 1), typed[i][0], typed[i][1], typed[i][2]});
        computeTable(rows);

        const QByteArray csv = bend::tableCsv(bend::readTableRows(*m_view), locale);
        const auto incremental =
            readPoints(csv, locale, {QStringLiteral("X inkr."), "Y inkr.", "Z inkr."});
        const auto absolute =
            readPoints(csv, locale, {QStringLiteral("X abs."), "Y abs.", "Z abs."});
        QCOMPARE(incremental.size(), typed.size());
        QCOMPARE(absolute.size(), typed.size());
        std::array<double, 3> sum{};
        for (int i = 0; i < typed.size(); ++i)
            for (int axis = 0; axis < 3; ++axis) {
                sum[axis] += typed[i][axis];
                QCOMPARE(incremental[i][axis], typed[i][axis]);
                QVERIFY2(std::fabs(absolute[i][axis] - sum[axis]) < 1e-9,
                         qPrintable(QStringLiteral("row %1 axis %2: %3, expected %4")
                                        .arg(i)
                                        .arg(axis)
                                        .arg(absolute[i][axis])
                                        .arg(sum[axis])));
            }
    }

    // Empty values stay empty fields in place; a field with the separator or a quote is quoted.
    void emptyValuesAndQuoting() {
        bend::TableRow row;
        row.nr = 7;
        row.mzb = -0.5;
        row.za = 1e-6;
        const QByteArray csv =
            bend::tableCsv({row}, QLocale(QLocale::German, QLocale::Germany)).mid(3);
        QCOMPARE(csv.split('\n').value(1), QByteArray("7;;-0,5;;;;;;;;;1E-06\r"));

        const QChar semicolon(';');
        QCOMPARE(bend::csvField(QStringLiteral("Rotation abs."), semicolon),
                 QStringLiteral("Rotation abs."));
        QCOMPARE(bend::csvField(QStringLiteral("a;b"), semicolon), QStringLiteral("\"a;b\""));
        QCOMPARE(bend::csvField(QStringLiteral("1,5"), QChar(',')), QStringLiteral("\"1,5\""));
        QCOMPARE(bend::csvField(QStringLiteral("Zoll \"x\""), semicolon),
                 QStringLiteral("\"Zoll \"\"x\"\"\""));
        QCOMPARE(bend::csvField(QStringLiteral("zwei\nZeilen"), semicolon),
                 QStringLiteral("\"zwei\nZeilen\""));
    }

    void suggestedName_data() {
        QTest::addColumn<QString>("job");
        QTest::addColumn<QString>("name");
        QTest::newRow("working table") << "KESTRALUX"
                                       << "KESTRALUX.csv";
        QTest::newRow("characters no file name holds") << "A/B:1*?"
                                                       << "A_B_1__.csv";
        QTest::newRow("empty") << ""
                               << "Biegetabelle.csv";
        QTest::newRow("dots only") << ".."
                                   << "Biegetabelle.csv";
        QTest::newRow("leading dots would hide the file") << "../17"
                                                          << "_17.csv";
    }
    void suggestedName() {
        QFETCH(QString, job);
        QFETCH(QString, name);
        QCOMPARE(bend::suggestedCsvName(job), name);
    }

    // An export that cannot reach the disk leaves the older table byte for byte, and nothing
    // beside it, and the reason is given in German. The table is a few hundred bytes: the
    // case where a write sits in the buffer until the file is closed.
    void failedExportKeepsTheOlderTable_data() {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("reason");
        QTest::newRow("full disk") << false << "Kein Platz mehr auf dem Datenträger.";
        QTest::newRow("read-only folder") << true << "Keine Schreibrechte im Ordner";
    }
    void failedExportKeepsTheOlderTable() {
        QFETCH(bool, readOnly);
        QFETCH(QString, reason);
        support::SmallFileSystem disk;
        if (!disk.mounted()) QSKIP(qPrintable(disk.why()));
        computeTable({{1, 100, 0, 0}, {2, 0, 100, 0}, {3, 0, 0, 100}});
        const QString path = disk.filePath(QStringLiteral("tabelle.csv"));
        const QByteArray older = "Nr;X\r\n1;2\r\n";
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            QCOMPARE(old.write(older), older.size());
        }
        QVERIFY(readOnly ? disk.makeReadOnly() : disk.fill());
        const QStringList before = QDir(disk.path()).entryList(QDir::Files | QDir::Hidden);

        QString why;
        QVERIFY(!bend::exportBendingTable(*m_view, QLocale(QLocale::German), path, why));
        QVERIFY2(why.contains(reason), qPrintable(why));
        QCOMPARE(fileBytes(path), older);
        QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), before);
    }

    // The command in the grid's context menu: the save dialog offers the job's name (in the
    // folder of the last export), the file gets the table; a failure is told once and leaves
    // no file.
    void contextMenuCommand() {
        ScriptedDialogs dialogs;
        bend::JobDocument job(m_db.get());
        bend::Erfass window(job, dialogs); // empties the working table on opening
        insertPoint(1, 100, 0, 0);
        insertPoint(2, 0, 100, 0);
        insertPoint(3, 0, 0, 100);
        window.workingView()->requery();
        window.document().setTubeData(QStringLiteral("50"), QStringLiteral("20"),
                                      QStringLiteral("0"));
        window.compute_bending_table();

        auto* grid = window.findChild<QTableView*>(QStringLiteral("gridBiegedaten"));
        QVERIFY(grid);
        QCOMPARE(grid->contextMenuPolicy(), Qt::ActionsContextMenu);
        QAction* action = grid->findChild<QAction*>(QStringLiteral("actBiegetabelleExportieren"));
        QVERIFY(action);
        QVERIFY(grid->actions().contains(action));
        QCOMPARE(action->text(), QStringLiteral("Biegetabelle exportieren..."));

        const QString firstFolder = freshFolder();
        QString target = QDir(firstFolder).filePath(QStringLiteral("auftrag"));
        dialogs.files << target;
        action->trigger();
        QCOMPARE(dialogs.calls.size(), 1);
        const ScriptedDialogs::Call offered = dialogs.calls.first();
        QCOMPARE(offered.kind, ScriptedDialogs::Kind::Save);
        QCOMPARE(offered.caption, QStringLiteral("Biegetabelle exportieren"));
        QCOMPARE(QFileInfo(offered.text).fileName(), QStringLiteral("KESTRALUX.csv"));
        QCOMPARE(offered.filters, QStringLiteral("CSV-Dateien (*.csv)"));
        QCOMPARE(offered.overwrite, widgets::Overwrite::Ask);
        target += QStringLiteral(".csv"); // a name typed without an extension gets one
        QCOMPARE(fileBytes(target),
                 fileBytes(QDir(qEnvironmentVariable("TORVELIN_TEST_DATA"))
                               .filePath(QStringLiteral("biegetabelle_de.csv"))));

        target = QDir(freshFolder()).filePath(QStringLiteral("fehlt/auftrag.csv"));
        dialogs.files << target;
        action->trigger();
        QCOMPARE(dialogs.callsOf(ScriptedDialogs::Kind::Save).last().text,
                 QDir(firstFolder).filePath(QStringLiteral("KESTRALUX.csv")));
        const QStringList told = dialogs.told();
        QCOMPARE(told.size(), 1);
        QVERIFY2(told[0].startsWith(QStringLiteral("Die Biegetabelle konnte nicht")),
                 qPrintable(told[0]));
        QVERIFY(told[0].contains(QStringLiteral("fehlt")));
        QCOMPARE(dialogs.callsOf(ScriptedDialogs::Kind::Tell).first().icon,
                 widgets::MessageIcon::Warning);
        QVERIFY(!QFileInfo::exists(target));

        // A dialog left without a name writes nothing and says nothing.
        dialogs.files << QString();
        action->trigger();
        QCOMPARE(dialogs.told().size(), 1);
        QCOMPARE(dialogs.unexpected(), 0);
    }
};

QTEST_MAIN(TstTableExport)
#include "tst_tableexport.moc"
