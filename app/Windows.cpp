// The program's windows: who owns each, when it is made, and how they are wired together.
#include "app/Windows.h"

#include "bend/Erfass.h"
#include "engine/Form1.h"

namespace app {

Windows::Windows(db::Database* database, QObject* parent)
    : QObject(parent), m_database(database), m_erfass(std::make_unique<bend::Erfass>(database)) {
    connect(m_erfass.get(), &bend::Erfass::viewRequested, this, [this] { show_view(); });
}

Windows::~Windows() {
    // The view draws from the engine state; it goes first.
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

} // namespace app
