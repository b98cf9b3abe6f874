// The job window: lists the saved jobs and saves, opens and deletes them.
#pragma once

#include "platform/Database.h"
#include "workshop/Jobs.h"

#include <QMainWindow>

class QListWidget;
class QLineEdit;
class QPushButton;

namespace widgets {
class Dialogs;
}

namespace workshop {

class Auftrag : public QMainWindow {
    Q_OBJECT
  public:
    // Loads at once: opens its own catalogue connection to `databaseFile` (never creating
    // the file) and fills the job list. The connection is released when the window closes.
    // Its messages go through `dialogs`.
    Auftrag(bend::JobDocument& job, const QString& databaseFile, widgets::Dialogs& dialogs,
            QWidget* parent = nullptr);
    ~Auftrag() override;

    QListWidget* jobList() const { return m_jobList; }
    QLineEdit* tname() const { return m_tname; }
    bool hasCatalogue() const { return m_catalogue.isOpen(); }

    void fill_job_list();
    // The window's commands, also reachable through its buttons and menu.
    void save();
    void openSelected();
    void deleteSelected();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildControls();
    void tell(const QString& text); // one OK button, the program's title, no icon

    bend::JobDocument& m_job;
    QString m_databaseFile;
    db::Database m_catalogue;
    widgets::Dialogs& m_dialogs;

    QListWidget* m_jobList = nullptr;
    QLineEdit* m_tname = nullptr;
    QPushButton* m_open = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace workshop
