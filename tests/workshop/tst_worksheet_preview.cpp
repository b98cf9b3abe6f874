// The worksheet's preview window and its PDF: pages shown, the file written through the
// preview's own button, and the PDF's text read back by pdftotext.
#include "bend/Schema.h"
#include "platform/NumberText.h"
#include "support/ScriptedDialogs.h"
#include "support/SmallFileSystem.h"
#include "support/TempDatabase.h"
#include "workshop/Worksheet.h"
#include "workshop/ui/WorksheetPreview.h"

#include <QAction>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <memory>

// Runs the worksheet's window and its PDF from end to end, giving every test a new database and
// new scripted dialogs. A test first commits rows, then builds a window from the database file's
// path, and then looks at the page count, the written file or the recorded dialog calls. The order
// matters: rows added after the window is built come too late for its layout. The dialogs answer
// from a queue and record each call, so a test can check both the question and that nothing else
// was shown.
class TstWorksheetPreview : public QObject {
    Q_OBJECT

    support::TempDatabase m_db;
    // The window keeps using these dialogs after it is built, so it has to be gone before
    // cleanup() resets them. Each test holds its window in a local variable, which ends with the
    // test.
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    QString m_file;

    // Thirty rows fill three pages.
    void addRows(int count) {
        // Inserts from the highest Nr down to 1, so the ascending order the PDF test expects
        // cannot come from the order of insertion. Each row carries its own feed: row 7 gets mzb
        // 1007.25, which the PDF shows as "1007,25".
        db::Transaction tx(m_db.get());
        for (int nr = count; nr >= 1; --nr)
            QVERIFY(m_db->exec(
                QStringLiteral("INSERT INTO Koordinaten (Nr, m, mzb, bw, vw, vwa, X, Y, Z, XA, "
                               "YA, ZA) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {nr, 100.0 * nr + 0.5, 1000 + nr + 0.25, 90, -45.5, 315, 12.5, -7, 0, 250.75, -1.25,
                 3}));
        // The worksheet is prepared from the file's path, not from this connection, so the rows
        // must be committed first.
        QVERIFY(tx.commit());
    }

    std::unique_ptr<workshop::WorksheetPreview> preview(const QString& auftragnr) {
        const workshop::WorksheetJob job{auftragnr, QStringLiteral("50"), QStringLiteral("20"),
                                         QStringLiteral("1,5"), QStringLiteral("Probebiegung")};
        // The date is fixed, so the sheet does not depend on the day the test runs. A job that
        // cannot be laid out gives a null window, which each test checks before using it.
        auto layout = workshop::prepareWorksheet(m_file, job, {QDate(2026, 12, 14)});
        if (!layout) return nullptr;
        return std::make_unique<workshop::WorksheetPreview>(*layout, auftragnr, *m_dialogs);
    }

    // The "-" sends the text to standard output, and -layout keeps columns side by side as on
    // paper. A missing tool, a timeout after 30 seconds or a non-zero exit gives an empty string,
    // which then fails the page count.
    static QString pdfText(const QString& path) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"),
                {QStringLiteral("-layout"), path, QStringLiteral("-")});
        if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
        return QString::fromUtf8(p.readAllStandardOutput());
    }

  private slots:
    void initTestCase() {
        // Texts such as "1,5" are read and written with a decimal comma, so the locale must be set
        // before any worksheet is built.
        num::setUserLocale(QLocale(QLocale::German, QLocale::Germany));
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QFAIL("pdftotext (poppler-utils) is missing; scripts/setup.sh installs it");
    }
    // Runs before each test, and before each data row of a test that has them. The path can be
    // asked for only once make() has created the database, and the current folder moves there so
    // that relative file names stay inside it.
    void init() {
        QVERIFY(m_db.make());
        m_dialogs = std::make_unique<ScriptedDialogs>();
        m_file = m_db.filePath(QLatin1String(schema::kDatabaseFile));
        QDir::setCurrent(m_db.folder());
    }
    void cleanup() {
        m_dialogs.reset();
        m_db.reset();
    }

    void previewShowsEveryPage() {
        addRows(30);
        auto window = preview(QString::fromLatin1(schema::kDefaultJob));
        QVERIFY(window);
        QCOMPARE(window->layout().pageCount, 3);
        window->show();
        auto* pages = window->findChild<QPrintPreviewWidget*>();
        QVERIFY(pages);
        // Keeps the event loop running until the count fits or the wait ends, so the widget may
        // build its pages after show().
        QTRY_COMPARE(pages->pageCount(), 3);
    }

    // The preview's button asks for a file in Qt's own save dialog, offers the job's name,
    // and writes a PDF (".pdf" added to a name without it) whose text holds the headings, the
    // values and the page numbers in order.
    void pdfButtonWritesTheWorksheet() {
        addRows(30);
        // The copy comes after addRows(), so job 4711 has the same thirty rows under its own name.
        QVERIFY(m_db->copyTable("Koordinaten", "4711"));
        auto window = preview(QStringLiteral("4711"));
        QVERIFY(window);
        window->show();
        const QString path = m_db.filePath(QStringLiteral("blatt.pdf"));
        // Queued before the trigger, because the dialog is answered while trigger() runs. The
        // answer has no suffix, yet the file is expected at `path`, which has one.
        m_dialogs->files << m_db.filePath(QStringLiteral("blatt"));
        window->pdfAction()->trigger();
        // One call in all: the save dialog, and no message after a successful save.
        QCOMPARE(m_dialogs->calls.size(), 1);
        const ScriptedDialogs::Call offered = m_dialogs->calls.first();
        QCOMPARE(offered.kind, ScriptedDialogs::Kind::Save);
        QVERIFY(offered.parent == window.get());
        QCOMPARE(offered.caption, QStringLiteral("Arbeitsblatt als PDF speichern"));
        QCOMPARE(QFileInfo(offered.text).fileName(), QStringLiteral("Arbeitsblatt 4711.pdf"));
        QCOMPARE(offered.filters, QStringLiteral("PDF-Dateien (*.pdf)"));
        QCOMPARE(offered.overwrite, widgets::Overwrite::Ask);
        QCOMPARE(offered.look, widgets::FileDialogLook::QtOwn);
        QVERIFY(QFile::exists(path));

        const QString text = pdfText(path);
        // pdftotext ends each page with a form feed, so three pages split into four pieces, the
        // last of them empty and skipped.
        const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QCOMPARE(pages.size(), 3);
        int nextRow = 1;
        for (int p = 0; p < pages.size(); ++p) {
            const QString& page = pages[p];
            const int heading = page.indexOf(QLatin1String("Markierung"));
            QVERIFY2(heading >= 0, qPrintable(page));
            // Searches backwards from 40 characters after "Markierung", so the second heading may
            // stand before the first or start shortly after it, but not further down the page.
            QVERIFY(page.lastIndexOf(QLatin1String("Vorschub"), heading + 40) >= 0);
            QVERIFY(page.indexOf(QLatin1String("absolut in Grad")) > heading);
            // Rows continue from page to page, each below the headings.
            int at = heading;
            int rowsHere = 0;
            // A value that is not found below the last one ends the page and leaves nextRow
            // unchanged, so the next page must start with that same row. A row out of order or
            // missing therefore stops the count and shows up in the final check for 31.
            for (;; ++nextRow, ++rowsHere) {
                const QString feed = QStringLiteral("%1,25").arg(1000 + nextRow);
                const int found = page.indexOf(feed, at);
                if (found < 0) break;
                at = found;
            }
            QVERIFY2(rowsHere > 0, qPrintable(page));
            const QRegularExpression number(QStringLiteral("Seite:\\s*(\\d+)"));
            // Searching from the last row found means the page number has to stand below the rows.
            const auto match = number.match(page, at);
            QVERIFY2(match.hasMatch(), qPrintable(page));
            QCOMPARE(match.captured(1).toInt(), p + 1);
        }
        // One past the last row: thirty rows found, none left out between pages.
        QCOMPARE(nextRow, 31);
        QVERIFY(pages[0].contains(QLatin1String("TORVELIN - ARBEITSBLATT")));
        QVERIFY(pages[0].simplified().contains(QLatin1String( // the header may wrap
            "4711 *** Biegeradius:50 *** Rohrdurchm.:20 *** Materialstreckung:1,5 *** "
            "Biegerichtung:links *** Verdrehwinkel:im Uhrzeigersinn *** Probebiegung")));
        QVERIFY(pages[0].contains(QLatin1String("Koodinaten abs. X/Y/Z:")));
        QVERIFY(pages[0].contains(QRegularExpression(QStringLiteral("250,75\\s+-1,25\\s+3"))));
    }

    void pdfThatCannotBeWrittenSaysSo() {
        addRows(1);
        auto window = preview(QString::fromLatin1(schema::kDefaultJob));
        QVERIFY(window);
        // The folder is never created, so the write must fail. Calling savePdf() directly skips
        // the save dialog, which leaves the message as the only recorded call.
        QVERIFY(!window->savePdf(m_db.filePath(QStringLiteral("missing/folder/blatt.pdf"))));
        const QList<ScriptedDialogs::Call> told = m_dialogs->callsOf(ScriptedDialogs::Kind::Tell);
        QCOMPARE(told.size(), 1);
        QCOMPARE(told[0].caption, QStringLiteral("Torvelin"));
        QCOMPARE(told[0].icon, widgets::MessageIcon::Warning);
        QVERIFY2(told[0].text.startsWith(QLatin1String("Das Arbeitsblatt konnte nicht")),
                 qPrintable(told[0].text));
        // A PDF written is not told.
        QVERIFY(window->savePdf(m_db.filePath(QStringLiteral("blatt.pdf"))));
        QCOMPARE(m_dialogs->calls.size(), 1);
    }

    // A PDF that cannot reach the disk leaves the older one byte for byte and nothing beside
    // it, and the message gives the reason.
    void pdfThatCannotReachTheDiskKeepsTheOlderOne_data() {
        // Each row makes one run with its own init() and cleanup(). `readOnly` chooses how the
        // disk is made to refuse, and `reason` is the part of the message that must name it.
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("reason");
        QTest::newRow("full disk") << false << "Kein Platz mehr auf dem Datenträger.";
        QTest::newRow("read-only folder") << true << "Keine Schreibrechte im Ordner";
    }
    void pdfThatCannotReachTheDiskKeepsTheOlderOne() {
        QFETCH(bool, readOnly);
        QFETCH(QString, reason);
        support::SmallFileSystem disk;
        if (!disk.mounted()) QSKIP(qPrintable(disk.why()));
        addRows(30);
        auto window = preview(QString::fromLatin1(schema::kDefaultJob));
        QVERIFY(window);
        const QString path = disk.filePath(QStringLiteral("blatt.pdf"));
        const QByteArray older = "%PDF-1.4 die ältere Fassung";
        {
            // The inner block closes the file, which flushes its bytes to the disk before the disk
            // is filled or made read-only.
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            QCOMPARE(old.write(older), older.size());
        }
        QVERIFY(readOnly ? disk.makeReadOnly() : disk.fill());
        // Listed after the disk was changed, so anything that step itself left counts as already
        // there. Hidden files are included so that a leftover temporary file is noticed too.
        const QStringList before = QDir(disk.path()).entryList(QDir::Files | QDir::Hidden);

        QVERIFY(!window->savePdf(path));
        const QStringList told = m_dialogs->told();
        QCOMPARE(told.size(), 1);
        QVERIFY2(told[0].contains(reason), qPrintable(told[0]));
        QFile kept(path);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), older);
        QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), before);
    }
};

QTEST_MAIN(TstWorksheetPreview)
#include "tst_worksheet_preview.moc"
