// Jobs and machines in the station's own database file.
#include "platform/store/FileJobStore.h"

namespace store {

bool FileJobStore::copyWorkingTable(db::Database&, const QString& working, const QString& name,
                                    const QString&, QString*) {
    // The job's table is made in the same file, from the working table, as one statement:
    // CREATE TABLE ... AS SELECT keeps each column's type (REAL, TEXT), so the copy sorts,
    // stores and computes like the working table; it fails when the name is taken.
    return database().copyTable(working, name);
}

} // namespace store
