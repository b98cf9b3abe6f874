// The job window: lists the saved jobs and saves, opens and deletes them.
#pragma once

#include "platform/Database.h"
#include "workshop/Jobs.h"

#include <QMainWindow>
#include <functional>

class QListWidget;
class QLineEdit;
class QPushButton;

namespace workshop {

class Auftrag : public QMainWindow {
    Q_OBJECT
  public:
    // Shows a message with one OK button and the program's title; tests put their own in.
    using MessageFunction = std::function<void(QWidget* parent, const QString& text)>;

    // Loads at once: opens its own catalogue connection to `databaseFile` (never creating
    // the file) and fills the job list. The connection is released when the window closes.
    Auftrag(bend::JobDocument& job, const QString& databaseFile, QWidget* parent = nullptr);
    ~Auftrag() override;

    void setMessageFunction(MessageFunction message) { m_message = std::move(message); }
    static void showMessage(QWidget* parent, const QString& text);

    QListWidget* jobList() const { return m_jobList; }
    QLineEdit* tname() const { return m_tname; }
    bool hasCatalogue() const { return m_catalogue.isOpen(); }

    void fill_job_list();
    // The window's commands, also reachable through its buttons and menu.
    void save();
    void open_selected();
    void delete_selected();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildControls();

    bend::JobDocument& m_job;
    QString m_databaseFile;
    db::Database m_catalogue;
    MessageFunction m_message = &Auftrag::showMessage;

    QListWidget* m_jobList = nullptr;
    QLineEdit* m_tname = nullptr;
    QPushButton* m_open = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace workshop
