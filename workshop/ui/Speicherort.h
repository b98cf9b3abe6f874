// The settings dialog of the job store: the program's own file, or a PostgreSQL server shared
// by every station.
#pragma once

#include "workshop/JobStore.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace workshop {

class Speicherort : public QDialog {
    Q_OBJECT
  public:
    // `databaseFile` and `settingsFile` are named in the dialog, so the user knows which files
    // "lokal" and the choice itself live in (they differ between a copy and an installed program).
    explicit Speicherort(const JobStoreSetting& setting, QWidget* parent = nullptr,
                         const QString& databaseFile = {}, const QString& settingsFile = {});

    // The setting as the dialog's fields now say it.
    JobStoreSetting setting() const;
    // "Verbindung prüfen": connects once with the fields' values and tells the outcome below
    // the fields. True when the server answered.
    bool checkConnection();
    QString checkText() const;
    QString placesText() const;

    QRadioButton* localChoice() const { return m_local; }
    QRadioButton* serverChoice() const { return m_server; }
    QLineEdit* hostField() const { return m_host; }
    QSpinBox* portField() const { return m_port; }
    QLineEdit* databaseField() const { return m_database; }
    QLineEdit* userField() const { return m_user; }

  private:
    void followChoice();

    QRadioButton* m_local = nullptr;
    QRadioButton* m_server = nullptr;
    QLineEdit* m_host = nullptr;
    QSpinBox* m_port = nullptr;
    QLineEdit* m_database = nullptr;
    QLineEdit* m_user = nullptr;
    QLabel* m_check = nullptr;
    QLabel* m_places = nullptr;
};

} // namespace workshop
