// A fresh program database in a temporary folder, made by the program's own store code.
#pragma once

#include "platform/Database.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace support {

// Held as a member and made afresh in init(): make() gives a new folder with a new
// Torvelin.mdb (its tables and first rows as the program makes them) and the connection
// open; reset() closes the connection and removes the folder. Used like a pointer to the
// connection (`m_db->exec(...)`, `*m_db`, `m_db.get()`).
class TempDatabase {
  public:
    // False when the folder or the file could not be made; check it with QVERIFY.
    bool make(int busyTimeoutMs = db::kDefaultBusyTimeoutMs);
    void reset();

    db::Database* get() const { return m_db.get(); }
    db::Database* operator->() const { return m_db.get(); }
    db::Database& operator*() const { return *m_db; }

    QString folder() const;
    QString filePath(const QString& name) const;
    QString path() const; // the database file

    // Another connection to the same file, as another program would hold it; null when it
    // could not be opened.
    std::unique_ptr<db::Database> openSecond(int busyTimeoutMs = db::kDefaultBusyTimeoutMs) const;

  private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<db::Database> m_db;
};

} // namespace support
