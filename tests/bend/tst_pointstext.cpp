// Reading pasted and imported point tables: separators, number styles, headers, number
// column, line endings, and the one message for the first bad line; limits and non-text.
#include "bend/PointsText.h"
#include "platform/NumberText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

using bend::PointsRead;

namespace {
// Each row: Nr (NaN without a number column), X, Y, Z.
using Points = QList<QList<double>>;
// Stands for a point without a number, because a row of doubles has no empty slot. NaN is not
// equal to itself under ==, so rows holding it cannot be compared as whole lists.
constexpr double kNoNr = std::numeric_limits<double>::quiet_NaN();

Points pointsOf(const PointsRead& read) {
    Points points;
    for (const bend::PointLine& p : read.points)
        points << QList<double>{p.nr ? *p.nr : kNoNr, p.xyz[0], p.xyz[1], p.xyz[2]};
    return points;
}

// The points read against those expected; a missing number (NaN) only matches another.
void comparePoints(const Points& got, const Points& points) {
    // QCOMPARE leaves this function on a mismatch, so the loop never indexes past the end of the
    // expected rows. It does not stop the caller, which is why the tests call comparePoints as
    // their last step.
    QCOMPARE(got.size(), points.size());
    for (qsizetype i = 0; i < got.size(); ++i) {
        // Both sides must agree on having a number before the values are compared; the coordinates
        // after it are compared apart from this NaN slot.
        QCOMPARE(std::isnan(got[i][0]), std::isnan(points[i][0]));
        if (!std::isnan(points[i][0])) QCOMPARE(got[i][0], points[i][0]);
        QCOMPARE(got[i].mid(1), points[i].mid(1));
    }
}

// Any name but "de" gives US English. The territories are fixed too, so the decimal mark is a
// comma for one and a point for the other, whatever the machine is set to.
QLocale localeNamed(const QString& name) {
    return name == QLatin1String("de") ? QLocale(QLocale::German, QLocale::Germany)
                                       : QLocale(QLocale::English, QLocale::UnitedStates);
}
} // namespace

// The table-driven slots come in pairs: the one ending in _data supplies rows, and its partner
// runs once for each row. The messages are expected in German whatever the number locale, as the
// rows with "en" show.
class TstPointsText : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test calls this after each test function and each data row, so an English row does not
    // carry over into the slots that set no locale of their own.
    void cleanup() { num::setUserLocale(QLocale(QLocale::German, QLocale::Germany)); }

    void readsTables_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Points>("points");

        QTest::newRow("tabs, decimal comma") << "de"
                                             << "100\t0\t0\n50,5\t-2,25\t0\n"
                                             << Points{{kNoNr, 100, 0, 0}, {kNoNr, 50.5, -2.25, 0}};
        // The semicolon outranks the comma as separator: "1,5;2;3" is three cells with 1.5 first,
        // not four cells.
        QTest::newRow("semicolons, comma decides the decimal")
            << "de"
            << "1,5;2;3" << Points{{kNoNr, 1.5, 2, 3}};
        // With commas as the only separator the point must be the decimal mark, even for a German
        // user; 7e2 reads as 700.
        QTest::newRow("commas separate, numbers take the point")
            << "de"
            << "1,2,3\n4.5,-6,7e2\n"
            << Points{{kNoNr, 1, 2, 3}, {kNoNr, 4.5, -6, 700}};
        QTest::newRow("decimal points in a German tab text")
            << "de"
            << "1.5\t2\t.25" << Points{{kNoNr, 1.5, 2, 0.25}};
        QTest::newRow("English tabs") << "en"
                                      << "1.5\t2\t3" << Points{{kNoNr, 1.5, 2, 3}};
        QTest::newRow("English semicolons with header")
            << "en"
            << "X;Y;Z\n-0.5;2;3" << Points{{kNoNr, -0.5, 2, 3}};
        // A fourth column in front is taken as the point's number. Header cells may carry a unit,
        // and the decimal comma in 6,5 alone settles the style.
        QTest::newRow("header, number column, CRLF")
            << "de"
            << "Nr;X [mm];Y;Z\r\n10;1;2;3\r\n20;4;5;6,5\r\n"
            << Points{{10, 1, 2, 3}, {20, 4, 5, 6.5}};
        // Lines of blanks and lines of separators alone are skipped, not reported as empty cells.
        // The mark at the start must not become part of a cell.
        QTest::newRow("byte order mark, blank lines, CR alone")
            << "de" << QString(QChar(0xFEFF)) + "\r\n\r1;2;3\r  \r;;\r4;5;6\r"
            << Points{{kNoNr, 1, 2, 3}, {kNoNr, 4, 5, 6}};
        // The two empty cells after 3 are dropped, leaving three columns. An empty cell between
        // others is an error instead, see "empty cell" below.
        QTest::newRow("quoted cells, trailing separators") << "de"
                                                           << "\"1,5\"; \"2\" ;3;;\n"
                                                           << Points{{kNoNr, 1.5, 2, 3}};
        // One digit after the comma cannot be a group of thousands, so 2,5 is a decimal whatever
        // the locale says.
        QTest::newRow("a decimal comma decides in an English locale too")
            << "en"
            << "1\t2,5\t3" << Points{{kNoNr, 1, 2.5, 3}};
        // A run of blanks counts as one separator and leading blanks make no cell; otherwise the
        // first line would have empty columns.
        QTest::newRow("blanks separate when nothing else does")
            << "en"
            << "  1  2 3\n4 5 6" << Points{{kNoNr, 1, 2, 3}, {kNoNr, 4, 5, 6}};
    }

    void readsTables() {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(Points, points);
        num::setUserLocale(localeNamed(locale));

        const PointsRead read = bend::readPointsText(text);
        // The error is compared first, so a table that is refused shows its message instead of a
        // bare difference in size.
        QCOMPARE(read.error, QString());
        comparePoints(pointsOf(read), points);
    }

    void namesTheFirstBadLine_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");

        QTest::newRow("text in a number column, lines counted as shown")
            << "de"
            << "X;Y;Z\n1;2;3\n\n4;abc;6\n7;xyz;9"
            << "Zeile 4, Spalte 2: „abc“ ist keine Zahl.";
        QTest::newRow("CRLF counts once") << "de"
                                          << "1;2;3\r\n4;5;6\r\n7;8;z\r\n"
                                          << "Zeile 3, Spalte 3: „z“ ist keine Zahl.";
        QTest::newRow("too few columns in the first point line")
            << "de"
            << "Nr;X\n1;2\n"
            << "Zeile 2: 2 Spalten gefunden, erwartet werden 3 (X, Y, Z) oder 4 (Nr, X, Y, Z).";
        // The first point line fixes the width: three columns would be fine alone, but not after a
        // line of four.
        QTest::newRow("a line unlike the first")
            << "de"
            << "1;2;3;4\n5;6;7\n"
            << "Zeile 2: 3 Spalten gefunden, erwartet werden 4 (Nr, X, Y, Z) wie in Zeile 1.";
        QTest::newRow("one column") << "en"
                                    << "1\n"
                                    << "Zeile 1: 1 Spalte gefunden, erwartet werden "
                                       "3 (X, Y, Z) oder 4 (Nr, X, Y, Z).";
        // Taking this line for a header would drop the first point without a word, so a line with
        // numbers beside the faulty cell must be reported.
        QTest::newRow("a mistyped first point is no header")
            << "de"
            << "1;2;3x\n4;5;6"
            << "Zeile 1, Spalte 3: „3x“ ist keine Zahl.";
        QTest::newRow("empty cell") << "de"
                                    << "1;;3"
                                    << "Zeile 1, Spalte 2: leer, erwartet wird eine Zahl.";
        // 1,5 makes the comma decimal, and a point could then only group thousands. 1.25 has two
        // digits after it, so it fits neither reading.
        QTest::newRow("decimal point among decimal commas")
            << "de"
            << "1,5;2;3\n1.25;2;3"
            << "Zeile 2, Spalte 1: „1.25“ ist keine Zahl (die übrigen Zahlen haben ein "
               "Dezimalkomma).";
        // 2.000 on the same line is a proper group and passes; only 1.50 is at fault.
        QTest::newRow("thousands point not between groups of three")
            << "de"
            << "1,5;2;3\n1.50;2.000;3"
            << "Zeile 2, Spalte 1: „1.50“ ist keine Zahl (die übrigen Zahlen haben ein "
               "Dezimalkomma).";
        // The quotes keep 2,5 together as one cell. Since commas separate here, a comma inside a
        // number could only group thousands, which one digit after it rules out.
        QTest::newRow("decimal comma between comma separators")
            << "en"
            << "1,\"2,5\",3"
            << "Zeile 1, Spalte 2: „2,5“ ist keine Zahl (bei Komma als Trennzeichen gilt der "
               "Dezimalpunkt).";
        // Copied raw, U+202E would reverse the display of the rest of the message, so it is
        // expected as a written escape.
        QTest::newRow("a right-to-left override in a cell is shown, not obeyed")
            << "de" << QStringLiteral("1;2;ab\u202Ecd")
            << "Zeile 1, Spalte 3: „ab\\u202Ecd“ ist keine Zahl.";
        // 1e999 is beyond the range of a double and must not come through as infinity.
        QTest::newRow("out of range") << "en"
                                      << "1e999;2;3"
                                      << "Zeile 1, Spalte 1: „1e999“ ist keine Zahl.";
        // The cell has 26 letters; the message keeps 24 and adds an ellipsis.
        QTest::newRow("long cell shortened")
            << "de"
            << "1;2;abcdefghijklmnopqrstuvwxyz"
            << "Zeile 1, Spalte 3: „abcdefghijklmnopqrstuvwx…“ ist keine Zahl.";
        QTest::newRow("header only")
            << "de"
            << "X;Y;Z\n\n"
            << "Keine Punkte gefunden: unter der Kopfzeile steht keine Zeile mit X, Y, Z oder Nr, "
               "X, Y, Z.";
        QTest::newRow("header only, without a line end")
            << "de"
            << "X;Y;Z"
            << "Keine Punkte gefunden: unter der Kopfzeile steht keine Zeile mit X, Y, Z oder Nr, "
               "X, Y, Z.";
        QTest::newRow("nothing")
            << "de"
            << " \n\t\n"
            << "Keine Punkte gefunden: erwartet werden Zeilen mit X, Y, Z oder Nr, X, Y, Z.";
        // The message names the line but no column, and comes in place of "ist keine Zahl" for the
        // cell.
        QTest::newRow("control characters")
            << "de" << QString("1;2;3\n4;5") + QChar(1) + ";6"
            << "Zeile 2 enthält Steuerzeichen: das ist keine Textdatei mit Punkten.";
    }

    void namesTheFirstBadLine() {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(QString, error);
        num::setUserLocale(localeNamed(locale));

        const PointsRead read = bend::readPointsText(text);
        QCOMPARE(read.error, error);
        // One bad line voids the whole text: the good lines before it must not be handed over
        // either.
        QVERIFY(read.points.empty());
    }

    // One style for the whole text, decided from all its numbers; a text that reads two ways
    // is reported (with its first such number) until a style is given.
    void numberStyles_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("given"); // -1: none, else a bend::NumberStyle
        QTest::addColumn<Points>("points");
        QTest::addColumn<int>("style");         // the style read in
        QTest::addColumn<QString>("ambiguous"); // the number reported, else empty

        // Works as a marker only while no NumberStyle has a negative value, since numberStyles()
        // tests for given < 0.
        const int none = -1;
        const int comma = int(bend::NumberStyle::DecimalComma);
        const int point = int(bend::NumberStyle::DecimalPoint);
        // Each point here has exactly three digits after it, so 1.500 is 1500 or 1.5. The rows
        // below read this text once without a style and once with each answer.
        const QString twoWays = QStringLiteral("Nr;X;Y;Z\n1;1.500;0;0\n2;-2.250;1;0\n");

        // 1.500.000 can only be grouped, and that settles 1.500 on the next line as 1500.
        QTest::newRow("German grouping: several points in a number")
            << "en"
            << "1;1.500.000;0;0\n2;1.500;0;0" << none << Points{{1, 1500000, 0, 0}, {2, 1500, 0, 0}}
            << comma << "";
        // The deciding 2,5 stands below the number it decides, so no value can be fixed until the
        // whole text has been looked at.
        QTest::newRow("German grouping: a decimal comma anywhere")
            << "en"
            << "1.500\t0\t0\n2,5\t0\t0" << none << Points{{kNoNr, 1500, 0, 0}, {kNoNr, 2.5, 0, 0}}
            << comma << "";
        QTest::newRow("German grouping with decimals")
            << "de"
            << "1.234,5;-1.000;0" << none << Points{{kNoNr, 1234.5, -1000, 0}} << comma << "";
        QTest::newRow("English decimal point")
            << "de"
            << "1.5;2.25;.5" << none << Points{{kNoNr, 1.5, 2.25, 0.5}} << point << "";
        QTest::newRow("English grouping with decimals")
            << "de"
            << "1,500.5\t1,000,000\t0" << none << Points{{kNoNr, 1500.5, 1e6, 0}} << point << "";
        // 2.25 cannot be grouped, so 1.500 becomes 1.5 and 3.000 becomes 3.
        QTest::newRow("mixed: one point before two decimals makes every point decimal")
            << "de"
            << "1.500;2.25;0\n3.000;0;0" << none << Points{{kNoNr, 1.5, 2.25, 0}, {kNoNr, 3, 0, 0}}
            << point << "";
        // A group of thousands does not follow a lone 0 or four digits, so 0.500 and 1234.567 each
        // rule out grouping, and 1.500 follows them.
        QTest::newRow("mixed: a point after a 0 or four digits is decimal")
            << "de"
            << "0.500;1.500;0\n1234.567;0;0" << none
            << Points{{kNoNr, 0.5, 1.5, 0}, {kNoNr, 1234.567, 0, 0}} << point << "";
        // The style in the two ambiguous rows is a filler: numberStyles() returns before comparing
        // it.
        QTest::newRow("ambiguous: every point before three digits, no comma")
            << "de" << twoWays << none << Points{} << comma << "1.500";
        QTest::newRow("ambiguous in an English locale too")
            << "en"
            << "1.500 0 0" << none << Points{} << comma << "1.500";
        QTest::newRow("answered: thousands")
            << "de" << twoWays << comma << Points{{1, 1500, 0, 0}, {2, -2250, 1, 0}} << comma << "";
        QTest::newRow("answered: decimals")
            << "de" << twoWays << point << Points{{1, 1.5, 0, 0}, {2, -2.25, 1, 0}} << point << "";
        // Both marks stand before three digits, so the text alone proves nothing. The German
        // reading gives 1.5 and 1500; the English row below swaps the two.
        QTest::newRow("the user's locale decides a comma that reads two ways: German")
            << "de"
            << "1,500;1.500;0" << none << Points{{kNoNr, 1.5, 1500, 0}} << comma << "";
        QTest::newRow("the user's locale decides a comma that reads two ways: English")
            << "en"
            << "1,500\t1.500\t0" << none << Points{{kNoNr, 1500, 1.5, 0}} << point << "";
        QTest::newRow("the user's locale where no number has a mark")
            << "en"
            << "1;2;3" << none << Points{{kNoNr, 1, 2, 3}} << point << "";
        // Separating commas leave the point as decimal mark, so 1.500 is 1.5 without a question.
        // The quoted 1,250 is one cell and reads as grouped, 1250.
        QTest::newRow("commas separate: the point is decimal, never asked")
            << "de"
            << "1.500,0,0\n\"1,250\",0,0" << none << Points{{kNoNr, 1.5, 0, 0}, {kNoNr, 1250, 0, 0}}
            << point << "";
    }

    void numberStyles() {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(int, given);
        QFETCH(Points, points);
        QFETCH(int, style);
        QFETCH(QString, ambiguous);
        num::setUserLocale(localeNamed(locale));

        const std::optional<bend::NumberStyle> givenStyle =
            given < 0 ? std::nullopt : std::optional(bend::NumberStyle(given));
        const PointsRead read = bend::readPointsText(text, {}, givenStyle);
        QCOMPARE(read.error, QString());
        QCOMPARE(read.ambiguous.has_value(), !ambiguous.isEmpty());
        // A text that reads two ways is not ok() although its error is empty, so a caller testing
        // only the error would take it for an empty table.
        QCOMPARE(read.ok(), ambiguous.isEmpty());
        if (read.ambiguous) {
            QCOMPARE(read.ambiguous->text, ambiguous);
            QVERIFY(read.points.empty());
            return;
        }
        QCOMPARE(int(read.style), style);
        comparePoints(pointsOf(read), points);
    }

    // The first number that reads two ways is the one reported, with its line and both values.
    void ambiguousNumberReported() {
        const PointsRead read =
            bend::readPointsText(QStringLiteral("X;Y;Z\r\n\r\n0;0;0\r\n1.000;0;0\r\n"
                                                "2;-3.250;0\r\n"));
        QVERIFY(read.ambiguous);
        QCOMPARE(read.ambiguous->text, QStringLiteral("1.000"));
        QCOMPARE(read.ambiguous->line, 4);
        QCOMPARE(read.ambiguous->thousands, 1000.0);
        QCOMPARE(read.ambiguous->decimals, 1.0);
        QCOMPARE(read.error, QString());

        // A bad line is named before any question.
        QCOMPARE(bend::readPointsText(QStringLiteral("1.000;0;0\n2;x;0")).error,
                 QStringLiteral("Zeile 2, Spalte 2: „x“ ist keine Zahl."));
    }

    // Files a German spreadsheet really saved (LibreOffice, see data/make_spreadsheet_csv.py):
    // "#.##0" reads two ways, "#.##0,00" is German by its commas.
    void spreadsheetFiles() {
        // The folder comes from the environment the test is started with; unset, the path is empty
        // and QDir points at the working directory.
        const QDir data(qEnvironmentVariable("TORVELIN_TEST_DATA"));
        const std::optional<bend::PointTitles> titles = bend::gridPointTitles(false);

        const QString whole = data.filePath(QStringLiteral("tabelle_tausender.csv"));
        PointsRead read = bend::readPointsFile(whole, titles);
        QVERIFY2(read.ambiguous, qPrintable(read.error));
        QCOMPARE(read.ambiguous->text, QStringLiteral("1.500"));
        // The question came without points, so the answer is given by reading the same file again
        // with a style.
        read = bend::readPointsFile(whole, titles, bend::NumberStyle::DecimalComma);
        QCOMPARE(read.error, QString());
        QCOMPARE(pointsOf(read), (Points{{1, 0, 0, 0},
                                         {2, 1500, 0, 0},
                                         {3, 1500, 1250, 0},
                                         {4, 1500, 1250, -2000},
                                         {5, 3001, 1250, -2000}}));

        read = bend::readPointsFile(data.filePath(QStringLiteral("tabelle_tausender_komma.csv")),
                                    titles);
        QCOMPARE(read.error, QString());
        QCOMPARE(read.style, bend::NumberStyle::DecimalComma);
        // The last point keeps 3000.5 and 1250.25 here; the format without decimals left 3001 and
        // 1250 in the other file.
        QCOMPARE(pointsOf(read), (Points{{1, 0, 0, 0},
                                         {2, 1500, 0, 0},
                                         {3, 1500, 1250, 0},
                                         {4, 1500, 1250, -2000},
                                         {5, 3000.5, 1250.25, -2000}}));
    }

    // A wider table whose header names the coordinates, such as the exported bending table.
    void picksNamedColumns() {
        const bend::PointTitles titles{
            "Nr", {QStringLiteral("X abs."), QStringLiteral("Y abs."), QStringLiteral("Z abs.")}};
        // The header writes "x ABS." where the titles say "X abs.", so case must not matter.
        // Columns 1, 6, 7 and 8 are picked, and the empty Markierung in the second row does no
        // harm because it is not among them.
        const QString text = QStringLiteral("Nr;Markierung;X inkr.;Y inkr.;Z inkr.;x ABS.;Y abs.;"
                                            "Z abs.\r\n1;50;100;0;0;100;0;0,5\r\n2;;0;100;0;"
                                            "100;100;1\r\n");
        PointsRead read = bend::readPointsText(text, titles);
        QCOMPARE(read.error, QString());
        QCOMPARE(pointsOf(read), (Points{{1, 100, 0, 0.5}, {2, 100, 100, 1}}));

        // A missing last field is an empty one, named by its column.
        read = bend::readPointsText(QString(text).replace(";1\r\n", ";\r\n"), titles);
        // The column is counted in the whole table, not among the picked ones. The trailing
        // separator is not dropped here, since the header gives that column a meaning.
        QCOMPARE(read.error, QStringLiteral("Zeile 3, Spalte 8: leer, erwartet wird eine Zahl."));

        // Without every title the shape rule holds.
        read = bend::readPointsText(text, bend::PointTitles{"Nr", {"X", "Y", "Z"}});
        // This header has no column titled plain X, Y or Z, so the table is judged by its width,
        // and eight columns fit neither form.
        QCOMPARE(read.error, QStringLiteral("Zeile 2: 8 Spalten gefunden, erwartet werden 3 (X, Y, "
                                            "Z) oder 4 (Nr, X, Y, Z)."));
    }

    // The limit is on point lines; a long text is refused where the limit is passed.
    void tooManyPointsRefused() {
        QString text = QStringLiteral("Nr;X;Y;Z\n");
        for (int i = 1; i <= 100000; ++i)
            text += QStringLiteral("%1;1;2;3\n").arg(i);
        const PointsRead read = bend::readPointsText(text);
        QCOMPARE(read.error, QStringLiteral("Zeile 10002: mehr als 10000 Punkte; so viele Punkte "
                                            "werden nicht übernommen."));
        QVERIFY(read.points.empty());

        // Cuts just before point 10001 and keeps the line end of point 10000: exactly the limit,
        // which must still be accepted.
        text.truncate(text.indexOf(QStringLiteral("\n10001;")) + 1);
        QCOMPARE(bend::readPointsText(text).points.size(), size_t(10000));
    }

    void files() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Gives the path of the written file, or an empty string if writing failed, which then
        // shows up as a reading error. The QFile closes on return, so the bytes are on file before
        // the reader opens it.
        const auto write = [&](const char* name, const QByteArray& bytes) {
            QFile file(dir.filePath(QLatin1String(name)));
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                return QString();
            return file.fileName();
        };

        // A spreadsheet's export: Latin-1 header, CRLF.
        PointsRead read = bend::readPointsFile(write("alt.csv", "Nr;X;Y;H\xf6he\r\n1;2,5;3;4\r\n"));
        // The lone byte F6 before "h" is not valid UTF-8, so the header is readable only as
        // Latin-1. "Höhe" in place of Z also shows that header words are free when no titles are
        // given.
        QCOMPARE(read.error, QString());
        QCOMPARE(pointsOf(read), (Points{{1, 2.5, 3, 4}}));

        // UTF-8 with byte order mark.
        read = bend::readPointsFile(write("utf8.csv", "\xEF\xBB\xBFX;Y;H\xC3\xB6he\n1;2;3\n"));
        QCOMPARE(read.error, QString());
        QCOMPARE(read.points.size(), size_t(1));

        // UTF-16 with byte order mark, as a spreadsheet's "Unicode text".
        const QString utf16Text = QStringLiteral("X\tY\tZ\r\n7\t8\t9\r\n");
        QByteArray utf16("\xFF\xFE", 2);
        // utf16() yields code units in the machine's own byte order, two bytes each; the mark FF
        // FE matches that on a little-endian machine.
        utf16.append(reinterpret_cast<const char*>(utf16Text.utf16()), utf16Text.size() * 2);
        read = bend::readPointsFile(write("unicode.txt", utf16));
        QCOMPARE(read.error, QString());
        QCOMPARE(read.points.size(), size_t(1));
        QCOMPARE(read.points[0].xyz[2], 9.0);

        QByteArray garbage(4096, '\0');
        // 7919 is odd, so every 256 steps run through all byte values once, zero included.
        for (int i = 0; i < garbage.size(); ++i)
            garbage[i] = char((i * 7919) % 256);
        QCOMPARE(bend::readPointsFile(write("bild.csv", garbage)).error,
                 QStringLiteral("Die Datei ist keine Textdatei."));
        // Without zero bytes the same data gets past the check for text and has to be caught by
        // its control characters.
        garbage.replace('\0', '\x01');
        QVERIFY(bend::readPointsFile(write("bild2.csv", garbage))
                    .error.contains(QStringLiteral("Steuerzeichen")));

        // Ends at most one line above the limit. Each line is a good point and there are far more
        // than 10000, so the message also shows that size is judged before the number of points.
        QByteArray big;
        while (big.size() <= bend::kMaxPointsBytes)
            big += "1;2;3\n";
        QCOMPARE(bend::readPointsFile(write("gross.csv", big)).error,
                 QStringLiteral("Die Datei „gross.csv“ ist zu groß für eine Punkttabelle (mehr als "
                                "4 MB)."));

        // This name was never written, so the file cannot be opened; the message gives the bare
        // file name without its folder.
        QCOMPARE(bend::readPointsFile(dir.filePath("fehlt.csv")).error,
                 QStringLiteral("Die Datei „fehlt.csv“ lässt sich nicht lesen."));
    }
};

// Runs with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TstPointsText)
#include "tst_pointstext.moc"
