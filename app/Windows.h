// The program's windows: who owns each, when it is made, and how they are wired together.
#pragma once

#include "app/StepImport.h"
#include "bend/JobDocument.h"
#include "engine/Engine.h"
#include "platform/widgets/Dialogs.h"
#include "simulation/BendInput.h"
#include "simulation/ContactCheck.h"
#include "simulation/HandOver.h"
#include "simulation/KeptBends.h"
#include "workshop/JobStore.h"
#include "workshop/MachineOutline.h"
#include "workshop/ui/Auftrag.h" // QPointer needs the whole type
#include "workshop/ui/Rueckfederung.h"

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QWidget;

namespace db {
class Database;
}
namespace bend {
class Erfass;
}
namespace engine {
class Form1;
}
namespace simulation {
class BendStepper;
}
namespace workshop {
class WorksheetPreview;
class maschine;
class Rueckfederung;
class Einstellung;
class Messung;
} // namespace workshop

namespace app {

// The one place that creates windows and connects them. It owns the job document, which
// every window works on, and the engine state. The main window lives as long as this object; the 3D
// view is made on its first use and afterwards only hidden and shown, so the scene and view state
// it shows persist for the whole run. The job window is made afresh on each "Datei" and goes away
// when it closes. Every window gets the same dialog door: Qt's dialogs, or the one a test passes in
// (which must outlive this object).
class Windows : public QObject {
    Q_OBJECT
  public:
    explicit Windows(db::Database* database, widgets::Dialogs* dialogs = nullptr,
                     QObject* parent = nullptr);
    ~Windows() override;

    void start(); // shows the main window

    bend::JobDocument& document() const { return *m_document; }
    bend::Erfass& mainWindow() const { return *m_erfass; }
    engine::Form1* view() const { return m_form1.get(); } // nullptr before its first use
    engine::EngineState& engine() { return m_engine; }
    simulation::BendStepper* stepper() const { return m_stepper; } // with the view
    const simulation::BendInput& bendInput() const { return m_bendInput; }
    const simulation::KeptBends& keptBends() const { return m_kept; }

    // Where saved jobs and machines live. Read from the settings file beside the database at
    // the start; the working table always stays in the file.
    const workshop::JobStoreSetting& jobStoreSetting() const { return m_storeSetting; }
    db::Location jobStoreLocation() const;
    QString settingsFile() const { return m_settingsFile; }
    // Points the job document, the job window and the machine window at another store.
    void useJobStore(const workshop::JobStoreSetting& setting);
    // "Speicherort..." of the job window: the settings dialog, modal; OK writes the settings
    // file and takes the store chosen. Returns whether it was taken.
    bool showStoreSettings();

    engine::Form1& showView(); // made on first use, shown, brought forward
    void show_tube();          // "3-D Ansicht": the view shown, every row of the job built
    // "Datei": a new job window (modeless), or the one still open brought forward.
    workshop::Auftrag& showJobs();
    workshop::Auftrag* jobs() const { return m_auftrag; } // nullptr while none is open

    // "Druck": the worksheet of the current job, built afresh from the database and shown
    // in a new preview that replaces any earlier one. A stale bending table is computed first
    // (the same for "3-D Ansicht" and each step of the stepper); when it cannot be, a message
    // says why and nothing is shown. When the job's rows cannot be read nothing is shown and
    // nothing is said; the result is then nullptr.
    workshop::WorksheetPreview* showWorksheet();
    workshop::WorksheetPreview* worksheet() const { return m_worksheet.get(); }
    // The machine window: made on first use, only hidden by its "OK", made afresh after its
    // title bar closed it. nullptr while there is none.
    workshop::maschine* machineWindow() const;
    workshop::maschine& showMachineWindow(); // "bearbeiten/auswählen"

    // The calibration window: made on first use, hidden by "Korrektur" (keeping its texts),
    // discarded by "ZURÜCK" or its title bar. nullptr while there is none.
    workshop::Einstellung* calibrationWindow() const;
    workshop::Einstellung& showCalibration(); // "&?" of the main window

    // "Messung vergleichen...": a measured part chosen (a measuring arm's points or a STEP model
    // of a scan), compared with the job's table (computed first when stale) and shown in the
    // comparison window, made on first use. False when nothing was shown.
    bool compareMeasurement();
    // The comparison window; nullptr while there is none.
    workshop::Messung* measurementWindow() const;
    // "Korrektur übernehmen": the last comparison's corrections stored for the chosen machine,
    // the job's material and the job, one undo step.
    bool takeMeasuredCorrection();
    // "Bericht speichern...": the comparison's report as a PDF file.
    bool saveMeasurementReport();

    // The machine check of the whole job, as last run: after "berechnen", after "OK" of the
    // machine window and when the outline follows new tube data. Empty while no machine is
    // chosen or its outline is switched off.
    const simulation::ContactReport& contacts() const { return m_contacts; }

  private:
    workshop::JobStoreSetting m_storeSetting;
    QString m_settingsFile;
    // Where jobs and machines live, chosen from the setting; none without a database file.
    std::unique_ptr<store::JobStore> m_jobs;
    std::vector<std::unique_ptr<store::JobStore>> m_formerStores; // still under an open job
    db::Database* jobsDatabase() const; // the connection of m_jobs; nullptr without one
    engine::Form1& viewMade();          // the 3D view with its bend stepper, made on first use
    void viewClosed();
    // A stale bending table computed before it is shown or printed; false, after telling why
    // over `over`, when it could not be.
    bool tableComputed(QWidget* over);
    void connectMachineMenu(engine::Form1& view);
    void applyMachine();         // "OK" of the machine window
    void restoreChosenMachine(); // the machine chosen last at this station, at the start
    // The chosen machine's springback points for the job's material, read again into the grid.
    void followSpringback();
    // The springback table was changed here, or a step taken back or done again changed it:
    // the grid's points and an open springback window follow.
    void springbackStoreChanged();
    // The job's measured corrections read again into the grid (and so the worksheet).
    void followCorrections();
    // The rows that break the chosen machine's limits, marked on the grid and kept for the
    // worksheet; none while the table is stale or no machine is chosen.
    void checkLimits();
    // "Korrektur" found the test bend's springback point: offered for the chosen machine and
    // the job's material, replacing a point for 90 degrees that they have; one undo step.
    void offerTestBendPoint(const bend::SpringbackPoint& point);
    void showSpringbackWindow(const QString& machine); // "Rückfederung..." of the machine window
    // The chosen machine's outline built anew from the job's tube data and display factor,
    // the picture redrawn and the job checked against it; nothing before the first "OK".
    void followJob();
    // The job's tube checked against the outline; the marks of the grid, the worksheet's lines
    // and the view's red lines follow the result.
    void checkContacts();
    void showContacts(simulation::ContactReport report); // kept, marked on the grid and told
    // The machine check's part of the view's notice line, from the last check and what the
    // picture shows: the whole tube, or the tube up to the bend a step showed.
    void showContactNotice();
    void rebuildShownTube(); // after a computation: the job's tube the view shows, built anew
    void showStepLine();     // the machine values of the bend the stepper built up to

    db::Database* m_database;
    widgets::QtDialogs m_qtDialogs;
    widgets::Dialogs& m_dialogs;  // m_qtDialogs unless a test gave its own
    engine::EngineState m_engine; // the one scene and view of the program
    std::unique_ptr<bend::JobDocument> m_document;
    std::unique_ptr<bend::Erfass> m_erfass;
    std::unique_ptr<engine::Form1> m_form1;
    std::unique_ptr<workshop::WorksheetPreview> m_worksheet;
    simulation::BendStepper* m_stepper = nullptr; // a child of the view
    simulation::BendInput m_bendInput;            // the view's input of the row built last
    simulation::KeptBends m_kept; // the model after each row, for steps that need not rebuild
    QPointer<workshop::Auftrag> m_auftrag;         // deletes itself when closed
    QPointer<workshop::maschine> m_maschine;       // deletes itself when closed
    QPointer<workshop::Einstellung> m_einstellung; // deletes itself when closed
    // The machine chosen by the last "OK": its corners as typed, and its name.
    std::optional<workshop::CornerTexts> m_machineCorners;
    QString m_machineName;                // the machine chosen with "OK"; empty: none
    QHash<QString, QString> m_limitLines; // by Nr
    QPointer<workshop::Rueckfederung> m_springbackWindow;
    QPointer<workshop::Messung> m_messung; // deletes itself when closed
    // The job the comparison shown was made against, so that its corrections never reach
    // another.
    QString m_measuredJob;
    simulation::ContactReport m_contacts;
    bool m_tubeShown = false;           // the picture shows the job's tube, built or stepped
    bool m_buildingTube = false;        // a build or step computes first and then builds
    std::optional<QString> m_shownUpTo; // the Nr a step showed last; none: the whole tube
};

} // namespace app
