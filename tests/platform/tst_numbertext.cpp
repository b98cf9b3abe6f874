// Number texts: half-even rounding, the invariant text, the lenient reader and locale texts.
#include "platform/NumberText.h"

#include <QTest>
#include <cmath>
#include <limits>

// Checks the number functions in `num` through tables of inputs and expected results, from the
// rounding up to the texts built for files, fields and grids and the two readers. The German
// locale is set once before the tests and stays in force for all of them. It governs `toText`,
// `toShownText` and `fromText`, while `invariantText` and `readNumber` must keep to the decimal
// point in spite of it. Where a text is meant to be read again, the test also takes it back
// through the reader.
class TstNumberText : public QObject {
    Q_OBJECT
  private slots:
    // Shared by the whole run and set before the first test, because the expected texts with a
    // decimal comma depend on it.
    void initTestCase() { num::setUserLocale(QLocale(QLocale::German, QLocale::Germany)); }

    void roundHalfEven_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("expected");
        // 0.125 is exact in binary and so a true tie: 12.5 hundredths lie between 12 and 13, and
        // the even 12 wins. In the next row 37.5 goes to 38 by the same rule.
        QTest::newRow("0.125 -> 0.12") << 0.125 << 2 << 0.12;
        QTest::newRow("0.375 -> 0.38") << 0.375 << 2 << 0.38;
        QTest::newRow("2.5 -> 2") << 2.5 << 0 << 2.0;
        QTest::newRow("3.5 -> 4") << 3.5 << 0 << 4.0;
        QTest::newRow("-2.5 -> -2") << -2.5 << 0 << -2.0;
        // The nearest double to 2.675 lies slightly below it, so rounding the binary value would
        // give 2.67. The tie is judged on the decimal digits instead: 267.5 goes to the even 268.
        QTest::newRow("decimal tie 2.675 -> 2.68") << 2.675 << 2 << 2.68;
        QTest::newRow("decimal tie 128.45 -> 128.4") << 128.45 << 1 << 128.4;
        // The smallest excess over the half decides upwards, although 12 is the even neighbour.
        QTest::newRow("above tie") << 0.12500001 << 2 << 0.13;
        QTest::newRow("sketch offset") << -35.35533905932738 << 2 << -35.36;
        // 999.5 hundredths go to the even 1000, so the carry runs through every digit and adds one
        // before the point.
        QTest::newRow("carry 9.995 -> 10") << 9.995 << 2 << 10.0;
        QTest::newRow("carry 99.96 -> 100") << 99.96 << 1 << 100.0;
        QTest::newRow("small to zero") << 0.004 << 2 << 0.0;
        QTest::newRow("far below") << 1e-9 << 2 << 0.0;
        QTest::newRow("0.006 -> 0.01") << 0.006 << 2 << 0.01;
        // Half a hundredth goes to 0, which counts as even, while 1.5 hundredths in the next row
        // go to 2.
        QTest::newRow("0.005 tie -> 0") << 0.005 << 2 << 0.0;
        QTest::newRow("0.015 tie -> 0.02") << 0.015 << 2 << 0.02;
        QTest::newRow("large stays") << 1e20 << 2 << 1e20;
        QTest::newRow("arc 78.5398") << 78.53981633974483 << 1 << 78.5;
    }
    void roundHalfEven() {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(double, expected);
        // `QCOMPARE` allows doubles a tiny relative difference, but none against zero. The rows
        // that expect 0.0 thus need a true zero.
        QCOMPARE(num::roundHalfEven(value, decimals), expected);
    }

    void roundToWhole_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<qlonglong>("expected");
        QTest::newRow("284.5 -> 284") << 284.5 << 284LL;
        QTest::newRow("285.5 -> 286") << 285.5 << 286LL;
        // Halfway between -1 and 0 the even 0 wins, just as 284.5 goes to 284 and 285.5 to 286.
        QTest::newRow("-0.5 -> 0") << -0.5 << 0LL;
        QTest::newRow("1.49") << 1.49 << 1LL;
        QTest::newRow("NaN -> 0") << std::numeric_limits<double>::quiet_NaN() << 0LL;
        // Converting a double outside the 64-bit range to an integer is undefined in C++, so the
        // value has to be limited first. The limit expected here lies a little below the largest
        // `qlonglong`. NaN, in the row above, has no integer either and gives 0.
        QTest::newRow("huge clamps") << 1e300 << 9200000000000000000LL;
    }
    void roundToWhole() {
        QFETCH(double, value);
        QFETCH(qlonglong, expected);
        QCOMPARE(num::roundToWhole(value), expected);
    }

    void invariantText_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        // A number that is not negative carries a blank where the minus would stand.
        QTest::newRow("zero") << 0.0 << " 0";
        QTest::newRow("whole") << 250.0 << " 250";
        QTest::newRow("negative") << -250.0 << "-250";
        QTest::newRow("no 0 before point") << 0.5 << " .5";
        QTest::newRow("negative fraction") << -0.25 << "-.25";
        // One third is cut to 15 significant digits, and the zero before the point is left out.
        QTest::newRow("15 significant digits") << 1.0 / 3.0 << " .333333333333333";
        QTest::newRow("trailing zeros dropped") << 12.5 << " 12.5";
        // With 15 digits this is the largest whole number still written out; 1e15 in the next row
        // needs 16 and switches to the exponent form.
        QTest::newRow("last fixed") << 999999999999999.0 << " 999999999999999";
        QTest::newRow("exponent at 1E+15") << 1e15 << " 1E+15";
        QTest::newRow("exponent mantissa") << -2.5e20 << "-2.5E+20";
        QTest::newRow("last fixed small") << 0.0001 << " .0001";
        // Small values switch between 0.0001 and 0.00001. The exponent has at least two digits,
        // hence E-05, and grows to three when needed, as in 1E+300.
        QTest::newRow("exponent at 1E-05") << 1e-5 << " 1E-05";
        QTest::newRow("exponent below") << 1.5e-7 << " 1.5E-07";
        QTest::newRow("three-digit exponent") << 1e300 << " 1E+300";
        QTest::newRow("rounds up to next power") << 9999999999999999.0 << " 1E+16";
        // -1e-9 times 1000 is -0.000001, whose floor is -1; divided by 1000 that gives -0.001,
        // written without the zero.
        QTest::newRow("floor of a tiny negative") << std::floor(-1e-9 * 1000) / 1000 << "-.001";
    }
    void invariantText() {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(num::invariantText(value), expected);
        // The appending form must keep the bytes already there and add exactly the text that
        // `invariantText` returns, its leading blank included.
        QByteArray appended("<P>");
        num::appendInvariantText(appended, value);
        QCOMPARE(appended, "<P>" + expected.toLatin1());
    }

    void localeText_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("decimal comma") << 128.5 << "128,5";
        QTest::newRow("negative") << -35.36 << "-35,36";
        QTest::newRow("leading zero kept") << 0.1 << "0,1";
        QTest::newRow("whole") << 257.0 << "257";
        // German groups thousands with a point, but the text must do without it: `fromText`
        // refuses a point.
        QTest::newRow("no grouping") << 12345.5 << "12345,5";
        QTest::newRow("15 digits") << 35.35533905932738 << "35,3553390593274";
        // Negative zero must lose its sign, or a field would show a minus before nothing.
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("exponent") << 1e15 << "1E+15";
    }
    void localeText() {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(num::toText(value), expected);
        // What a field shows reads back to the same text.
        const auto back = num::fromText(expected);
        QVERIFY(back.has_value());
        // Compares the texts and not the doubles, since 15 digits may not restore the last bits:
        // 35.35533905932738 is shown as 35,3553390593274 and reads back as a slightly different
        // number.
        QCOMPARE(num::toText(*back), expected);
    }

    // What a grid or a sheet shows of a stored value: rounded to ten decimals, so a running
    // sum's noise goes while every digit a person typed or a table computes stays.
    void shownText_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("noise above 0") << 7.105427357601e-15 << "0";
        // Rounding a tiny negative number can leave a negative zero, whose sign must not show.
        QTest::newRow("noise below 0, no minus") << -2.2210854715202e-14 << "0";
        // In binary this sum is not 0 but about 5.6e-17, the kind of rest that a running sum
        // leaves behind.
        QTest::newRow("sum of tenths") << 0.1 + 0.2 - 0.3 << "0";
        // The value has exactly 15 significant digits, so `toText` would show all of them; only
        // the rounding to ten decimals brings back 11,12.
        QTest::newRow("noise under 11,12") << 11.1199999999999 << "11,12";
        QTest::newRow("noise over -35,36") << -35.3600000000001 << "-35,36";
        QTest::newRow("large") << 98765.4321 << "98765,4321";
        QTest::newRow("large whole") << 2500000.0 << "2500000";
        QTest::newRow("negative") << -128.5 << "-128,5";
        QTest::newRow("ten decimals kept") << 0.1234567891 << "0,1234567891";
        // More than ten decimals are not noise there, but only ten are shown (halves to even).
        QTest::newRow("twelve decimals: ten shown") << 0.123456789012 << "0,123456789";
        // In units of the tenth decimal this is 10000000000.51, just over the half, so it rounds
        // up to 10000000001.
        QTest::newRow("twelve decimals round up") << 1.000000000051 << "1,0000000001";
        QTest::newRow("below the tenth decimal") << 4e-11 << "0";
        QTest::newRow("exponent form stays") << 1e15 << "1E+15";
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "NaN";
    }
    void shownText() {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(num::toShownText(value), expected);
    }

    void fromText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("expected");
        QTest::newRow("comma") << "128,5" << true << 128.5;
        QTest::newRow("blanks around") << "  -35,36 " << true << -35.36;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("blank") << "   " << false << 0.0;
        QTest::newRow("letters") << "abc" << false << 0.0;
        QTest::newRow("half a number") << "12abc" << false << 0.0;
        // In German the point separates groups. The text is refused, not read as 15, so a point
        // typed for a comma cannot turn into another number unnoticed.
        QTest::newRow("group separator refused") << "1.5" << false << 0.0;
        QTest::newRow("exponent") << "1E+15" << true << 1e15;
        QTest::newRow("infinity refused") << "inf" << false << 0.0;
    }
    void fromText() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, expected);
        const auto v = num::fromText(text);
        QCOMPARE(v.has_value(), ok);
        // In the refused rows the 0.0 only fills the column. It is not compared, because there is
        // no value to read.
        if (ok) QCOMPARE(*v, expected);
    }

    // Unlike `fromText`, this reader has no way to refuse: it takes the longest number at the
    // start of the text and gives 0 when there is none. Blanks, tabs and line feeds are skipped
    // even between digits, so " 1 2 3" is 123, but a carriage return ends the number.
    void readNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("plain") << "35" << 35.0;
        QTest::newRow("negative") << "-150" << -150.0;
        QTest::newRow("plus sign") << "+7.5" << 7.5;
        QTest::newRow("leading blank point") << " .5" << 0.5;
        QTest::newRow("minus before point") << "-.25" << -0.25;
        QTest::newRow("blanks inside") << " 1 2 3" << 123.0;
        QTest::newRow("tab and line feed inside") << "1\t2\n.5" << 12.5;
        QTest::newRow("D exponent") << "1.5D3" << 1500.0;
        QTest::newRow("E exponent negative") << "25E-1" << 2.5;
        QTest::newRow("lower-case e") << "2e2" << 200.0;
        // The comma ends the number even though the German locale is set, so "12,5" gives 12 here
        // and 12.5 in `fromText`.
        QTest::newRow("stops at comma") << "12,5" << 12.0;
        QTest::newRow("stops at second point") << "1.2.3" << 1.2;
        QTest::newRow("stops at letter") << "7abc" << 7.0;
        // An exponent letter without digits after it is dropped, with or without a sign, and the
        // mantissa before it still counts.
        QTest::newRow("dangling exponent") << "4E" << 4.0;
        QTest::newRow("dangling exponent sign") << "4E+" << 4.0;
        QTest::newRow("no digit first") << "abc" << 0.0;
        QTest::newRow("sign only") << "-" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("exponent without mantissa") << "E5" << 0.0;
        // A number too large for a double gives 0, not infinity.
        QTest::newRow("out of range") << "1E999" << 0.0;
        QTest::newRow("carriage return stops") << "1\r2" << 1.0;
        QTest::newRow("invariant text round trip") << " 1.5E-07" << 1.5e-7;
    }
    void readNumber() {
        QFETCH(QString, text);
        QFETCH(double, expected);
        QCOMPARE(num::readNumber(text), expected);
        // The view only points at the bytes, so the array needs a name to outlive the call. Both
        // overloads must agree on every row.
        const QByteArray latin1 = text.toLatin1();
        QCOMPARE(num::readNumber(QLatin1StringView(latin1)), expected);
    }

    void userLocaleFallsBackToGerman() {
        // The program reads no environment of its own; Qt's system locale is "C" when
        // the locale variables are unset, and then the program speaks German.
        const QLocale chosen = num::chooseUserLocale();
        // The result depends on the machine's settings, so the test follows the same condition and
        // checks whichever branch applies there.
        if (QLocale::system().language() == QLocale::C)
            QCOMPARE(chosen.language(), QLocale::German);
        else
            QCOMPARE(chosen, QLocale::system());
    }
};

// These tests handle only numbers and texts, so an application object without a GUI is enough and
// no display is needed.
QTEST_GUILESS_MAIN(TstNumberText)
#include "tst_numbertext.moc"
