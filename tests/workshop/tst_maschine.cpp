// The machine window over a real database file: machines typed, edited and deleted through its
// widgets, "OK", and closing it.
#include "platform/NumberText.h"
#include "support/Grid.h"
#include "support/Keys.h"
#include "support/Sql.h"
#include "support/TempDatabase.h"
#include "workshop/ui/Maschine.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <memory>

using workshop::maschine;

using support::click;
using support::focus;
using support::tab;
using support::type;

class TstMaschine : public QObject {
    Q_OBJECT

    support::TempDatabase m_db;
    std::unique_ptr<maschine> m_w;

    void openWindow() {
        m_w = std::make_unique<maschine>(m_db.get());
        m_w->show();
        QApplication::setActiveWindow(m_w.get());
        QVERIFY(QTest::qWaitForWindowActive(m_w.get()));
    }

    void clickGridRow(int row) { support::clickRow(m_w->grid(), row); }

    // A machine through "neu" and the keyboard: the name, then P1 X, Y, Z ... P8 Z.
    void typeMachine(const QString& name, const QStringList& corners) {
        click(m_w->neuButton());
        QCOMPARE(focus(), m_w->masch());
        type(name);
        for (const QString& text : corners) {
            tab();
            type(text);
        }
    }

    // The values of every row the query gives, one after the other.
    QVariantList sqlRow(const QString& sql) const {
        QVariantList values;
        for (const QVariantList& row : support::rows(*m_db, sql))
            values << row;
        return values;
    }

    static QStringList corners(int base) {
        QStringList texts;
        for (int k = 1; k <= 8; ++k)
            texts << QString::number(base + k) << QStringLiteral("%1,5").arg(k)
                  << QString::number(-k);
        return texts;
    }

    // Every corner of every machine that holds nothing set to 0, p2z aside.
    static QString wholeBoxes() {
        QStringList sets;
        for (int k = 1; k <= 8; ++k)
            for (const char* axis : {"x", "y", "z"})
                if (!(k == 2 && QLatin1String(axis) == QLatin1String("z")))
                    sets << QStringLiteral("p%1%2 = coalesce(p%1%2, 0)").arg(k).arg(axis);
        return QStringLiteral("update Maschine set ") + sets.join(", ");
    }

  private slots:
    void initTestCase() { num::setUserLocale(QLocale(QLocale::German, QLocale::Germany)); }

    void init() { QVERIFY(m_db.make()); }

    void cleanup() {
        m_w.reset();
        m_db.reset();
    }

    void layout() {
        openWindow();
        QCOMPARE(m_w->windowTitle(), QStringLiteral("Maschine"));
        QCOMPARE(m_w->minimumSize(), m_w->maximumSize());
        QVERIFY(
            !(m_w->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(!m_w->isModal());
        QCOMPARE(m_w->grid()->model()->columnCount(), 1);
        QCOMPARE(m_w->grid()->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("Maschine"));
        QStringList labels;
        for (QLabel* l : m_w->findChildren<QLabel*>())
            labels << l->text();
        for (const char* text : {"Maschine:", "X", "Y", "Z", "P1", "P8"})
            QVERIFY2(labels.contains(QLatin1String(text)), text);
        // The two pictures are drawn, not left blank.
        int pictures = 0;
        for (QLabel* l : m_w->findChildren<QLabel*>())
            if (!l->pixmap().isNull() && l->pixmap().toImage().pixelColor(0, 0) == Qt::white)
                ++pictures;
        QCOMPARE(pictures, 2);
        QCOMPARE(m_w->neuButton()->text(), QStringLiteral("neu"));
        QCOMPARE(m_w->loeschenButton()->text(), QStringLiteral("löschen"));
        QCOMPARE(m_w->okButton()->text(), QStringLiteral("OK"));
    }

    void machinesTypedEditedAndDeletedReachTheFile() {
        openWindow();
        typeMachine(QStringLiteral("Biegemaschine A"), corners(100));
        typeMachine(QStringLiteral("Handbieger"), corners(200)); // "neu" stores machine A
        clickGridRow(0);                                         // and this the second one

        QCOMPARE(sqlRow("select count(*) from Maschine"), QVariantList{2});
        QCOMPARE(sqlRow("select name, p1x, p1y, p1z, p8x, p8y, p8z from Maschine order by p1x"),
                 (QVariantList{"Biegemaschine A", 101.0, 1.5, -1.0, 108.0, 8.5, -8.0, "Handbieger",
                               201.0, 1.5, -1.0, 208.0, 8.5, -8.0}));

        // Edit machine A (row 0) and leave it through the grid.
        QCOMPARE(m_w->masch()->text(), QStringLiteral("Biegemaschine A"));
        QCOMPARE(m_w->cornerField(3, 1)->text(), QStringLiteral("3,5"));
        m_w->cornerField(3, 1)->setFocus();
        QTest::keyClick(focus(), Qt::Key_A, Qt::ControlModifier);
        type(QStringLiteral("-42,25"));
        click(m_w->masch());
        QTest::keyClick(focus(), Qt::Key_End);
        type(QStringLiteral(" neu"));
        clickGridRow(1);
        QCOMPARE(sqlRow("select name, p3y from Maschine where p1x = 101"),
                 (QVariantList{"Biegemaschine A neu", -42.25}));

        // Delete the second machine: gone from the file at once, no question.
        QCOMPARE(m_w->masch()->text(), QStringLiteral("Handbieger"));
        click(m_w->loeschenButton());
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(sqlRow("select name from Maschine"), QVariantList{"Biegemaschine A neu"});
        QCOMPARE(m_w->grid()->model()->rowCount(), 1);
    }

    // "OK" stores the row it shows, announces the outline and only hides the window.
    void okHidesAndKeepsTheRow() {
        QVERIFY(m_db->exec("insert into Maschine (name, p2z) values ('A', 1), ('B', 2)"));
        QVERIFY(m_db->exec(wholeBoxes())); // every corner with a value but p2z: 0
        openWindow();
        clickGridRow(1);
        m_w->cornerField(2, 2)->setFocus();
        QTest::keyClick(focus(), Qt::Key_A, Qt::ControlModifier);
        type(QStringLiteral("7"));

        QSignalSpy ok(m_w.get(), &maschine::okPressed);
        click(m_w->okButton());
        QCOMPARE(ok.count(), 1);
        QVERIFY(!m_w->isVisible());
        QCOMPARE(m_w->cornerTexts()[1][2], QStringLiteral("7"));
        QCOMPARE(m_w->cornerTexts()[0][0], QStringLiteral("0"));
        QCOMPARE(sqlRow("select p2z from Maschine where name = 'B'"), QVariantList{7.0});

        m_w->show();
        QCOMPARE(m_w->masch()->text(), QStringLiteral("B")); // still on the same machine
    }

    // A machine with a corner field left empty is no box: "OK" refuses it, naming every field
    // that is missing, and builds nothing (the outline would keep those values from the
    // machine chosen before); what was typed is stored all the same.
    void incompleteMachineRefusedAtOk() {
        QVERIFY(m_db->exec("insert into Maschine (name, p2z) values ('A', 1)"));
        QVERIFY(m_db->exec(wholeBoxes()));
        QVERIFY(m_db->exec("update Maschine set p3y = null, p5x = null"));
        openWindow();
        m_w->cornerField(1, 0)->setFocus();
        QTest::keyClick(focus(), Qt::Key_A, Qt::ControlModifier);
        type(QStringLiteral("4"));
        QSignalSpy ok(m_w.get(), &maschine::okPressed);
        click(m_w->okButton());
        QCOMPARE(ok.count(), 0);
        QVERIFY(m_w->isVisible());
        auto* status = m_w->findChild<QLabel*>(QStringLiteral("fieldStatus"));
        QVERIFY(status && status->isVisible());
        QVERIFY2(status->text().startsWith(u"Der Maschine fehlen Werte: P3 Y, P5 X."),
                 qPrintable(status->text()));
        QCOMPARE(focus(), m_w->cornerField(3, 1));
        QCOMPARE(sqlRow("select p1x from Maschine"), QVariantList{4.0});

        m_w->cornerField(3, 1)->setFocus();
        type(QStringLiteral("0"));
        m_w->cornerField(5, 0)->setFocus();
        type(QStringLiteral("0"));
        click(m_w->okButton());
        QCOMPARE(ok.count(), 1);
    }

    // A corner typed as no number and another machine clicked: the machine stays, with the
    // text and a line saying why; the corner a number again, the click goes.
    void machineChangeKeepsTextThatIsNoNumber() {
        QVERIFY(m_db->exec("insert into Maschine (name, p1x) values ('A', 1), ('B', 2)"));
        openWindow();
        QVERIFY(m_w->view()->moveTo(1));
        m_w->cornerField(1, 0)->setFocus();
        QTest::keyClick(focus(), Qt::Key_A, Qt::ControlModifier);
        type(QStringLiteral("2O"));
        clickGridRow(0);
        QTRY_COMPARE(m_w->grid()->currentIndex().row(), 1);
        QCOMPARE(m_w->view()->position(), 1);
        QCOMPARE(m_w->cornerField(1, 0)->text(), QStringLiteral("2O"));
        auto* status = m_w->findChild<QLabel*>(QStringLiteral("fieldStatus"));
        QVERIFY(status && status->isVisible());
        QVERIFY2(status->text().contains(u"Die Maschine wird erst gewechselt"),
                 qPrintable(status->text()));

        m_w->cornerField(1, 0)->setFocus();
        QTest::keyClick(focus(), Qt::Key_A, Qt::ControlModifier);
        type(QStringLiteral("20"));
        clickGridRow(0);
        QTRY_COMPARE(m_w->view()->position(), 0);
        QCOMPARE(sqlRow("select p1x from Maschine order by name"), (QVariantList{1.0, 20.0}));
    }

    // A machine typed and the window closed at once: the typing is kept.
    void closingKeepsTheLastEdit() {
        openWindow();
        typeMachine(QStringLiteral("Letzte"), {QStringLiteral("12")});
        m_w->close();
        QCOMPARE(sqlRow("select name, p1x from Maschine"), (QVariantList{"Letzte", 12.0}));
    }

    // The limits are stored with the machine; one left empty stays empty (not checked), one
    // that is no number is named and "OK" refuses.
    void limitsAreStoredWithTheMachine() {
        openWindow();
        typeMachine(QStringLiteral("Grenzen"), corners(0));
        m_w->limitField(0)->setFocus();
        type(QStringLiteral("3o"));
        QSignalSpy ok(m_w.get(), &maschine::okPressed);
        click(m_w->okButton());
        QCOMPARE(ok.count(), 0);
        auto* status = m_w->findChild<QLabel*>(QStringLiteral("fieldStatus"));
        QVERIFY2(status->text().startsWith(QStringLiteral("kürzeste Gerade vor Biegung mm: „3o“")),
                 qPrintable(status->text()));
        m_w->limitField(0)->setFocus();
        QTest::keyClick(focus(), Qt::Key_A, Qt::ControlModifier);
        type(QStringLiteral("30"));
        m_w->limitField(1)->setFocus();
        type(QStringLiteral("120,5"));
        click(m_w->okButton());
        QCOMPARE(ok.count(), 1);
        QCOMPARE(sqlRow("select MinGerade, MaxBiegewinkel, MaxRohrlaenge is null from Maschine "
                        "where name = 'Grenzen'"),
                 (QVariantList{30.0, 120.5, 1}));
    }
};

QTEST_MAIN(TstMaschine)
#include "tst_maschine.moc"
