// Where saved jobs and the machines live: the station's own database file, or a server every
// station of a workshop shares. One interface; each kind of store in a file of its own.
#pragma once

#include "platform/Database.h"

#include <QString>
#include <QVector>
#include <memory>

namespace store {

// The key column every table of a shared store carries, so that a row can be found again and
// written over only as it was read; a job's table made in the file has none.
inline constexpr const char* kRowKey = "zeile_id";

// A table a store makes when it lacks it: its columns with the kinds the file declares them
// with (a shared store takes its own kinds for them), and the columns added since, which an
// older store's table gains.
struct TablePlan {
    struct Column {
        QString name;
        QString declared;          // "REAL", "INTEGER", "TEXT"
        QString defaultValue = {}; // empty: none
    };
    QString table;
    QVector<Column> columns;
    QVector<Column> later;
};

class JobStore {
  public:
    // The store a location names, on a connection of its own, opened here with the given busy
    // timeout. A connection of the caller's to the same place serves instead where a new one
    // would cost (a server's process per connection), unless it is inside a transaction.
    static std::unique_ptr<JobStore> open(const db::Location& where, db::Database* reuse = nullptr,
                                          int busyTimeoutMs = db::kDefaultBusyTimeoutMs);
    // The store on a connection of the caller's, of the kind of place it goes to.
    static std::unique_ptr<JobStore> over(db::Database& connection);
    // The store a location names for a station whose own file is `stationFile`: that file's
    // connection itself, or a connection of its own to the server.
    static std::unique_ptr<JobStore> forStation(const db::Location& where,
                                                db::Database& stationFile);
    virtual ~JobStore() = default;
    JobStore(const JobStore&) = delete;
    JobStore& operator=(const JobStore&) = delete;

    // The connection the jobs, machines and springback points are read and written on.
    db::Database& database() const { return *m_db; }

    // Other stations work on the same jobs: what one deletes or saves is no step another takes
    // back, a deletion is asked first, and a job's entry is read from the store, not from the
    // station's own view of its entries.
    virtual bool isShared() const = 0;
    // A connection that went away is made again (a file needs nothing); false when the store
    // cannot be reached.
    virtual bool reconnect() = 0;
    // Makes the tables the store lacks, in one transaction; a file's are made at the start.
    virtual bool prepare(const QVector<TablePlan>& tables) = 0;
    // Where the jobs are, for a message: the file as the caller shows it, or the server.
    virtual QString placeText(const QString& shownFile) const = 0;
    // The line over the job list that says where the jobs are; empty for the station's file.
    virtual QString listNote() const = 0;
    // The question before job `name` is deleted for good; empty where the deletion is a step
    // that can be taken back instead.
    virtual QString deletionQuestion(const QString& name) const = 0;

    // The steps of a save that differ, each inside the transaction open on database():
    // the name held against other stations saving it at the same time;
    virtual bool holdName(const QString& name) = 0;
    // whether a name found taken must be refused here (a store that tells names apart by
    // their letter case; the file refuses such a name by itself);
    virtual bool refusesTakenName() const = 0;
    // the job's table `name` made from the working table `working` of the station's file
    // (its rows named by `numberColumn` in a refusal): a value the store cannot hold fails
    // with a German reason naming row and column, also given to `refusedValue`;
    virtual bool copyWorkingTable(db::Database& stationFile, const QString& working,
                                  const QString& name, const QString& numberColumn,
                                  QString* refusedValue) = 0;
    // and whether a failure means another station took the name meanwhile.
    virtual bool nameTakenMeanwhile(const db::Error& error) const = 0;

  protected:
    explicit JobStore(db::Database* db) : m_db(db) {}
    db::Database* m_db;
};

} // namespace store
