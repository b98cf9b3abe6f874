// The program's window wiring: one 3D view for the whole run, "Ende" hides it, "ENDE" ends.
#include "app/Windows.h"
#include "bend/Erfass.h"
#include "bend/Store.h"
#include "engine/Form1.h"
#include "platform/Database.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

class TstWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<db::Database> m_db;
    std::unique_ptr<app::Windows> m_windows;

    QAction* menu(const char* name) {
        auto* action = m_windows->main_window().findChild<QAction*>(QLatin1String(name));
        if (!action) qFatal("no menu item %s", name);
        return action;
    }

  private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_db = std::make_unique<db::Database>();
        QVERIFY(store::open_program_database(*m_db, m_dir->path()));
        m_windows = std::make_unique<app::Windows>(m_db.get());
        m_windows->start();
        QVERIFY(QTest::qWaitForWindowExposed(&m_windows->main_window()));
    }
    void cleanup() {
        m_windows.reset();
        m_db.reset();
        m_dir.reset();
    }

    void viewIsMadeOnceAndKeepsItsScene() {
        QVERIFY(m_windows->view() == nullptr); // nothing but the main window at start
        menu("menuAnsicht")->trigger();
        // Held weakly: a second window made in its place must fail the test, not crash it.
        QPointer<engine::Form1> first = m_windows->view();
        QVERIFY(first != nullptr);
        QVERIFY(first->isVisible());
        QCOMPARE(&first->state(), &m_windows->engine());

        // A scene change between the two openings must survive: the same window, same state.
        engine::engine_add_point(m_windows->engine(), 1, 2, 3);
        first->action_end()->trigger(); // "Ende" only hides the view
        QVERIFY(first->isHidden());
        QVERIFY(m_windows->main_window().isVisible());

        menu("menuAnsicht")->trigger();
        QVERIFY(first);
        QCOMPARE(m_windows->view(), first.data());
        QVERIFY(first->isVisible());
        QCOMPARE(first->state().num_points, 1);
        const QWidgetList tops = QApplication::topLevelWidgets();
        QCOMPARE(int(std::count_if(tops.begin(), tops.end(),
                                   [](QWidget* w) { return qobject_cast<engine::Form1*>(w); })),
                 1);
    }

    void endClosesEveryWindow() {
        menu("menuAnsicht")->trigger();
        QVERIFY(m_windows->view()->isVisible());
        menu("menuEnde")->trigger();
        QVERIFY(!m_windows->main_window().isVisible());
        QVERIFY(!m_windows->view()->isVisible());
    }
};

QTEST_MAIN(TstWindows)
#include "tst_windows.moc"
