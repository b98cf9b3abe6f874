// The lock that keeps a second program off a database file, between real processes: held while
// its holder runs, taken over after the holder was killed, kept when it names another computer.
#include "bend/ProgramLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

namespace {

// Run as `tst_programlock --hold <database>`: takes the lock as the program does, says so on
// its output and keeps it until its input ends or it is killed.
int holdLock(const char* database) {
    store::ProgramLock lock(QString::fromLocal8Bit(database));
    const bool taken = lock.take() == store::ProgramLock::Result::Taken;
    std::cout << (taken ? "held" : "refused") << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return taken ? 0 : 1;
}

} // namespace

class TstProgramLock : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString database() const { return m_dir.filePath("Torvelin.mdb"); }

    // A second process that holds the lock; waits for its word, never for a time.
    bool startHolder(QProcess& holder) {
        holder.setProgram(QCoreApplication::applicationFilePath());
        holder.setArguments({"--hold", database()});
        holder.start();
        if (!holder.waitForStarted()) return false;
        while (!holder.canReadLine())
            if (!holder.waitForReadyRead(-1)) return false;
        return holder.readLine().trimmed() == "held";
    }

  private slots:
    void init() { QFile::remove(database() + ".lock"); }

    void runningProgramKeepsOthersOff() {
        QProcess holder;
        QVERIFY(startHolder(holder));
        store::ProgramLock lock(database());
        QCOMPARE(lock.take(), store::ProgramLock::Result::HeldByOther);
        QVERIFY(!lock.isHeld());
        QVERIFY2(lock.holder().contains(QSysInfo::machineHostName()), qPrintable(lock.holder()));
        QVERIFY2(lock.holder().contains(QString::number(holder.processId())),
                 qPrintable(lock.holder()));

        // A program that ends normally lets go of the file.
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(-1));
        QCOMPARE(holder.exitCode(), 0);
        QCOMPARE(lock.take(), store::ProgramLock::Result::Taken);
        QVERIFY(lock.isHeld());
    }

    // A program killed (SIGKILL) leaves its lock file behind; the next start takes it over.
    void lockOfAKilledProgramDoesNotBlock() {
        QProcess holder;
        QVERIFY(startHolder(holder));
        holder.kill();
        QVERIFY(holder.waitForFinished(-1));
        QVERIFY(QFile::exists(database() + ".lock"));

        store::ProgramLock lock(database());
        QCOMPARE(lock.take(), store::ProgramLock::Result::Taken);
        // And now this one keeps the next off.
        QProcess next;
        next.setProgram(QCoreApplication::applicationFilePath());
        next.setArguments({"--hold", database()});
        next.start();
        QVERIFY(next.waitForStarted());
        while (!next.canReadLine())
            QVERIFY(next.waitForReadyRead(-1));
        QCOMPARE(next.readLine().trimmed(), QByteArray("refused"));
        next.closeWriteChannel();
        QVERIFY(next.waitForFinished(-1));
    }

    // A lock written on another computer of a shared folder cannot be checked from here: it
    // stays, however old, and names that computer.
    void lockFromAnotherComputerIsKept() {
        QFile file(database() + ".lock");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("4711\ntorvelin\nwerkstatt-2\n");
        QVERIFY(file.flush()); // the time set below must be the last change
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addDays(-30),
                                 QFileDevice::FileModificationTime));
        file.close();
        store::ProgramLock lock(database());
        QCOMPARE(lock.take(), store::ProgramLock::Result::HeldByOther);
        QVERIFY2(lock.holder().contains(QString::fromUtf8("„werkstatt-2“")),
                 qPrintable(lock.holder()));
        QVERIFY(lock.holder().contains("4711"));
    }
};

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--hold") == 0) {
        QCoreApplication app(argc, argv);
        return holdLock(argv[2]);
    }
    QCoreApplication app(argc, argv);
    TstProgramLock test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_programlock.moc"
