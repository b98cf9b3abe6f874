// The program's windows: who owns each, when it is made, and how they are wired together.
#pragma once

#include "engine/Engine.h"

#include <QObject>
#include <memory>

namespace db {
class Database;
}
namespace bend {
class Erfass;
}
namespace engine {
class Form1;
}

namespace app {

// The one place that creates windows and connects them. The main window lives as long as
// this object; the 3D view is made on its first use and afterwards only hidden and shown,
// so the scene and view state it shows persist for the whole run.
class Windows : public QObject {
    Q_OBJECT
  public:
    explicit Windows(db::Database* database, QObject* parent = nullptr);
    ~Windows() override;

    void start(); // shows the main window

    bend::Erfass& main_window() const { return *m_erfass; }
    engine::Form1* view() const { return m_form1.get(); } // nullptr before its first use
    engine::EngineState& engine() { return m_engine; }

    engine::Form1& show_view(); // "3-D Ansicht": made on first use, shown, brought forward

  private:
    db::Database* m_database;
    engine::EngineState m_engine; // the one scene and view of the program
    std::unique_ptr<bend::Erfass> m_erfass;
    std::unique_ptr<engine::Form1> m_form1;
};

} // namespace app
