// The springback window over a real database file: points typed, deleted and taken back.
#include "platform/Cursor.h"
#include "platform/NumberText.h"
#include "platform/UndoStack.h"
#include "support/Keys.h"
#include "support/TempDatabase.h"
#include "workshop/SpringbackStore.h"
#include "workshop/ui/Rueckfederung.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using support::click;
using support::focus;
using support::tab;
using support::type;
using Points = std::vector<bend::SpringbackPoint>;

class TstRueckfederung : public QObject {
    Q_OBJECT

    support::TempDatabase m_db;
    undo::Stack m_undo;
    std::unique_ptr<workshop::Rueckfederung> m_w;

    Points stored(const QString& material = QStringLiteral("Edelstahl")) {
        return workshop::springbackPoints(*m_db, QStringLiteral("M1"), material);
    }

    // "neu", the wanted angle and the one to set, then out of the row.
    void typePoint(const QString& wanted, const QString& set) {
        click(m_w->neuButton());
        QCOMPARE(focus(), m_w->field(2));
        type(wanted);
        tab();
        type(set);
        tab();
    }

  private slots:
    void initTestCase() { num::setUserLocale(QLocale(QLocale::German, QLocale::Germany)); }

    void init() {
        QVERIFY(m_db.make());
        m_undo.clear();
        m_w = std::make_unique<workshop::Rueckfederung>(m_db.get(), &m_undo);
        m_w->setDefaults(QStringLiteral("M1"), QStringLiteral("Edelstahl"));
        m_w->show();
        QApplication::setActiveWindow(m_w.get());
        QVERIFY(QTest::qWaitForWindowActive(m_w.get()));
    }

    void cleanup() {
        m_w.reset();
        m_undo.clear();
        m_db.reset();
    }

    // Points typed belong to the machine and material at hand, each typed point one step.
    void typedPointsAreTheMachines() {
        QSignalSpy changed(m_w.get(), &workshop::Rueckfederung::pointsChanged);
        typePoint(QStringLiteral("90"), QStringLiteral("93,5"));
        typePoint(QStringLiteral("45"), QStringLiteral("46"));
        m_w->neuButton()->click(); // leaves the row: it is stored
        m_w->loeschen();           // the empty new one goes again
        QCOMPARE(stored(), (Points{{90, 93.5}, {45, 46}}));
        QVERIFY(stored(QStringLiteral("Aluminium")).empty());
        QVERIFY(changed.count() > 0);
        m_w->view()->moveFirst();
        QCOMPARE(m_w->field(0)->text(), QStringLiteral("M1"));
        QCOMPARE(m_w->field(1)->text(), QStringLiteral("Edelstahl"));
    }

    // Deleting a point is a step: Strg+Z brings it back, Strg+Y takes it again.
    void deletedPointComesBack() {
        typePoint(QStringLiteral("90"), QStringLiteral("93"));
        typePoint(QStringLiteral("45"), QStringLiteral("46"));
        m_w->view()->moveFirst();
        m_w->loeschen();
        QCOMPARE(stored(), (Points{{45, 46}}));
        m_undo.undo();
        QCOMPARE(stored().size(), size_t(2));
        m_undo.redo();
        QCOMPARE(stored(), (Points{{45, 46}}));
        // Both additions taken back: no point is left.
        m_undo.undo();
        m_undo.undo();
        m_undo.undo();
        QVERIFY(stored().empty());
    }

    // A letter in an angle is no point: it is named and the law leaves the row out.
    void letterInAngleIsNamed() {
        click(m_w->neuButton());
        type(QStringLiteral("9o"));
        auto* status = m_w->findChild<QLabel*>(QStringLiteral("fieldStatus"));
        QVERIFY(status && status->isVisible());
        QVERIFY2(status->text().contains(QStringLiteral("Sollwinkel")), qPrintable(status->text()));
        tab();
        type(QStringLiteral("93"));
        tab();
        QVERIFY(stored().empty());
    }
};

QTEST_MAIN(TstRueckfederung)
#include "platform/UndoStack.h"
#include "tst_rueckfederung.moc"
