// Jobs and machines on the server every station of a workshop shares.
#pragma once

#include "platform/store/JobStore.h"

namespace store {

class ServerJobStore final : public JobStore {
  public:
    // On the caller's connection to the server, or (`own`) on one of its own.
    explicit ServerJobStore(db::Database& server) : JobStore(&server) {}
    explicit ServerJobStore(std::unique_ptr<db::Database> own)
        : JobStore(own.get()), m_own(std::move(own)) {}

    bool isShared() const override { return true; }
    bool reconnect() override { return m_db->reconnect(); }
    bool prepare(const QVector<TablePlan>& tables) override;
    QString placeText(const QString&) const override { return m_db->placeText(); }
    QString listNote() const override;
    QString deletionQuestion(const QString& name) const override;
    bool holdName(const QString& name) override;
    bool refusesTakenName() const override { return true; }
    // The rows go across into a new table with the key column, inside the server's
    // transaction: the columns and their kinds as the file declares them.
    bool copyWorkingTable(db::Database& stationFile, const QString& working, const QString& name,
                          const QString& numberColumn, QString* refusedValue) override;
    bool nameTakenMeanwhile(const db::Error& error) const override;

  private:
    std::unique_ptr<db::Database> m_own;
};

} // namespace store
