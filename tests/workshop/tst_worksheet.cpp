// The worksheet laid out from a real database file: header, row order, both reports'
// headings and columns, a growing header and many rows over several pages, the tube's picture.
#include "bend/Overlap.h"
#include "bend/Schema.h"
#include "platform/NumberText.h"
#include "platform/report/Painter.h"
#include "simulation/ContactCheck.h"
#include "simulation/TubeBuilder.h"
#include "support/PdfText.h"
#include "support/TempDatabase.h"
#include "workshop/TubePicture.h"
#include "workshop/Worksheet.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>
#include <memory>

using report::Band;
using report::Item;
using report::Layout;

namespace {

// Lays out worksheets from a temporary database with workshop::prepareWorksheet and checks the
// resulting Layout item by item: text, band, page and box. A test fills Koordinaten, copies it to
// a table "4711" when it needs a saved job, and calls prepare; the working table and a saved job
// give two reports with different headings and widths. The helpers inBand, find and columnValues
// then pick the items to compare. Boxes are in millimetres from the page's edge, so kMargin is
// subtracted wherever an expected position counts from the left margin.
constexpr double kMargin = 25.4;

// Pages count from 0; the default of -1 takes the band from every page. The items are copied in
// the layout's own order, which later checks read as printing order.
QVector<Item> inBand(const Layout& layout, Band band, int page = -1) {
    QVector<Item> out;
    for (const Item& item : layout.items)
        if (item.band == band && (page < 0 || item.page == page)) out.push_back(item);
    return out;
}

// Compares the whole text and returns the first match, or null. The pointer goes into the vector
// passed in, so the caller must keep that vector in a variable for as long as it uses the result.
const Item* find(const QVector<Item>& items, const QString& text) {
    for (const Item& item : items)
        if (item.text == text) return &item;
    return nullptr;
}

// The value of one column in every detail block, in printing order.
QStringList columnValues(const Layout& layout, const QString& column) {
    QStringList out;
    for (const Item& item : layout.items)
        if (item.band == Band::Detail && item.column == column) out << item.text;
    return out;
}

// The test's own isometric view, as the 3D view's "Isometrie" turns the model: about x by
// -45°, then about y by 180° less the angle whose sine is 1/sqrt(3), seen along z without
// perspective; picture y grows downwards as the view's does.
QPointF ownIsometric(const engine::Vertex& p) {
    const double a = -M_PI / 4, b = M_PI - std::asin(1 / std::sqrt(3.0));
    const double x =
        std::cos(b) * p.x + std::sin(a) * std::sin(b) * p.y - std::cos(a) * std::sin(b) * p.z;
    const double y = std::cos(a) * p.y + std::sin(a) * p.z;
    return QPointF(x, y);
}

double distanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b) {
    const QPointF ab = b - a;
    const double length2 = QPointF::dotProduct(ab, ab);
    const double t =
        length2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / length2, 0.0, 1.0) : 0.0;
    const QPointF d = p - (a + t * ab);
    return std::hypot(d.x(), d.y());
}

// The images of a PDF as pdfimages writes them, with the page each is on (from 1).
QVector<QPair<int, QImage>> pdfImages(const QString& pdf, const QString& folder) {
    QProcess run;
    run.start(QStringLiteral("pdfimages"),
              {QStringLiteral("-png"), QStringLiteral("-p"), pdf, folder + QStringLiteral("/i")});
    if (!run.waitForFinished(60000) || run.exitCode() != 0) return {};
    QVector<QPair<int, QImage>> out;
    for (const QString& name :
         QDir(folder).entryList({QStringLiteral("i-*.png")}, QDir::Files, QDir::Name))
        out.push_back({name.section(QLatin1Char('-'), 1, 1).toInt(),
                       QImage(folder + QLatin1Char('/') + name)});
    return out;
}

} // namespace

class TstWorksheet : public QObject {
    Q_OBJECT

    support::TempDatabase m_db;
    // Set in init. prepareWorksheet gets this path rather than m_db, which is why the tests can
    // watch whether it leaves a connection behind.
    QString m_file;

    // For nr = 3 this gives m = 300.5, X = 3, Y = -3 and XA = 30, while ZA is bound as null. A
    // failed QVERIFY only leaves this helper: the test is marked as failed, but its caller goes
    // on.
    void addRow(double nr, double mzb) {
        // The other printed columns follow from Nr, so each value shows its row.
        QVERIFY(m_db->exec(
            QStringLiteral("INSERT INTO Koordinaten (Nr, m, mzb, bw, vw, vwa, X, Y, Z, XA, YA, "
                           "ZA) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {nr, nr * 100 + 0.5, mzb, 90.25, -45.5, 315, nr, -nr, 0, nr * 10, 1.5, QVariant()}));
    }

    // The figures are texts as a user types them, so the stretch has a decimal comma and must
    // appear in the header unchanged.
    static workshop::WorksheetJob job(const QString& number, const QString& notes = {}) {
        return {number, QStringLiteral("50"), QStringLiteral("20"), QStringLiteral("1,5"), notes};
    }

    // The fixed date lets a test expect "14.12.26" on any day. QVERIFY returns without a value and
    // so does not fit a function that returns a Layout; qFatal ends the whole program instead.
    Layout prepare(const workshop::WorksheetJob& j) {
        const auto layout = workshop::prepareWorksheet(m_file, j, {QDate(2026, 12, 14)});
        if (!layout) qFatal("no worksheet for %s", qPrintable(j.auftragnr));
        return *layout;
    }

  private slots:
    // Expected texts such as "1,25" and "100,5" depend on this locale, not on the machine's
    // settings.
    void initTestCase() { num::setUserLocale(QLocale(QLocale::German, QLocale::Germany)); }

    // Every run, also every data row, starts with its own database, so the exact row counts below
    // are not disturbed by rows from an earlier test.
    void init() {
        QVERIFY(m_db.make());
        m_file = m_db.filePath(QLatin1String(schema::kDatabaseFile));
    }
    void cleanup() { m_db.reset(); }

    void headerJoinsJobAndTubeData_data() {
        QTest::addColumn<QString>("notes");
        QTest::addColumn<bool>("right");
        QTest::addColumn<bool>("ccw");
        QTest::addColumn<QString>("header");
        QTest::newRow("both options")
            << "x" << true << true
            << "4711 *** Biegeradius:50 *** Rohrdurchm.:20 *** Materialstreckung:1,5 *** "
               "Biegerichtung:rechts *** Verdrehwinkel:gegen Uhrzeigersinn *** x";
        QTest::newRow("empty notes")
            << QString() << false << false
            << "4711 *** Biegeradius:50 *** Rohrdurchm.:20 *** Materialstreckung:1,5 *** "
               "Biegerichtung:links *** Verdrehwinkel:im Uhrzeigersinn *** ";
        QTest::newRow("notes at the end")
            << "Edelstahl\nentgratet" << false << false
            << "4711 *** Biegeradius:50 *** Rohrdurchm.:20 *** Materialstreckung:1,5 *** "
               "Biegerichtung:links *** Verdrehwinkel:im Uhrzeigersinn *** Edelstahl\nentgratet";
    }
    void headerJoinsJobAndTubeData() {
        QFETCH(QString, notes);
        QFETCH(bool, right);
        QFETCH(bool, ccw);
        QFETCH(QString, header);
        workshop::WorksheetJob printed = job("4711", notes);
        printed.bendRight = right;
        printed.twistCcw = ccw;
        QCOMPARE(workshop::worksheet_header(printed), header);

        // The same text is the report's title, printed after "Auftrag *** Info:".
        addRow(1, 10);
        QVERIFY(m_db->copyTable("Koordinaten", "4711"));
        const auto headerItems = inBand(prepare(printed), Band::ReportHeader);
        const Item* info = find(headerItems, QStringLiteral("Auftrag *** Info:"));
        const Item* title = find(headerItems, header);
        QVERIFY(info && title);
        QVERIFY(title->rect.left() >= info->rect.right());
        QCOMPARE(title->rect.top(), info->rect.top());
        QVERIFY(find(headerItems, QStringLiteral("TORVELIN - ARBEITSBLATT")));
        QVERIFY(find(headerItems, QStringLiteral("14.12.26"))); // "%d", German short date
    }

    // Both reports list the rows by ascending Nr, whatever order they were typed in, and
    // show each value as the row holds it, in the user's locale.
    void bothReportsListRowsByNr_data() {
        QTest::addColumn<QString>("auftragnr");
        QTest::newRow("Arbeitsblatt") << QString::fromLatin1(schema::kDefaultJob);
        QTest::newRow("DataReport1") << QStringLiteral("4711");
    }
    void bothReportsListRowsByNr() {
        QFETCH(QString, auftragnr);
        // The 10 tells numeric order from text order: sorted as text it would come before 2.
        for (double nr : {3.0, 1.0, 10.0, 2.0})
            addRow(nr, nr + 0.25);
        QVERIFY(m_db->copyTable("Koordinaten", "4711"));
        if (auftragnr != QLatin1String(schema::kDefaultJob)) // the saved copy is what prints
            QVERIFY(m_db->exec(QStringLiteral("DELETE FROM Koordinaten")));

        const Layout layout = prepare(job(auftragnr));
        QCOMPARE(columnValues(layout, "Nr"), (QStringList{"1", "2", "3", "10"}));
        QCOMPARE(columnValues(layout, "mzb"), (QStringList{"1,25", "2,25", "3,25", "10,25"}));
        // first() is the row with Nr 1, so m is 1 * 100 + 0.5 = 100.5. The values of vw and YA are
        // the same in every row that addRow writes.
        QCOMPARE(columnValues(layout, "m").first(), QStringLiteral("100,5"));
        QCOMPARE(columnValues(layout, "vw").first(), QStringLiteral("-45,5"));
        QCOMPARE(columnValues(layout, "YA").first(), QStringLiteral("1,5"));
        // first() needs an entry, so the null ZA must still give an item, only with an empty text.
        QCOMPARE(columnValues(layout, "ZA").first(), QString()); // an empty value prints nothing
    }

    // Headings with their left edge and width, and the value columns under them, in mm
    // from the left margin.
    void headingsAndColumnsOfEachReport_data() {
        QTest::addColumn<QString>("auftragnr");
        QTest::addColumn<QStringList>("headings");
        QTest::addColumn<QList<double>>("headingLefts");
        QTest::addColumn<QList<double>>("valueLefts");
        QTest::addColumn<double>("width");
        const QStringList common{"Biegung-Nr.",           "Markierung mm.",
                                 "Vorschub mm.",          "Biegewinkel in Grad",
                                 "Verdrehwinkel in Grad", "Verdrehung absolut in Grad"};
        QStringList saved = common;
        saved[2] = QStringLiteral("Vorschub  mm.");
        saved[4] = QStringLiteral("Verdrehung in Grad");
        QTest::newRow("Arbeitsblatt") << QString::fromLatin1(schema::kDefaultJob) << common
                                      << QList<double>{0, 20, 40, 60, 80, 110}
                                      << QList<double>{0, 20, 40, 60, 80, 110} << 156.0;
        QTest::newRow("DataReport1")
            << QStringLiteral("4711") << saved << QList<double>{0, 30, 50, 70, 90, 110}
            << QList<double>{0, 30, 50, 70, 90, 110} << 150.0;
    }
    void headingsAndColumnsOfEachReport() {
        QFETCH(QString, auftragnr);
        QFETCH(QStringList, headings);
        QFETCH(QList<double>, headingLefts);
        QFETCH(QList<double>, valueLefts);
        QFETCH(double, width);
        addRow(1, 10);
        QVERIFY(m_db->copyTable("Koordinaten", "4711"));
        const Layout layout = prepare(job(auftragnr));

        QVector<Item> header;
        for (const Item& item : inBand(layout, Band::PageHeader))
            if (!item.isLine && !item.text.startsWith(QLatin1String("Auftrag: "))) header << item;
        QCOMPARE(header.size(), headings.size());
        const QStringList columns{"Nr", "m", "mzb", "bw", "vw", "vwa"};
        const QVector<Item> detail = inBand(layout, Band::Detail);
        for (int i = 0; i < headings.size(); ++i) {
            QCOMPARE(header[i].text, headings[i]);
            QCOMPARE(header[i].align, report::Align::Center);
            QCOMPARE(header[i].rect.left() - kMargin, headingLefts[i]);
            const auto value = std::find_if(detail.begin(), detail.end(),
                                            [&](const Item& d) { return d.column == columns[i]; });
            QVERIFY(value != detail.end());
            QCOMPARE(value->rect.left() - kMargin, valueLefts[i]);
            QCOMPARE(value->align, report::Align::Center);
            // Centred under its heading, also where the column begins further right.
            QCOMPARE(value->rect.center().x(), header[i].rect.center().x());
        }
        // The coordinate lines are the same in both reports.
        const QStringList coordinates{"X", "Y", "Z", "XA", "YA", "ZA"};
        for (int i = 0; i < coordinates.size(); ++i) {
            const auto value = std::find_if(detail.begin(), detail.end(), [&](const Item& d) {
                return d.column == coordinates[i];
            });
            QVERIFY(value != detail.end());
            QCOMPARE(value->rect.left() - kMargin, 40.0 + 20 * (i % 3));
        }
        for (const char* caption : {"Koordinaten ink. X/Y/Z:", "Koodinaten abs. X/Y/Z:"}) {
            const Item* label = find(detail, QLatin1String(caption));
            QVERIFY(label);
            QCOMPARE(label->align, report::Align::Right);
            QCOMPARE(label->rect.right() - kMargin, 40.0);
        }
        for (const Item& item : layout.items)
            if (item.isLine) QCOMPARE(item.rect.width(), width);
    }

    // Tidy pages over a long job with the widest values a workshop meets: every text, label
    // or value, fits inside its box on every page (a word wider than its box is cut off
    // when printed), nothing leaves the report's width, and no two texts share any space.
    void textsNeitherOverflowNorOverlap_data() {
        QTest::addColumn<QString>("auftragnr");
        QTest::newRow("Arbeitsblatt") << QString::fromLatin1(schema::kDefaultJob);
        QTest::newRow("DataReport1") << QStringLiteral("4711");
    }
    void textsNeitherOverflowNorOverlap() {
        QFETCH(QString, auftragnr);
        for (int nr = 1; nr <= 60; ++nr)
            QVERIFY(m_db->exec(
                QStringLiteral("INSERT INTO Koordinaten (Nr, m, mzb, bw, vw, vwa, X, Y, Z, XA, "
                               "YA, ZA) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {nr, 12345.6, 1234.56, 179.99, -179.99, 359.99, -1234.56, -1234.56, -1234.56,
                 -12345.67, -12345.67, -12345.67}));
        QVERIFY(m_db->copyTable("Koordinaten", "4711"));
        // With the machine angle beside each bend, which must find room as well.
        workshop::WorksheetJob sheet = job(auftragnr, QStringLiteral("zweite\nZeile"));
        sheet.springback = {{90, 93.5}};
        // And the machine's feed and twist of a measured part's corrections under each.
        for (int nr = 1; nr <= 60; ++nr)
            sheet.corrections.push_back({double(nr), -1.25, -0.5});
        const Layout layout = prepare(sheet);
        QVERIFY(layout.pageCount >= 3);
        QCOMPARE(columnValues(layout, workshop::kMachineAngleColumn).size(), 60);
        const double width = auftragnr == QLatin1String("4711") ? 150 : 156;
        for (int page = 0; page < layout.pageCount; ++page) {
            QVector<Item> texts;
            for (const Item& item : layout.onPage(page))
                if (!item.isLine && !item.text.isEmpty()) texts << item;
            for (int i = 0; i < texts.size(); ++i) {
                const Item& a = texts[i];
                QVERIFY(a.rect.left() >= kMargin - 1e-9);
                QVERIFY(a.rect.right() <= kMargin + width + 1e-9);
                const double w = report::textWidth(layout.fontFamily, a.pointSize, a.bold,
                                                   a.rect.width(), a.text);
                const double h = report::textHeight(layout.fontFamily, a.pointSize, a.bold,
                                                    a.rect.width(), a.text, a.wrap);
                QVERIFY2(w <= a.rect.width() && h <= a.rect.height() + 1e-9,
                         qPrintable(QStringLiteral("page %1, %2: %3 x %4 mm in %5 x %6")
                                        .arg(page + 1)
                                        .arg(a.text)
                                        .arg(w)
                                        .arg(h)
                                        .arg(a.rect.width())
                                        .arg(a.rect.height())));
                for (int j = i + 1; j < texts.size(); ++j)
                    QVERIFY2(!a.rect.intersects(texts[j].rect),
                             qPrintable(a.text + QStringLiteral(" / ") + texts[j].text));
            }
        }
    }

    // The angle to set beside each bend with points, in the bend's own block; nothing without.
    void machineAngleBesideEachBend() {
        addRow(1, 10);
        addRow(2, 20);
        QVERIFY(m_db->exec("UPDATE Koordinaten SET bw = 45 WHERE Nr = 2"));
        QVERIFY(columnValues(prepare(job(schema::kDefaultJob)), workshop::kMachineAngleColumn)
                    .isEmpty());
        workshop::WorksheetJob sheet = job(schema::kDefaultJob);
        sheet.springback = {{90, 93}, {45, 46}};
        const Layout layout = prepare(sheet);
        QCOMPARE(columnValues(layout, workshop::kMachineAngleColumn), (QStringList{"93,26", "46"}));
        QCOMPARE(columnValues(layout, QLatin1String(schema::col::bw)),
                 (QStringList{"90,25", "45"}));
        int captions = 0;
        for (const Item& item : inBand(layout, Band::Detail))
            captions += item.text == QLatin1String("Maschine:");
        QCOMPARE(captions, 2);
    }

    // The feed and twist to set with a measured part's corrections, under each bend before its
    // warnings; a row without a correction of its own shows its table's values.
    void correctedValuesUnderEachBend() {
        addRow(1, 10);
        addRow(2, -20);
        workshop::WorksheetJob sheet = job(schema::kDefaultJob);
        sheet.corrections = {{2, 0.75, -1.5}};
        QStringList lines = columnValues(prepare(sheet), workshop::kWarningColumn);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0],
                 QStringLiteral("Maschine mit Korrektur: Vorschub 10 mm, Rotation -45,5°"));
        QVERIFY2(lines[1].startsWith(
                     QStringLiteral("Maschine mit Korrektur: Vorschub -19,25 mm, Rotation -47°\n")),
                 qPrintable(lines[1]));
        QVERIFY(lines[1].contains(bend::overlapWarning(-20.0)));
        sheet.corrections.clear();
        lines = columnValues(prepare(sheet), workshop::kWarningColumn);
        QVERIFY(!lines.join(QString()).contains(QStringLiteral("Korrektur")));
    }

    void notesOfSeveralLinesMakeTheHeaderTaller() {
        addRow(1, 10);
        // Both layouts come from the same single row and differ only in the notes, so any shift
        // between them is due to the notes.
        const Layout plain = prepare(job(schema::kDefaultJob));
        const Layout noted = prepare(
            job(schema::kDefaultJob, QStringLiteral("Rohr entgraten\nLinks beginnen\nMuster 3\n"
                                                    "Kunde ruft an, wenn fertig")));
        auto header = [](const Layout& l) { return inBand(l, Band::ReportHeader); };
        // Returns a copy, because items ends with the lambda. Like lineOf below, it dereferences
        // the search result directly and so needs the item to be in the report header.
        auto titleOf = [&](const Layout& l) {
            const auto items = header(l);
            return *std::find_if(items.begin(), items.end(), [](const Item& i) {
                return i.text.startsWith(QLatin1String("KESTRALUX *** "));
            });
        };
        auto lineOf = [&](const Layout& l) {
            const auto items = header(l);
            return *std::find_if(items.begin(), items.end(),
                                 [](const Item& i) { return i.isLine; });
        };
        // The first of the four notes lines continues the header's text and the other three add
        // height. At more than 3 mm each, that makes over 9 mm.
        const double grown = titleOf(noted).rect.height() - titleOf(plain).rect.height();
        QVERIFY2(grown > 3 * 3.0, qPrintable(QString::number(grown))); // three more lines at least
        // The line moves down by exactly the title's growth; the gap between them stays the same.
        QCOMPARE(lineOf(noted).rect.top() - lineOf(plain).rect.top(), grown);
        QVERIFY(lineOf(noted).rect.top() >= titleOf(noted).rect.bottom());
        // The page header and the first row come after the taller header.
        QCOMPARE(inBand(noted, Band::PageHeader).first().rect.top() -
                     inBand(plain, Band::PageHeader).first().rect.top(),
                 grown);
    }

    void manyRowsRunOverPagesWithHeaderAndPageNumbers() {
        // Inserted from 120 down to 1, so the ascending order expected below cannot come from the
        // order of insertion.
        for (int nr = 120; nr >= 1; --nr)
            addRow(nr, nr);
        const Layout layout = prepare(job(schema::kDefaultJob));
        QVERIFY2(layout.pageCount >= 5, qPrintable(QString::number(layout.pageCount)));

        QStringList expected;
        for (int nr = 1; nr <= 120; ++nr)
            expected << QString::number(nr);
        // Comparing the whole list finds a row that is lost, printed twice or out of place at a
        // page break.
        QCOMPARE(columnValues(layout, "Nr"), expected);

        const double pageBottom = layout.pageSize.height() - kMargin;
        // Holds a row index, not a page: the last row seen on the page before.
        int lastPageOfRow = 0;
        for (int page = 0; page < layout.pageCount; ++page) {
            const QVector<Item> head = inBand(layout, Band::PageHeader, page);
            QVERIFY(find(head, QStringLiteral("Biegung-Nr.")));
            QVERIFY(find(head, QStringLiteral("Verdrehung absolut in Grad")));
            // Becomes the lowest edge of the page header, the limit above which no row may begin.
            double headBottom = 0;
            for (const Item& item : head)
                headBottom = std::max(headBottom, item.rect.bottom());

            const QVector<Item> foot = inBand(layout, Band::PageFooter, page);
            const Item* seite = find(foot, QStringLiteral("Seite:"));
            // Pages count from 0 in the layout and from 1 in print.
            const Item* number = find(foot, QString::number(page + 1));
            QVERIFY(seite && number);
            QVERIFY(number->rect.left() >= seite->rect.right());
            QVERIFY(seite->rect.bottom() <= pageBottom + 1e-9);
            // Becomes the highest edge of the footer. It starts at the bottom margin, so the limit
            // for rows never lies below that.
            double footTop = pageBottom;
            for (const Item& item : foot)
                footTop = std::min(footTop, item.rect.top());

            // Every row on this page lies whole between the page header and footer.
            const QVector<Item> rows = inBand(layout, Band::Detail, page);
            // Besides forbidding a page without rows, this makes rows.last() below valid.
            QVERIFY(!rows.isEmpty());
            for (const Item& item : rows) {
                QVERIFY(item.rect.top() >= headBottom);
                QVERIFY(item.rect.bottom() <= footTop + 1e-9);
                QVERIFY(item.row >= lastPageOfRow);
            }
            lastPageOfRow = rows.last().row;
        }
        // No block is split: all items of a row share one page.
        QHash<int, int> pageOfRow;
        for (const Item& item : inBand(layout, Band::Detail)) {
            // For a row's first item the default is that item's own page, so the comparison passes
            // and the page is stored. If row 7 starts on page 1 and a later item of it is on page
            // 2, value gives 1 and the check fails.
            const int page = pageOfRow.value(item.row, item.page);
            QCOMPARE(item.page, page);
            pageOfRow[item.row] = page;
        }
        // The report footer comes once, on the last page.
        const QVector<Item> end = inBand(layout, Band::ReportFooter);
        // Must come before first(), which needs an item to exist.
        QCOMPARE(end.size(), 1);
        QCOMPARE(end.first().page, layout.pageCount - 1);
    }

    // The header names the length to cut the tube to, the last row's mark; every page names
    // the job above its headings. Both reach the PDF as text.
    void cutLengthInTheHeaderAndTheJobOnEveryPage_data() {
        QTest::addColumn<QString>("auftragnr");
        QTest::newRow("working table") << QString::fromLatin1(schema::kDefaultJob);
        QTest::newRow("saved job") << QStringLiteral("4711");
    }
    void cutLengthInTheHeaderAndTheJobOnEveryPage() {
        QFETCH(QString, auftragnr);
        for (int nr = 30; nr >= 1; --nr)
            addRow(nr, nr);
        if (auftragnr != QLatin1String(schema::kDefaultJob))
            QVERIFY(m_db->copyTable("Koordinaten", auftragnr));
        const Layout layout = prepare(job(auftragnr));
        QVERIFY(layout.pageCount >= 2);
        const QString cut = QString::fromUtf8("Zuschnittlänge: 3.000,5 mm"); // row 30: 3000.5
        QVERIFY(find(inBand(layout, Band::ReportHeader), cut));
        const QString named = QStringLiteral("Auftrag: ") + auftragnr;
        for (int page = 0; page < layout.pageCount; ++page)
            QVERIFY2(find(inBand(layout, Band::PageHeader, page), named), qPrintable(named));

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("blatt.pdf"));
        QString why;
        QVERIFY2(report::writePdf(layout, pdf, QStringLiteral("Arbeitsblatt"), why),
                 qPrintable(why));
        const QStringList pages =
            support::pdfText(pdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QCOMPARE(pages.size(), layout.pageCount);
        QVERIFY2(pages.first().contains(cut), qPrintable(pages.first()));
        for (const QString& text : pages)
            QVERIFY2(text.contains(named), qPrintable(text));
    }

    // The first page shows the finished tube of a 6-bend job as an image of its own, while the
    // values stay text. Read back from the PDF, the picture has the tube where the test's own
    // isometric projection of the built tube, fitted into the picture, puts it: near every bend
    // and the start, and no tube line far from the tube's axis.
    void firstPageShowsTheTubeWhereItsProjectionLies_data() {
        QTest::addColumn<QString>("auftragnr");
        QTest::newRow("working table") << QString::fromLatin1(schema::kDefaultJob);
        QTest::newRow("saved job") << QStringLiteral("4711");
    }
    void firstPageShowsTheTubeWhereItsProjectionLies() {
        QFETCH(QString, auftragnr);
        // Nr, feed, twist, bend: six bends in space and a last straight piece.
        const std::vector<std::array<double, 4>> rows = {
            {1, 200, 0, 90},   {2, 150, 90, 60},  {3, 180, -90, 45}, {4, 120, 45, 90},
            {5, 160, 120, 30}, {6, 140, -60, 75}, {7, 220, 0, 0}};
        for (const auto& r : rows)
            QVERIFY(m_db->exec(QStringLiteral("INSERT INTO Koordinaten (Nr, m, mzb, vw, bw) "
                                              "VALUES (?, ?, ?, ?, ?)"),
                               {r[0], r[0] * 100, r[1], r[2], r[3]}));
        for (int i = 0; i < 30; ++i) // enough rows for a second page
            QVERIFY(
                m_db->exec(QStringLiteral("INSERT INTO Koordinaten (Nr, m, mzb) VALUES (?, ?, ?)"),
                           {100 + i, 1000 + i, 10}));
        if (auftragnr != QLatin1String(schema::kDefaultJob))
            QVERIFY(m_db->copyTable("Koordinaten", auftragnr));
        workshop::WorksheetJob sheet = job(auftragnr);
        sheet.twistCcw = true;
        const Layout layout = prepare(sheet);
        QVERIFY(layout.pageCount >= 2);

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("blatt.pdf"));
        QString why;
        QVERIFY2(report::writePdf(layout, pdf, QStringLiteral("Arbeitsblatt"), why),
                 qPrintable(why));
        const QString text = support::pdfText(pdf);
        for (const char* value : {"Biegung-Nr.", "200", "150", "-90", "Zuschnittlänge"})
            QVERIFY2(text.contains(QString::fromUtf8(value)), value);
        const auto images = pdfImages(pdf, dir.path());
        QCOMPARE(images.size(), 1); // one picture, not a picture of each page
        QCOMPARE(images.first().first, 1);
        const QImage picture = images.first().second.convertToFormat(QImage::Format_RGB32);
        // At print resolution: 300 dots an inch over the report's width.
        QVERIFY2(std::abs(picture.width() - 156 / 25.4 * 300) < 3 ||
                     std::abs(picture.width() - 150 / 25.4 * 300) < 3,
                 qPrintable(QString::number(picture.width())));

        // The tube built as the 3D view builds it, and its axis: the centres of the rings.
        std::vector<bend::TubeRow> texts;
        for (const auto& r : rows)
            texts.push_back(bend::tubeRowOf(r[0], r[1], r[2], r[3]));
        simulation::MainValues main;
        main.r = sheet.radius.value();
        main.d = sheet.diameter.value();
        main.twistCcw = true;
        const simulation::BuiltTube tube = simulation::buildTube(texts, main);
        QCOMPARE(int(tube.rows.size()), 7);
        // Isometric: the three axes are drawn alike long.
        for (const engine::Vertex& unit :
             {engine::Vertex{1, 0, 0, 1}, engine::Vertex{0, 1, 0, 1}, engine::Vertex{0, 0, 1, 1}}) {
            const QPointF drawn = ownIsometric(unit);
            QVERIFY(std::abs(std::hypot(drawn.x(), drawn.y()) - std::sqrt(2.0 / 3)) < 1e-9);
        }
        const engine::EngineState& s = tube.state;
        const auto centre = [&](int first, int count, int stride) {
            QPointF sum;
            for (int i = 0; i < count; ++i)
                sum += ownIsometric(s.scene.object_points[first + i * stride]);
            return sum / count;
        };
        // The picture's fit: the surface (all but each piece's two axis points) centred and as
        // large as a free edge of 6 mm allows.
        double left = std::numeric_limits<double>::max(), top = left, right = -left, bottom = -left;
        for (const simulation::BuiltRow& row : tube.rows)
            for (int i = row.firstPoint + 2; i < row.firstPoint + simulation::kRowPoints; ++i) {
                const QPointF p = ownIsometric(s.scene.object_points[i]);
                left = std::min(left, p.x());
                right = std::max(right, p.x());
                top = std::min(top, p.y());
                bottom = std::max(bottom, p.y());
            }
        const double edge = 6 / 25.4 * 300;
        const double scale = std::min((picture.width() - 2 * edge) / (right - left),
                                      (picture.height() - 2 * edge) / (bottom - top));
        const QPointF middle((left + right) / 2, (top + bottom) / 2);
        const QPointF box(picture.width() / 2.0, picture.height() / 2.0);
        const auto fitted = [&](const QPointF& p) { return box + (p - middle) * scale; };
        std::vector<QPointF> axis; // each piece's two ends, then its arc's rings
        QPointF start;
        std::vector<QPointF> bends;
        for (const simulation::BuiltRow& row : tube.rows) {
            const QPointF from = fitted(centre(row.firstPoint + 3, 26, 2));
            if (axis.empty()) start = from;
            axis.push_back(from);
            axis.push_back(fitted(centre(row.firstPoint + 2, 26, 2))); // the piece's near end
            for (int ring = 0; ring < 26; ++ring)
                axis.push_back(fitted(centre(row.firstPoint + 54 + ring * 26, 26, 1)));
            if (row.bend != 0)
                bends.push_back(fitted(centre(row.firstPoint + 54 + 13 * 26, 26, 1)));
        }
        QCOMPARE(int(bends.size()), 6);
        const double tubeRadius = 0.5 * 20 * bend::kDefaultFakt * scale; // 20 mm tube
        const double near = tubeRadius + 4;

        const auto dark = [&](int x, int y) {
            const QRgb c = picture.pixel(x, y);
            return qRed(c) < 100 && qGreen(c) < 100 && qBlue(c) < 100;
        };
        bends.push_back(start);
        for (const QPointF& p : bends) {
            bool found = false;
            for (int y = int(p.y() - near); y <= int(p.y() + near) && !found; ++y)
                for (int x = int(p.x() - near); x <= int(p.x() + near) && !found; ++x)
                    found = picture.rect().contains(x, y) && dark(x, y) &&
                            std::hypot(x - p.x(), y - p.y()) <= near;
            QVERIFY2(found, qPrintable(QStringLiteral("no tube at %1, %2").arg(p.x()).arg(p.y())));
            // Each place has its mark: a red ring round it, 1.2 mm wide.
            const double ring = 1.2 / 25.4 * 300;
            int marked = 0;
            for (int a = 0; a < 360; a += 10) {
                const int x = qRound(p.x() + ring * std::cos(a * M_PI / 180));
                const int y = qRound(p.y() + ring * std::sin(a * M_PI / 180));
                for (int dy = -3; dy <= 3; ++dy)
                    for (int dx = -3; dx <= 3; ++dx)
                        if (picture.rect().contains(x + dx, y + dy) &&
                            picture.pixel(x + dx, y + dy) == workshop::kMarkInk) {
                            ++marked;
                            dy = dx = 4;
                        }
            }
            QVERIFY2(
                marked >= 30,
                qPrintable(
                    QStringLiteral("no mark at %1, %2 (%3)").arg(p.x()).arg(p.y()).arg(marked)));
        }
        int tubePixels = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                if (!dark(x, y)) continue;
                ++tubePixels;
                double closest = std::numeric_limits<double>::max();
                for (std::size_t i = 1; i < axis.size() && closest > near; ++i)
                    closest =
                        std::min(closest, distanceToSegment(QPointF(x, y), axis[i - 1], axis[i]));
                QVERIFY2(closest <= near,
                         qPrintable(QStringLiteral("tube pixel %1, %2 is %3 px off the axis")
                                        .arg(x)
                                        .arg(y)
                                        .arg(closest)));
            }
        QVERIFY(tubePixels > 1000);
    }

    // Numbers of bends close together each keep a place of their own beside their ring: no
    // text's box lies over another's (whose white ground would hide it), and each text is
    // still drawn, near its bend.
    void closeBendsKeepTheirNumbersApart_data() {
        QTest::addColumn<QList<QList<double>>>("rows"); // Nr, feed, twist, bend
        // Long legs, drawn small: the second bend, turned out of the first one's plane, lies
        // just below and left of the first, so its number's usual place is the first's.
        QTest::newRow("two close bends")
            << QList<QList<double>>{{1, 1000, 0, 90}, {2, 4, 90, 90}, {3, 1000, 0, 0}};
        QList<QList<double>> coil;
        for (int nr = 1; nr <= 16; ++nr)
            coil << QList<double>{double(nr), 5, nr == 1 ? 0.0 : 10.0, 90};
        coil << QList<double>{17, 100, 0, 0};
        QTest::newRow("coil") << coil;
    }
    void closeBendsKeepTheirNumbersApart() {
        QFETCH(QList<QList<double>>, rows);
        std::vector<bend::TubeRow> tubeRows;
        for (const QList<double>& r : rows)
            tubeRows.push_back(bend::tubeRowOf(r[0], r[1], r[2], r[3]));
        simulation::MainValues main;
        main.r = 20;
        main.d = 10;
        main.fakt = 1;
        const simulation::BuiltTube tube = simulation::buildTube(tubeRows, main);
        QVERIFY(tube.whole);
        std::vector<workshop::PictureMark> marks;
        const QImage picture = workshop::tubePicture(tube, QSizeF(150, 60), &marks);
        QVERIFY(!picture.isNull());
        QCOMPARE(int(marks.size()), int(rows.size())); // "Start" and one for each bend
        const double perMm = workshop::kPictureDpi / 25.4;
        for (std::size_t i = 0; i < marks.size(); ++i) {
            const workshop::PictureMark& m = marks[i];
            for (std::size_t j = 0; j < i; ++j)
                QVERIFY2(
                    !m.box.intersects(marks[j].box),
                    qPrintable(QStringLiteral("„%1“ lies over „%2“").arg(m.text, marks[j].text)));
            // Next to its ring: not more than a text's height beyond the ring's edge.
            const double dx = std::max({m.box.left() - m.at.x(), 0.0, m.at.x() - m.box.right()});
            const double dy = std::max({m.box.top() - m.at.y(), 0.0, m.at.y() - m.box.bottom()});
            QVERIFY2(std::hypot(dx, dy) <= m.box.height() + 2 * perMm,
                     qPrintable(QStringLiteral("„%1“ stands %2 px from its bend")
                                    .arg(m.text)
                                    .arg(std::hypot(dx, dy))));
            int ink = 0;
            for (int y = int(m.box.top()); y < int(m.box.bottom()); ++y)
                for (int x = int(m.box.left()); x < int(m.box.right()); ++x)
                    ink +=
                        picture.rect().contains(x, y) && picture.pixel(x, y) == workshop::kMarkInk;
            QVERIFY2(ink > 20, qPrintable(QStringLiteral("„%1“ is not drawn").arg(m.text)));
        }
    }

    // A tube the model cannot hold whole (more rows than it has room for, or a second row that
    // starts it anew) gets no picture rather than one of a part of it; the values stay.
    void noPictureOfAPartOfTheTube_data() {
        QTest::addColumn<QList<double>>("nrs");
        QList<double> many;
        for (int nr = 1; nr <= simulation::kMaxRows + 1; ++nr)
            many << nr;
        QTest::newRow("model full") << many;
        QTest::newRow("started anew") << QList<double>{0, 1, 2, 3};
        QTest::newRow("a coil of 200 rows") << many.mid(0, 200);
    }
    void noPictureOfAPartOfTheTube() {
        QFETCH(QList<double>, nrs);
        for (double nr : nrs)
            QVERIFY(m_db->exec(QStringLiteral("INSERT INTO Koordinaten (Nr, m, mzb, vw, bw) "
                                              "VALUES (?, ?, ?, ?, ?)"),
                               {nr, nr * 10, 10, 30, 20}));
        const Layout layout = prepare(job(QString::fromLatin1(schema::kDefaultJob)));
        int pictures = 0;
        for (const Item& item : layout.items)
            pictures += item.image.isNull() ? 0 : 1;
        const bool fits = nrs.size() <= simulation::kMaxRows && nrs.first() >= 1;
        QCOMPARE(pictures, fits ? 1 : 0);
        QCOMPARE(columnValues(layout, QLatin1String(schema::col::Nr)).size(), nrs.size());
    }

    // What cannot be read shows nothing, and the worksheet's own connection is gone after.
    void unreadableJobsGiveNoWorksheet_data() {
        QTest::addColumn<QString>("auftragnr");
        QTest::addColumn<bool>("dropDatabase");
        // No table is ever copied in this test, so job "4711" has no table to read.
        QTest::newRow("deleted job table") << QStringLiteral("4711") << false;
        // A "]" ends a table name quoted in brackets, and what follows would then be read as SQL.
        // Such a number must give no worksheet at all.
        QTest::newRow("bracket in name") << QStringLiteral("47]; DROP TABLE x") << false;
        QTest::newRow("working table, no file") << QString::fromLatin1(schema::kDefaultJob) << true;
        QTest::newRow("saved job, no file") << QStringLiteral("4711") << true;
    }
    void unreadableJobsGiveNoWorksheet() {
        QFETCH(QString, auftragnr);
        QFETCH(bool, dropDatabase);
        addRow(1, 10);
        if (dropDatabase) {
            m_db->close(); // the folder stays, the file goes
            QVERIFY(QFile::remove(m_file));
        }
        // Taken after m_db may have been closed, so the two lists differ only by what
        // prepareWorksheet leaves behind.
        const QStringList connections = QSqlDatabase::connectionNames();
        QVERIFY(!workshop::prepareWorksheet(m_file, job(auftragnr)));
        QCOMPARE(QSqlDatabase::connectionNames(), connections);
        QCOMPARE(QFile::exists(m_file), !dropDatabase); // never made by printing
    }

    // The counterpart to the failing jobs above: here a worksheet is made, and its connection must
    // go as well.
    void connectionIsReleasedAfterPrinting() {
        addRow(1, 10);
        const QStringList connections = QSqlDatabase::connectionNames();
        QVERIFY(workshop::prepareWorksheet(m_file, job(schema::kDefaultJob)));
        QCOMPARE(QSqlDatabase::connectionNames(), connections);
    }

    void pdfNameFromJobNumber_data() {
        QTest::addColumn<QString>("auftragnr");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "4711"
                               << "Arbeitsblatt 4711.pdf";
        // The leading dots are dropped, and each slash and the colon become an underscore:
        // "../a/b:c" gives "_a_b_c".
        QTest::newRow("path characters") << "../a/b:c"
                                         << "Arbeitsblatt _a_b_c.pdf";
        // A blank number is replaced by the word Arbeitsblatt, which therefore appears twice in
        // the name.
        QTest::newRow("blank") << " "
                               << "Arbeitsblatt Arbeitsblatt.pdf";
    }
    void pdfNameFromJobNumber() {
        QFETCH(QString, auftragnr);
        QFETCH(QString, name);
        QCOMPARE(workshop::suggestedPdfName(auftragnr), name);
    }
};

// The class is declared in a .cpp file, so its moc output has to be included here, after the
// class.
QTEST_MAIN(TstWorksheet)
#include "tst_worksheet.moc"
