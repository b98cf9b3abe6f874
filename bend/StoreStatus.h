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

// The status line's sentence: the cause and that the change is lost.
QString storeFailureText(const db::Error& error, const QString& databaseFile = {});

} // namespace bend
