// Whether the program's database file can be worked on, and why not, before any window opens.
#pragma once

#include "platform/Database.h"

#include <QString>

namespace store {

// What a look at the database file found. Every kind but Usable, Missing and Empty means
// the file must be kept as it is: the program may neither fill nor work on it.
struct Verdict {
    enum class Kind {
        Usable,        // our three tables with every column, readable and writable
        Missing,       // no file yet: the program makes it
        Empty,         // 0 bytes or a database without any table: the program fills it
        NotADatabase,  // random bytes, zeros, a folder of that name, a truncated header
        Damaged,       // a database whose pages do not hold together
        ForeignTables, // tables of another program, or ours without a column we need
        Locked,        // another program held its lock for longer than one wait
        ReadOnly,      // the file or its folder takes no changes
        CannotCreate,  // missing or empty, and it could not be made
        Unreadable,    // any other refusal of the file
    };
    Kind kind = Kind::Usable;
    QString reason;       // a German sentence part for the user; empty while usable
    QString details = {}; // the database's own words, for a details part only; often empty

    bool usable() const { return kind == Kind::Usable; }
};

// Looks at the file at `path` without changing a byte of it: opens it, reads its catalogue
// and pages, and tries a write that it takes back. A lock of another program is waited for
// once, `busyTimeoutMs` long, and then reported.
Verdict checkDatabaseFile(const QString& path, int busyTimeoutMs = db::kDefaultBusyTimeoutMs);

// Opens `path` in `database` when the file can be worked on, making a missing file and filling
// an empty one with the program's tables first. Any other verdict leaves the file as it was
// and the connection closed.
Verdict openCheckedDatabase(db::Database& database, const QString& path,
                            int busyTimeoutMs = db::kDefaultBusyTimeoutMs);

// Whether another program holds the file at `path` locked at this moment: a quick look,
// without any wait, that the start repeats while its message about the lock is up.
bool lockedByOther(const QString& path);

// The path of a file in `folder`, beside the program's database, that is not taken yet:
// "Torvelin-neu.mdb", else "Torvelin-neu-2.mdb", "Torvelin-neu-3.mdb", ...
QString freeNameBeside(const QString& folder);

} // namespace store
