// The mark that one program works on a database file: a lock file beside it.
#pragma once

#include <QString>
#include <memory>

class QLockFile;

namespace store {

// One file has one working table, which every program emptied at its start: so only one
// program at a time may work on it. The lock file "<database>.lock" beside the file names
// the computer, the process and the program holding it. A lock left by a program that
// ended without removing it (a crash, a kill) on this computer is taken over; one from
// another computer counts as held until it is removed.
class ProgramLock {
  public:
    enum class Result {
        Taken,       // this program holds the lock until it ends
        HeldByOther, // another program works on the file; holder() names it
        NotPossible, // the lock file could not be made (a read-only folder, say)
    };

    explicit ProgramLock(const QString& databasePath);
    ~ProgramLock();
    ProgramLock(const ProgramLock&) = delete;
    ProgramLock& operator=(const ProgramLock&) = delete;

    Result take(); // never waits
    void release();
    bool isHeld() const;

    // Who holds the lock, in German ("Rechner „werk-3“, Prozess 4711 (torvelin)"), as read
    // from its file after take() found it held; empty when that could not be read.
    QString holder() const { return m_holder; }
    QString lockFilePath() const { return m_lockPath; }

  private:
    QString m_lockPath;
    std::unique_ptr<QLockFile> m_lock;
    QString m_holder;
};

} // namespace store
