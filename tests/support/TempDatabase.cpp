// A fresh program database in a temporary folder, made by the program's own store code.
#include "support/TempDatabase.h"

#include "bend/Schema.h"
#include "bend/Store.h"

namespace support {

bool TempDatabase::make(int busyTimeoutMs) {
    reset();
    m_dir = std::make_unique<QTemporaryDir>();
    if (!m_dir->isValid()) return false;
    m_db = std::make_unique<db::Database>();
    m_db->setBusyTimeout(busyTimeoutMs);
    return store::openProgramDatabase(*m_db, m_dir->path());
}

void TempDatabase::reset() {
    m_db.reset(); // the connection goes before its file
    m_dir.reset();
}

QString TempDatabase::folder() const {
    return m_dir ? m_dir->path() : QString();
}

QString TempDatabase::filePath(const QString& name) const {
    return m_dir ? m_dir->filePath(name) : QString();
}

QString TempDatabase::path() const {
    return filePath(QLatin1String(schema::kDatabaseFile));
}

std::unique_ptr<db::Database> TempDatabase::openSecond(int busyTimeoutMs) const {
    auto other = std::make_unique<db::Database>();
    other->setBusyTimeout(busyTimeoutMs);
    if (!m_dir || !other->open(path())) return nullptr;
    return other;
}

} // namespace support
