// The calibration window: target legs of a 90-degree test bend, then radius and stretch.
#pragma once

#include "bend/JobDocument.h"
#include "workshop/Calibration.h"

#include <QPointer>

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace widgets {
class Dialogs;
class NumberFields;
} // namespace widgets

namespace workshop {

// "START" shows the target legs; "Korrektur" hands the radius and stretch found to the main
// window (signal correction), reports them, hides the window and asks for the main window
// (signal mainWindowWanted); "ZURÜCK" closes it unchanged. Hidden, it keeps its texts.
// The report of "Korrektur" goes through `dialogs`. "Korrektur" without targets or without
// a radius it can compute hands nothing on and says what is missing.
class Einstellung : public QWidget {
    Q_OBJECT
  public:
    explicit Einstellung(widgets::Dialogs& dialogs, QWidget* parent = nullptr);

    QLineEdit* am() const { return m_am; }
    QLineEdit* d() const { return m_d; }
    QLineEdit* r() const { return m_r; }
    QLineEdit* sb() const { return m_sb; }
    QLineEdit* s() const { return m_s; }
    QLabel* sm1() const { return m_sm1; }
    QLabel* sm2() const { return m_sm2; }
    QLineEdit* im1() const { return m_im1; }
    QLineEdit* im2() const { return m_im2; }
    // The angle measured on the 90-degree test bend after release; may stay empty.
    QLineEdit* wm() const { return m_wm; }
    QPushButton* startButton() const { return m_start; }
    QPushButton* korrekturButton() const { return m_korrektur; }
    QPushButton* zurueckButton() const { return m_zurueck; }
    // The line that names a field whose text is no number; empty while there is none.
    QString fieldStatus() const;

    // The main window's bend radius and tube diameter, put in before the window opens.
    void takeTube_data(const QString& radius, const QString& diameter);
    // Calibrates for this job: its bend radius and diameter now, and "Korrektur" writes the
    // radius and stretch found into its tube data.
    void workOn(bend::JobDocument& job);

    CalibrationTexts texts() const;
    void showTexts(const CalibrationTexts& texts);

    void start();
    void korrektur();
    void zurueck();

  signals:
    void correction(const QString& radius, const QString& stretch);
    void mainWindowWanted();
    // "Korrektur" with a measured angle: the test bend's springback point, 90 -> 90 + (90 - it),
    // to be offered for the chosen machine and the job's material.
    void springbackFound(const bend::SpringbackPoint& point);

  private:
    // False when a field holds no number: a message has named it, and nothing is computed.
    bool fieldsHold(const QString& what);
    QLineEdit* field(const char* name);

    QLineEdit* m_am = nullptr;
    QLineEdit* m_d = nullptr;
    QLineEdit* m_r = nullptr;
    QLineEdit* m_sb = nullptr;
    QLineEdit* m_s = nullptr;
    QLabel* m_sm1 = nullptr;
    QLabel* m_sm2 = nullptr;
    QLineEdit* m_im1 = nullptr;
    QLineEdit* m_im2 = nullptr;
    QLineEdit* m_wm = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_korrektur = nullptr;
    QPushButton* m_zurueck = nullptr;
    QLabel* m_fieldStatus = nullptr;
    widgets::NumberFields* m_numberFields = nullptr;
    widgets::Dialogs& m_dialogs;
    QPointer<bend::JobDocument> m_job;
};

} // namespace workshop
