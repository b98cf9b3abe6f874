// Why the database file refused a change, in German, for the status line and the job window.
#pragma once

#include "platform/Database.h"

#include <QString>

namespace bend {

// The cause of a failed store as a short German phrase without a full stop: locked by
// another program, read-only, full, missing, no database, a read or write error, or a plain
// database error. `databaseFile`, when given, tells a file that is gone from one that merely
// cannot be opened. Never the database's own (English) text.
QString failureReason(const db::Error& error, const QString& databaseFile = {});

// What the user can do about a failed store, as one German sentence with its full stop: wait for
// the other program, free the file for writing, make room, check the server, and so on.
QString failureAdvice(const db::Error& error, const QString& databaseFile = {});

// The database's own words about a failure, for a message's details part only: its error
// number where it has one, and its (often English) text. Empty when it said nothing.
QString driverDetails(const db::Error& error);

// The status line's sentence: the cause and that the change is lost.
QString storeFailureText(const db::Error& error, const QString& databaseFile = {});

} // namespace bend
