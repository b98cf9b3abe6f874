// A PostgreSQL 15 server of the test's own: a fresh cluster on a Unix socket in a temporary folder.
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace support {

// start() makes a folder, a cluster in it with one superuser (trusted, no password) and one
// database, and runs the server on a socket in that folder only (no TCP). Connect with QPSQL:
// setHostName(host()), setPort(port()), setUserName(user()), setDatabaseName(database()).
// As root the server runs as the system user `postgres`, which the folder then belongs to.
// The destructor ends the server and removes the folder; should the test die before (a crash,
// the test run's time limit), the next start() of any test ends that server and removes its folder.
class PgServer {
  public:
    PgServer() = default;
    ~PgServer();
    PgServer(const PgServer&) = delete;
    PgServer& operator=(const PgServer&) = delete;

    // Empty when a server can run here; otherwise what is missing (the server's programs,
    // the Qt driver, the user to run it as root).
    static QString unavailableReason();
    // True when TORVELIN_REQUIRE_PG=1: a missing server is then a fault, not a reason to skip.
    static bool required();

    // False with lastError() set when the cluster could not be made or the server does not
    // answer. Only once per object.
    bool start();
    // Before start(): the server syncs what it commits to disk (fsync on), as a workshop's
    // server does. Tests go without, which loses nothing but what a crash of the whole machine
    // takes; a benchmark against the station's file, which syncs each commit, needs it.
    void setDurable(bool durable) { m_durable = durable; }
    // The server ended normally (pg_ctl stop -m fast); false when it was not running or did
    // not stop.
    bool stop();
    // The server gone at once, as in a crash or a power cut of its machine (pg_ctl stop -m
    // immediate): open transactions are lost, committed ones come back after restart().
    bool kill();
    // Stops the server when it runs, then starts it again on the same folder and port and
    // waits until it answers.
    bool restart();

    bool running() const { return m_running; }
    QString host() const { return m_dir ? m_dir->path() : QString(); } // the socket's folder
    int port() const { return m_port; }
    QString user() const;
    QString database() const;
    // What went wrong last, with the failing program's output and the end of the server's log.
    QString lastError() const { return m_error; }

  private:
    bool run(const QString& program, const QStringList& arguments, int timeoutMs);
    void endOrphans(const QString& base);
    bool startServer();
    bool ctlStop(const char* mode);
    QString dataDir() const;
    QString logFile() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    int m_port = 0;
    bool m_running = false;
    bool m_durable = false;
    QString m_error;
};

} // namespace support

// In a test function: skips it when no server can run here, but fails it when a server is
// required (CI), so that the tests against the server never pass unnoticed by skipping.
#define SUPPORT_NEED_PG_SERVER()                                                                   \
    do {                                                                                           \
        const QString pgWhy_ = support::PgServer::unavailableReason();                             \
        if (!pgWhy_.isEmpty()) {                                                                   \
            if (support::PgServer::required()) QFAIL(qPrintable(pgWhy_));                          \
            QSKIP(qPrintable(pgWhy_));                                                             \
        }                                                                                          \
    } while (false)
