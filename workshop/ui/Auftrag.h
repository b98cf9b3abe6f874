// The job window: lists the saved jobs and saves, opens and deletes them.
#pragma once

#include "platform/Database.h"
#include "platform/store/JobStore.h"
#include "workshop/Jobs.h"

#include <QMainWindow>

class QLabel;
class QTreeWidget;
class QLineEdit;
class QPushButton;

namespace widgets {
class Dialogs;
}

namespace workshop {

class Auftrag : public QMainWindow {
    Q_OBJECT
  public:
    // Loads at once: opens its own catalogue connection to the job store (the file, never
    // created, or the server) and fills the job list. The connection is released when the
    // window closes. Its messages go through `dialogs`.
    Auftrag(bend::JobDocument& job, const db::Location& store, widgets::Dialogs& dialogs,
            QWidget* parent = nullptr);
    ~Auftrag() override;

    // The saved jobs: name, when saved, the first line of the notes; sorted by a click on a
    // column's heading, and filtered by the search field as one types.
    QTreeWidget* jobList() const { return m_jobList; }
    QLineEdit* jobFilter() const { return m_filter; }
    // The names of the entries shown (not filtered out), top to bottom.
    QStringList shownNames() const;
    QLineEdit* tname() const { return m_tname; }
    bool hasCatalogue() const { return m_jobs->database().isOpen(); }
    // The line under the heading: where the jobs are, or that the server cannot be reached.
    QString storeNote() const;
    // Another job store chosen: the list is read from there.
    void setStore(const db::Location& store);

    void fill_job_list();
    // The window's commands, also reachable through its buttons and menu.
    void save();
    void openSelected();
    void deleteSelected();

  signals:
    // "Speicherort...": the user wants to choose where the jobs are kept.
    void storeSettingsWanted();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildControls();
    void tell(const QString& text); // one OK button, the program's title, no icon
    void applyFilter();

    bend::JobDocument& m_job;
    db::Location m_store;
    QLabel* m_storeNote = nullptr;
    std::unique_ptr<store::JobStore> m_jobs; // where the list, save and delete go
    widgets::Dialogs& m_dialogs;

    QTreeWidget* m_jobList = nullptr;
    QLineEdit* m_filter = nullptr;
    QLineEdit* m_tname = nullptr;
    QPushButton* m_open = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace workshop
