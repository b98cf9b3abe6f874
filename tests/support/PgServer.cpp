// A PostgreSQL 15 server of the test's own: a fresh cluster on a Unix socket in a temporary folder.
#include "support/PgServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>

#include <atomic>

#include <cerrno>
#include <signal.h>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace support {

namespace {

// The Debian package's own place; links in /usr/local/bin or PATH may point at another version.
const QString kBin = QStringLiteral("/usr/lib/postgresql/15/bin/");
const QString kSuperuser = QStringLiteral("torvelin_test");
const QString kDatabase = QStringLiteral("torvelin");
const QString kFolderPrefix = QStringLiteral("torvelin-pg-");
// The test process a folder belongs to, by its process id.
const QString kOwnerFile = QStringLiteral("owner");
// The server refuses to run as root, so a root test hands it to the user the package made.
const char* const kServiceUser = "postgres";
const int kAttempts = 5;
const int kSlowMs = 120000;

struct Account {
    uid_t uid = 0;
    gid_t gid = 0;
};

bool runningAsRoot() {
    return ::geteuid() == 0;
}

bool serviceAccount(Account& account) {
    const passwd* pw = ::getpwnam(kServiceUser);
    if (!pw) return false;
    account.uid = pw->pw_uid;
    account.gid = pw->pw_gid;
    return true;
}

// The socket file's name carries the port: distinct within one process by the counter, and
// between test processes by their process ids.
int nextPort() {
    static std::atomic<int> counter{0};
    return 20000 + static_cast<int>((static_cast<long>(::getpid()) * 16 + counter++) % 40000);
}

QString tail(const QString& path, qint64 bytes) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    if (f.size() > bytes) f.seek(f.size() - bytes);
    return QString::fromLocal8Bit(f.readAll());
}

// Settings of the calling shell (PGHOST, PGDATA, ...) must not steer the server's programs
// to another cluster, and messages stay in plain English whatever the machine's language.
QProcessEnvironment cleanEnvironment(const QString& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& key : env.keys())
        if (key.startsWith(QLatin1String("PG"))) env.remove(key);
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C"));
    env.insert(QStringLiteral("HOME"), home);
    return env;
}

} // namespace

QString PgServer::unavailableReason() {
    for (const char* program : {"initdb", "pg_ctl", "createdb", "pg_isready"}) {
        const QString path = kBin + QLatin1String(program);
        if (!QFileInfo(path).isExecutable())
            return QStringLiteral("PostgreSQL 15 is missing (%1); scripts/setup.sh installs "
                                  "postgresql-15")
                .arg(path);
    }
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        return QStringLiteral("Qt's PostgreSQL driver QPSQL is missing; scripts/setup.sh "
                              "installs libqt6sql6-psql");
    Account account;
    if (runningAsRoot() && !serviceAccount(account))
        return QStringLiteral("running as root, the server needs the system user %1 to run "
                              "as, and there is none")
            .arg(QLatin1String(kServiceUser));
    return QString();
}

bool PgServer::required() {
    return qEnvironmentVariableIntValue("TORVELIN_REQUIRE_PG") == 1;
}

PgServer::~PgServer() {
    if (m_running) ctlStop("immediate"); // the data goes with the folder, no need to save it
    m_dir.reset();
}

QString PgServer::user() const {
    return kSuperuser;
}

QString PgServer::database() const {
    return kDatabase;
}

QString PgServer::dataDir() const {
    return m_dir->filePath(QStringLiteral("data"));
}

QString PgServer::logFile() const {
    return m_dir->filePath(QStringLiteral("server.log"));
}

bool PgServer::run(const QString& program, const QStringList& arguments, int timeoutMs) {
    QProcess process;
    process.setProgram(kBin + program);
    process.setArguments(arguments);
    process.setWorkingDirectory(m_dir->path()); // the service user may not enter the caller's
    process.setProcessEnvironment(cleanEnvironment(m_dir->path()));
    process.setProcessChannelMode(QProcess::MergedChannels);
    Account account;
    if (runningAsRoot()) {
        if (!serviceAccount(account)) {
            m_error = unavailableReason();
            return false;
        }
        // Between fork and exec only plain system calls; the account was looked up before.
        process.setChildProcessModifier([account] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(account.gid) != 0 ||
                ::setuid(account.uid) != 0)
                ::_exit(126);
        });
    }
    process.start();
    const bool finished = process.waitForFinished(timeoutMs);
    if (finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    if (!finished) {
        process.kill();
        process.waitForFinished();
    }
    m_error = QStringLiteral("%1 %2 failed (%3, exit code %4):\n%5")
                  .arg(program, arguments.join(QLatin1Char(' ')),
                       finished ? process.errorString() : QStringLiteral("timed out"))
                  .arg(process.exitCode())
                  .arg(QString::fromLocal8Bit(process.readAll()));
    return false;
}

bool PgServer::start() {
    if (m_dir) {
        m_error = QStringLiteral("start() called twice; use restart()");
        return false;
    }
    m_error = unavailableReason();
    if (!m_error.isEmpty()) return false;

    // A socket's path is short (about 100 bytes), and as root the service user must reach the
    // folder, which a private TMPDIR may not let it.
    QString base = QDir::tempPath();
    if (runningAsRoot() || base.size() > 60) base = QStringLiteral("/tmp");
    m_dir = std::make_unique<QTemporaryDir>(base + QLatin1Char('/') + kFolderPrefix +
                                            QStringLiteral("XXXXXX"));
    QFile owner(m_dir->filePath(kOwnerFile));
    if (!m_dir->isValid() || !owner.open(QIODevice::WriteOnly) ||
        owner.write(QByteArray::number(static_cast<qint64>(::getpid()))) <= 0) {
        m_error = QStringLiteral("no temporary folder in %1: %2").arg(base, m_dir->errorString());
        return false;
    }
    owner.close();
    Account account;
    if (runningAsRoot() &&
        (!serviceAccount(account) ||
         ::chown(QFile::encodeName(m_dir->path()).constData(), account.uid, account.gid) != 0)) {
        m_error = QStringLiteral("cannot hand %1 to the user %2")
                      .arg(m_dir->path(), QLatin1String(kServiceUser));
        return false;
    }

    endOrphans(base);

    if (!run(QStringLiteral("initdb"),
             {QStringLiteral("-D"), dataDir(), QStringLiteral("-A"), QStringLiteral("trust"),
              QStringLiteral("-U"), kSuperuser, QStringLiteral("--no-sync"), QStringLiteral("-E"),
              QStringLiteral("UTF8"), QStringLiteral("--locale=C")},
             kSlowMs))
        return false;

    // Should the port be the cause of a failed start (a lock or a shared memory key of another
    // server), another one is tried.
    bool started = false;
    for (int attempt = 0; attempt < kAttempts && !started; ++attempt) {
        m_port = nextPort();
        started = startServer();
    }
    if (!started) return false;

    // The first real connection: the database the tests work in.
    return run(QStringLiteral("createdb"),
               {QStringLiteral("-h"), host(), QStringLiteral("-p"), QString::number(m_port),
                QStringLiteral("-U"), kSuperuser, kDatabase},
               kSlowMs);
}

void PgServer::endOrphans(const QString& base) {
    const QString error = m_error;
    Account account{::geteuid(), ::getegid()};
    if (runningAsRoot() && !serviceAccount(account)) return;
    const QDir dir(base);
    for (const QString& name : dir.entryList({kFolderPrefix + QLatin1Char('*')},
                                             QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString folder = dir.filePath(name);
        // Only the folders of servers run as the same user: another user's server could not be
        // stopped by ours, and a root test keeps off the folders of tests run by others.
        if (folder == m_dir->path() || QFileInfo(folder).ownerId() != account.uid) continue;
        // No owner yet: one that is only now being made.
        QFile owner(QDir(folder).filePath(kOwnerFile));
        if (!owner.open(QIODevice::ReadOnly)) continue;
        const qint64 pid = owner.readAll().trimmed().toLongLong();
        owner.close();
        if (pid <= 0 || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        // Taken into our own folder first, so that of two tests starting at once only one ends
        // it; the server keeps working there, as it refers to its files relative to its data.
        const QString taken = m_dir->filePath(name);
        if (!QDir().rename(folder, taken)) continue;
        const QString data = QDir(taken).filePath(QStringLiteral("data"));
        if (QFileInfo::exists(data + QStringLiteral("/postmaster.pid")))
            run(QStringLiteral("pg_ctl"),
                {QStringLiteral("stop"), QStringLiteral("-w"), QStringLiteral("-t"),
                 QStringLiteral("60"), QStringLiteral("-D"), data, QStringLiteral("-m"),
                 QStringLiteral("immediate")},
                kSlowMs);
        // Should that stop have failed, the server ends by itself once its data is gone.
        QDir(taken).removeRecursively();
    }
    m_error = error;
}

bool PgServer::startServer() {
    // pg_ctl hands these to a shell: the folder is quoted, and '' is the empty list of TCP
    // addresses. Without fsync a test loses nothing but a crash of the whole machine.
    const QString options = QStringLiteral("-k '%1' -c listen_addresses='' -p %2 -c fsync=%3")
                                .arg(host())
                                .arg(m_port)
                                .arg(m_durable ? QStringLiteral("on") : QStringLiteral("off"));
    // The log file keeps the server's output away from our pipe, which it would hold open.
    const bool started =
        run(QStringLiteral("pg_ctl"),
            {QStringLiteral("start"), QStringLiteral("-w"), QStringLiteral("-t"),
             QStringLiteral("60"), QStringLiteral("-D"), dataDir(), QStringLiteral("-l"), logFile(),
             QStringLiteral("-o"), options},
            kSlowMs) &&
        run(QStringLiteral("pg_isready"),
            {QStringLiteral("-h"), host(), QStringLiteral("-p"), QString::number(m_port),
             QStringLiteral("-U"), kSuperuser, QStringLiteral("-d"), QStringLiteral("postgres")},
            kSlowMs);
    if (!started) {
        const QString why = m_error;
        ctlStop("immediate"); // in case it came up after all, so that no server is left behind
        m_error = why + QStringLiteral("\nserver log:\n") + tail(logFile(), 2000);
        return false;
    }
    m_running = true;
    return true;
}

bool PgServer::ctlStop(const char* mode) {
    if (!run(QStringLiteral("pg_ctl"),
             {QStringLiteral("stop"), QStringLiteral("-w"), QStringLiteral("-t"),
              QStringLiteral("60"), QStringLiteral("-D"), dataDir(), QStringLiteral("-m"),
              QLatin1String(mode)},
             kSlowMs))
        return false;
    m_running = false;
    return true;
}

bool PgServer::stop() {
    if (!m_running) {
        m_error = QStringLiteral("the server is not running");
        return false;
    }
    return ctlStop("fast");
}

bool PgServer::kill() {
    if (!m_running) {
        m_error = QStringLiteral("the server is not running");
        return false;
    }
    return ctlStop("immediate");
}

bool PgServer::restart() {
    if (!m_dir || m_port == 0) {
        m_error = QStringLiteral("restart() before a successful start()");
        return false;
    }
    if (m_running && !stop()) return false;
    return startServer();
}

} // namespace support
