// Quoting outside text in messages: hidden and direction-changing characters shown, long text cut.
#include "platform/QuotedText.h"

#include <QTest>

// Runs text::quotable over a table of raw text, length limit and the text expected in a message.
// The rows first cover which characters stay and which become visible escapes, then where a text
// that is too long may be cut.
class TstQuotedText : public QObject {
    Q_OBJECT
  private slots:
    void quotable_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("shown");

        QTest::newRow("plain text stays") << "1.500 mm" << 24 << "1.500 mm";
        QTest::newRow("umlauts and signs stay") << "Höhe ± 5 €" << 24 << "Höhe ± 5 €";
        QTest::newRow("right-to-left override")
            << QStringLiteral("abc\u202Edef") << 24 << QStringLiteral("abc\\u202Edef");
        QTest::newRow("left-to-right and pop marks, zero-width space and joiner")
            << QStringLiteral("\u200E\u202C\u200B\u200D") << 40
            << QStringLiteral("\\u200E\\u202C\\u200B\\u200D");
        // The limit applies to the escaped text: three letters and four escapes of six characters
        // make 27, so a limit of 24 would cut this row.
        QTest::newRow("line break, tab, delete, C1 control")
            << QStringLiteral("a\nb\tc\u007F\u0085") << 40
            << QStringLiteral("a\\u000Ab\\u0009c\\u007F\\u0085");
        QTest::newRow("byte order mark")
            << QStringLiteral("\uFEFF1") << 24 << QStringLiteral("\\uFEFF1");
        // This character takes two UTF-16 units but must give one escape with eight digits, not
        // two surrogate escapes.
        QTest::newRow("format character past U+FFFF (tag)")
            << QString::fromUcs4(U"x\U000E0041") << 24 << QStringLiteral("x\\U000E0041");
        QTest::newRow("a pair that is a letter stays whole")
            << QString::fromUcs4(U"\U0001D400b") << 24 << QString::fromUcs4(U"\U0001D400b");
        QTest::newRow("lone surrogate")
            << QString(QChar(0xD800)) + u'a' << 24 << QStringLiteral("\\uD800a");
        // The ellipsis comes on top of the limit: 24 letters are kept, a to x, and the mark is the
        // 25th character.
        QTest::newRow("cut at the length")
            << "abcdefghijklmnopqrstuvwxyz" << 24 << "abcdefghijklmnopqrstuvwx…";
        QTest::newRow("exactly the length is not cut") << "abcdef" << 6 << "abcdef";
        // The escape would run from the fifth to the tenth character, past the limit of 8, so it
        // is left out whole.
        QTest::newRow("never inside an escape")
            << QStringLiteral("abcd\u202E") << 8 << QStringLiteral("abcd…");
        // The pair would end at unit 5, past the limit of 4; keeping its first half would leave a
        // lone surrogate.
        QTest::newRow("never inside a pair")
            << QString::fromUcs4(U"abc\U0001D400") << 4 << QStringLiteral("abc…");
    }
    void quotable() {
        QFETCH(QString, text);
        QFETCH(int, length);
        QFETCH(QString, shown);
        QCOMPARE(text::quotable(text, length), shown);
    }
};

QTEST_GUILESS_MAIN(TstQuotedText)
#include "tst_quotedtext.moc"
