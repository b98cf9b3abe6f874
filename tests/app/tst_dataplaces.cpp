// Where the real program keeps its database and settings: beside it when its folder is
// writable, in the user's folders when it is not (an installed program).
#include "bend/Schema.h"
#include "workshop/JobStore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Root may write into any folder, so as root the program runs as `nobody`, for whom a
// read-only folder really is read-only.
struct User {
    uid_t uid = ::getuid();
    gid_t gid = ::getgid();
};

User runAs() {
    User user;
    if (::geteuid() != 0) return user;
    if (const passwd* nobody = ::getpwnam("nobody")) {
        user.uid = nobody->pw_uid;
        user.gid = nobody->pw_gid;
    }
    return user;
}

bool chown(const QString& path, const User& user) {
    return ::geteuid() != 0 ||
           ::chown(QFile::encodeName(path).constData(), user.uid, user.gid) == 0;
}

} // namespace

class TstDataPlaces : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    User m_user = runAs();

    QString path(const QString& name) const { return m_dir->filePath(name); }
    QString programFolder() const { return path(QStringLiteral("programm")); }
    QString userData() const { return path(QStringLiteral("home/daten/Torvelin")); }
    QString userConfig() const { return path(QStringLiteral("home/konfig/Torvelin")); }

    // A copy of the program in its own folder, as a stick or a package puts it there.
    bool placeProgram(bool writable) {
        const QString folder = programFolder();
        if (!QDir().mkpath(folder)) return false;
        const QString exe = QDir(folder).filePath(QStringLiteral("torvelin"));
        // A symbolic link would put the program in the build folder: a hard link or a copy.
        if (::link(TORVELIN_EXE, QFile::encodeName(exe).constData()) != 0 &&
            !QFile::copy(QStringLiteral(TORVELIN_EXE), exe))
            return false;
        return chown(folder, m_user) &&
               ::chmod(QFile::encodeName(folder).constData(), writable ? 0755 : 0555) == 0;
    }

    struct Run {
        int code = -1;
        QString err;
    };

    Run runProgram(const QStringList& arguments) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QLatin1String(name));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
        env.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("home/daten")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("home/konfig")));
        QProcess process;
        process.setProcessEnvironment(env);
        const User user = m_user;
        process.setChildProcessModifier([user] {
            if (::geteuid() != 0) return;
            if (::setgroups(0, nullptr) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0)
                ::_exit(99);
        });
        process.start(QDir(programFolder()).filePath(QStringLiteral("torvelin")), arguments);
        Run run;
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
            return run;
        run.code = process.exitCode();
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }

    QStringList saveJob() {
        return {QStringLiteral("auftrag"),
                QStringLiteral("speichern"),
                QStringLiteral("4711"),
                QStringLiteral("--aus"),
                path(QStringLiteral("punkte.csv")),
                QStringLiteral("--radius"),
                QStringLiteral("50"),
                QStringLiteral("--durchmesser"),
                QStringLiteral("20")};
    }

  private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QVERIFY(QDir().mkpath(path(QStringLiteral("home"))));
        QFile points(path(QStringLiteral("punkte.csv")));
        QVERIFY(points.open(QIODevice::WriteOnly));
        points.write("X;Y;Z\n100;0;0\n0;100;0\n0;0;100\n");
        points.close();
        // The user who runs the program owns their home and may read the points.
        QVERIFY(::chmod(QFile::encodeName(m_dir->path()).constData(), 0755) == 0);
        QVERIFY(chown(path(QStringLiteral("home")), m_user));
    }
    void cleanup() {
        // Root's temporary folder holds files of `nobody`; read-only folders are opened again
        // so that the folder can go.
        ::chmod(QFile::encodeName(programFolder()).constData(), 0755);
        m_dir.reset();
    }

    // The first save makes the database where the program keeps it, and nowhere else.
    void database_goes_where_the_user_may_write_data() {
        QTest::addColumn<bool>("writable");
        QTest::newRow("Programmordner beschreibbar") << true;
        QTest::newRow("Programmordner schreibgeschützt") << false;
    }
    void database_goes_where_the_user_may_write() {
        QFETCH(bool, writable);
        QVERIFY(placeProgram(writable));
        const Run run = runProgram(saveJob());
        QVERIFY2(run.code == 0, qPrintable(run.err));
        const QString beside = QDir(programFolder()).filePath(QLatin1String(schema::kDatabaseFile));
        const QString user = QDir(userData()).filePath(QLatin1String(schema::kDatabaseFile));
        QCOMPARE(QFile::exists(beside), writable);
        QCOMPARE(QFile::exists(user), !writable);
        // The lock went with the program's end, and the user's folder stays free of it.
        QVERIFY(!QFile::exists(user + QStringLiteral(".lock")));
    }

    // An installed program reads its settings from the user's configuration folder: a server
    // named there that does not answer refuses the save, which proves the file was read.
    void installed_program_reads_the_users_settings() {
        QVERIFY(placeProgram(false));
        QVERIFY(QDir().mkpath(userConfig()));
        QFile ini(QDir(userConfig()).filePath(QLatin1String(workshop::kSettingsFile)));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Auftragsspeicher]\nArt=PostgreSQL\nHost=127.0.0.1\nPort=1\nDatenbank=werk\n"
                  "Benutzer=werk\n");
        ini.close();
        QVERIFY(chown(path(QStringLiteral("home/konfig")), m_user));
        QVERIFY(chown(userConfig(), m_user));
        const Run run = runProgram(saveJob());
        QVERIFY2(run.code == 2, qPrintable(run.err));
        QVERIFY(
            !QFile::exists(QDir(programFolder()).filePath(QLatin1String(schema::kDatabaseFile))));
    }

    // A file named on the command line is taken as named, wherever the program lies.
    void named_database_is_taken_as_named() {
        QVERIFY(placeProgram(false));
        const QString named = path(QStringLiteral("home/eigene.mdb"));
        const Run run = runProgram(saveJob() << QStringLiteral("--datenbank") << named);
        QVERIFY2(run.code == 0, qPrintable(run.err));
        QVERIFY(QFile::exists(named));
        QVERIFY(!QFile::exists(QDir(userData()).filePath(QLatin1String(schema::kDatabaseFile))));
    }
};

QTEST_GUILESS_MAIN(TstDataPlaces)
#include "tst_dataplaces.moc"
