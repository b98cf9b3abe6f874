// The banded-report layer on its own: placeholders, growing labels, page flow limits.
#include "platform/NumberText.h"
#include "platform/report/Layout.h"

#include <QTest>

using namespace report;

namespace {

// A small report on a page with room for four 20 mm rows between header and footer.
Definition smallReport() {
    // Heights in mm: 120 less two margins of 10, the header's 10 and the footer's 10 leaves 80 for
    // rows, from y = 20 to y = 100. The tests below work out their page breaks and the footer's
    // place from these numbers, so changing one here shifts their expected values.
    Definition d;
    d.title = QStringLiteral("Titel");
    d.pageSize = QSizeF(100, 120);
    d.margins = QMarginsF(10, 10, 10, 10);
    d.width = 80;
    d.fontFamily = QStringLiteral("DejaVu Sans");
    d.pointSize = 9;
    d.pageHeader.height = 10;
    d.pageHeader.elements = {label(QRectF(0, 0, 80, 5), QStringLiteral("Kopf"))};
    d.detail.height = 20;
    d.detail.elements = {field(QRectF(0, 0, 20, 5), QStringLiteral("nr"))};
    d.pageFooter.height = 10;
    d.pageFooter.elements = {label(QRectF(0, 0, 80, 5), QStringLiteral("Seite %p"))};
    return d;
}

// The rows are numbered from 1; a count of 0 gives a source that still names its column but holds
// no rows.
RowSource rows(int count) {
    RowSource source;
    source.columns = {QStringLiteral("NR")};
    for (int i = 1; i <= count; ++i)
        source.rows.push_back({i});
    return source;
}

// Keeps the order of layout.items, which lets the tests pick an item by index: by element within a
// section, by page for headers and footers.
QVector<Item> inBand(const Layout& layout, Band band) {
    QVector<Item> out;
    for (const Item& item : layout.items)
        if (item.band == band) out << item;
    return out;
}

} // namespace

// QTest calls a slot ending in _data first and then runs its partner once per row, with QFETCH
// reading the columns by name.
class TstReport : public QObject {
    Q_OBJECT

  private slots:
    // The date is expected as 24.12.26, which depends on the locale, so it is set before the first
    // test runs.
    void initTestCase() { num::setUserLocale(QLocale(QLocale::German, QLocale::Germany)); }

    void placeholdersAreFilledOnce_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("page2");
        QTest::newRow("title") << "Info: %i"
                               << "4711"
                               << "Info: 4711";
        QTest::newRow("date and page") << "%d / %p"
                                       << ""
                                       << "24.12.26 / 2";
        // The title's own %p and %d must come out untouched. Replacing one placeholder after the
        // other over the whole text would turn this into "502 24.12.26" on page 2.
        QTest::newRow("title holding a placeholder") << "%i"
                                                     << "50%p %d"
                                                     << "50%p %d";
        QTest::newRow("lone and unknown percent") << "100% %x %"
                                                  << ""
                                                  << "100% %x %";
    }
    void placeholdersAreFilledOnce() {
        QFETCH(QString, text);
        QFETCH(QString, title);
        QFETCH(QString, page2);
        Definition d = smallReport();
        d.title = title;
        d.pageHeader.elements = {label(QRectF(0, 0, 80, 5), text)};
        // Five rows of 20 mm need 100 mm where 80 are free, so the fifth opens a second page and
        // %p has something other than 1 to show.
        const Layout layout = layOut(d, rows(5), {QDate(2026, 12, 24)});
        QCOMPARE(layout.pageCount, 2);
        const QVector<Item> heads = inBand(layout, Band::PageHeader);
        QCOMPARE(heads.size(), 2);
        // Item pages count from 0 while %p prints from 1, so the header expected to read 2 sits on
        // page 1.
        QCOMPARE(heads[1].page, 1);
        QCOMPARE(heads[1].text, page2);
    }

    // A growing label pushes down what lies below it in its section, and the sections
    // after it; what stands beside it stays.
    void growingLabelPushesOnlyWhatLiesBelow() {
        Definition d = smallReport();
        d.reportHeader.height = 12;
        Element notes = label(QRectF(20, 0, 60, 5), QStringLiteral("a\nb\nc\nd"));
        notes.grows = true;
        d.reportHeader.elements = {label(QRectF(0, 0, 20, 5), QStringLiteral("Info:")), notes,
                                   line(8), label(QRectF(0, 9, 80, 3), QStringLiteral("unten"))};
        // The same definition with one line of notes instead of four. The label may still grow
        // here, so the two layouts differ by the extra text alone.
        const Layout plain = [&] {
            Definition p = d;
            p.reportHeader.elements[1].text = QStringLiteral("a");
            return layOut(p, rows(1));
        }();
        const Layout grown = layOut(d, rows(1));
        const QVector<Item> a = inBand(plain, Band::ReportHeader);
        const QVector<Item> b = inBand(grown, Band::ReportHeader);
        // Index 1 is the notes label, as in the element list above. 9 pt is about 3.2 mm, so three
        // lines come to some 9.5 mm even without line spacing, just over the bound of 9.
        const double extra = b[1].rect.height() - a[1].rect.height();
        QVERIFY2(extra > 9, qPrintable(QString::number(extra))); // three more lines of 9 pt
        QCOMPARE(b[0].rect, a[0].rect);                          // beside it
        QCOMPARE(b[2].rect.top() - a[2].rect.top(), extra);      // the line below
        QCOMPARE(b[3].rect.top() - a[3].rect.top(), extra);
        // On the first page the page header comes after the report header, so it moves down by the
        // same amount, and the row after it too.
        QCOMPARE(inBand(grown, Band::PageHeader)[0].rect.top() -
                     inBand(plain, Band::PageHeader)[0].rect.top(),
                 extra);
        QCOMPARE(inBand(grown, Band::Detail)[0].rect.top() -
                     inBand(plain, Band::Detail)[0].rect.top(),
                 extra);
    }

    // Endless notes take at most one page; the page header, a row and the footer still
    // find their places, and the layout ends.
    void growingLabelIsHeldToOnePage() {
        Definition d = smallReport();
        d.reportHeader.height = 5;
        Element notes = label(QRectF(0, 0, 80, 5), QStringLiteral("Zeile\n").repeated(500));
        notes.grows = true;
        d.reportHeader.elements = {notes};
        const Layout layout = layOut(d, rows(2));
        // Page height less the bottom margin and the footer's own height: 100.
        const double footerTop = 120 - 10 - 10;
        for (const Item& item : layout.items) {
            // The top margin holds for all items, the footer's included.
            QVERIFY(item.rect.top() >= 10);
            // The tiny allowance absorbs rounding in the summed heights.
            if (item.band != Band::PageFooter) QVERIFY(item.rect.bottom() <= footerTop + 1e-9);
        }
        QCOMPARE(inBand(layout, Band::PageHeader).size(), layout.pageCount);
        QCOMPARE(inBand(layout, Band::Detail).size(), 2);
        // One page for the notes and one for both rows would do, as 40 mm fit into 80; the bound
        // leaves one page to spare.
        QVERIFY(layout.pageCount <= 3);
    }

    // Rows flow over pages, a block too tall for any page gets one of its own, and an
    // empty source still makes a page with its header and footer.
    void pageFlow_data() {
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<double>("detailHeight");
        QTest::addColumn<QList<int>>("pageOfRow");
        QTest::addColumn<int>("pages");
        // Three rows take 75 of the 80 mm; a fourth would need 100.
        QTest::newRow("three fit, the fourth breaks") << 4 << 25.0 << QList<int>{0, 0, 0, 1} << 2;
        // 4 x 20 is exactly 80, so a row that ends right at the footer's top must not break.
        QTest::newRow("exactly full") << 4 << 20.0 << QList<int>{0, 0, 0, 0} << 1;
        // The first tall row stays on page 0: a break before it would gain no room and leave an
        // empty page.
        QTest::newRow("taller than a page") << 2 << 150.0 << QList<int>{0, 1} << 2;
        QTest::newRow("no rows") << 0 << 20.0 << QList<int>{} << 1;
    }
    void pageFlow() {
        QFETCH(int, rowCount);
        QFETCH(double, detailHeight);
        QFETCH(QList<int>, pageOfRow);
        QFETCH(int, pages);
        Definition d = smallReport();
        d.detail.height = detailHeight;
        const Layout layout = layOut(d, rows(rowCount));
        QCOMPARE(layout.pageCount, pages);
        QList<int> placed;
        for (const Item& item : inBand(layout, Band::Detail))
            placed << item.page;
        // Comparing the whole list also catches a row that is lost, doubled or out of order.
        QCOMPARE(placed, pageOfRow);
        const QVector<Item> footers = inBand(layout, Band::PageFooter);
        // A failed compare leaves the test, so the indexing below stays in range.
        QCOMPARE(footers.size(), pages);
        for (int p = 0; p < pages; ++p) {
            QCOMPARE(footers[p].text, QStringLiteral("Seite %1").arg(p + 1));
            QCOMPARE(footers[p].rect.top(), 100.0); // at the bottom margin, not after the rows
        }
    }
};

QTEST_MAIN(TstReport)
#include "tst_report.moc"
