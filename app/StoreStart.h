// The start's way to its database file: one program per file, and a file it can work on.
#pragma once

#include "bend/ProgramLock.h"
#include "bend/StoreCheck.h"
#include "platform/Database.h"

#include <QString>
#include <memory>

namespace widgets {
class Dialogs;
}

namespace app {

// Run once before any window opens. open() takes the file's lock and looks at the file; when
// another program works on it, or the file cannot be used as it is, it says so once through
// the dialog door, in German, with what the user can do. The file found is never changed.
// The lock is held as long as this object lives.
class StoreStart {
  public:
    StoreStart(db::Database& database, widgets::Dialogs& dialogs,
               int busyTimeoutMs = db::kDefaultBusyTimeoutMs);
    ~StoreStart();

    // True when `database` is open on a file the windows can work on: the program's file in
    // `folder`, or a new one beside it that the user chose to begin with. False: the program
    // ends (the user was told why).
    bool open(const QString& folder);

    // How often the start looks again at a file another program holds locked.
    static constexpr int kLockPollMs = 500;

  private:
    enum class Waited { Released, OnNewFile, Ended };
    // The question over a locked file, up until the lock goes or the user answers.
    Waited waitForLock(const QString& path, const QString& fresh);
    bool beginWithNewFile(const QString& path);

    db::Database& m_database;
    widgets::Dialogs& m_dialogs;
    int m_busyTimeoutMs;
    std::unique_ptr<store::ProgramLock> m_lock;
    store::Verdict m_lastVerdict; // of the last look at a file that was locked
};

} // namespace app
