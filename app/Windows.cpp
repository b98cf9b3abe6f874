// The program's windows: who owns each, when it is made, and how they are wired together.
#include "app/Windows.h"

#include "bend/Erfass.h"
#include "engine/Form1.h"
#include "platform/Database.h"
#include "workshop/Auftrag.h"
#include "workshop/JobHostErfass.h"
#include "workshop/Worksheet.h"
#include "workshop/WorksheetPreview.h"

namespace app {

Windows::Windows(db::Database* database, QObject* parent)
    : QObject(parent), m_database(database), m_erfass(std::make_unique<bend::Erfass>(database)),
      m_jobHost(std::make_unique<workshop::JobHostErfass>(*m_erfass)) {
    connect(m_erfass.get(), &bend::Erfass::viewRequested, this, [this] { show_view(); });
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

engine::Form1& Windows::show_view() {
    if (!m_form1) m_form1 = std::make_unique<engine::Form1>(m_engine);
    m_form1->show();
    m_form1->raise();
    m_form1->activateWindow();
    return *m_form1;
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
