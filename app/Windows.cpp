// The program's windows: who owns each, when it is made, and how they are wired together.
#include "app/Windows.h"

#include "bend/Erfass.h"
#include "engine/Form1.h"
#include "platform/Database.h"
#include "simulation/BendStepper.h"
#include "simulation/TubeWalk.h"
#include "workshop/Auftrag.h"
#include "workshop/JobHostErfass.h"
#include "workshop/Worksheet.h"
#include "workshop/WorksheetPreview.h"

#include <QVBoxLayout>

namespace app {

Windows::Windows(db::Database* database, QObject* parent)
    : QObject(parent), m_database(database), m_erfass(std::make_unique<bend::Erfass>(database)),
      m_jobHost(std::make_unique<workshop::JobHostErfass>(*m_erfass)) {
    connect(m_erfass.get(), &bend::Erfass::viewRequested, this, &Windows::show_tube);
    connect(m_erfass.get(), &bend::Erfass::printRequested, this, [this] { show_worksheet(); });
    connect(m_erfass.get(), &bend::Erfass::fileRequested, this, [this] { show_jobs(); });
}

Windows::~Windows() {
    // The job window speaks to the main window and the view draws from the engine state;
    // both go before what they use.
    delete m_auftrag;
    m_worksheet.reset();
    m_form1.reset();
    m_erfass.reset();
}

void Windows::start() {
    m_erfass->show();
}

engine::Form1& Windows::view_made() {
    if (m_form1) return *m_form1;
    m_bendInput = simulation::BendInput{}; // the view's input starts with the view
    m_form1 = std::make_unique<engine::Form1>(m_engine);
    connect(m_form1.get(), &engine::Form1::closing, this, &Windows::view_closed);

    // The bend stepper fills the room the view keeps for it below the picture. Each of its
    // steps walks the main window's working view and rebuilds the tube in this view.
    QWidget* room = m_form1->stepper_area();
    auto* fill = new QVBoxLayout(room);
    fill->setContentsMargins(0, 0, 0, 0);
    m_stepper = new simulation::BendStepper(room);
    fill->addWidget(m_stepper);
    m_stepper->set_step([this](const QString& bno) {
        return simulation::step_to_bend(bno, *m_erfass->workingView(), main_values(), m_bendInput,
                                        m_engine, *m_form1);
    });
    return *m_form1;
}

engine::Form1& Windows::show_view() {
    engine::Form1& view = view_made();
    view.show(); // without blocking the main window
    view.raise();
    view.activateWindow();
    return view;
}

void Windows::show_tube() {
    engine::Form1& view = show_view();
    simulation::show_tube(*m_erfass->workingView(), main_values(), m_bendInput, m_engine, view);
}

simulation::MainValues Windows::main_values() const {
    simulation::MainValues values;
    values.fakt = m_erfass->fakt();
    values.r = m_erfass->radiusText();
    values.d = m_erfass->diameterText();
    values.bendRight = m_erfass->bendRight();
    values.twistCcw = m_erfass->twistCcw();
    return values;
}

void Windows::view_closed() {
    // Back to the main window, unless the program is ending and has closed it already.
    if (!m_erfass->isVisible()) return;
    m_erfass->setWindowState(m_erfass->windowState() & ~Qt::WindowMinimized);
    m_erfass->raise();
    m_erfass->activateWindow();
}

workshop::WorksheetPreview* Windows::show_worksheet() {
    const bend::Erfass& main = *m_erfass;
    const workshop::WorksheetJob job{main.jobNumber(), main.radiusText(), main.diameterText(),
                                     main.stretchText(), main.notesText()};
    // The worksheet reads the file on a connection of its own, so what it shows is what
    // the database holds now, not a change still pending in the main window.
    const QString file = m_database ? m_database->path() : QString();
    std::optional<report::Layout> layout = workshop::prepare_worksheet(file, job);
    if (!layout) return nullptr;
    m_worksheet = std::make_unique<workshop::WorksheetPreview>(std::move(*layout), job.auftragnr);
    m_worksheet->show();
    m_worksheet->raise();
    m_worksheet->activateWindow();
    return m_worksheet.get();
}

workshop::Auftrag& Windows::show_jobs() {
    if (!m_auftrag) {
        // Its own catalogue connection goes to the file the program opened.
        const QString file = m_database ? m_database->path() : QString();
        m_auftrag = new workshop::Auftrag(*m_jobHost, file);
        m_auftrag->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_auftrag->show();
    m_auftrag->raise();
    m_auftrag->activateWindow();
    return *m_auftrag;
}

} // namespace app
