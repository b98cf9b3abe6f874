// Saved jobs on a PostgreSQL server of the test's own beside the same jobs in the file: save,
// list, open, edit and delete on both; two stations editing one row; the server gone in the
// middle of a save and while a station works.
#include "bend/JobCommands.h"
#include "bend/JobDocument.h"
#include "bend/Schema.h"
#include "bend/StoreStatus.h"
#include "bend/ui/Erfass.h"
#include "platform/UndoStack.h"
#include "support/Keys.h"
#include "support/PgServer.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDatabase.h"
#include "workshop/CorrectionStore.h"
#include "workshop/JobStore.h"
#include "workshop/Jobs.h"
#include "workshop/SpringbackStore.h"
#include "workshop/Worksheet.h"
#include "workshop/ui/Auftrag.h"
#include "workshop/ui/Maschine.h"
#include "workshop/ui/Speicherort.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <arpa/inet.h>
#include <atomic>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace col = schema::col;

namespace {

// One station: its own program file, a job document on it, and its connection to the server.
struct Station {
    support::TempDatabase file;
    db::Database server;
    std::unique_ptr<bend::JobDocument> job;

    bool make(const db::Server& where, bool useServer) {
        if (!file.make()) return false;
        job = std::make_unique<bend::JobDocument>(file.get());
        if (useServer) {
            if (!server.openServer(where) || !workshop::prepareServerTables(server)) return false;
            job->setJobStore(&server);
        }
        return true;
    }
    db::Location store(const db::Server& where, bool useServer) const {
        db::Location l(file.path());
        if (useServer) l.server = where;
        return l;
    }
};

// Rows with whole and fractional numbers, an empty value and notes with umlauts, quotes, a
// backslash and what an array's text would take for its own.
void fillWorkingTable(db::Database& file, int rows) {
    db::Transaction t(&file);
    for (int i = 1; i <= rows; ++i)
        QVERIFY(file.exec(QStringLiteral("INSERT INTO Koordinaten (Nr, X, Y, Z, bw, vw, notizen) "
                                         "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                          {i, i * 10.25, -i / 3.0, i % 2 ? QVariant() : QVariant(0.1 * i),
                           i == rows ? 0.0 : 90.0, 12.34,
                           i == 1   ? QStringLiteral("Bögen „A“ 'x' \"y\" \\ {1,NULL}")
                           : i == 2 ? QStringLiteral("NULL")
                                    : QVariant()}));
    QVERIFY(t.commit());
}

// Every value of every working-table column, row by row in Nr order.
QVector<QVariantList> rowsOf(db::Cursor& view) {
    QVector<QVariantList> out;
    view.sortBy(QLatin1String(col::Nr));
    const QStringList columns{col::Nr, col::X, col::Y, col::Z, col::bw, col::vw, col::notizen};
    for (int r = 0; r < view.count(); ++r) {
        QVariantList row;
        for (const QString& c : columns) {
            const QVariant v = view.valueAt(r, view.columnIndex(c));
            row << (db::isNumeric(v) ? QVariant(v.toDouble()) : v);
        }
        out << row;
    }
    return out;
}

// The value of `column` on the server, row by row in Nr order.
QVector<double> serverColumn(db::Database& server, const QString& table, const char* column) {
    QVector<double> out;
    QSqlQuery q(server.handle());
    if (!server.exec(q, QStringLiteral("SELECT %1 FROM %2 ORDER BY \"Nr\"")
                            .arg(db::quotedIdentifier(QLatin1String(column)), server.table(table))))
        return out;
    while (q.next())
        out << q.value(0).toDouble();
    return out;
}

// The blxyz that "&berechnen" gives for the rows of fillWorkingTable, Y of one row set to `y`.
QVector<double> lengthsComputedInAFile(int rows, int nr, double y) {
    support::TempDatabase file;
    if (!file.make()) return {};
    bend::JobDocument job(file.get());
    fillWorkingTable(*file, rows);
    file->exec(QStringLiteral("UPDATE Koordinaten SET Y = ? WHERE Nr = ?"), {y, nr});
    job.workingView()->requery();
    job.setTubeData(QStringLiteral("50"), QStringLiteral("20"), QStringLiteral("0"));
    job.compute_bending_table();
    QVector<double> out;
    db::Cursor& view = *job.workingView();
    view.sortBy(QLatin1String(col::Nr));
    for (int r = 0; r < view.count(); ++r)
        out << view.valueAt(r, view.columnIndex(QLatin1String(col::blxyz))).toDouble();
    return out;
}

// A station's main window on a job of four rows saved on the server and opened from there.
struct JobWindow {
    Station station;
    ScriptedDialogs dialogs;
    std::unique_ptr<bend::Erfass> window;
    const QString name = QStringLiteral("Gemeinsam");

    bool make(const db::Server& where) {
        if (!station.make(where, true)) return false;
        window = std::make_unique<bend::Erfass>(*station.job, dialogs); // empties the table
        fillWorkingTable(*station.file, 4);
        station.job->workingView()->requery();
        if (workshop::saveJob(name, *station.job, station.store(where, true)).outcome !=
                workshop::SaveOutcome::Saved ||
            !workshop::openJob(name, *station.job))
            return false;
        station.job->setTubeData(QStringLiteral("50"), QStringLiteral("20"), QStringLiteral("0"));
        window->tabs()->setCurrentIndex(0);
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        return QTest::qWaitForWindowActive(window.get());
    }
    db::Cursor& view() const { return *station.job->workingView(); }
    QLineEdit* field(const char* name) const {
        return window->findChild<QLineEdit*>(QLatin1String(name));
    }
    // Row `nr` made the current one, as a click into the grid does.
    bool goTo(int nr) {
        view().sortBy(QLatin1String(col::Nr));
        return view().moveTo(nr - 1);
    }
};

// A program on a TCP port of this machine that is no PostgreSQL server: it answers whatever
// comes with a line of another protocol.
class OtherProgram {
  public:
    OtherProgram() {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(m_socket, 4) != 0 ||
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] {
            while (!m_stop) {
                pollfd wait{m_socket, POLLIN, 0};
                if (::poll(&wait, 1, 50) <= 0) continue;
                const int peer = ::accept(m_socket, nullptr, nullptr);
                if (peer < 0) continue;
                char buffer[256];
                pollfd in{peer, POLLIN, 0};
                if (::poll(&in, 1, 2000) > 0 && ::read(peer, buffer, sizeof buffer) > 0) {
                    static const char answer[] = "HTTP/1.0 400 Bad Request\r\n\r\n";
                    [[maybe_unused]] const auto sent = ::write(peer, answer, sizeof answer - 1);
                }
                ::close(peer);
            }
        });
    }
    ~OtherProgram() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        if (m_socket >= 0) ::close(m_socket);
    }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;
    int port() const { return m_port; }

  private:
    int m_socket = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// A TCP port of this machine on which nothing listens.
int closedPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (s >= 0) ::close(s);
    return port;
}

} // namespace

class TstSharedStore : public QObject {
    Q_OBJECT

    support::PgServer m_pg;

    db::Server where() const { return {m_pg.host(), m_pg.port(), m_pg.database(), m_pg.user()}; }

    // A connection of its own to the server, as a third program would look.
    std::unique_ptr<db::Database> look() const {
        auto d = std::make_unique<db::Database>();
        if (!d->openServer(where())) return nullptr;
        return d;
    }

    // A thread that waits until a statement beginning with `statement` sleeps on the server,
    // then stops the server at once.
    std::thread stopWhenSleeping(const QString& statement, std::atomic<bool>& stopped) {
        const db::Server w = where();
        return std::thread([this, w, statement, &stopped] {
            {
                QSqlDatabase d =
                    QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("stopper"));
                d.setHostName(w.host);
                d.setPort(w.port);
                d.setDatabaseName(w.database);
                d.setUserName(w.user);
                if (d.open()) {
                    QSqlQuery q(d);
                    q.prepare(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE "
                                             "wait_event = 'PgSleep' AND query LIKE ?"));
                    q.addBindValue(statement + QLatin1Char('%'));
                    for (int i = 0; i < 3000; ++i) {
                        if (q.exec() && q.next() && q.value(0).toInt() > 0) break;
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    }
                }
                d.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("stopper"));
            stopped = m_pg.kill();
        });
    }

  private slots:
    void initTestCase() {
        SUPPORT_NEED_PG_SERVER();
        QVERIFY2(m_pg.start(), qPrintable(m_pg.lastError()));
    }

    void init() {
        if (!m_pg.running()) QVERIFY2(m_pg.restart(), qPrintable(m_pg.lastError()));
        // Every test starts with an empty server.
        auto d = look();
        QVERIFY(d);
        QVERIFY(d->exec(QStringLiteral("DROP SCHEMA public CASCADE")));
        QVERIFY(d->exec(QStringLiteral("CREATE SCHEMA public")));
    }

    void saveListOpenEditDelete_data() {
        QTest::addColumn<bool>("server");
        QTest::newRow("Datei") << false;
        QTest::newRow("Server") << true;
    }

    // The same job sequence on both stores, with the same outcome.
    void saveListOpenEditDelete() {
        QFETCH(bool, server);
        Station s;
        QVERIFY(s.make(where(), server));
        fillWorkingTable(*s.file, 12);
        s.job->workingView()->requery();
        const QVector<QVariantList> typed = rowsOf(*s.job->workingView());
        const db::Location store = s.store(where(), server);
        const QString name = QStringLiteral("Rohr 1.5 „Bügel“");

        workshop::SaveResult saved = workshop::saveJob(name, *s.job, store);
        QCOMPARE(saved.outcome, workshop::SaveOutcome::Saved);
        // A name taken in another letter case is taken on both.
        saved = workshop::saveJob(QStringLiteral("rOHR 1.5 „Bügel“"), *s.job, store);
        QCOMPARE(saved.outcome, workshop::SaveOutcome::CopyFailed);
        QVERIFY2(saved.reason.contains(QStringLiteral("gibt es schon")), qPrintable(saved.reason));

        db::Database catalogue;
        QVERIFY(catalogue.open(store));
        const auto tables = workshop::list_tables(catalogue);
        QVERIFY(tables);
        QCOMPARE(workshop::jobNames(*tables), QStringList{name});

        // Opened, the job's rows are the typed ones, numbers as numbers.
        QVERIFY(workshop::openJob(name, *s.job));
        db::Cursor& view = *s.job->workingView();
        QCOMPARE(view.database()->isServer(), server);
        QCOMPARE(rowsOf(view), typed);
        const auto sheet = workshop::worksheetRows(store, name);
        QVERIFY(sheet);
        QCOMPARE(sheet->rows.size(), typed.size());

        // Edited in place: the store holds the new value, the station's file does not.
        QVERIFY(view.moveTo(2));
        const double nr = view.value(QLatin1String(col::Nr)).toDouble();
        QVERIFY(view.setValue(QLatin1String(col::X), 77.5));
        QVERIFY(view.update());
        db::Cursor again(&catalogue);
        QVERIFY(again.setTable(name));
        QVERIFY(again.sortBy(QLatin1String(col::Nr)));
        QVERIFY(again.moveTo(2));
        QCOMPARE(again.value(QLatin1String(col::Nr)).toDouble(), nr);
        QCOMPARE(again.value(QLatin1String(col::X)).toDouble(), 77.5);
        // A row added and deleted on the job's table.
        QVERIFY(view.addNew());
        QCOMPARE(view.count(), 13);
        QVERIFY(view.deleteCurrent());
        QCOMPARE(view.count(), 12);

        // "neuer Auftrag" is the station's own table again.
        s.job->newJob();
        QCOMPARE(s.job->workingView()->database(), s.file.get());

        QVERIFY(workshop::deleteJob(name, true, catalogue));
        QVERIFY(!workshop::table_exists(name, catalogue));
    }

    void namesAsTheCatalogueHasThem_data() {
        QTest::addColumn<bool>("server");
        QTest::newRow("Datei") << false;
        QTest::newRow("Server") << true;
    }

    // Names that a driver's own table list leaves out (they look like system tables to it)
    // are jobs like any other: saved, listed, found, opened, and taken once saved.
    void namesAsTheCatalogueHasThem() {
        QFETCH(bool, server);
        Station s;
        QVERIFY(s.make(where(), server));
        fillWorkingTable(*s.file, 3);
        s.job->workingView()->requery();
        const db::Location store = s.store(where(), server);
        const QStringList names{QStringLiteral("Inventur 3"), QStringLiteral("inv 2"),
                                QStringLiteral("pg_rohr"), QStringLiteral("PG_Bügel"),
                                QStringLiteral("sql_x")};
        for (const QString& name : names)
            QCOMPARE(workshop::saveJob(name, *s.job, store).outcome, workshop::SaveOutcome::Saved);
        db::Database catalogue;
        QVERIFY(catalogue.open(store));
        const auto tables = workshop::list_tables(catalogue);
        QVERIFY(tables);
        QStringList listed = workshop::jobNames(*tables);
        listed.sort(Qt::CaseInsensitive);
        QStringList wanted = names;
        wanted.sort(Qt::CaseInsensitive);
        QCOMPARE(listed, wanted);
        for (const QString& name : names) {
            QVERIFY2(workshop::table_exists(name, catalogue), qPrintable(name));
            QVERIFY(workshop::openJob(name, *s.job));
            QCOMPARE(s.job->workingView()->count(), 3);
            const auto again = workshop::saveJob(name, *s.job, store);
            QCOMPARE(again.outcome, workshop::SaveOutcome::CopyFailed);
            QVERIFY(again.taken);
        }
    }

    void longNames_data() {
        QTest::addColumn<bool>("server");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<bool>("fits");
        for (const bool server : {false, true})
            for (const int bytes : {62, 63, 64, 101})
                QTest::addRow("%s, %d Bytes", server ? "Server" : "Datei", bytes)
                    << server << bytes << (bytes <= 63);
    }

    // A name is held whole on both stores or refused on both with the limit named: a server
    // would cut it at 63 bytes and then know the job only by a name no one typed.
    void longNames() {
        QFETCH(bool, server);
        QFETCH(int, bytes);
        QFETCH(bool, fits);
        // Umlauts take two bytes each, so the limit falls between characters or inside one.
        QString name = QStringLiteral("Bügel ");
        while (name.toUtf8().size() + 2 <= bytes)
            name += name.size() % 3 ? QStringLiteral("ä") : QStringLiteral("Ö");
        if (name.toUtf8().size() < bytes) name += QLatin1Char('x');
        QCOMPARE(name.toUtf8().size(), bytes);
        Station s;
        QVERIFY(s.make(where(), server));
        fillWorkingTable(*s.file, 4);
        s.job->workingView()->requery();
        const db::Location store = s.store(where(), server);
        const auto saved = workshop::saveJob(name, *s.job, store);
        db::Database catalogue;
        QVERIFY(catalogue.open(store));
        const auto tables = workshop::list_tables(catalogue);
        QVERIFY(tables);
        const QStringList jobs = workshop::jobNames(*tables);
        if (fits) {
            QCOMPARE(saved.outcome, workshop::SaveOutcome::Saved);
            QCOMPARE(jobs, QStringList{name});
            QVERIFY(workshop::openJob(name, *s.job));
            QCOMPARE(s.job->workingView()->count(), 4);
            QCOMPARE(s.job->workingView()->table(), name);
            return;
        }
        QCOMPARE(saved.outcome, workshop::SaveOutcome::TooLong);
        QVERIFY2(saved.message.contains(QStringLiteral("höchstens 63 Bytes")) &&
                     saved.message.contains(QString::number(bytes)),
                 qPrintable(saved.message));
        QVERIFY(jobs.isEmpty());
        db::Cursor entries(&catalogue);
        QVERIFY(entries.setTable(QLatin1String(schema::kJobTable)));
        QCOMPARE(entries.count(), server ? 0 : 1); // the file's own row of the working table
    }

    // A text in a number column cannot go onto the server: the save says where, and nothing
    // of the job is there.
    // A server's Rohrdaten made by an earlier version gets the option columns; a job saved
    // "rechts" there is opened "rechts" at a station whose tick is off, and a change of the
    // tick while the job is open reaches its entry on the server, not the station's file.
    void serverJobKeepsItsOptions() {
        {
            auto d = look();
            QVERIFY(d);
            QVERIFY(d->exec(QStringLiteral("CREATE TABLE \"Rohrdaten\" (zeile_id bigserial "
                                           "PRIMARY KEY, \"Auftrag\" text, \"Absolut\" bigint "
                                           "DEFAULT 0)")));
            QVERIFY(d->exec(QStringLiteral("INSERT INTO \"Rohrdaten\" (\"Auftrag\") VALUES "
                                           "('Alt')")));
            // A machine table of before the limits.
            QVERIFY(d->exec(QStringLiteral("CREATE TABLE \"Maschine\" (zeile_id bigserial "
                                           "PRIMARY KEY, \"name\" text)")));
        }
        Station a, b;
        QVERIFY(a.make(where(), true));
        QVERIFY(b.make(where(), true));
        auto d = look();
        QVERIFY(d);
        QCOMPARE(d->columns(QStringLiteral("Rohrdaten")),
                 (QStringList{"zeile_id", "Auftrag", "Absolut", "Rechts", "GegenUhrzeigersinn",
                              "Gespeichert", "Werkstoff"}));
        QCOMPARE(workshop::readJobOptions(*d, "Alt").bendRight, std::nullopt);
        const QStringList machineColumns = d->columns(QStringLiteral("Maschine"));
        QCOMPARE(machineColumns.mid(machineColumns.size() - 3),
                 (QStringList{"MinGerade", "MaxBiegewinkel", "MaxRohrlaenge"}));

        fillWorkingTable(*a.file, 3);
        a.job->workingView()->requery();
        a.job->setBendRight(true);
        a.job->setMaterial(QStringLiteral("Edelstahl"));
        const auto saved = workshop::saveJob("R1", *a.job, a.store(where(), true));
        QCOMPARE(saved.outcome, workshop::SaveOutcome::Saved);
        QVERIFY(!b.job->bendRight());
        QVERIFY(workshop::openJob("R1", *b.job));
        QVERIFY(b.job->bendRight());
        QCOMPARE(b.job->material(), QStringLiteral("Edelstahl"));
        // The springback points live on the server beside the machines, whatever the case.
        QVERIFY(d->exec(QStringLiteral("INSERT INTO \"Rueckfederung\" (\"Maschine\", "
                                       "\"Werkstoff\", \"Soll\", \"Einstellen\") VALUES "
                                       "('M1', 'edelstahl', 90, 94)")));
        QCOMPARE(workshop::springbackPoints(*d, "M1", b.job->material()),
                 (std::vector<bend::SpringbackPoint>{{90, 94}}));
        QVERIFY(workshop::springbackPoints(*d, "M2", b.job->material()).empty());
        // A measured part's corrections go there too, as one step that can be taken back: its
        // point for 90 degrees replaces the one above.
        undo::Stack steps;
        auto* step = new undo::Command(QStringLiteral("Korrektur übernehmen"));
        QString why;
        QVERIFY2(workshop::storePartCorrection(*d, "R1", "M1", "Edelstahl",
                                               {{}, {{90, 95.5}}, {{2, 0.75, -0.5}}}, {}, step,
                                               &why),
                 qPrintable(why));
        steps.push(step);
        QCOMPARE(workshop::springbackPoints(*d, "M1", b.job->material()),
                 (std::vector<bend::SpringbackPoint>{{90, 95.5}}));
        QCOMPARE(workshop::jobCorrections(*d, "R1"),
                 (std::vector<bend::RowCorrection>{{2, 0.75, -0.5}}));
        steps.undo();
        QVERIFY(workshop::jobCorrections(*d, "R1").empty());
        QCOMPARE(workshop::springbackPoints(*d, "M1", b.job->material()),
                 (std::vector<bend::SpringbackPoint>{{90, 94}}));
        QVERIFY(!b.job->twistCcw());

        b.job->setTwistCcw(true);
        const bend::JobOptions kept = workshop::readJobOptions(*d, "R1");
        QCOMPARE(kept.bendRight, std::optional<bool>(true));
        QCOMPARE(kept.twistCcw, std::optional<bool>(true));
        QCOMPARE(workshop::readJobOptions(*b.file, "R1").twistCcw, std::nullopt);
    }

    void textInNumberColumnIsNamed() {
        Station s;
        QVERIFY(s.make(where(), true));
        fillWorkingTable(*s.file, 3);
        QVERIFY(s.file->exec(QStringLiteral("UPDATE Koordinaten SET Y = 'zwölf' WHERE Nr = 2")));
        const auto saved = workshop::saveJob(QStringLiteral("T"), *s.job, s.store(where(), true));
        QCOMPARE(saved.outcome, workshop::SaveOutcome::CopyFailed);
        QVERIFY2(saved.message.contains(QStringLiteral("Zeile Nr 2")) &&
                     saved.message.contains(QStringLiteral("„zwölf“")),
                 qPrintable(saved.message));
        auto d = look();
        QVERIFY(!d->tableExists(QStringLiteral("T")));
        QSqlQuery q(d->handle());
        QVERIFY(d->exec(q, QStringLiteral("SELECT count(*) FROM \"Rohrdaten\"")) && q.next());
        QCOMPARE(q.value(0).toInt(), 0);
    }

    // A job saved by one station is listed and opened by the other; one row edited by both is
    // not written over: the later station is told and sees the row as the server has it.
    void twoStationsEditOneRow() {
        Station a, b;
        QVERIFY(a.make(where(), true));
        QVERIFY(b.make(where(), true));
        fillWorkingTable(*a.file, 4);
        a.job->workingView()->requery();
        const QString name = QStringLiteral("Gemeinsam");
        QCOMPARE(workshop::saveJob(name, *a.job, a.store(where(), true)).outcome,
                 workshop::SaveOutcome::Saved);
        QVERIFY(workshop::jobNames(*workshop::list_tables(b.server)).contains(name));

        QVERIFY(workshop::openJob(name, *a.job));
        QVERIFY(workshop::openJob(name, *b.job));
        db::Cursor& va = *a.job->workingView();
        db::Cursor& vb = *b.job->workingView();
        QVERIFY(va.moveFirst() && vb.moveFirst());
        QVERIFY(va.setValue(QLatin1String(col::X), 5.0));
        QVERIFY(va.update());

        QSignalSpy told(&vb, &db::Cursor::storeFinished);
        QVERIFY(vb.setValue(QLatin1String(col::X), 7.0));
        QVERIFY(!vb.update());
        QCOMPARE(vb.lastError().kind, db::Error::Kind::Conflict);
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.at(0).at(0).toBool(), false);
        QVERIFY(bend::storeFailureText(vb.lastError()).contains(QStringLiteral("Arbeitsplatz")));
        QCOMPARE(vb.value(QLatin1String(col::X)).toDouble(), 5.0); // read again
        // The server kept the first station's value.
        {
            auto d = look();
            QSqlQuery q(d->handle());
            QVERIFY(d->exec(
                q, QStringLiteral("SELECT \"X\" FROM \"Gemeinsam\" ORDER BY \"Nr\" LIMIT 1")));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toDouble(), 5.0);
        }
        // Having read the row again, the second station may change it.
        QVERIFY(vb.setValue(QLatin1String(col::X), 7.0));
        QVERIFY(vb.update());
        // A row deleted by one station while the other changed it stays.
        QVERIFY(va.moveFirst());
        QVERIFY(!va.deleteCurrent());
        QCOMPARE(va.lastError().kind, db::Error::Kind::Conflict);
        QCOMPARE(va.value(QLatin1String(col::X)).toDouble(), 7.0);
        QCOMPARE(va.count(), 4);
    }

    // A Y typed into a row that another station changed meanwhile, then "&berechnen" pressed
    // without leaving the field: the server keeps the other's value, and the status line says
    // what was not stored until that row is stored again, whatever is stored in between.
    void conflictThroughComputeStaysTold() {
        JobWindow a;
        QVERIFY(a.make(where()));
        auto other = look();
        QVERIFY(
            other->exec(QStringLiteral("UPDATE \"Gemeinsam\" SET \"Y\" = 33 WHERE \"Nr\" = 3")));
        QVERIFY(a.goTo(3));
        support::typeInto(a.field("by"), QStringLiteral("55"));
        support::altKey(Qt::Key_B);
        const QString status = a.window->storeStatus();
        QVERIFY2(status.contains(QStringLiteral("anderen Arbeitsplatz")) &&
                     status.contains(QStringLiteral("Y = 55")),
                 qPrintable(status));
        QCOMPARE(serverColumn(*other, a.name, col::Y)[2], 33.0);
        QCOMPARE(serverColumn(*other, a.name, col::blxyz), lengthsComputedInAFile(4, 3, 33));

        // Another row stored and the table computed again: still told.
        QVERIFY(a.goTo(1));
        support::typeAndLeave(a.field("bx"), QStringLiteral("12"));
        a.window->compute_bending_table();
        QCOMPARE(a.window->storeStatus(), status);
        // The Y typed once more into that row reaches the server as the row is left, and the
        // line goes.
        QVERIFY(a.goTo(3));
        support::typeAndLeave(a.field("by"), QStringLiteral("55"));
        QVERIFY(a.goTo(1));
        QCOMPARE(serverColumn(*other, a.name, col::Y)[2], 55.0);
        QCOMPARE(a.window->storeStatus(), QString());
    }

    // "&berechnen" after another station changed a row: the rows are read again, the table is
    // computed over what the server holds and stored, and the user is told so.
    void computeTakesUpRowsChangedElsewhere() {
        JobWindow a;
        QVERIFY(a.make(where()));
        auto other = look();
        QVERIFY(
            other->exec(QStringLiteral("UPDATE \"Gemeinsam\" SET \"Y\" = 33 WHERE \"Nr\" = 2")));
        QVERIFY(lengthsComputedInAFile(4, 2, 33) != lengthsComputedInAFile(4, 2, -2.0 / 3));
        support::click(a.window->findChild<QPushButton*>(QStringLiteral("berechnen")));
        const QString status = a.window->storeStatus();
        QVERIFY2(status.contains(QStringLiteral("anderer Arbeitsplatz")) &&
                     status.contains(QStringLiteral("gespeichert")) &&
                     !status.contains(QStringLiteral("nicht gespeichert")),
                 qPrintable(status));
        QCOMPARE(serverColumn(*other, a.name, col::blxyz), lengthsComputedInAFile(4, 2, 33));
        QVERIFY(a.goTo(2));
        QCOMPARE(a.view().value(QLatin1String(col::Y)).toDouble(), 33.0);
    }

    // Strg+Z and its redo on a server write a row only as this station left it: a row that
    // another station changed since keeps the other's values, the step is told as a typed
    // change's conflict is, and the view shows what the server holds. Untouched by others, the
    // same steps go through, again and again. (A typed Y moves the absolute values of every
    // row: a step of it holds them all.)
    void undoMeetsAnotherStationsChange() {
        JobWindow a;
        QVERIFY(a.make(where()));
        auto other = look();
        undo::Stack& steps = *a.station.job->undoStack();
        const auto y = [&](int nr) { return serverColumn(*other, a.name, col::Y)[nr - 1]; };
        const auto told = [&] {
            return a.window->storeStatus().contains(QStringLiteral("anderen Arbeitsplatz"));
        };

        QVERIFY(a.goTo(3));
        support::typeAndLeave(a.field("by"), QStringLiteral("55"));
        QVERIFY(a.goTo(1));
        QCOMPARE(y(3), 55.0);
        for (int i = 0; i < 2; ++i) {
            steps.undo();
            QCOMPARE(y(3), -1.0);
            steps.redo();
            QCOMPARE(y(3), 55.0);
        }
        QVERIFY2(!told(), qPrintable(a.window->storeStatus()));

        // Undo after the other station changed that row.
        QVERIFY(
            other->exec(QStringLiteral("UPDATE \"Gemeinsam\" SET \"Y\" = 33 WHERE \"Nr\" = 3")));
        steps.undo();
        QCOMPARE(y(3), 33.0);
        QVERIFY2(told(), qPrintable(a.window->storeStatus()));
        QVERIFY(a.goTo(3));
        QCOMPARE(a.view().value(QLatin1String(col::Y)).toDouble(), 33.0);
        // Told until that row is stored again, whatever is stored in between.
        QVERIFY(a.goTo(1));
        support::typeAndLeave(a.field("bx"), QStringLiteral("12"));
        QVERIFY(a.goTo(2));
        QVERIFY2(told(), qPrintable(a.window->storeStatus()));

        // Redo after the other station changed the row back in between.
        QVERIFY(a.goTo(4));
        support::typeAndLeave(a.field("by"), QStringLiteral("66"));
        QVERIFY(a.goTo(1));
        steps.undo();
        QCOMPARE(y(4), -4.0 / 3);
        QVERIFY(
            other->exec(QStringLiteral("UPDATE \"Gemeinsam\" SET \"Y\" = 44 WHERE \"Nr\" = 4")));
        steps.redo();
        QCOMPARE(y(4), 44.0);
        QVERIFY2(told(), qPrintable(a.window->storeStatus()));

        // A row deleted, put back and deleted again, untouched by others: each step finds the
        // rows as the one before left them.
        const auto rows = [&] { return serverColumn(*other, a.name, col::Y).size(); };
        QVERIFY(a.goTo(2));
        QVERIFY(bend::deleteCurrentRow(*a.station.job));
        QCOMPARE(rows(), 3);
        steps.undo();
        QCOMPARE(rows(), 4);
        steps.redo();
        QCOMPARE(rows(), 3);

        // A row added here and changed there is not taken away by undoing its adding.
        QVERIFY(a.view().addNew());
        const qint64 added = a.view().rowKey(a.view().position());
        QVERIFY(a.view().setValue(QLatin1String(col::Nr), 5));
        QVERIFY(a.view().update());
        QVERIFY(other->exec(QStringLiteral("UPDATE \"Gemeinsam\" SET \"Y\" = 77 WHERE "
                                           "\"zeile_id\" = ?"),
                            {added}));
        steps.undo();
        QCOMPARE(rows(), 4);
        QCOMPARE(serverColumn(*other, a.name, col::Y).last(), 77.0);
        QVERIFY2(told(), qPrintable(a.window->storeStatus()));
    }

    // Rows read again because another station changed them mark the table stale: a note
    // stored into such a row, or a computation that read them again and then could not store.
    // The computation that stores over them leaves the table fresh.
    void rowsReadAgainMarkTheTableStale() {
        JobWindow a;
        QVERIFY(a.make(where()));
        auto other = look();
        a.window->compute_bending_table();
        QVERIFY(!a.station.job->tableStale());
        QVERIFY(
            other->exec(QStringLiteral("UPDATE \"Gemeinsam\" SET \"Y\" = 33 WHERE \"Nr\" = 2")));
        QVERIFY(a.goTo(2));
        QVERIFY(a.view().setValue(QLatin1String(col::notizen), QStringLiteral("entgraten")));
        QVERIFY(!a.view().update());
        QCOMPARE(a.view().lastError().kind, db::Error::Kind::Conflict);
        QCOMPARE(a.view().value(QLatin1String(col::Y)).toDouble(), 33.0);
        QVERIFY(a.station.job->tableStale());
        a.window->compute_bending_table();
        QVERIFY(!a.station.job->tableStale());

        // Read again by the computation, which then is refused for another reason.
        QVERIFY(
            other->exec(QStringLiteral("UPDATE \"Gemeinsam\" SET \"Y\" = 44 WHERE \"Nr\" = 3")));
        QVERIFY(other->exec(QStringLiteral(
            "CREATE FUNCTION refuse44() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
            "IF NEW.\"Y\" = 44 THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$")));
        QVERIFY(other->exec(QStringLiteral("CREATE TRIGGER refuse44 BEFORE UPDATE ON "
                                           "\"Gemeinsam\" FOR EACH ROW EXECUTE FUNCTION "
                                           "refuse44()")));
        a.window->compute_bending_table();
        QVERIFY(a.goTo(3));
        QCOMPARE(a.view().value(QLatin1String(col::Y)).toDouble(), 44.0);
        QVERIFY(a.station.job->tableStale());
    }

    // The server stopped while the job's table is being made: nothing of the job is on the
    // server after it comes back, the message says why, the station's rows are as they were.
    void serverGoneMidSave() {
        Station s;
        QVERIFY(s.make(where(), true));
        fillWorkingTable(*s.file, 50);
        s.job->workingView()->requery();
        const QVector<QVariantList> before = rowsOf(*s.job->workingView());
        {
            // Making a table now takes long enough to stop the server in between.
            auto d = look();
            QVERIFY(d->exec(QStringLiteral(
                "CREATE FUNCTION langsam() RETURNS event_trigger LANGUAGE plpgsql AS "
                "$$ BEGIN PERFORM pg_sleep(30); END $$")));
            QVERIFY(
                d->exec(QStringLiteral("CREATE EVENT TRIGGER langsam ON ddl_command_end "
                                       "WHEN TAG IN ('CREATE TABLE') EXECUTE FUNCTION langsam()")));
        }
        // Stops the server at once when the save is inside its transaction (sleeping in the
        // trigger).
        std::atomic<bool> stopped{false};
        std::thread stopper = stopWhenSleeping(QStringLiteral("CREATE"), stopped);
        const auto saved =
            workshop::saveJob(QStringLiteral("Halb"), *s.job, s.store(where(), true));
        stopper.join();
        QVERIFY(stopped);
        QCOMPARE(saved.outcome, workshop::SaveOutcome::CopyFailed);
        QVERIFY2(saved.message.contains(QStringLiteral("nicht erreichbar")),
                 qPrintable(saved.message));

        QVERIFY2(m_pg.restart(), qPrintable(m_pg.lastError()));
        auto d = look();
        QVERIFY(d);
        QVERIFY(d->exec(QStringLiteral("DROP EVENT TRIGGER langsam")));
        QVERIFY(!d->tableExists(QStringLiteral("Halb")));
        QSqlQuery q(d->handle());
        QVERIFY(d->exec(q, QStringLiteral("SELECT count(*) FROM \"Rohrdaten\"")) && q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        s.job->workingView()->requery();
        QCOMPARE(rowsOf(*s.job->workingView()), before);
    }

    // The server stopped while the rows stream in: the stream broken half-way leaves neither
    // the table nor the job's entry, and the message says why.
    void serverGoneMidRows() {
        Station s;
        QVERIFY(s.make(where(), true));
        fillWorkingTable(*s.file, 500);
        s.job->workingView()->requery();
        {
            // Each table made gets a row trigger that sleeps: the rows' stream waits in it.
            auto d = look();
            QVERIFY(d->exec(QStringLiteral(
                "CREATE FUNCTION zeile_langsam() RETURNS trigger LANGUAGE plpgsql AS "
                "$$ BEGIN IF NEW.\"Nr\" = 250 THEN PERFORM pg_sleep(30); END IF; RETURN NEW; END "
                "$$")));
            QVERIFY(d->exec(QStringLiteral(
                "CREATE FUNCTION zeilen_bremsen() RETURNS event_trigger LANGUAGE plpgsql AS $$ "
                "DECLARE r record; BEGIN FOR r IN SELECT objid::regclass AS t FROM "
                "pg_event_trigger_ddl_commands() WHERE object_type = 'table' LOOP EXECUTE "
                "format('CREATE TRIGGER langsam BEFORE INSERT ON %s FOR EACH ROW EXECUTE "
                "FUNCTION zeile_langsam()', r.t); END LOOP; END $$")));
            QVERIFY(d->exec(
                QStringLiteral("CREATE EVENT TRIGGER zeilen_bremsen ON ddl_command_end WHEN TAG "
                               "IN ('CREATE TABLE') EXECUTE FUNCTION zeilen_bremsen()")));
        }
        std::atomic<bool> stopped{false};
        std::thread stopper = stopWhenSleeping(QStringLiteral("COPY"), stopped);
        const auto saved =
            workshop::saveJob(QStringLiteral("Halb kopiert"), *s.job, s.store(where(), true));
        stopper.join();
        QVERIFY(stopped);
        QCOMPARE(saved.outcome, workshop::SaveOutcome::CopyFailed);
        QVERIFY2(saved.message.contains(QStringLiteral("nicht erreichbar")),
                 qPrintable(saved.message));

        QVERIFY2(m_pg.restart(), qPrintable(m_pg.lastError()));
        auto d = look();
        QVERIFY(d);
        QVERIFY(d->exec(QStringLiteral("DROP EVENT TRIGGER zeilen_bremsen")));
        QVERIFY(!d->tableExists(QStringLiteral("Halb kopiert")));
        QSqlQuery q(d->handle());
        QVERIFY(d->exec(q, QStringLiteral("SELECT count(*) FROM \"Rohrdaten\"")) && q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        // The station saves it whole once the server is back.
        Station again;
        QVERIFY(again.make(where(), true));
        fillWorkingTable(*again.file, 500);
        again.job->workingView()->requery();
        QCOMPARE(workshop::saveJob(QStringLiteral("Halb kopiert"), *again.job,
                                   again.store(where(), true))
                     .outcome,
                 workshop::SaveOutcome::Saved);
        QVERIFY(d->exec(q, QStringLiteral("SELECT count(*) FROM \"Halb kopiert\"")) && q.next());
        QCOMPARE(q.value(0).toInt(), 500);
    }

    // The server gone while a station works: its own table goes on storing every change; the
    // job window, a save and an open say that the server cannot be reached; the list comes
    // back with the server, in the same window.
    void serverLostWhileWorking() {
        Station s;
        QVERIFY(s.make(where(), true));
        fillWorkingTable(*s.file, 3);
        s.job->workingView()->requery();
        const db::Location store = s.store(where(), true);
        QCOMPARE(workshop::saveJob(QStringLiteral("Vorher"), *s.job, store).outcome,
                 workshop::SaveOutcome::Saved);
        s.job->newJob();
        fillWorkingTable(*s.file, 2);
        s.job->workingView()->requery();

        ScriptedDialogs dialogs;
        workshop::Auftrag window(*s.job, store, dialogs);
        QCOMPARE(window.jobList()->topLevelItemCount(), 1);

        QVERIFY(m_pg.kill());
        db::Cursor& local = *s.job->workingView();
        QVERIFY(local.moveFirst());
        QVERIFY(local.setValue(QLatin1String(col::X), 42.0));
        QVERIFY(local.update());
        QVERIFY(local.addNew());

        window.fill_job_list();
        QCOMPARE(window.jobList()->topLevelItemCount(), 0);
        QVERIFY2(window.storeNote().contains(QStringLiteral("nicht erreichbar")) &&
                     window.storeNote().contains(QStringLiteral("läuft kein PostgreSQL-Server")) &&
                     !window.storeNote().contains(QStringLiteral("socket")),
                 qPrintable(window.storeNote()));
        QVERIFY2(window.findChild<QLabel*>(QStringLiteral("storeNote"))
                     ->toolTip()
                     .contains(QStringLiteral("socket")),
                 qPrintable(window.storeNote()));
        const auto saved = workshop::saveJob(QStringLiteral("Nachher"), *s.job, store);
        QCOMPARE(saved.outcome, workshop::SaveOutcome::CopyFailed);
        QVERIFY(saved.message.contains(QStringLiteral("nicht erreichbar")));
        QString reason;
        QVERIFY(!workshop::openJob(QStringLiteral("Vorher"), *s.job, &reason));
        QVERIFY2(reason.contains(QStringLiteral("nicht erreichbar")), qPrintable(reason));
        QCOMPARE(s.job->workingView()->database(), s.file.get()); // still the station's table
        QCOMPARE(s.job->workingView()->count(), 3);

        QVERIFY2(m_pg.restart(), qPrintable(m_pg.lastError()));
        window.fill_job_list();
        QCOMPARE(window.jobList()->topLevelItemCount(), 1);
        QVERIFY(workshop::openJob(QStringLiteral("Vorher"), *s.job, &reason));
        db::Cursor& job = *s.job->workingView();
        QCOMPARE(job.count(), 3);
        QVERIFY(job.database()->isServer());

        // Gone while its job is edited: the change that did not reach it is named, and the
        // next one reaches it as soon as it is back, without opening the job again.
        QVERIFY(m_pg.kill());
        QVERIFY(job.moveFirst());
        QVERIFY(job.setValue(QLatin1String(col::X), 42.5));
        QVERIFY(!job.update());
        QCOMPARE(job.lastError().kind, db::Error::Kind::Unreachable);
        const QString status = bend::storeFailureText(job.lastError());
        QVERIFY2(status.contains(QStringLiteral("nicht erreichbar")) &&
                     status.contains(QStringLiteral("X = 42,5")),
                 qPrintable(status));
        QVERIFY2(m_pg.restart(), qPrintable(m_pg.lastError()));
        QVERIFY(job.setValue(QLatin1String(col::X), 42.5));
        QVERIFY2(job.update(), qPrintable(job.lastError().text));
        QVERIFY(job.requery());
        QVERIFY(job.sortBy(QLatin1String(col::Nr)));
        QCOMPARE(job.valueAt(0, job.columnIndex(QLatin1String(col::X))).toDouble(), 42.5);
    }

    // A job deleted on the server is gone for every station and cannot be taken back: the
    // job window asks first, "Nein" keeps it. Deleted while shown, the main window's document
    // goes back to the working table, whose rows alone Strg+Z brings back. A machine deleted
    // on the server comes back with Strg+Z.
    void deletingOnTheServerAsksFirst() {
        Station s;
        QVERIFY(s.make(where(), true));
        fillWorkingTable(*s.file, 3);
        s.job->workingView()->requery();
        const db::Location store = s.store(where(), true);
        QCOMPARE(workshop::saveJob(QStringLiteral("Geteilt"), *s.job, store).outcome,
                 workshop::SaveOutcome::Saved);
        QVERIFY(workshop::openJob(QStringLiteral("Geteilt"), *s.job));
        undo::Stack* stack = s.job->undoStack();
        ScriptedDialogs dialogs;
        workshop::Auftrag window(*s.job, store, dialogs);
        window.jobList()->setCurrentItem(window.jobList()->topLevelItem(0));
        QCOMPARE(window.tname()->text(), QStringLiteral("Geteilt"));

        dialogs.answers.enqueue(false);
        window.deleteSelected();
        QCOMPARE(dialogs.asked().size(), 1);
        QVERIFY2(dialogs.asked().first().contains(QStringLiteral("nicht rückgängig")),
                 qPrintable(dialogs.asked().first()));
        QCOMPARE(dialogs.callsOf(ScriptedDialogs::Kind::Ask).first().defaultAnswer,
                 widgets::DefaultAnswer::No);
        auto server = look();
        QVERIFY(server);
        QVERIFY(server->tableExists(QStringLiteral("Geteilt")));
        QCOMPARE(stack->count(), 0);

        dialogs.answers.enqueue(true);
        window.deleteSelected();
        QVERIFY(!server->tableExists(QStringLiteral("Geteilt")));
        QCOMPARE(s.job->workingView()->database(), s.file.get());
        QCOMPARE(s.job->workingView()->count(), 0);
        QCOMPARE(stack->count(), 1);
        stack->undo(); // the working rows come back; the job stays gone
        QCOMPARE(s.job->workingView()->table(), QLatin1String(schema::kWorkingTable));
        QCOMPARE(s.job->workingView()->count(), 3);
        QVERIFY(!server->tableExists(QStringLiteral("Geteilt")));

        QVERIFY(server->exec(QStringLiteral("INSERT INTO \"Maschine\" (name, p1x) VALUES "
                                            "('Presse', 1.5)")));
        workshop::maschine machines(&s.server, stack);
        QCOMPARE(machines.masch()->text(), QStringLiteral("Presse"));
        machines.loeschen();
        QCOMPARE(machines.view()->count(), 0);
        stack->undo();
        QCOMPARE(machines.view()->count(), 1);
        QCOMPARE(machines.cornerField(1, 0)->text(), QStringLiteral("1,5"));
        QCOMPARE(dialogs.unexpected(), 0);
    }

    void unreachableSaysWhatHappened_data() {
        QTest::addColumn<QString>("place");
        QTest::addColumn<int>("reach");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("advice");
        using R = db::Error::Reach;
        QTest::newRow("kein Server")
            << "socket" << int(R::NotRunning) << "läuft kein PostgreSQL-Server"
            << "Starten Sie";
        QTest::newRow("unbekannter Name")
            << "name" << int(R::NameNotFound) << "Name ist im Netz nicht bekannt"
            << "Schreibweise";
        QTest::newRow("Port zu") << "port" << int(R::PortClosed) << "nimmt niemand Verbindungen an"
                                 << "Port";
        QTest::newRow("Anmeldung")
            << "user" << int(R::LoginRefused) << "hat die Anmeldung abgelehnt"
            << "Benutzer";
        QTest::newRow("Datenbank")
            << "database" << int(R::NoDatabase) << "keine Datenbank dieses Namens"
            << "Namen der Datenbank";
        QTest::newRow("anderes Programm")
            << "other" << int(R::WrongProtocol) << "kein PostgreSQL-Server"
            << "5432";
    }

    // A server that cannot be reached is told in German, what happened and what to do; the
    // driver's own words are kept for the details only.
    void unreachableSaysWhatHappened() {
        QFETCH(QString, place);
        QFETCH(int, reach);
        QFETCH(QString, said);
        QFETCH(QString, advice);
        QTemporaryDir empty;
        OtherProgram other;
        db::Server server = where();
        if (place == "socket") server = {empty.path(), 5432, server.database, server.user};
        if (place == "name") server.host = QStringLiteral("rohrbiegerei-server.invalid");
        if (place == "port")
            server = {QStringLiteral("127.0.0.1"), closedPort(), server.database, server.user};
        if (place == "user") server.user = QStringLiteral("niemand");
        if (place == "database") server.database = QStringLiteral("gibtsnicht");
        if (place == "other")
            server = {QStringLiteral("127.0.0.1"), other.port(), server.database, server.user};
        db::Database d;
        QVERIFY(!d.openServer(server));
        const db::Error& e = d.lastError();
        QCOMPARE(e.kind, db::Error::Kind::Unreachable);
        QVERIFY2(!e.details.isEmpty(), qPrintable(e.text));
        QCOMPARE(int(e.reach), reach);
        const QString told =
            e.text + QLatin1Char(' ') + bend::failureReason(e) + ". " + bend::failureAdvice(e);
        QVERIFY2(told.contains(said) && told.contains(advice), qPrintable(told));
        for (const char* english : {"failed", "could not", "connection", "server running",
                                    "does not exist", "SSL", "refused", "received"})
            QVERIFY2(!told.contains(QLatin1String(english), Qt::CaseInsensitive), qPrintable(told));
        QVERIFY2(bend::driverDetails(e).contains(e.details), qPrintable(bend::driverDetails(e)));
    }

    // A machine entered at one station is chosen at the other.
    void machinesAreShared() {
        Station a, b;
        QVERIFY(a.make(where(), true));
        QVERIFY(b.make(where(), true));
        {
            workshop::maschine window(&a.server);
            window.neu();
            QTest::keyClicks(window.masch(), QStringLiteral("Presse 2"));
            QTest::keyClicks(window.cornerField(1, 0), QStringLiteral("120,5"));
            window.ok();
        }
        workshop::maschine other(&b.server);
        QCOMPARE(other.grid()->model()->rowCount(), 1);
        QCOMPARE(other.masch()->text(), QStringLiteral("Presse 2"));
        QCOMPARE(other.cornerField(1, 0)->text(), QStringLiteral("120,5"));
        // The station's own file has none.
        db::Cursor own(a.file.get());
        QVERIFY(own.setTable(QLatin1String(schema::kMachineTable)));
        QCOMPARE(own.count(), 0);
    }

    // The setting as the file beside the program holds it, and the dialog that writes it.
    void setting() {
        support::TempDatabase folder;
        QVERIFY(folder.make());
        const QString ini = folder.filePath(QLatin1String(workshop::kSettingsFile));
        QCOMPARE(workshop::readJobStoreSetting(ini), workshop::JobStoreSetting{}); // no file: lokal
        workshop::JobStoreSetting chosen{true, where()};
        QVERIFY(workshop::writeJobStoreSetting(ini, chosen));
        QCOMPARE(workshop::readJobStoreSetting(ini), chosen);
        QFile file(ini);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().toLower().contains("passw")); // nothing secret is kept

        workshop::Speicherort dialog(chosen);
        QVERIFY(dialog.serverChoice()->isChecked());
        QVERIFY(dialog.checkConnection());
        QCOMPARE(dialog.checkText(), QStringLiteral("Verbindung hergestellt."));
        dialog.localChoice()->setChecked(true);
        QVERIFY(!dialog.hostField()->isEnabled());
        QCOMPARE(dialog.setting().server, false);
        // A server without a database is no server.
        dialog.serverChoice()->setChecked(true);
        dialog.databaseField()->clear();
        QVERIFY(!dialog.checkConnection());
        QCOMPARE(dialog.setting().server, false);
    }
};

QTEST_MAIN(TstSharedStore)
#include "tst_sharedstore.moc"
