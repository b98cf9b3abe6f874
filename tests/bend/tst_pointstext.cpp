// Reading pasted and imported point tables: separators, decimal styles, headers, number
// column, line endings, and the one message for the first bad line; limits and non-text.
#include "bend/PointsText.h"
#include "platform/NumberText.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

using bend::PointsRead;

namespace {
// Each row: Nr (NaN without a number column), X, Y, Z.
using Points = QList<QList<double>>;
constexpr double kNoNr = std::numeric_limits<double>::quiet_NaN();

Points pointsOf(const PointsRead& read) {
    Points points;
    for (const bend::PointLine& p : read.points)
        points << QList<double>{p.nr ? *p.nr : kNoNr, p.xyz[0], p.xyz[1], p.xyz[2]};
    return points;
}

QLocale localeNamed(const QString& name) {
    return name == QLatin1String("de") ? QLocale(QLocale::German, QLocale::Germany)
                                       : QLocale(QLocale::English, QLocale::UnitedStates);
}
} // namespace

class TstPointsText : public QObject {
    Q_OBJECT

  private slots:
    void cleanup() { num::setUserLocale(QLocale(QLocale::German, QLocale::Germany)); }

    void readsTables_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Points>("points");

        QTest::newRow("tabs, decimal comma") << "de"
                                             << "100\t0\t0\n50,5\t-2,25\t0\n"
                                             << Points{{kNoNr, 100, 0, 0}, {kNoNr, 50.5, -2.25, 0}};
        QTest::newRow("semicolons, comma decides the decimal")
            << "de"
            << "1,5;2;3" << Points{{kNoNr, 1.5, 2, 3}};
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
        QTest::newRow("header, number column, CRLF")
            << "de"
            << "Nr;X [mm];Y;Z\r\n10;1;2;3\r\n20;4;5;6,5\r\n"
            << Points{{10, 1, 2, 3}, {20, 4, 5, 6.5}};
        QTest::newRow("byte order mark, blank lines, CR alone")
            << "de" << QString(QChar(0xFEFF)) + "\r\n\r1;2;3\r  \r;;\r4;5;6\r"
            << Points{{kNoNr, 1, 2, 3}, {kNoNr, 4, 5, 6}};
        QTest::newRow("quoted cells, trailing separators") << "de"
                                                           << "\"1,5\"; \"2\" ;3;;\n"
                                                           << Points{{kNoNr, 1.5, 2, 3}};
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
        QCOMPARE(read.error, QString());
        const Points got = pointsOf(read);
        QCOMPARE(got.size(), points.size());
        for (qsizetype i = 0; i < got.size(); ++i) {
            QCOMPARE(std::isnan(got[i][0]), std::isnan(points[i][0]));
            if (!std::isnan(points[i][0])) QCOMPARE(got[i][0], points[i][0]);
            QCOMPARE(got[i].mid(1), points[i].mid(1));
        }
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
        QTest::newRow("a line unlike the first")
            << "de"
            << "1;2;3;4\n5;6;7\n"
            << "Zeile 2: 3 Spalten gefunden, erwartet werden 4 (Nr, X, Y, Z) wie in Zeile 1.";
        QTest::newRow("one column") << "en"
                                    << "1\n"
                                    << "Zeile 1: 1 Spalte gefunden, erwartet werden "
                                       "3 (X, Y, Z) oder 4 (Nr, X, Y, Z).";
        QTest::newRow("a mistyped first point is no header")
            << "de"
            << "1;2;3x\n4;5;6"
            << "Zeile 1, Spalte 3: „3x“ ist keine Zahl.";
        QTest::newRow("empty cell") << "de"
                                    << "1;;3"
                                    << "Zeile 1, Spalte 2: leer, erwartet wird eine Zahl.";
        QTest::newRow("decimal point among decimal commas")
            << "de"
            << "1,5;2;3\n1.000;2;3"
            << "Zeile 2, Spalte 1: „1.000“ ist keine Zahl (die übrigen Zahlen haben ein "
               "Dezimalkomma).";
        QTest::newRow("decimal comma in an English text")
            << "en"
            << "1\t2,5\t3"
            << "Zeile 1, Spalte 2: „2,5“ ist keine Zahl.";
        QTest::newRow("out of range") << "en"
                                      << "1e999;2;3"
                                      << "Zeile 1, Spalte 1: „1e999“ ist keine Zahl.";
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
        QVERIFY(read.points.empty());
    }

    // A wider table whose header names the coordinates, such as the exported bending table.
    void picksNamedColumns() {
        const bend::PointTitles titles{
            "Nr", {QStringLiteral("X abs."), QStringLiteral("Y abs."), QStringLiteral("Z abs.")}};
        const QString text = QStringLiteral("Nr;Markierung;X inkr.;Y inkr.;Z inkr.;x ABS.;Y abs.;"
                                            "Z abs.\r\n1;50;100;0;0;100;0;0,5\r\n2;;0;100;0;"
                                            "100;100;1\r\n");
        PointsRead read = bend::readPointsText(text, titles);
        QCOMPARE(read.error, QString());
        QCOMPARE(pointsOf(read), (Points{{1, 100, 0, 0.5}, {2, 100, 100, 1}}));

        // A missing last field is an empty one, named by its column.
        read = bend::readPointsText(QString(text).replace(";1\r\n", ";\r\n"), titles);
        QCOMPARE(read.error, QStringLiteral("Zeile 3, Spalte 8: leer, erwartet wird eine Zahl."));

        // Without every title the shape rule holds.
        read = bend::readPointsText(text, bend::PointTitles{"Nr", {"X", "Y", "Z"}});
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

        text.truncate(text.indexOf(QStringLiteral("\n10001;")) + 1);
        QCOMPARE(bend::readPointsText(text).points.size(), size_t(10000));
    }

    void files() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const auto write = [&](const char* name, const QByteArray& bytes) {
            QFile file(dir.filePath(QLatin1String(name)));
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                return QString();
            return file.fileName();
        };

        // A spreadsheet's export: Latin-1 header, CRLF.
        PointsRead read = bend::readPointsFile(write("alt.csv", "Nr;X;Y;H\xf6he\r\n1;2,5;3;4\r\n"));
        QCOMPARE(read.error, QString());
        QCOMPARE(pointsOf(read), (Points{{1, 2.5, 3, 4}}));

        // UTF-8 with byte order mark.
        read = bend::readPointsFile(write("utf8.csv", "\xEF\xBB\xBFX;Y;H\xC3\xB6he\n1;2;3\n"));
        QCOMPARE(read.error, QString());
        QCOMPARE(read.points.size(), size_t(1));

        // UTF-16 with byte order mark, as a spreadsheet's "Unicode text".
        const QString utf16Text = QStringLiteral("X\tY\tZ\r\n7\t8\t9\r\n");
        QByteArray utf16("\xFF\xFE", 2);
        utf16.append(reinterpret_cast<const char*>(utf16Text.utf16()), utf16Text.size() * 2);
        read = bend::readPointsFile(write("unicode.txt", utf16));
        QCOMPARE(read.error, QString());
        QCOMPARE(read.points.size(), size_t(1));
        QCOMPARE(read.points[0].xyz[2], 9.0);

        QByteArray garbage(4096, '\0');
        for (int i = 0; i < garbage.size(); ++i)
            garbage[i] = char((i * 7919) % 256);
        QCOMPARE(bend::readPointsFile(write("bild.csv", garbage)).error,
                 QStringLiteral("Die Datei ist keine Textdatei."));
        garbage.replace('\0', '\x01');
        QVERIFY(bend::readPointsFile(write("bild2.csv", garbage))
                    .error.contains(QStringLiteral("Steuerzeichen")));

        QByteArray big;
        while (big.size() <= bend::kMaxPointsBytes)
            big += "1;2;3\n";
        QCOMPARE(bend::readPointsFile(write("gross.csv", big)).error,
                 QStringLiteral("Die Datei „gross.csv“ ist zu groß für eine Punkttabelle (mehr als "
                                "4 MB)."));

        QCOMPARE(bend::readPointsFile(dir.filePath("fehlt.csv")).error,
                 QStringLiteral("Die Datei „fehlt.csv“ lässt sich nicht lesen."));
    }
};

QTEST_GUILESS_MAIN(TstPointsText)
#include "tst_pointstext.moc"
