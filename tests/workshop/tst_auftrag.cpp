// The job window on the offscreen platform beside a real main window and database file:
// save, list, open and delete through the window's own controls, hostile job names, and
// saves that meet a locked, full or missing file.
#include "bend/Schema.h"
#include "bend/Store.h"
#include "bend/ui/Erfass.h"
#include "platform/NumberText.h"
#include "support/ScriptedDialogs.h"
#include "support/SmallFileSystem.h"
#include "support/Sql.h"
#include "support/TempDatabase.h"
#include "workshop/Worksheet.h"
#include "workshop/ui/Auftrag.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <memory>

using bend::Erfass;
using workshop::Auftrag;

namespace {
const QString kCopyError = QStringLiteral("Fehler beim Kopieren der DB-Tabelle!\r\n");
const QString kLockedReason = QStringLiteral("Datenbank von einem anderen Programm gesperrt");
const QString kFullReason = QStringLiteral("Datenbank oder Datenträger voll");

// How long every connection of these tests waits for a lock: short, so that a test that
// meets a lock ends soon, and long enough for another program to show up within it.
constexpr int kBusyMs = 1000;

// Who holds the file while the job is saved.
enum class Holder {
    WriteLock,   // another connection of this program, for the whole save
    ReadLock,    // another connection reading, for the whole save
    OtherProgram // the sqlite3 tool, writing for one and a half waits
};

// A failed save's message: in German, that the job was not saved and why, then a paragraph
// of what to do; the database's own words (its number and its text) only in the details.
// The reason it names, or an empty text when the message has another form.
QString savedNotReason(const ScriptedDialogs::Call& call, const QString& name) {
    static const QRegularExpression form(
        QStringLiteral("^Der Auftrag „(.*)“ wurde nicht "
                       "gespeichert: ([^\n]+)\\.\n\n\\S[^\n]*\\.$"));
    static const QRegularExpression details(kCopyError + QStringLiteral("-?\\d+, (\\S[^\r\n]*)$"));
    const QRegularExpressionMatch told = form.match(call.text);
    const QRegularExpressionMatch own = details.match(call.details);
    if (!told.hasMatch() || told.captured(1) != name || !own.hasMatch()) return {};
    if (call.text.contains(own.captured(1)) || call.text.contains(QStringLiteral("DB-Tabelle")))
        return {};
    return told.captured(2);
}

// The status line's text after a save that stored nothing.
QString notSavedStatus(const QString& name, const QString& reason) {
    return QStringLiteral("Auftrag „%1“ nicht gespeichert – %2.").arg(name, reason);
}
} // namespace

Q_DECLARE_METATYPE(Holder)

class TstAuftrag : public QObject {
    Q_OBJECT

    support::TempDatabase m_db;
    // A program database on a small disk of its own; while it is there, every check of the
    // file reads it instead of m_db.
    std::unique_ptr<support::SmallFileSystem> m_disk;
    std::unique_ptr<db::Database> m_diskDb;
    std::unique_ptr<bend::JobDocument> m_job;
    ScriptedDialogs m_dialogs; // both windows' messages; outlives them
    std::unique_ptr<Erfass> m_main;
    QPointer<Auftrag> m_window;

    QString databaseFile() const {
        return m_diskDb ? m_diskDb->path() : m_db.filePath(QLatin1String(schema::kDatabaseFile));
    }
    db::Database& file() const { return m_diskDb ? *m_diskDb : *m_db; }

    // As the program does on "Datei": a fresh window that goes away when it closes.
    Auftrag* openJobWindow(const QString& file = {}) {
        delete m_window;
        m_window = new Auftrag(*m_job, file.isEmpty() ? databaseFile() : file, m_dialogs);
        m_window->setAttribute(Qt::WA_DeleteOnClose);
        m_window->show();
        m_window->activateWindow();
        if (!QTest::qWaitForWindowActive(m_window)) qWarning("the job window did not get active");
        return m_window;
    }
    // Closed windows are deleted on the next pass of the event loop.
    bool windowClosed() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return m_window.isNull();
    }

    void typeName(const QString& name) {
        QLineEdit* field = m_window->tname();
        QTest::mouseClick(field, Qt::LeftButton);
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        // Key by key, umlauts included (keyClicks takes only ASCII).
        for (const QChar c : name)
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_A, QString(c), Qt::NoModifier);
    }
    void press(const char* button) {
        auto* b = m_window->findChild<QPushButton*>(QLatin1String(button));
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    void chooseMenu(const char* name) {
        QMenuBar* bar = m_window->menuBar();
        auto* action = bar->findChild<QAction*>(QLatin1String(name));
        QVERIFY(action);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(action).center());
    }
    QStringList listed() const {
        QStringList names;
        for (int i = 0; i < m_window->jobList()->topLevelItemCount(); ++i)
            names << m_window->jobList()->topLevelItem(i)->text(0);
        return names;
    }
    void clickEntry(const QString& name) {
        QTreeWidget* list = m_window->jobList();
        const QList<QTreeWidgetItem*> found = list->findItems(name, Qt::MatchExactly, 0);
        QCOMPARE(found.size(), 1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(found[0]).center());
    }

    QStringList rows(const QString& sql) const {
        QSqlQuery q(file().handle());
        QStringList out;
        if (!q.exec(sql)) return {QStringLiteral("failed: ") + sql};
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.record().count(); ++i) {
                const QVariant v = q.value(i);
                row << QString::fromLatin1(v.metaType().name()) + QLatin1Char(':') +
                           (v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 17)
                                                            : v.toString());
            }
            out << row.join(QLatin1Char('|'));
        }
        return out;
    }
    QStringList tableRows(const QString& table) const {
        return rows(QStringLiteral("SELECT rowid, * FROM [%1] ORDER BY rowid").arg(table));
    }
    // Every entry of the catalogue with its definition, and the rows of every table but
    // the ones named in `skipRows`; entries named in `skip` are left out entirely.
    QStringList dump(const QString& skip, const QString& skipRows) const {
        QStringList out;
        QSqlQuery q(file().handle());
        q.exec("SELECT type, name, sql FROM sqlite_master ORDER BY name");
        while (q.next()) {
            const QString name = q.value(1).toString();
            if (name == skip) continue;
            out << q.value(0).toString() + ' ' + name + ' ' + q.value(2).toString();
            if (q.value(0).toString() == "table" && name != skipRows) out << tableRows(name);
        }
        return out;
    }
    QStringList tableNames() const { return rows("SELECT name FROM sqlite_master"); }
    bool hasTable(const QString& name) const {
        // exact, letter case included
        return support::scalar(
                   file(), "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?",
                   {name}) == 1;
    }
    QStringList jobEntries() const { return rows("SELECT Auftrag FROM Rohrdaten ORDER BY rowid"); }

    // Two points of a job, typed earlier, in the working table.
    void fillWorkingTable() {
        QVERIFY(m_db->exec(
            "INSERT INTO Koordinaten (Nr, X, Y, Z, biegeradius, rohrdurch, notizen)"
            " VALUES (1, 100, 0, 0, 40, 12.5, 'Muster'), (2, 0, 50, 0, 40, 12.5, NULL)"));
        QVERIFY(m_main->workingView()->requery());
    }
    // The main window over a fresh program database, as the program opens it.
    void startMainWindow(db::Database* database) {
        m_main.reset();
        m_job = std::make_unique<bend::JobDocument>(database);
        m_main = std::make_unique<Erfass>(*m_job, m_dialogs);
        m_main->show();
    }
    // After a save that met a refusal: the file holds the whole job or nothing of it, and
    // both windows say which. `saved` tells which it was.
    void expectWholeOrNothing(const QString& name, const QStringList& entriesBefore,
                              const QString& reason, bool& saved) {
        saved = hasTable(name);
        if (saved) {
            QCOMPARE(jobEntries(), entriesBefore + QStringList{"QString:" + name});
            QVERIFY(m_dialogs.calls.isEmpty());
            QCOMPARE(m_main->storeStatus(), QString());
            QVERIFY(windowClosed());
            QCOMPARE(m_main->document().jobNumber(), name);
            return;
        }
        QCOMPARE(jobEntries(), entriesBefore);
        QCOMPARE(m_dialogs.told().size(), 1);
        QVERIFY2(savedNotReason(m_dialogs.calls[0], name) == reason,
                 qPrintable(m_dialogs.told()[0] + " | " + m_dialogs.calls[0].details));
        QCOMPARE(m_main->storeStatus(), notSavedStatus(name, reason));
        QVERIFY(!windowClosed());
        QCOMPARE(m_main->document().jobNumber(), QStringLiteral("KESTRALUX"));
        QCOMPARE(m_main->workingView()->table(), QStringLiteral("koordinaten"));
    }
    // The sqlite3 tool takes the write lock and keeps it for `ms`, then gives it back; this
    // returns once the tool has said that it holds the lock.
    void holdWriteLockElsewhere(QProcess& tool, int ms) {
        tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        tool.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), databaseFile()});
        if (!tool.waitForStarted()) QSKIP("the sqlite3 command-line tool is not installed");
        tool.write(QStringLiteral("BEGIN IMMEDIATE;\n.shell echo gesperrt; sleep %1\nROLLBACK;\n")
                       .arg(ms / 1000.0)
                       .toUtf8());
        tool.closeWriteChannel();
        QByteArray said;
        while (!said.contains("gesperrt") && tool.waitForReadyRead(60000))
            said += tool.readAllStandardOutput();
        QVERIFY2(said.contains("gesperrt"), said.constData());
    }

    void saveThroughWindow(const QString& name) {
        openJobWindow();
        typeName(name);
        press("save");
        QVERIFY(windowClosed());
    }

  private slots:
    void initTestCase() { num::setUserLocale(QLocale(QLocale::German, QLocale::Germany)); }

    void init() {
        QVERIFY(m_db.make(kBusyMs));
        startMainWindow(m_db.get());
        m_dialogs = ScriptedDialogs();
    }
    void cleanup() {
        delete m_window;
        m_main.reset();
        m_job.reset();
        m_diskDb.reset();
        m_disk.reset();
        m_db.reset();
    }

    void layoutAndOwnConnection() {
        const int connections = QSqlDatabase::connectionNames().size();
        openJobWindow();
        QCOMPARE(QSqlDatabase::connectionNames().size(), connections + 1);
        QVERIFY(m_window->hasCatalogue());

        QCOMPARE(m_window->windowTitle(), QStringLiteral("Auftrag"));
        QCOMPARE(m_window->minimumSize(), m_window->maximumSize());
        QVERIFY(!(m_window->windowFlags() &
                  (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint)));
        QVERIFY(!m_window->isModal());
        QStringList menus;
        for (QAction* action : m_window->menuBar()->actions()) {
            QCOMPARE(action->menu() != nullptr, action->text() == QStringLiteral("Bearbeiten"));
            menus << action->text();
        }
        QCOMPARE(menus, (QStringList{"zurück", "löschen", "aktualisieren", "Speicherort...",
                                     "Bearbeiten"}));
        // The line naming the server is shown only while the jobs are kept on one.
        QStringList labels;
        for (QLabel* label : m_window->findChildren<QLabel*>())
            if (label->isVisibleTo(m_window)) labels << label->text();
        QCOMPARE(labels, (QStringList{"Übersicht - vorhandene Aufträge", "Su&chen:", "Auftrag:"}));
        QCOMPARE(m_window->tname()->toolTip(),
                 QStringLiteral("geben Sie hier den Namen für den Auftrag ein und clicken "
                                "anschließend auf speichern"));
        QCOMPARE(m_window->findChild<QPushButton*>("open")->text(), QStringLiteral("öffnen"));
        QCOMPARE(m_window->findChild<QPushButton*>("save")->text(), QStringLiteral("speichern"));

        chooseMenu("menuZurueck");
        QVERIFY(windowClosed());
        QCOMPARE(QSqlDatabase::connectionNames().size(), connections); // released
    }

    void listClickAndEmptyName() {
        QVERIFY(m_db->exec("CREATE TABLE [Bogen 1] AS SELECT * FROM Koordinaten"));
        QVERIFY(m_db->exec("CREATE TABLE Notiz AS SELECT * FROM Koordinaten"));
        QVERIFY(m_db->exec("CREATE TABLE [Bogen 2] AS SELECT * FROM Koordinaten"));
        openJobWindow();
        QCOMPARE(listed(), (QStringList{"Bogen 1", "Bogen 2"}));
        QCOMPARE(m_window->tname()->text(), QString());      // nothing chosen yet
        QTest::keyClick(m_window->tname(), Qt::Key_Backtab); // into the list
        QCOMPARE(QApplication::focusWidget(), m_window->jobList());
        QCOMPARE(m_window->tname()->text(), QString());

        clickEntry("Bogen 2");
        QCOMPARE(m_window->tname()->text(), QStringLiteral("Bogen 2"));
        clickEntry("Bogen 1");
        QCOMPARE(m_window->tname()->text(), QStringLiteral("Bogen 1"));

        const QStringList before = dump({}, {});
        typeName({});
        press("save");
        QCOMPARE(m_dialogs.told(), QStringList{workshop::kEmptyNameMessage});
        const ScriptedDialogs::Call told = m_dialogs.calls.last();
        QCOMPARE(told.caption, QStringLiteral("Torvelin"));
        QCOMPARE(told.icon, widgets::MessageIcon::None);
        QVERIFY(told.parent == m_window);
        QCOMPARE(QApplication::focusWidget(), m_window->tname());
        QVERIFY(!windowClosed());
        QCOMPARE(dump({}, {}), before);
    }

    void saveListOpenDelete() {
        fillWorkingTable();
        m_main->document().setTubeData("40", "12,5", "3");
        m_main->document().compute_bending_table(); // else the save computes it first
        const QStringList working = tableRows("Koordinaten");
        const QStringList entries = jobEntries();

        saveThroughWindow("Bogen 1");
        QVERIFY(m_dialogs.calls.isEmpty());
        QCOMPARE(tableRows("Bogen 1"), working);
        QCOMPARE(tableRows("Koordinaten"), working); // the working table keeps its rows
        QCOMPARE(jobEntries(), entries + QStringList{"QString:Bogen 1"});
        QCOMPARE(m_main->document().jobNumber(), QStringLiteral("Bogen 1"));
        QCOMPARE(m_main->workingView()->table(), QStringLiteral("Bogen 1"));
        QCOMPARE(m_main->workingView()->count(), 2);
        QCOMPARE(m_main->document().radiusText() + m_main->document().diameterText() +
                     m_main->document().stretchText(),
                 QStringLiteral("4012,53"));

        // "Absolutwerte" now edits the flag of the row just added, not the first one.
        m_main->findChild<QCheckBox*>("absolut")->click();
        QCOMPARE(rows("SELECT Absolut FROM Rohrdaten ORDER BY rowid"),
                 (QStringList{"qlonglong:0", "qlonglong:1"}));

        // Open restores the tube data from the job's first row, as it was computed.
        m_main->newJob();
        m_main->document().setTubeData("1", "2", "3");
        openJobWindow();
        QCOMPARE(listed(), QStringList{"Bogen 1"});
        clickEntry("Bogen 1");
        press("open");
        QVERIFY(windowClosed());
        QCOMPARE(m_main->document().jobNumber(), QStringLiteral("Bogen 1"));
        QCOMPARE(m_main->workingView()->table(), QStringLiteral("Bogen 1"));
        QCOMPARE(m_main->workingView()->count(), 2);
        QCOMPARE(m_main->document().radiusText(), QStringLiteral("40"));
        QCOMPARE(m_main->document().diameterText(), QStringLiteral("12,5"));
        QCOMPARE(m_main->document().stretchText(), QStringLiteral("3"));
        QVERIFY(!m_main->document().tableStale());

        // Delete asks nothing, keeps the Rohrdaten rows and the window open.
        const QStringList entriesAfterSave = jobEntries();
        openJobWindow();
        clickEntry("Bogen 1");
        chooseMenu("menuLoeschen");
        QVERIFY(!hasTable("Bogen 1"));
        QCOMPARE(listed(), QStringList{});
        QCOMPARE(jobEntries(), entriesAfterSave);
        QVERIFY(!windowClosed());
        QVERIFY(m_dialogs.calls.isEmpty());
    }

    // Beside each name the list shows when the job was saved and the first line of its notes;
    // a click on a heading sorts by that column, and the search field keeps the entries whose
    // name or notes hold what is typed. An entry saved before the time was kept shows none.
    void listShowsSavedAtAndNotesSortsAndFilters() {
        fillWorkingTable();
        m_main->document().setTubeData("40", "12,5", "3");
        m_main->document().compute_bending_table();
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        saveThroughWindow("Bogen 1");
        const qint64 after = QDateTime::currentSecsSinceEpoch();
        const QStringList stamped = rows("SELECT Gespeichert FROM Rohrdaten WHERE Auftrag = "
                                         "'Bogen 1'");
        QCOMPARE(stamped.size(), 1);
        const qint64 at = stamped.first().section(':', 1).toLongLong();
        QVERIFY2(at >= before && at <= after, qPrintable(stamped.first()));

        // An older job, and one saved long ago, each with notes in its first row.
        for (const char* name : {"Alt", "Rahmen"})
            QVERIFY(file().exec(QStringLiteral("CREATE TABLE [%1] AS SELECT * FROM Koordinaten")
                                    .arg(QLatin1String(name))));
        QVERIFY(file().exec("UPDATE [Bogen 1] SET notizen = ? WHERE Nr = 1",
                            {QStringLiteral("Kunde Meier\nzweite Zeile")}));
        QVERIFY(file().exec("UPDATE [Rahmen] SET notizen = 'Eilt: Montag' WHERE Nr = 1"));
        QVERIFY(file().exec("UPDATE [Rahmen] SET notizen = 'nicht die erste' WHERE Nr = 2"));
        QVERIFY(file().exec("INSERT INTO Rohrdaten (Auftrag) VALUES ('Alt')"));
        QVERIFY(file().exec("INSERT INTO Rohrdaten (Auftrag, Gespeichert) VALUES ('Rahmen', ?)",
                            {QDateTime(QDate(2026, 12, 1), QTime(7, 30)).toSecsSinceEpoch()}));

        openJobWindow();
        QTreeWidget* list = m_window->jobList();
        QCOMPARE(list->headerItem()->text(0), QStringLiteral("Auftrag"));
        QCOMPARE(list->headerItem()->text(1), QStringLiteral("Gespeichert"));
        QCOMPARE(list->headerItem()->text(2), QStringLiteral("Notiz"));
        const auto row = [&](const QString& name) {
            const QList<QTreeWidgetItem*> found = list->findItems(name, Qt::MatchExactly, 0);
            return found.isEmpty() ? QString()
                                   : found[0]->text(1) + QLatin1Char('|') + found[0]->text(2);
        };
        QCOMPARE(row("Bogen 1"),
                 QDateTime::fromSecsSinceEpoch(at).toString("dd.MM.yyyy HH:mm") + "|Kunde Meier");
        QCOMPARE(row("Rahmen"), QStringLiteral("01.12.2026 07:30|Eilt: Montag"));
        QCOMPARE(row("Alt"), QStringLiteral("|Muster")); // saved before the time was kept

        // Times whose text sorts the other way round: the order is the time's.
        QVERIFY(file().exec("UPDATE Rohrdaten SET Gespeichert = ? WHERE Auftrag = 'Bogen 1'",
                            {QDateTime(QDate(2030, 2, 1), QTime(8, 0)).toSecsSinceEpoch()}));
        QVERIFY(file().exec("UPDATE Rohrdaten SET Gespeichert = ? WHERE Auftrag = 'Rahmen'",
                            {QDateTime(QDate(2020, 1, 15), QTime(8, 0)).toSecsSinceEpoch()}));
        m_window->fill_job_list();
        QCOMPARE(row("Rahmen"), QStringLiteral("15.01.2020 08:00|Eilt: Montag"));

        // Sorted by a click on a heading: when saved (the unknown first), then the notes.
        const auto clickHeading = [&](int column) {
            QHeaderView* header = list->header();
            QTest::mouseClick(
                header->viewport(), Qt::LeftButton, {},
                QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
        };
        clickHeading(1);
        QStringList order = m_window->shownNames();
        if (order.first() != "Alt") clickHeading(1); // the first click may sort downwards
        QCOMPARE(m_window->shownNames(), (QStringList{"Alt", "Rahmen", "Bogen 1"}));
        clickHeading(1);
        QCOMPARE(m_window->shownNames(), (QStringList{"Bogen 1", "Rahmen", "Alt"}));
        clickHeading(2);
        order = m_window->shownNames();
        if (order.first() != "Rahmen") clickHeading(2);
        QCOMPARE(m_window->shownNames(), (QStringList{"Rahmen", "Bogen 1", "Alt"}));

        // The search field filters as one types, by name and by notes, in any letter case.
        QTest::keyClicks(m_window->jobFilter(), "mei");
        QCOMPARE(m_window->shownNames(), QStringList{"Bogen 1"});
        m_window->jobFilter()->clear();
        QTest::keyClicks(m_window->jobFilter(), "RAH");
        QCOMPARE(m_window->shownNames(), QStringList{"Rahmen"});
        QTest::keyClicks(m_window->jobFilter(), "x");
        QCOMPARE(m_window->shownNames(), QStringList{});
        m_window->jobFilter()->clear();
        QCOMPARE(m_window->shownNames().size(), 3);
        clickEntry("Rahmen");
        QCOMPARE(m_window->tname()->text(), QStringLiteral("Rahmen"));
    }

    // Every name either saves under exactly itself or is refused; nothing else in the file
    // changes but the one Rohrdaten row a save adds.
    void saveUnderName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("outcome"); // saved, hidden, copy error, refused
        QTest::newRow("taken") << "Vorhanden"
                               << "copy error";
        QTest::newRow("taken, other case") << "VORHANDEN"
                                           << "copy error";
        QTest::newRow("Maschine") << "Maschine"
                                  << "refused";
        QTest::newRow("maschine") << "maschine"
                                  << "copy error";
        QTest::newRow("Rohrdaten") << "Rohrdaten"
                                   << "refused";
        QTest::newRow("Koordinaten") << "Koordinaten"
                                     << "refused";
        QTest::newRow("koordinaten") << "koordinaten"
                                     << "copy error";
        QTest::newRow("KESTRALUX") << "KESTRALUX"
                                   << "refused";
        QTest::newRow("Notiz") << "Notiz"
                               << "hidden";
        QTest::newRow("bracket") << "a]; DROP TABLE Maschine; --"
                                 << "refused";
        QTest::newRow("opening bracket") << "[Rohrdaten"
                                         << "refused";
        QTest::newRow("SQLite's own prefix") << "sqlite_auftrag"
                                             << "copy error";
        QTest::newRow("single quote") << "O'Brien's Rohr"
                                      << "saved";
        QTest::newRow("double quote") << "Auftrag \"7\""
                                      << "saved";
        QTest::newRow("semicolon") << "x; DROP TABLE Maschine"
                                   << "saved";
        QTest::newRow("comment") << "Rohr -- 2"
                                 << "saved";
        QTest::newRow("blanks") << "  zwei  Blanks  "
                                << "saved";
        QTest::newRow("umlauts") << "Müller Größe Ä"
                                 << "saved";
        QTest::newRow("leading digits") << "4711 Bogen"
                                        << "saved";
        QTest::newRow("63 bytes") << QString(57, 'x') + "Bögen"
                                  << "saved";
        QTest::newRow("200 characters") << QString(195, 'x') + "Bogen"
                                        << "too long";
        QTest::newRow("statement") << "'; DELETE FROM Rohrdaten; --"
                                   << "saved";
    }
    void saveUnderName() {
        QFETCH(QString, name);
        QFETCH(QString, outcome);
        QVERIFY(m_db->exec("CREATE TABLE Vorhanden AS SELECT * FROM Koordinaten"));
        fillWorkingTable();
        const bool saves = outcome == "saved" || outcome == "hidden";
        const QString newTable = saves ? name : QString();
        const QStringList before = dump(newTable, "Rohrdaten");
        const QStringList entries = jobEntries();
        const QStringList working = tableRows("Koordinaten");
        const bool taken =
            support::scalar(file(),
                            "SELECT count(*) FROM sqlite_master WHERE name = ? COLLATE NOCASE",
                            {name}) == 1;

        openJobWindow();
        typeName(name);
        QCOMPARE(m_window->tname()->text(), name);
        press("save");

        QCOMPARE(dump(newTable, "Rohrdaten"), before);
        if (outcome == "refused") {
            QCOMPARE(jobEntries(), entries);
            QVERIFY(m_dialogs.calls.isEmpty());
        } else if (outcome == "too long") {
            QCOMPARE(jobEntries(), entries);
            QCOMPARE(m_dialogs.told().size(), 1);
            QVERIFY2(m_dialogs.told()[0].contains(QStringLiteral("höchstens 63 Bytes")),
                     qPrintable(m_dialogs.told()[0]));
        } else if (outcome == "copy error") {
            QCOMPARE(jobEntries(), entries); // no entry without its table
        } else {
            QCOMPARE(jobEntries(), entries + QStringList{"QString:" + name});
        }
        if (outcome == "copy error") {
            QCOMPARE(m_dialogs.told().size(), 1);
            // Why in German and what to do; the database's number and words in the details.
            const QString reason = savedNotReason(m_dialogs.calls[0], name);
            QVERIFY2(!reason.isEmpty(),
                     qPrintable(m_dialogs.told()[0] + " | " + m_dialogs.calls[0].details));
            QCOMPARE(m_main->storeStatus(), notSavedStatus(name, reason));
            if (taken) {
                QVERIFY(m_dialogs.calls[0].details.startsWith(kCopyError + "1, "));
                QCOMPARE(reason, name.startsWith('V')
                                     ? QStringLiteral("Einen Auftrag „%1“ gibt es schon").arg(name)
                                     : QStringLiteral("Der Name „%1“ gehört einer Tabelle des "
                                                      "Programms")
                                           .arg(name));
            }
        }
        if (outcome == "refused" || outcome == "copy error" || outcome == "too long") {
            QVERIFY(!windowClosed());
            QCOMPARE(m_window->tname()->text(), name);
            QCOMPARE(m_main->document().jobNumber(), QStringLiteral("KESTRALUX"));
            QCOMPARE(m_main->workingView()->table(), QStringLiteral("koordinaten"));
            return;
        }
        QVERIFY(m_dialogs.calls.isEmpty());
        QVERIFY(hasTable(name));
        QCOMPARE(tableRows(name), working);
        QVERIFY(windowClosed());
        QCOMPARE(m_main->document().jobNumber(), name);
        QCOMPARE(m_main->workingView()->count(), 2);
        openJobWindow();
        QCOMPARE(listed().contains(name), outcome == "saved");
    }

    void openRefusals_data() {
        QTest::addColumn<QString>("name");
        for (const char* name :
             {"maschine", "Rohrdaten", "KESTRALUX", "kestralux", "NOTIZ", "KOORDINATEN", "Bogen]"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void openRefusals() {
        QFETCH(QString, name);
        fillWorkingTable();
        openJobWindow();
        typeName(name);
        press("open");
        QVERIFY(!windowClosed());
        QCOMPARE(m_main->document().jobNumber(), QStringLiteral("KESTRALUX"));
        QCOMPARE(m_main->workingView()->table(), QStringLiteral("koordinaten"));
        QCOMPARE(m_main->workingView()->count(), 2);
    }

    void openingANameThatIsNoTable() {
        fillWorkingTable();
        openJobWindow();
        typeName("gibt es nicht");
        press("open");
        QVERIFY(windowClosed());
        QCOMPARE(m_main->document().jobNumber(), QStringLiteral("gibt es nicht"));
        QCOMPARE(m_main->workingView()->count(), 0);
        QVERIFY(!hasTable("gibt es nicht"));
    }

    void deleteNeedsASelectionAndAJobName() {
        QVERIFY(m_db->exec("CREATE TABLE [Bogen 1] AS SELECT * FROM Koordinaten"));
        const QStringList before = dump({}, {});
        openJobWindow();
        typeName("Bogen 1"); // typed, but nothing selected in the list
        chooseMenu("menuLoeschen");
        QCOMPARE(dump({}, {}), before);

        for (const char* reserved : {"maschine", "MASCHINE", "Maschine", "rohrdaten"}) {
            clickEntry("Bogen 1");
            typeName(QString::fromLatin1(reserved));
            chooseMenu("menuLoeschen");
            QCOMPARE(dump({}, {}), before);
        }
        QCOMPARE(listed(), QStringList{"Bogen 1"});
        QVERIFY(m_dialogs.calls.isEmpty());
    }

    void newJobLeavesTheOpenedJobAlone() {
        fillWorkingTable();
        saveThroughWindow("Bogen 1");
        const QStringList job = tableRows("Bogen 1");
        QAction* newJob = m_main->menuBar()->findChild<QAction*>("menuNeuerAuftrag");
        QVERIFY(newJob);
        newJob->trigger();
        QCOMPARE(tableRows("Bogen 1"), job);
        QCOMPARE(tableRows("Koordinaten"), QStringList{});
        QCOMPARE(m_main->document().jobNumber(), QStringLiteral("KESTRALUX"));
    }

    void anOpenedJobTakesPointsComputationAndDeletion() {
        fillWorkingTable();
        saveThroughWindow("Bogen 1");
        m_main->document().setTubeData("0", "0", "0");
        const QStringList working = tableRows("Koordinaten");
        openJobWindow();
        typeName("Bogen 1");
        press("open");
        QVERIFY(windowClosed());

        // A third point through "&neu" and the keyboard, then "&berechnen".
        m_main->tabs()->setCurrentIndex(0);
        m_main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
        QTest::mouseClick(m_main->findChild<QPushButton*>("neu"), Qt::LeftButton);
        for (const char* text : {"3", "0", "0", "30"}) {
            QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(text));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QTest::mouseClick(m_main->findChild<QPushButton*>("berechnen"), Qt::LeftButton);

        // The bend radius came from the job's first row when it was opened.
        QCOMPARE(rows("SELECT Nr, blxyz, bw, biegeradius FROM [Bogen 1] ORDER BY Nr"),
                 (QStringList{"double:1|double:100|double:90|double:40",
                              "double:2|double:50|double:90|double:40",
                              "double:3|double:30|double:0|double:40"}));

        QTest::mouseClick(m_main->findChild<QPushButton*>("loeschen"), Qt::LeftButton);
        QCOMPARE(rows("SELECT count(*) FROM [Bogen 1]"), QStringList{"qlonglong:2"});
        QCOMPARE(tableRows("Koordinaten"), working); // every edit went into the job's table
    }

    // A job keeps the options it was computed with: saved "rechts" and opened after "neuer
    // Auftrag" with the tick off and "gegen Uhrzeigersinn" on, it shows them as saved, and
    // "&berechnen" leaves the twists it was saved with. An entry saved before jobs kept them
    // knows neither, and leaves the ticks as they are.
    void jobKeepsItsDirectionOptions() {
        QVERIFY(m_db->exec("INSERT INTO Koordinaten (Nr, X, Y, Z) VALUES (1, 100, 0, 0), "
                           "(2, 0, 100, 0), (3, 0, 0, 100), (4, 100, 0, 0)"));
        QVERIFY(m_main->workingView()->requery());
        m_job->setTubeData("40", "12", "0");
        auto* tabs = m_main->findChild<QTabWidget*>("tabs");
        auto* right = m_main->findChild<QCheckBox*>("Check1");
        auto* ccw = m_main->findChild<QCheckBox*>("Check2");
        QVERIFY(tabs && right && ccw);
        const auto compute = [&] {
            tabs->setCurrentIndex(0);
            QTest::mouseClick(m_main->findChild<QPushButton*>("berechnen"), Qt::LeftButton);
            tabs->setCurrentIndex(1);
        };
        const auto tick = [&](QCheckBox* box, bool on) {
            // A click on the box itself, at its left end, where the tick is drawn.
            if (box->isChecked() != on)
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
            QCOMPARE(box->isChecked(), on);
        };
        tabs->setCurrentIndex(1);
        tick(right, true);
        compute();
        const QString twists = QStringLiteral("SELECT Nr, vw, vwa FROM [%1] ORDER BY Nr");
        const QStringList saved = rows(twists.arg("Koordinaten"));
        QVERIFY2(saved.join(" ").contains("double:-90"), qPrintable(saved.join(" ")));
        openJobWindow();
        typeName("R1");
        press("save");
        QVERIFY(windowClosed());

        m_main->findChild<QAction*>("menuNeuerAuftrag")->trigger();
        tick(right, false);
        tick(ccw, true);
        openJobWindow();
        clickEntry("R1");
        press("open");
        QVERIFY(windowClosed());
        QCOMPARE(m_job->jobNumber(), QStringLiteral("R1"));
        QVERIFY(right->isChecked());
        QVERIFY(!ccw->isChecked());
        compute();
        QCOMPARE(rows(twists.arg("R1")), saved);
        QVERIFY(workshop::worksheet_header(workshop::worksheetJob(*m_job))
                    .contains("Biegerichtung:rechts *** Verdrehwinkel:im Uhrzeigersinn"));

        // Ticked while the job is open: the job's own entry keeps that.
        tick(ccw, true);
        QCOMPARE(rows("SELECT Rechts, GegenUhrzeigersinn FROM Rohrdaten WHERE Auftrag = 'R1'"),
                 QStringList{"qlonglong:1|qlonglong:1"});

        // A job from before: its entry holds no option.
        QVERIFY(m_db->exec("CREATE TABLE [Alt] AS SELECT * FROM [R1]"));
        QVERIFY(m_db->exec("INSERT INTO Rohrdaten (Auftrag) VALUES ('Alt')"));
        QVERIFY(m_job->jobView()->requery()); // as a save of this program leaves it
        m_main->findChild<QAction*>("menuNeuerAuftrag")->trigger();
        tick(right, true);
        tick(ccw, true);
        openJobWindow();
        clickEntry("Alt");
        press("open");
        QVERIFY(windowClosed());
        QCOMPARE(m_job->jobNumber(), QStringLiteral("Alt"));
        QVERIFY(right->isChecked());
        QVERIFY(ccw->isChecked());
    }

    void missingDatabase() {
        const QString missing = m_db.filePath("fehlt/Torvelin.mdb");
        openJobWindow(missing);
        QVERIFY(!m_window->hasCatalogue());
        QCOMPARE(listed(), QStringList{});
        typeName("Bogen 1");
        press("save");
        QCOMPARE(m_dialogs.told().size(), 1);
        // Missing, not locked or write-protected.
        QCOMPARE(savedNotReason(m_dialogs.calls[0], "Bogen 1"), "Datenbankdatei fehlt");
        QCOMPARE(m_main->storeStatus(), notSavedStatus("Bogen 1", "Datenbankdatei fehlt"));
        QVERIFY(!windowClosed());
        QVERIFY(!QFile::exists(missing));
        QCOMPARE(m_main->workingView()->table(), QStringLiteral("koordinaten"));
    }

    // Another connection or program holds the file while "speichern" runs: the job's
    // Rohrdaten row and its table are stored together or not at all, after one wait.
    void saveWhileTheFileIsHeld_data() {
        QTest::addColumn<Holder>("holder");
        QTest::newRow("another connection writes") << Holder::WriteLock;
        QTest::newRow("another connection reads") << Holder::ReadLock;
        QTest::newRow("another program writes for one and a half waits") << Holder::OtherProgram;
    }
    void saveWhileTheFileIsHeld() {
        QFETCH(Holder, holder);
        fillWorkingTable();
        const QStringList working = tableRows("Koordinaten");
        const QStringList entries = jobEntries();
        std::unique_ptr<db::Database> other = m_db.openSecond(kBusyMs);
        QVERIFY(other);
        QProcess tool;
        switch (holder) {
        case Holder::WriteLock:
            QVERIFY(other->exec("BEGIN IMMEDIATE"));
            break;
        case Holder::ReadLock: // the save's commit meets it
            QVERIFY(other->exec("BEGIN"));
            QVERIFY(other->exec("SELECT count(*) FROM Rohrdaten"));
            break;
        case Holder::OtherProgram:
            holdWriteLockElsewhere(tool, kBusyMs * 3 / 2);
            break;
        }
        openJobWindow();
        typeName("Bogen 1");
        press("save");

        bool saved = false;
        expectWholeOrNothing("Bogen 1", entries, kLockedReason, saved);
        if (QTest::currentTestFailed()) return;
        // Only another program, late to give the lock back, can have let the save through.
        if (holder != Holder::OtherProgram) QVERIFY(!saved);
        if (holder == Holder::OtherProgram)
            qInfo(saved ? "the lock was gone within the save's one wait"
                        : "the save met the lock and stored nothing");
        if (saved) QCOMPARE(tableRows("Bogen 1"), working);
        if (holder == Holder::OtherProgram) {
            QVERIFY(tool.waitForFinished(60000));
            QCOMPARE(tool.exitCode(), 0);
        } else {
            other->exec("ROLLBACK");
        }
        if (saved) return;

        // With the lock gone, the same name saves: nothing of the failed save is in the way.
        press("save");
        QVERIFY(windowClosed());
        QCOMPARE(tableRows("Bogen 1"), working);
        QCOMPARE(jobEntries(), entries + QStringList{"QString:Bogen 1"});
        QCOMPARE(m_main->storeStatus(), QString());
        QCOMPARE(m_main->document().jobNumber(), QStringLiteral("Bogen 1"));
    }

    // The database on a disk that fills up: with no room at all, and with room for the
    // Rohrdaten row but not for the table's copy.
    void saveIntoAFullDisk_data() {
        QTest::addColumn<int>("room"); // bytes left free after the disk was filled
        QTest::newRow("no room") << 0;
        QTest::newRow("room for the entry only") << 4 * 4096;
    }
    void saveIntoAFullDisk() {
        QFETCH(int, room);
        m_disk = std::make_unique<support::SmallFileSystem>(512);
        if (!m_disk->mounted()) QSKIP(qPrintable(m_disk->why()));
        m_diskDb = std::make_unique<db::Database>();
        m_diskDb->setBusyTimeout(kBusyMs);
        QVERIFY(store::openProgramDatabase(*m_diskDb, m_disk->path()));
        startMainWindow(m_diskDb.get());
        {
            // A job that needs many pages more than its Rohrdaten row does.
            db::Transaction rows(m_diskDb.get());
            for (int nr = 1; nr <= 150; ++nr)
                QVERIFY(m_diskDb->exec("INSERT INTO Koordinaten (Nr, X, notizen) VALUES (?, ?, ?)",
                                       {nr, nr * 10, QString(600, QLatin1Char('n'))}));
            QVERIFY(rows.commit());
        }
        QVERIFY(m_main->workingView()->requery());
        const QStringList entries = jobEntries();
        const QStringList working = tableRows("Koordinaten");

        QFile spare(m_disk->filePath("spare"));
        if (room > 0) {
            QVERIFY(spare.open(QIODevice::WriteOnly));
            QCOMPARE(spare.write(QByteArray(room, 's')), qint64(room));
            spare.close();
        }
        QVERIFY(m_disk->fill());
        if (room > 0) QVERIFY(spare.remove());

        openJobWindow();
        typeName("Bogen 1");
        press("save");
        bool saved = true;
        expectWholeOrNothing("Bogen 1", entries, kFullReason, saved);
        if (QTest::currentTestFailed()) return;
        QVERIFY(!saved);

        m_disk->makeRoom();
        press("save");
        QVERIFY(windowClosed());
        QCOMPARE(tableRows("Bogen 1"), working);
        QCOMPARE(jobEntries(), entries + QStringList{"QString:Bogen 1"});
        QCOMPARE(m_main->storeStatus(), QString());
    }
};

QTEST_MAIN(TstAuftrag)
#include "tst_auftrag.moc"
