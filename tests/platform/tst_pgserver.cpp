// The tests' own PostgreSQL server: reached by the Qt driver, killed and back with its data, two at
// once.
#include "support/PgServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <signal.h>
#include <unistd.h>

using support::PgServer;

namespace {

const char* const kChildSwitch = "--start-and-wait";

// The child run: a server started, its folder told, then waiting on its input until the test
// kills it, so that nothing of its own ends the server.
int startAndWait() {
    PgServer pg;
    if (!pg.start()) {
        qWarning("%s", qPrintable(pg.lastError()));
        return 1;
    }
    QFile out;
    out.open(stdout, QIODevice::WriteOnly);
    out.write(QFile::encodeName(pg.host()) + '\n');
    out.flush();
    char c = 0;
    return ::read(STDIN_FILENO, &c, 1) > 0 ? 0 : 2;
}

qint64 postmasterOf(const QString& folder) {
    QFile pidFile(QDir(folder).filePath(QStringLiteral("data/postmaster.pid")));
    return pidFile.open(QIODevice::ReadOnly) ? pidFile.readLine().trimmed().toLongLong() : 0;
}

// One named Qt connection to a server, removed again at the end of its scope.
class Connection {
  public:
    Connection(const PgServer& server, const QString& name, int port) : m_name(name) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        db.setHostName(server.host());
        db.setPort(port);
        db.setUserName(server.user());
        db.setDatabaseName(server.database());
        db.open();
    }
    ~Connection() { QSqlDatabase::removeDatabase(m_name); }

    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    bool reopen() {
        QSqlDatabase d = db();
        d.close();
        return d.open();
    }
    // "failed: <error>" when the statement fails, so that a comparison shows why.
    QString value(const QString& sql) const {
        QSqlQuery q(db());
        if (!q.exec(sql)) return QStringLiteral("failed: ") + q.lastError().text();
        return q.next() ? q.value(0).toString() : QStringLiteral("no row");
    }
    bool exec(const QString& sql) const { return QSqlQuery(db()).exec(sql); }

  private:
    QString m_name;
};

// Gone means no such process, or one that has ended and waits only to be reaped.
bool processGone(qint64 pid) {
    if (::kill(static_cast<pid_t>(pid), 0) != 0) return true;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close >= 0 && text.mid(close + 2, 1) == "Z";
}

} // namespace

class TstPgServer : public QObject {
    Q_OBJECT

  private slots:
    void killedServerComesBackWithCommittedRows() {
        SUPPORT_NEED_PG_SERVER();
        PgServer pg;
        QVERIFY2(pg.start(), qPrintable(pg.lastError()));
        const int port = pg.port();
        Connection c(pg, QStringLiteral("main"), port);
        QVERIFY2(c.db().isOpen(), qPrintable(c.db().lastError().text()));
        // Reached through the socket folder only: no TCP port open on the machine.
        QCOMPARE(c.value(QStringLiteral("SHOW listen_addresses")), QString());
        QVERIFY(c.exec(QStringLiteral("CREATE TABLE jobs (id integer PRIMARY KEY, name text)")));
        QVERIFY(c.exec(QStringLiteral("INSERT INTO jobs VALUES (1, 'Bügel ä')")));
        QCOMPARE(c.value(QStringLiteral("SELECT name FROM jobs")), QStringLiteral("Bügel ä"));

        QVERIFY2(pg.kill(), qPrintable(pg.lastError()));
        QVERIFY(!pg.running());
        QVERIFY(c.value(QStringLiteral("SELECT count(*) FROM jobs")).startsWith("failed"));
        QVERIFY(!c.reopen());

        QVERIFY2(pg.restart(), qPrintable(pg.lastError()));
        QCOMPARE(pg.port(), port);
        QVERIFY2(c.reopen(), qPrintable(c.db().lastError().text()));
        QCOMPARE(c.value(QStringLiteral("SELECT name FROM jobs WHERE id = 1")),
                 QStringLiteral("Bügel ä"));
    }

    void twoServersAtOnceKeepApart() {
        SUPPORT_NEED_PG_SERVER();
        PgServer a;
        PgServer b;
        QVERIFY2(a.start(), qPrintable(a.lastError()));
        QVERIFY2(b.start(), qPrintable(b.lastError()));
        QVERIFY(a.port() != b.port());
        QVERIFY(a.host() != b.host());
        Connection ca(a, QStringLiteral("a"), a.port());
        Connection cb(b, QStringLiteral("b"), b.port());
        QVERIFY(ca.exec(QStringLiteral("CREATE TABLE t AS SELECT 'a' AS v")));
        QVERIFY(cb.exec(QStringLiteral("CREATE TABLE t AS SELECT 'b' AS v")));
        QCOMPARE(ca.value(QStringLiteral("SELECT string_agg(v, ',') FROM t")), QStringLiteral("a"));
        QCOMPARE(cb.value(QStringLiteral("SELECT string_agg(v, ',') FROM t")), QStringLiteral("b"));

        // One stopped leaves the other answering; a second stop reports that nothing ran.
        QVERIFY2(a.stop(), qPrintable(a.lastError()));
        QVERIFY(!a.stop());
        QCOMPARE(cb.value(QStringLiteral("SELECT v FROM t")), QStringLiteral("b"));
        QVERIFY(ca.value(QStringLiteral("SELECT v FROM t")).startsWith("failed"));
    }

    void endsItsServerAndFolder() {
        SUPPORT_NEED_PG_SERVER();
        QString folder;
        qint64 postmaster = 0;
        {
            PgServer pg;
            QVERIFY2(pg.start(), qPrintable(pg.lastError()));
            folder = pg.host();
            postmaster = postmasterOf(folder);
            QVERIFY(postmaster > 0);
            QVERIFY(!processGone(postmaster));
        }
        QVERIFY(!QDir(folder).exists());
        QVERIFY(processGone(postmaster));
    }

    // A test killed with its server running (a crash, the time limit of the test run) would
    // leave that server for ever; the next server started ends it and removes its folder.
    void nextStartEndsTheServerOfAKilledTest() {
        SUPPORT_NEED_PG_SERVER();
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChildSwitch)});
        QVERIFY(child.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(child.canReadLine() || child.state() == QProcess::NotRunning,
                                 120000);
        const QString folder = QFile::decodeName(child.readLine().trimmed());
        QVERIFY2(!folder.isEmpty(), child.readAllStandardError().constData());
        child.kill(); // SIGKILL: nothing of the child's own runs after it
        QVERIFY(child.waitForFinished());
        const qint64 postmaster = postmasterOf(folder);
        QVERIFY(postmaster > 0);
        QVERIFY(!processGone(postmaster)); // left running, as it would be

        PgServer pg;
        QVERIFY2(pg.start(), qPrintable(pg.lastError()));
        QVERIFY(!QDir(folder).exists());
        QVERIFY(processGone(postmaster));
    }
};

int main(int argc, char** argv) {
    if (argc == 2 && qstrcmp(argv[1], kChildSwitch) == 0) {
        QCoreApplication app(argc, argv);
        return startAndWait();
    }
    QCoreApplication app(argc, argv);
    TstPgServer test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pgserver.moc"
