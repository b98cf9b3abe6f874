// Number texts: locale text, invariant text, half-even rounding and the lenient reader.
#include "platform/NumberText.h"

#include "platform/QuotedText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace num {

namespace {

// Made on first use: numbers are read while other files' statics are still being made (a job
// held in a namespace-scope constant), before a namespace-scope locale here would exist.
QLocale& theLocale() {
    static QLocale locale(QLocale::German, QLocale::Germany);
    return locale;
}

// A finite, non-zero value as 15 significant decimal digits d0.d1...d14 times 10^exp.
struct Decimal {
    bool negative = false;
    std::string digits; // exactly 15 digits
    int exp = 0;
};

// For 128.5 the buffer holds "1.28500000000000e+02", giving digits "128500000000000" and exp 2.
// The value must be finite: "inf" or "nan" would leave no digits.
Decimal decompose(double value) {
    // to_chars gives what "%.14e" gives, without the C locale's say and several times faster:
    // a model file writes a few hundred thousand numbers.
    char buf[40];
    const auto end =
        std::to_chars(buf, buf + sizeof buf - 1, value, std::chars_format::scientific, 14).ptr;
    *end = '\0';
    Decimal d;
    const char* p = buf;
    if (*p == '-') {
        d.negative = true;
        ++p;
    }
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') d.digits.push_back(*p);
    if (*p == 'e') d.exp = std::atoi(p + 1);
    return d;
}

// Digits without sign: fixed form between the two exponent limits, exponent form outside.
// leadingZero decides whether a value below 1 shows "0" before the point.
std::string magnitudeText(double value, char point, bool leadingZero) {
    if (value == 0.0) return "0";
    // Needs a value >= 0, which callers ensure with fabs. Below 1e15 a whole number has at most 15
    // digits, so nothing is rounded away and the cast is exact.
    if (value < 1e15 && value == std::floor(value)) { // whole numbers: the same digits, faster
        char buf[24];
        return std::string(buf,
                           std::to_chars(buf, buf + sizeof buf, static_cast<long long>(value)).ptr);
    }
    Decimal d = decompose(value);
    std::string digits = d.digits;
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string out;
    // exp is taken after rounding, so 999999999999999.9 arrives as digit 1 with exp 15 and prints
    // as 1E+15.
    if (d.exp >= 15 || d.exp <= -5) {
        out.push_back(digits[0]);
        if (digits.size() > 1) {
            out.push_back(point);
            out.append(digits, 1, std::string::npos);
        }
        char e[16];
        std::snprintf(e, sizeof e, "E%c%02d", d.exp < 0 ? '-' : '+', std::abs(d.exp));
        out += e;
    } else if (d.exp >= 0) {
        const size_t intLen = static_cast<size_t>(d.exp) + 1;
        // Puts stripped zeros back: 100.00000000000001 rounds to the digit "1" with exp 2 and
        // becomes "100".
        if (digits.size() <= intLen) {
            out = digits + std::string(intLen - digits.size(), '0');
        } else {
            out = digits.substr(0, intLen);
            out.push_back(point);
            out.append(digits, intLen, std::string::npos);
        }
    } else {
        if (leadingZero) out.push_back('0');
        out.push_back(point);
        // 0.0015 has digits "15" and exp -3, so two zeros follow the point.
        out.append(static_cast<size_t>(-d.exp - 1), '0');
        out += digits;
    }
    return out;
}

// These texts do not survive a round trip: readNumber turns them into 0 and fromText refuses them.
QString nonFiniteText(double value) {
    if (std::isnan(value)) return QStringLiteral("NaN");
    return value < 0 ? QStringLiteral("-Inf") : QStringLiteral("Inf");
}

} // namespace

QLocale chooseUserLocale() {
    const QLocale sys = QLocale::system();
    if (sys.language() == QLocale::C || sys.name() == QLatin1String("C") ||
        sys.name() == QLatin1String("POSIX"))
        return QLocale(QLocale::German, QLocale::Germany);
    return sys;
}

void setUserLocale(const QLocale& locale) {
    theLocale() = locale;
    theLocale().setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
}

const QLocale& userLocale() {
    return theLocale();
}

char decimalPoint(const QLocale& locale) {
    const QString point = locale.decimalPoint();
    // magnitudeText takes the point as a single char, so a separator such as U+066B has to fall
    // back to ','.
    return point.size() == 1 && point.at(0).unicode() < 128
               ? static_cast<char>(point.at(0).unicode())
               : ',';
}

QString toGroupedText(double value, int decimals) {
    QLocale grouped = userLocale();
    grouped.setNumberOptions(grouped.numberOptions() & ~QLocale::OmitGroupSeparator);
    return grouped.toString(roundHalfEven(value, decimals), 'f', decimals);
}

QString toText(double value) {
    return toText(value, theLocale());
}

QString toShownText(double value) {
    return toText(roundHalfEven(value, kShownDecimals));
}

QString toText(double value, const QLocale& locale) {
    if (!std::isfinite(value)) return nonFiniteText(value);
    std::string text = magnitudeText(std::fabs(value), decimalPoint(locale), true);
    if (value < 0 && text != "0") text.insert(text.begin(), '-');
    return QString::fromLatin1(text);
}

std::optional<double> fromText(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    QLocale l = theLocale();
    l.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double v = l.toDouble(t, &ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

bool isNotANumber(const QString& text) {
    return !text.trimmed().isEmpty() && !fromText(text);
}

QString notANumberText(const QString& field, const QString& text) {
    return QStringLiteral("%1: „%2“ ist keine Zahl.").arg(field, text::quotable(text.trimmed()));
}

double roundHalfEven(double value, int decimals) {
    if (!std::isfinite(value) || value == 0.0 || decimals < 0) return value;
    const Decimal d = decompose(value);
    // Fifteen significant digits are all a double shows; asking for more keeps the value
    // (tested before the sum below, which would overflow for a huge `decimals`).
    if (decimals >= 14 - d.exp) return value;
    // The check above keeps this at 14 or less, so digits[kept] exists. For 2.675 and 2 decimals
    // it is 3: the dropped digit is '5', only zeros follow, and the 7 before it is odd, so "267"
    // becomes "268" and the result is read from "268e-2".
    const int kept = d.exp + 1 + decimals; // significant digits that stay
    // The first digit lies beyond the place that decides, so the value is under half a unit: 0.04
    // to 0 decimals.
    if (kept < 0) return 0.0;

    const char dropped = d.digits[static_cast<size_t>(kept)];
    bool restNonZero = false;
    for (size_t i = static_cast<size_t>(kept) + 1; i < d.digits.size(); ++i)
        if (d.digits[i] != '0') restNonZero = true;
    const bool lastOdd = kept > 0 && ((d.digits[static_cast<size_t>(kept) - 1] - '0') % 2 == 1);
    const bool up = dropped > '5' || (dropped == '5' && (restNonZero || lastOdd));

    std::string keptDigits = kept > 0 ? d.digits.substr(0, static_cast<size_t>(kept)) : "0";
    if (up) {
        // Carries through trailing nines: 9.996 to 2 decimals keeps "999", which becomes "1000".
        // The exponent belongs to the last digit, so "1000e-2" still reads as 10.
        int i = static_cast<int>(keptDigits.size()) - 1;
        while (i >= 0 && keptDigits[static_cast<size_t>(i)] == '9')
            keptDigits[static_cast<size_t>(i--)] = '0';
        if (i >= 0)
            ++keptDigits[static_cast<size_t>(i)];
        else
            keptDigits.insert(keptDigits.begin(), '1');
    }
    // Whole digits with an exponent contain no decimal point, so strtod reads them alike under any
    // C locale.
    const std::string text =
        (d.negative ? "-" : "") + keptDigits + "e" + std::to_string(d.exp + 1 - kept);
    const double r = std::strtod(text.c_str(), nullptr);
    // -0.4 to 0 decimals gives "-0e0"; this drops the sign of that zero.
    return r == 0.0 ? 0.0 : r;
}

long long roundToWhole(double value) {
    if (std::isnan(value)) return 0;
    // Casting a double beyond the range of long long is undefined, so the limits sit just inside
    // it; infinities end here too.
    if (value >= 9.2e18) return 9200000000000000000LL;
    if (value <= -9.2e18) return -9200000000000000000LL;
    return static_cast<long long>(std::nearbyint(value)); // default mode: halves to even
}

QString invariantText(double value) {
    if (!std::isfinite(value)) return nonFiniteText(value);
    const std::string text = magnitudeText(std::fabs(value), '.', false);
    if (value < 0 && text != "0") return QString::fromLatin1("-" + text);
    return QString::fromLatin1(" " + text);
}

namespace {

// The lenient reader over any run of characters; at(i) gives character i as a UTF-16 unit.
template <typename CharAt> double readLenient(qsizetype size, CharAt at) {
    // "-1 234.5D+03x" collects mantissa "-1234.5" and exponent "+03", stops at the x and yields
    // -1234500.
    std::string mantissa, exponent;
    bool seenPoint = false, seenDigit = false, inExponent = false;
    enum { Sign, Body, ExpSign, ExpBody } state = Sign;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = at(i);
        if (c == ' ' || c == '\t' || c == '\n') continue;
        const bool digit = c >= '0' && c <= '9';
        // A character that is not a sign falls through to the Body step in the same pass, so the
        // first digit is not lost. ExpSign works the same way.
        if (state == Sign) {
            state = Body;
            if (c == '+' || c == '-') {
                if (c == '-') mantissa.push_back('-'); // from_chars takes no "+"
                continue;
            }
        }
        if (state == Body) {
            if (digit) {
                mantissa.push_back(static_cast<char>(c));
                seenDigit = true;
            } else if (c == '.' && !seenPoint) {
                mantissa.push_back('.');
                seenPoint = true;
            } else if ((c == 'E' || c == 'e' || c == 'D' || c == 'd') && seenDigit) {
                state = ExpSign;
                inExponent = true;
            } else {
                break;
            }
            continue;
        }
        if (state == ExpSign) {
            state = ExpBody;
            if (c == '+' || c == '-') {
                exponent.push_back(static_cast<char>(c));
                continue;
            }
        }
        if (digit)
            exponent.push_back(static_cast<char>(c));
        else
            break;
    }
    if (!seenDigit) return 0.0;
    std::string all = mantissa;
    // An exponent without digits is dropped: "1.5E+" reads as 1.5.
    if (inExponent && !exponent.empty() && exponent.back() >= '0' && exponent.back() <= '9')
        all += "e" + exponent;
    // from_chars, not strtod: strtod follows the C locale, which Qt sets from the system, and
    // would stop at the "." of "1.5" under a German LC_NUMERIC.
    double v = 0.0;
    const auto r = std::from_chars(all.data(), all.data() + all.size(), v);
    // Too large and too small both end here, so "1E400" and "1E-400" give 0.
    if (r.ec != std::errc()) return 0.0;
    return std::isfinite(v) ? v : 0.0;
}

} // namespace

double readNumber(const QString& text) {
    return readLenient(text.size(), [&](qsizetype i) { return text.at(i).unicode(); });
}

double readNumber(QLatin1StringView text) {
    const char* data = text.data();
    return readLenient(text.size(), [data](qsizetype i) {
        return static_cast<char16_t>(static_cast<unsigned char>(data[i]));
    });
}

// Must stay in step with invariantText, whose layout it repeats without building a QString;
// non-finite values get no leading blank in either.
void appendInvariantText(QByteArray& out, double value) {
    if (!std::isfinite(value)) {
        out.append(nonFiniteText(value).toLatin1());
        return;
    }
    const std::string text = magnitudeText(std::fabs(value), '.', false);
    out.append(value < 0 && text != "0" ? '-' : ' ');
    out.append(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace num
