// Where saved jobs and the machines live: the store a location names, chosen once.
#include "platform/store/JobStore.h"

#include "platform/store/FileJobStore.h"
#include "platform/store/ServerJobStore.h"

namespace store {

std::unique_ptr<JobStore> JobStore::open(const db::Location& where, db::Database* reuse,
                                         int busyTimeoutMs) {
    if (where.server) {
        // The caller's connection serves when it goes to the same server and is not inside a
        // transaction of its own: a new connection costs the server a new process.
        if (reuse && reuse->isServer() && reuse->server() == *where.server &&
            !reuse->inTransaction()) {
            reuse->setBusyTimeout(busyTimeoutMs);
            reuse->reconnect();
            return std::make_unique<ServerJobStore>(*reuse);
        }
        auto own = std::make_unique<db::Database>();
        own->setBusyTimeout(busyTimeoutMs);
        own->openServer(*where.server);
        return std::make_unique<ServerJobStore>(std::move(own));
    }
    // A missing file stays missing: nothing is created here.
    auto own = std::make_unique<db::Database>();
    own->setBusyTimeout(busyTimeoutMs);
    own->open(where.file, db::Database::OpenMode::ExistingOnly);
    return std::make_unique<FileJobStore>(std::move(own));
}

std::unique_ptr<JobStore> JobStore::over(db::Database& connection) {
    if (connection.isServer()) return std::make_unique<ServerJobStore>(connection);
    return std::make_unique<FileJobStore>(connection);
}

std::unique_ptr<JobStore> JobStore::forStation(const db::Location& where,
                                               db::Database& stationFile) {
    if (!where.server) return std::make_unique<FileJobStore>(stationFile);
    // A server that cannot be reached now is tried again by every list, open and save.
    auto own = std::make_unique<db::Database>();
    own->openServer(*where.server);
    return std::make_unique<ServerJobStore>(std::move(own));
}

} // namespace store
