// Jobs and machines in the station's own database file.
#pragma once

#include "platform/store/JobStore.h"

namespace store {

class FileJobStore final : public JobStore {
  public:
    // On the caller's connection to the file, or (`own`) on one of its own.
    explicit FileJobStore(db::Database& file) : JobStore(&file) {}
    explicit FileJobStore(std::unique_ptr<db::Database> own)
        : JobStore(own.get()), m_own(std::move(own)) {}

    bool isShared() const override { return false; }
    bool reconnect() override { return true; }
    bool prepare(const QVector<TablePlan>&) override { return true; }
    QString placeText(const QString& shownFile) const override { return shownFile; }
    QString listNote() const override { return {}; }
    QString deletionQuestion(const QString&) const override { return {}; }
    bool holdName(const QString&) override { return true; }
    bool refusesTakenName() const override { return false; }
    bool copyWorkingTable(db::Database& stationFile, const QString& working, const QString& name,
                          const QString& numberColumn, QString* refusedValue) override;
    bool nameTakenMeanwhile(const db::Error&) const override { return false; }

  private:
    std::unique_ptr<db::Database> m_own;
};

} // namespace store
