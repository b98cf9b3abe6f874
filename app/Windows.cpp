// The program's windows: who owns each, when it is made, and how they are wired together.
#include "app/Windows.h"

#include "app/StepImport.h"
#include "bend/Schema.h"
#include "bend/TableExport.h"
#include "bend/ui/Erfass.h"
#include "engine/ui/Form1.h"
#include "platform/Database.h"
#include "platform/NumberText.h"
#include "platform/ProgramTitle.h"
#include "platform/QuotedText.h"
#include "platform/RowCommands.h"
#include "platform/TableRows.h"
#include "platform/UndoStack.h"
#include "platform/widgets/Placement.h"
#include "simulation/StepLine.h"
#include "simulation/TubeBuilder.h"
#include "simulation/TubeWalk.h"
#include "simulation/ui/BendStepper.h"
#include "workshop/DataPlaces.h"
#include "workshop/MachineOutline.h"
#include "workshop/SpringbackStore.h"
#include "workshop/Worksheet.h"
#include "workshop/ui/Auftrag.h"
#include "workshop/ui/Einstellung.h"
#include "workshop/ui/Maschine.h"
#include "workshop/ui/Messung.h"
#include "workshop/ui/Rueckfederung.h"
#include "workshop/ui/Speicherort.h"
#include "workshop/ui/WorksheetPreview.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSlider>
#include <QVBoxLayout>

namespace app {

Windows::Windows(db::Database* database, widgets::Dialogs* dialogs, QObject* parent)
    : QObject(parent), m_database(database), m_dialogs(dialogs ? *dialogs : m_qtDialogs),
      m_document(std::make_unique<bend::JobDocument>(database)),
      m_erfass(std::make_unique<bend::Erfass>(*m_document, m_dialogs)) {
    // A job opened or saved shows in the main window, wherever the command came from.
    connect(m_document.get(), &bend::JobDocument::jobTableOpened, this, [this] {
        m_erfass->show();
        m_erfass->raise();
        m_erfass->activateWindow();
    });
    connect(m_erfass.get(), &bend::Erfass::viewRequested, this, &Windows::show_tube);
    m_kept.watch(*m_document); // any change of the rows or their values drops the kept models
    connect(m_erfass.get(), &bend::Erfass::printRequested, this, [this] { showWorksheet(); });
    connect(m_erfass.get(), &bend::Erfass::fileRequested, this, [this] { showJobs(); });
    connect(m_erfass.get(), &bend::Erfass::stepImportRequested, this,
            [this] { importStepModel(*m_erfass, m_dialogs); });
    connect(m_erfass.get(), &bend::Erfass::calibrationRequested, this,
            [this] { showCalibration(); });
    connect(m_erfass.get(), &bend::Erfass::measurementRequested, this,
            [this] { compareMeasurement(); });
    // The corrections are the job's: another job shown has its own.
    connect(m_document.get(), &bend::JobDocument::jobNumberChanged, this,
            &Windows::followCorrections);
    connect(m_document.get(), &bend::JobDocument::jobTableOpened, this,
            &Windows::followCorrections);
    // A check against a stale outline is worse than none: the outline follows the tube data
    // and the display factor, and every computation checks the job again.
    connect(m_document.get(), &bend::JobDocument::tubeDataChanged, this, &Windows::followJob);
    connect(m_document.get(), &bend::JobDocument::faktChanged, this, &Windows::followJob);
    // The picture and its notice belong to one table: a tube the view shows is built again
    // from the rows just computed before the notice tells of their check.
    connect(m_document.get(), &bend::JobDocument::tableComputed, this, [this] {
        rebuildShownTube();
        checkContacts();
        checkLimits();
    });
    connect(m_document.get(), &bend::JobDocument::materialChanged, this,
            &Windows::followSpringback);
    // A check of rows that have changed since tells of a tube that is no longer the job's.
    connect(m_document.get(), &bend::JobDocument::staleChanged, this, [this](bool stale) {
        if (stale) showContacts({});
        if (stale) checkLimits();
    });
    // The settings belong to the database file: beside it, or the user's for the user's file.
    if (m_database && !m_database->path().isEmpty()) {
        m_settingsFile = workshop::settingsFileFor(m_database->path());
        useJobStore(workshop::readJobStoreSetting(m_settingsFile));
        restoreChosenMachine();
    }
    if (m_database && !m_jobs) m_jobs = store::JobStore::over(*m_database);
}

db::Location Windows::jobStoreLocation() const {
    return workshop::jobStoreLocation(m_storeSetting, m_database ? m_database->path() : QString());
}

db::Database* Windows::jobsDatabase() const {
    return m_jobs ? &m_jobs->database() : nullptr;
}

void Windows::useJobStore(const workshop::JobStoreSetting& setting) {
    m_storeSetting = setting;
    if (!m_database) return;
    std::unique_ptr<store::JobStore> old = std::move(m_jobs);
    // A server that cannot be reached now is tried again by every list, open and save.
    m_jobs = store::JobStore::forStation(jobStoreLocation(), *m_database);
    if (m_jobs->database().isOpen()) m_jobs->prepare(workshop::storeTables());
    m_document->setJobStore(&m_jobs->database());
    // A job still open from the old store goes on being edited there until another is opened,
    // and a step taken back may show one again, so the connection is kept.
    if (old) m_formerStores.push_back(std::move(old));
    if (m_maschine) m_maschine->close();
    if (m_springbackWindow) m_springbackWindow->close(); // its points are the old store's
    if (m_auftrag) m_auftrag->setStore(jobStoreLocation());
    followSpringback(); // the machines are the new store's
    followCorrections();
    checkLimits();
}

void Windows::offerTestBendPoint(const bend::SpringbackPoint& point) {
    db::Database* store = jobsDatabase();
    const QString material = m_document->material().trimmed();
    const QString pointText = QStringLiteral("90° → %1°").arg(num::toText(point.machine));
    if (m_machineName.isEmpty() || material.isEmpty() || !store) {
        m_dialogs.tell(
            m_erfass.get(), kProgramTitle,
            QStringLiteral("Der Rückfederungspunkt %1 wird nicht gespeichert: %2")
                .arg(pointText, m_machineName.isEmpty()
                                    ? QStringLiteral("es ist keine Maschine gewählt (im "
                                                     "Maschinenfenster mit „OK“).")
                                    : QStringLiteral("der Auftrag nennt keinen Werkstoff "
                                                     "(„Werkstoff:“ auf Rohrdaten).")),
            widgets::MessageIcon::Information);
        return;
    }
    if (!m_dialogs.ask(m_erfass.get(), kProgramTitle,
                       QStringLiteral("Den Rückfederungspunkt %1 für die Maschine %2 und den "
                                      "Werkstoff %3 speichern? Einen Punkt für 90°, den sie "
                                      "schon haben, ersetzt er.")
                           .arg(pointText,
                                QString::fromUtf8("„%1“").arg(text::quotable(m_machineName)),
                                QString::fromUtf8("„%1“").arg(text::quotable(material))),
                       widgets::QuestionButtons::YesNo, widgets::DefaultAnswer::Yes))
        return;
    namespace col = schema::col;
    db::Cursor rows(store);
    if (!rows.setTable(QLatin1String(schema::kSpringbackTable))) return;
    const db::UndoTold told = [this](bool, const db::Error&, const QString&, bool) {
        springbackStoreChanged();
    };
    auto* step = new undo::Command(QStringLiteral("Rückfederungspunkt speichern"));
    // The old points for 90 degrees of this machine and material go, each taken whole first.
    for (int row = rows.count() - 1; row >= 0; --row) {
        const auto value = [&](const char* c) {
            return rows.valueAt(row, rows.columnIndex(QLatin1String(c)));
        };
        if (db::valueText(value(col::Maschine)) != m_machineName ||
            !workshop::sameMaterial(value(col::Werkstoff).toString(), material) ||
            !db::isNumeric(value(col::Soll)) || value(col::Soll).toDouble() != 90)
            continue;
        db::TableRows old;
        if (!db::readRows(*store, rows.table(), rows.rowKey(), {rows.rowIdAt(row)}, old) ||
            !rows.moveTo(row) || !rows.deleteCurrent())
            continue;
        new db::RowsCommand(QStringLiteral("Rückfederungspunkt ersetzen"), store, std::move(old),
                            db::Change::Remove, nullptr, {}, told, step);
    }
    db::TableRows added;
    const bool stored =
        rows.addNew() && rows.setValue(QLatin1String(col::Maschine), m_machineName) &&
        rows.setValue(QLatin1String(col::Werkstoff), material) &&
        rows.setValue(QLatin1String(col::Soll), point.wanted) &&
        rows.setValue(QLatin1String(col::Einstellen), point.machine) && rows.update() &&
        db::readRows(*store, rows.table(), rows.rowKey(), {rows.rowIdAt(rows.position())}, added);
    if (stored)
        new db::RowsCommand(QStringLiteral("Rückfederungspunkt speichern"), store, std::move(added),
                            db::Change::Add, nullptr, {}, told, step);
    if (step->childCount() > 0)
        m_document->undoStack()->push(step);
    else
        delete step;
    springbackStoreChanged();
    if (!stored)
        m_dialogs.tell(m_erfass.get(), kProgramTitle,
                       QStringLiteral("Der Rückfederungspunkt %1 ließ sich nicht speichern: %2")
                           .arg(pointText, store->lastError().text),
                       widgets::MessageIcon::Warning);
}

void Windows::checkLimits() {
    db::Database* store = jobsDatabase();
    const std::optional<bend::MachineLimits> limits =
        m_machineName.isEmpty() || !store || m_document->tableStale()
            ? std::nullopt
            : workshop::machineLimits(*store, m_machineName);
    m_limitLines = limits ? workshop::limitLines(*m_document->workingView(), *limits)
                          : QHash<QString, QString>{};
    m_erfass->setLimitMarks(m_limitLines);
}

void Windows::springbackStoreChanged() {
    followSpringback();
    if (m_springbackWindow) m_springbackWindow->reread();
}

void Windows::followSpringback() {
    db::Database* store = jobsDatabase();
    m_erfass->setSpringback(
        m_machineName.isEmpty() || !store
            ? std::vector<bend::SpringbackPoint>{}
            : workshop::springbackPoints(*store, m_machineName, m_document->material()));
}

bool Windows::showStoreSettings() {
    workshop::Speicherort dialog(m_storeSetting,
                                 m_auftrag ? static_cast<QWidget*>(m_auftrag) : m_erfass.get(),
                                 m_database ? m_database->path() : QString(), m_settingsFile);
    if (dialog.exec() != QDialog::Accepted) return false;
    const workshop::JobStoreSetting chosen = dialog.setting();
    QString reason;
    if (!m_settingsFile.isEmpty() &&
        !workshop::writeJobStoreSetting(m_settingsFile, chosen, &reason))
        m_dialogs.tell(m_erfass.get(), kProgramTitle, reason, widgets::MessageIcon::Warning);
    useJobStore(chosen);
    return true;
}

Windows::~Windows() {
    // The windows work on the job document and the view draws from the engine state; each
    // goes before what it uses, the document last.
    delete m_auftrag;
    delete m_einstellung.data();
    delete m_maschine.data();
    delete m_messung.data();
    m_worksheet.reset();
    m_form1.reset();
    m_erfass.reset();
    m_document.reset();
}

void Windows::start() {
    widgets::placeOver(m_erfass.get(), nullptr);
    m_erfass->show();
}

engine::Form1& Windows::viewMade() {
    if (m_form1) return *m_form1;
    m_bendInput = simulation::BendInput{}; // the view's input starts with the view
    m_form1 = std::make_unique<engine::Form1>(m_engine, m_dialogs);
    connect(m_form1.get(), &engine::Form1::closing, this, &Windows::viewClosed);
    connect(m_form1.get(), &engine::Form1::sceneReplaced, this, [this] {
        m_tubeShown = false;
        showContactNotice();
    });
    connectMachineMenu(*m_form1);

    // The bend stepper fills the room the view keeps for it below the picture. Each of its
    // steps walks the main window's working view and rebuilds the tube in this view.
    QWidget* room = m_form1->stepperArea();
    auto* fill = new QVBoxLayout(room);
    fill->setContentsMargins(0, 0, 0, 0);
    m_stepper = new simulation::BendStepper(room);
    fill->addWidget(m_stepper);
    // While the stepper's number is no number, the line under the picture says so.
    connect(m_stepper, &simulation::BendStepper::fieldLineChanged, m_form1.get(),
            [this](const QString& line) {
                m_form1->stepLine()->setText(line);
                if (line.isEmpty()) showStepLine();
            });
    // Tab reads the row below the picture from left to right: the stepper, then the scale.
    QWidget::setTabOrder(m_stepper->Command5(), m_form1->sld_Scale());
    widgets::placeOver(m_form1.get(), m_erfass.get());
    m_stepper->setStep([this](const QString& bno) -> std::optional<QString> {
        if (!m_document->commitPendingEdit()) return std::nullopt; // a row still typed wrong
        {
            const QScopedValueRollback building(m_buildingTube, true);
            if (!tableComputed(m_form1.get())) return std::nullopt;
        }
        std::optional<QString> next =
            simulation::step_to_bend(bno, *m_document, m_bendInput, m_engine, *m_form1, &m_kept);
        // The notice speaks of the bend the picture shows now.
        m_tubeShown = true;
        m_shownUpTo = m_bendInput.zaehler;
        showContactNotice();
        showStepLine();
        return next;
    });
    // The count and its line are of the job shown: another job starts them again at 0.
    auto restartCount = [this] {
        if (!m_stepper) return;
        m_stepper->resetCount();
        m_form1->stepLine()->clear();
    };
    connect(m_document.get(), &bend::JobDocument::jobTableOpened, m_stepper, restartCount);
    connect(m_document.get(), &bend::JobDocument::jobNumberChanged, m_stepper, restartCount);
    return *m_form1;
}

engine::Form1& Windows::showView() {
    engine::Form1& view = viewMade();
    view.show(); // without blocking the main window
    view.raise();
    view.activateWindow();
    return view;
}

bool Windows::tableComputed(QWidget* over) {
    const std::optional<QString> refused = m_document->computeIfStale();
    if (!refused) return true;
    m_dialogs.tell(over, kProgramTitle, *refused, widgets::MessageIcon::Warning);
    return false;
}

void Windows::show_tube() {
    // The tube shown is the one of the tube data: a table they no longer give is computed first.
    {
        const QScopedValueRollback building(m_buildingTube, true);
        if (!tableComputed(m_erfass.get())) return;
    }
    engine::Form1& view = showView();
    simulation::show_tube(*m_document, m_bendInput, m_engine, view, &m_kept);
    m_tubeShown = true;
    m_shownUpTo.reset();
    view.stepLine()->clear(); // the whole tube: no one bend to do
    showContactNotice();
}

void Windows::rebuildShownTube() {
    // A build or step that computed first builds on its own; a picture of something else
    // (a model file) is left as it is.
    if (m_buildingTube || !m_form1 || !m_tubeShown) return;
    // A closed view is built again when it is shown: until then its picture shows no tube
    // of this table, and its notice says nothing of one.
    if (!m_form1->isVisible()) {
        m_tubeShown = false;
        return;
    }
    // The same picture of the new table: the whole tube, or up to the bend a step showed.
    if (m_shownUpTo) {
        // From the first row: the bend shown is no longer the one the new rows give.
        m_bendInput = simulation::BendInput{};
        simulation::step_to_bend(*m_shownUpTo, *m_document, m_bendInput, m_engine, *m_form1,
                                 &m_kept);
        showStepLine();
    } else {
        simulation::show_tube(*m_document, m_bendInput, m_engine, *m_form1, &m_kept);
    }
}

void Windows::viewClosed() {
    // Back to the main window, unless the program is ending and has closed it already.
    if (!m_erfass->isVisible()) return;
    m_erfass->setWindowState(m_erfass->windowState() & ~Qt::WindowMinimized);
    m_erfass->raise();
    m_erfass->activateWindow();
}

workshop::WorksheetPreview* Windows::showWorksheet() {
    // Rows printed under a header whose tube data did not give them would be bent wrong.
    if (!tableComputed(m_erfass.get())) return nullptr;
    workshop::WorksheetJob job = workshop::worksheetJob(*m_document, m_contacts, m_machineName);
    // A sheet with headings and no bend would look as if the job had none to bend. The rows
    // are those the sheet prints, as the database holds them now.
    if (const std::optional<report::RowSource> rows =
            workshop::worksheetRows(jobStoreLocation(), job.auftragnr)) {
        if (const QString empty = bend::nothingToPrint(rows->columns, rows->rows);
            !empty.isEmpty()) {
            m_document->tellStatus(QStringLiteral("Kein Arbeitsblatt gedruckt: ") + empty +
                                   QStringLiteral(" Bitte zuerst Punkte eingeben und "
                                                  "„berechnen“ drücken."));
            return nullptr;
        }
    }
    job.springback = m_erfass->springback();
    job.corrections = m_erfass->corrections();
    job.limitLines = m_limitLines;
    // The worksheet reads the file on a connection of its own, so what it shows is what
    // the database holds now, not a change still pending in the main window.
    std::optional<report::Layout> layout = workshop::prepareWorksheet(jobStoreLocation(), job);
    if (!layout) return nullptr;
    m_worksheet =
        std::make_unique<workshop::WorksheetPreview>(std::move(*layout), job.auftragnr, m_dialogs);
    widgets::placeOver(m_worksheet.get(), m_erfass.get()); // a page's height may exceed the screen
    m_worksheet->show();
    m_worksheet->raise();
    m_worksheet->activateWindow();
    return m_worksheet.get();
}

workshop::Auftrag& Windows::showJobs() {
    if (!m_auftrag) {
        // Its own catalogue connection goes to the job store: the file the program opened,
        // or the server.
        m_auftrag = new workshop::Auftrag(*m_document, jobStoreLocation(), m_dialogs);
        m_auftrag->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_auftrag, &workshop::Auftrag::storeSettingsWanted, this,
                [this] { showStoreSettings(); });
        widgets::placeOver(m_auftrag, m_erfass.get());
    }
    m_auftrag->show();
    m_auftrag->raise();
    m_auftrag->activateWindow();
    return *m_auftrag;
}

// ---- machines ----

workshop::maschine* Windows::machineWindow() const {
    return m_maschine;
}

void Windows::connectMachineMenu(engine::Form1& view) {
    QAction* showMachine = view.actionShowMachine();
    connect(showMachine, &QAction::triggered, this, [this, showMachine] {
        // The check mark follows the outline, however often the entry is chosen.
        showMachine->setChecked(workshop::switchMachineOutline(m_engine, *m_form1));
        checkContacts(); // off, nothing is checked or marked; on again, the job is checked anew
    });
    connect(view.actionEditMachine(), &QAction::triggered, this, [this] { showMachineWindow(); });
}

workshop::maschine& Windows::showMachineWindow() {
    m_document->commitPendingEdit(); // what the main window is typing is taken first
    if (!m_maschine) {
        // The machines are shared with the jobs' store.
        m_maschine = new workshop::maschine(jobsDatabase(), m_document->undoStack());
        m_maschine->setAttribute(Qt::WA_DeleteOnClose); // the title bar discards it
        connect(m_maschine, &workshop::maschine::okPressed, this, &Windows::applyMachine);
        connect(m_maschine, &workshop::maschine::springbackRequested, this,
                &Windows::showSpringbackWindow);
        m_maschine->adjustSize(); // its size comes from its layout, which placing needs
        widgets::placeOver(m_maschine, m_form1.get());
    }
    m_maschine->show();
    m_maschine->raise();
    m_maschine->activateWindow();
    return *m_maschine;
}

void Windows::restoreChosenMachine() {
    // The machine this station chose last is its machine again, with its outline, so the
    // collision check runs from the first "berechnen" on. One that is gone or no longer a
    // whole box is not taken.
    const QString name = workshop::readChosenMachine(m_settingsFile);
    if (name.isEmpty()) return;
    db::Database* machines = jobsDatabase();
    const std::optional<workshop::CornerTexts> corners =
        machines ? workshop::machineCornerTexts(*machines, name) : std::nullopt;
    if (!corners || !workshop::missingCorners(*corners).isEmpty()) return;
    m_machineCorners = corners;
    m_machineName = name;
    followSpringback();
    checkLimits();
    workshop::build_machine_outline(m_engine, *m_machineCorners, *m_document);
    // Shown (and so checked) as the 3D view shows it from its start on.
    m_engine.view.show_machine = true;
}

void Windows::showSpringbackWindow(const QString& machine) {
    if (!m_springbackWindow) {
        m_springbackWindow = new workshop::Rueckfederung(jobsDatabase(), m_document->undoStack());
        m_springbackWindow->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_springbackWindow, &workshop::Rueckfederung::pointsChanged, this,
                &Windows::followSpringback);
        m_springbackWindow->adjustSize();
        widgets::placeOver(m_springbackWindow, m_maschine);
    }
    m_springbackWindow->setDefaults(machine, m_document->material());
    m_springbackWindow->show();
    m_springbackWindow->raise();
    m_springbackWindow->activateWindow();
}

void Windows::applyMachine() {
    // The outline is built from the job's radius and diameter as the main window shows them.
    if (!m_document->commitPendingEdit()) return;
    m_machineCorners = m_maschine->cornerTexts();
    m_machineName = m_maschine->masch()->text();
    // Remembered for this station's next start.
    QString reason;
    if (!m_settingsFile.isEmpty() &&
        !workshop::writeChosenMachine(m_settingsFile, m_machineName, &reason))
        m_dialogs.tell(m_maschine, kProgramTitle, reason, widgets::MessageIcon::Warning);
    followSpringback();
    checkLimits();
    workshop::build_machine_outline(m_engine, *m_machineCorners, *m_document);
    engine::Form1& view = showView();
    simulation::markContact(m_engine);
    view.renderWithStats(); // the chosen machine at once, not with some later frame
    checkContacts();
}

void Windows::followJob() {
    if (!m_machineCorners) return;
    workshop::build_machine_outline(m_engine, *m_machineCorners, *m_document);
    simulation::markContact(m_engine);
    if (m_form1 && m_form1->isVisible()) m_form1->renderWithStats();
    // The tube data change with every key typed: the whole tube is checked again only by the
    // next "berechnen", and until then no mark tells of a tube that no longer is.
    showContacts({});
}

void Windows::checkContacts() {
    simulation::ContactReport report;
    // Nothing is checked while the picture checks nothing: no machine chosen, its outline
    // switched off, or the object turned under it. The check is the one the command line runs.
    if (m_machineCorners && simulation::outlineCorners(m_engine))
        report = workshop::checkJobAgainst(*m_document, *m_machineCorners);
    showContacts(std::move(report));
}

void Windows::showContacts(simulation::ContactReport report) {
    m_contacts = std::move(report);
    QHash<QString, QString> marks;
    for (const simulation::BendContact& bend : m_contacts.bends)
        marks.insert(bend.nr, bend.notice + QLatin1Char('\n') + simulation::otherWayLine(bend));
    m_erfass->setContactMarks(marks);
    showContactNotice();
}

void Windows::showStepLine() {
    if (!m_form1 || !m_shownUpTo) return;
    bool contact = false;
    for (const simulation::BendContact& bend : m_contacts.bends)
        contact = contact || bend.nr == *m_shownUpTo;
    m_form1->stepLine()->setText(
        simulation::machineStepLine(*m_document->workingView(), *m_shownUpTo, contact));
}

void Windows::showContactNotice() {
    if (!m_form1) return;
    if (!m_contacts.refused.isEmpty()) {
        m_form1->showContactNotice(QStringLiteral("Keine Kollisionsprüfung: ") +
                                   m_contacts.refused);
        return;
    }
    // The whole tube tells of every bend that hits; a step of the one it shows.
    std::vector<const simulation::BendContact*> shown;
    if (m_tubeShown)
        for (const simulation::BendContact& bend : m_contacts.bends)
            if (!m_shownUpTo || bend.nr == *m_shownUpTo) shown.push_back(&bend);
    if (shown.empty()) {
        m_form1->showContactNotice(QString());
        return;
    }
    QString text = shown.front()->notice;
    QStringList further;
    QStringList details;
    for (const simulation::BendContact* bend : shown) {
        if (bend != shown.front()) further << bend->nr;
        details << bend->notice + QLatin1Char(' ') + simulation::otherWayLine(*bend);
    }
    if (!further.isEmpty())
        text += QStringLiteral(" Weitere Biegungen mit Kollision: %1.")
                    .arg(further.join(QStringLiteral(", ")));
    m_form1->showContactNotice(text, details.join(QLatin1Char('\n')));
}

// ---- calibration ----

workshop::Einstellung* Windows::calibrationWindow() const {
    return m_einstellung;
}

workshop::Einstellung& Windows::showCalibration() {
    if (!m_einstellung) {
        m_einstellung = new workshop::Einstellung(m_dialogs);
        m_einstellung->setAttribute(Qt::WA_DeleteOnClose); // "ZURÜCK" discards it
        connect(m_einstellung, &workshop::Einstellung::springbackFound, this,
                &Windows::offerTestBendPoint);
        connect(m_einstellung, &workshop::Einstellung::mainWindowWanted, this, [this] {
            m_erfass->raise();
            m_erfass->activateWindow();
        });
        m_einstellung->adjustSize();
        widgets::placeOver(m_einstellung, m_erfass.get());
    }
    m_einstellung->workOn(*m_document);
    m_einstellung->show();
    m_einstellung->raise();
    m_einstellung->activateWindow();
    return *m_einstellung;
}

} // namespace app
