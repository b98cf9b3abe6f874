// Text from outside made safe to quote in a message: control and format characters shown.
#include "platform/QuotedText.h"

#include <QChar>

namespace text {

namespace {

// quotable walks the text one code point at a time, uses this check to choose between the
// character itself and its form from escaped, and stops at the length limit.
bool hidden(QChar::Category category) {
    return category == QChar::Other_Control || category == QChar::Other_Format;
}

QString escaped(char32_t code) {
    const int digits = code > 0xFFFF ? 8 : 4;
    return (digits == 8 ? QStringLiteral("\\U") : QStringLiteral("\\u")) +
           QString::number(uint(code), 16).toUpper().rightJustified(digits, u'0');
}

} // namespace

QString quotable(QStringView text, qsizetype length) {
    QString out;
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        const bool pair =
            c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const qsizetype units = pair ? 2 : 1;
        const char32_t code = pair ? QChar::surrogateToUcs4(c, text[i + 1]) : c.unicode();
        // An unpaired surrogate has a category of its own that hidden does not match, so it is
        // tested first.
        const bool show = c.isSurrogate() && !pair ? true : hidden(QChar::category(code));
        const QString piece = show ? escaped(code) : text.sliced(i, units).toString();
        // The "…" is not counted, so a cut result can hold length + 1 characters.
        if (out.size() + piece.size() > length) return out + QChar(0x2026);
        out += piece;
        i += units;
    }
    return out;
}

} // namespace text
