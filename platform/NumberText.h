// The one place where numbers become text and text becomes numbers.
#pragma once

#include <QByteArray>
#include <QLatin1StringView>
#include <QLocale>
#include <QString>
#include <optional>

namespace num {

// The locale used for every field and grid: the user's, or German when the system
// names no locale (unset, C or POSIX). Called once at start; tests may set their own.
QLocale chooseUserLocale();
void setUserLocale(const QLocale& locale);
const QLocale& userLocale();

// Locale text of a value: decimal separator of the user's locale, no grouping,
// up to 15 significant digits ("128,5", "-35,36", "0,1"); exponent form from 1E+15
// and at 1E-05 and below, as in the invariant text.
QString toText(double value);
// A stored value as a person reads it on a grid or a sheet: toText of the value rounded to
// kShownDecimals decimals. Running sums carry binary noise ("11,1199999999999" for 11,12,
// "-2,2210854715202E-14" for 0) that is no part of the value and would overrun a narrow
// column; rounding there takes it away. A value with more decimals than that shows only the
// first ten ("0,123456789012" shows "0,123456789"). The stored value, everything computed
// from it and every file written keep all digits (toText).
inline constexpr int kShownDecimals = 10;
QString toShownText(double value);
// A length for a person to read at a glance, as a heading prints it: rounded to `decimals`,
// with the user's locale's thousands grouping ("1.273,6"). Never read back.
QString toGroupedText(double value, int decimals);
// The same digits with the decimal separator of another locale (for files written for it).
QString toText(double value, const QLocale& locale);
// The decimal separator that number texts for the locale carry: the locale's own when it
// is a single ASCII character, else ','.
char decimalPoint(const QLocale& locale);

// Reads a field's text with the user's locale. Blanks around the number are ignored;
// thousands separators are refused, so "1.5" in German is not quietly read as 15.
// Empty or not a number: no value.
std::optional<double> fromText(const QString& text);

// A typed field that holds a text but no number ("5O", "1OOO"): nothing may be computed from
// it, neither 0 nor a skipped step. A blank field is not such a text: it holds no value.
bool isNotANumber(const QString& text);
// The German line that names the field and its text: "Biegeradius: „5O“ ist keine Zahl."
QString notANumberText(const QString& field, const QString& text);

// A number as it was typed: its text, shown as it stands, and its value, read once with the
// user's locale, the first time it is asked for, and kept. Whoever computes takes the value;
// a text that is no number ("5O") keeps its text, so that the field can still show and name
// it. Made before the user's locale is chosen (a constant), it reads nothing until used.
class TypedNumber {
  public:
    TypedNumber() = default;
    // Implicit: a field's text is the number it types.
    TypedNumber(const QString& text) : m_text(text) {} // NOLINT(google-explicit-constructor)
    const QString& text() const { return m_text; }
    std::optional<double> value() const {
        if (!m_read) {
            m_value = fromText(m_text);
            m_read = true;
        }
        return m_value;
    }
    // A text, but no number: nothing may be computed from it (isNotANumber).
    bool isNotANumber() const { return !value() && !m_text.trimmed().isEmpty(); }
    bool operator==(const TypedNumber& other) const { return m_text == other.m_text; }

  private:
    QString m_text;
    mutable std::optional<double> m_value;
    mutable bool m_read = false;
};

// Rounds to n decimals (n >= 0), halves to the even neighbour. The value is taken as
// the decimal it shows with 15 significant digits, so 2.675 rounds like the 2.675 the
// user typed (to 2.68) and 0.125 to 0.12.
double roundHalfEven(double value, int decimals);

// Nearest whole number, halves to even, of the binary value (pixel coordinates).
// NaN gives 0; values beyond the range of long long are clamped.
long long roundToWhole(double value);

// Invariant number text: "." as decimal point, a leading blank for values >= 0 and "-"
// otherwise, no 0 before the point below 1 (" .5"), at most 15 significant digits,
// exponent form (" 1E+15", " 1.5E-05") when the decimal exponent is >= 15 or <= -5.
QString invariantText(double value);

// Lenient, locale-independent reader: skips blanks, tabs and line feeds anywhere, takes
// an optional sign, digits with at most one ".", an optional exponent ("E" or "D", either
// case, optional sign and digits), and stops at the first character that does not
// continue the number. No digit first, or a number out of range: 0. Never fails.
double readNumber(const QString& text);
double readNumber(QLatin1StringView text); // the same over single-byte text, without a copy

// invariantText appended to an ASCII buffer: for writers of many numbers.
void appendInvariantText(QByteArray& out, double value);

} // namespace num
