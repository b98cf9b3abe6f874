// The calibration window on the offscreen platform: its controls, a test bend typed and
// corrected through them, and "ZURÜCK".
#include "platform/NumberText.h"
#include "tests/support/ScriptedDialogs.h"
#include "workshop/ui/Einstellung.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using workshop::Einstellung;

class TstEinstellung : public QObject {
    Q_OBJECT

    ScriptedDialogs m_dialogs; // outlives the window
    std::unique_ptr<Einstellung> m_w;

    static QWidget* focus() { return QApplication::focusWidget(); }
    static void click(QWidget* widget) {
        QTest::mouseClick(widget, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    // Into a field by mouse, then the keyboard.
    static void typeInto(QLineEdit* field, const QString& text) {
        QTest::mouseClick(field, Qt::LeftButton);
        field->selectAll();
        QTest::keyClicks(field, text);
    }

  private slots:
    void initTestCase() { num::setUserLocale(QLocale(QLocale::German, QLocale::Germany)); }

    void init() {
        m_dialogs = ScriptedDialogs();
        m_w = std::make_unique<Einstellung>(m_dialogs);
        m_w->show();
        QApplication::setActiveWindow(m_w.get());
        QVERIFY(QTest::qWaitForWindowActive(m_w.get()));
    }
    void cleanup() { m_w.reset(); }

    void layout() {
        QCOMPARE(m_w->windowTitle(), QStringLiteral("Einstellung Maschinendaten"));
        QStringList labels;
        for (QLabel* l : m_w->findChildren<QLabel*>())
            if (!l->isHidden()) labels << l->text();
        for (const char* text :
             {"Ausgangslänge Material in mm.:", "Rohrdurchmesser in mm.:",
              "Biegeradius (neutrale Fase) in mm.:", "Start Biegung bei Markierung mm.:",
              "Soll-Maße nach Biegung 90° in mm.:", "Länge Maß 1 aussen-aussen in mm.:",
              "Länge Maß 2 aussen-aussen in mm.:"})
            QVERIFY2(labels.contains(QString::fromUtf8(text)), text);
        QVERIFY(!labels.contains(QStringLiteral("gestr.Länge in mm.:")));
        QVERIFY(m_w->s()->isHidden());
        QVERIFY(m_w->s()->isReadOnly());
        QVERIFY(m_w->sm1()->font().bold());
        QVERIFY(m_w->sm2()->font().bold());
        QCOMPARE(m_w->start_button()->text(), QStringLiteral("START"));
        QCOMPARE(m_w->korrektur_button()->text(), QStringLiteral("Korrektur"));
        QCOMPARE(m_w->zurueck_button()->text(), QStringLiteral("ZURÜCK"));
    }

    // The worked test bend, typed: targets, measured legs, correction.
    void testBendThroughTheWindow() {
        m_w->take_tube_data(QStringLiteral("50"), QStringLiteral("20"));
        typeInto(m_w->am(), QStringLiteral("1000"));
        typeInto(m_w->sb(), QStringLiteral("300"));
        click(m_w->start_button());
        QCOMPARE(m_w->sm1()->text(), QStringLiteral("360"));
        QCOMPARE(m_w->sm2()->text(), QStringLiteral("681,5"));
        QCOMPARE(m_w->im1()->text(), QStringLiteral("0"));
        QCOMPARE(m_w->im2()->text(), QStringLiteral("0"));

        // Entering a measured field selects its "0": what is typed replaces it.
        click(m_w->im1());
        QCOMPARE(m_w->im1()->selectedText(), QStringLiteral("0"));
        QTest::keyClicks(focus(), QStringLiteral("362"));
        QTest::keyClick(focus(), Qt::Key_Tab);
        QCOMPARE(focus(), m_w->im2());
        QCOMPARE(m_w->im2()->selectedText(), QStringLiteral("0"));
        QTest::keyClicks(focus(), QStringLiteral("690"));

        QSignalSpy correction(m_w.get(), &Einstellung::correction);
        QSignalSpy mainWanted(m_w.get(), &Einstellung::mainWindowWanted);
        click(m_w->korrektur_button());
        QCOMPARE(correction.count(), 1);
        QCOMPARE(correction[0][0].toString(), QStringLiteral("52"));
        QCOMPARE(correction[0][1].toString(), QStringLiteral("1,47"));
        QCOMPARE(m_dialogs.told(),
                 QStringList{QStringLiteral("Biegeradius Ist = 52 Materialstreckung = 1,47 %")});
        QCOMPARE(m_dialogs.calls[0].caption, QStringLiteral("Torvelin"));
        QCOMPARE(m_dialogs.calls[0].icon, widgets::MessageIcon::Information);
        QVERIFY(!m_w->isVisible());
        QCOMPARE(mainWanted.count(), 1);

        // Hidden, it keeps what it showed.
        m_w->show();
        QCOMPARE(m_w->sm2()->text(), QStringLiteral("681,5"));
        QCOMPARE(m_w->im2()->text(), QStringLiteral("690"));
        QCOMPARE(m_w->am()->text(), QStringLiteral("1000"));
    }

    void zurueckClosesWithoutAChange() {
        m_w->take_tube_data(QStringLiteral("50"), QStringLiteral("20"));
        QSignalSpy correction(m_w.get(), &Einstellung::correction);
        click(m_w->zurueck_button());
        QVERIFY(!m_w->isVisible());
        QCOMPARE(correction.count(), 0);
        QVERIFY(m_dialogs.calls.isEmpty());
        QCOMPARE(m_w->r()->text(), QStringLiteral("50"));
    }
};

QTEST_MAIN(TstEinstellung)
#include "tst_einstellung.moc"
