// The line the main window shows when a change could not be stored in the database file.
#pragma once

#include "platform/Database.h"

#include <QString>

namespace bend {

// A German sentence that names the likely cause and says that the change is lost.
QString storeFailureText(const db::Error& error);

} // namespace bend
