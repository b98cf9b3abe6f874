// Reads a table of points (pasted or from a file) into plain rows, or one German error.
#include "bend/PointsText.h"

#include "bend/GridColumns.h"
#include "platform/Cursor.h"
#include "platform/NumberText.h"
#include "platform/QuotedText.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <variant>

namespace bend {

namespace {

enum class Separator { Tab, Semicolon, Comma, Blanks };

struct Line {
    QStringView text;
    int number = 0; // 1-based, every line of the text counted
};

// The lines of a text, split at CR LF, LF or CR.
class LineReader {
  public:
    explicit LineReader(QStringView text) : m_text(text) {}
    bool next(Line& line) {
        if (m_pos >= m_text.size()) return false;
        qsizetype end = m_pos;
        while (end < m_text.size() && m_text[end] != u'\n' && m_text[end] != u'\r')
            ++end;
        line = {m_text.sliced(m_pos, end - m_pos), ++m_number};
        if (end + 1 < m_text.size() && m_text[end] == u'\r' && m_text[end + 1] == u'\n') ++end;
        m_pos = end + 1;
        return true;
    }
    // Where the next line starts; after a last line without a line end, the text's end.
    qsizetype position() const { return std::min(m_pos, m_text.size()); }

  private:
    QStringView m_text;
    qsizetype m_pos = 0;
    int m_number = 0;
};

PointsRead failed(const QString& error) {
    PointsRead read;
    read.error = error;
    return read;
}

Separator separatorOf(QStringView text) {
    if (text.contains(u'\t')) return Separator::Tab;
    if (text.contains(u';')) return Separator::Semicolon;
    if (text.contains(u',')) return Separator::Comma;
    return Separator::Blanks;
}

// The cells of a line, blanks around each removed and trailing empty cells dropped; a cell
// may be quoted ("1,5"), a doubled quote inside standing for one.
QStringList cellsOf(QStringView line, Separator separator) {
    QStringList cells;
    if (separator == Separator::Blanks) {
        for (QStringView part : line.split(u' ', Qt::SkipEmptyParts))
            cells << part.toString();
        return cells;
    }
    const QChar mark = separator == Separator::Tab         ? QChar(u'\t')
                       : separator == Separator::Semicolon ? QChar(u';')
                                                           : QChar(u',');
    const qsizetype n = line.size();
    qsizetype i = 0;
    for (;;) {
        QString cell;
        while (i < n && line[i] == u' ')
            ++i;
        if (i < n && line[i] == u'"') {
            for (++i; i < n; ++i) {
                if (line[i] != u'"') {
                    cell += line[i];
                } else if (i + 1 < n && line[i + 1] == u'"') {
                    cell += u'"';
                    ++i;
                } else {
                    ++i;
                    break;
                }
            }
        }
        while (i < n && line[i] != mark)
            cell += line[i++];
        cells << cell.trimmed();
        if (i >= n) break;
        ++i;
    }
    while (!cells.isEmpty() && cells.last().isEmpty())
        cells.removeLast();
    return cells;
}

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// A number written with a decimal point: sign, digits with at most one point, exponent.
std::optional<double> pointNumber(const QString& cell) {
    const qsizetype n = cell.size();
    qsizetype i = 0;
    if (i < n && (cell[i] == u'+' || cell[i] == u'-')) ++i;
    int digits = 0;
    while (i < n && isAsciiDigit(cell[i]))
        ++i, ++digits;
    if (i < n && cell[i] == u'.') {
        ++i;
        while (i < n && isAsciiDigit(cell[i]))
            ++i, ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (i < n && (cell[i] == u'e' || cell[i] == u'E')) {
        ++i;
        if (i < n && (cell[i] == u'+' || cell[i] == u'-')) ++i;
        int exponentDigits = 0;
        while (i < n && isAsciiDigit(cell[i]))
            ++i, ++exponentDigits;
        if (exponentDigits == 0) return std::nullopt;
    }
    if (i != n) return std::nullopt;
    bool ok = false;
    const double value = cell.toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

QChar decimalMark(NumberStyle style) {
    return style == NumberStyle::DecimalComma ? QChar(u',') : QChar(u'.');
}

QChar thousandsMark(NumberStyle style) {
    return style == NumberStyle::DecimalComma ? QChar(u'.') : QChar(u',');
}

// A number in a style: sign; the whole part plain or with the thousands mark between groups
// of three after a first group of one to three digits (not starting with 0); the decimals
// after the decimal mark; an exponent only when no thousands mark is used.
std::optional<double> styledNumber(const QString& cell, NumberStyle style) {
    const QChar decimal = decimalMark(style);
    const QChar thousands = thousandsMark(style);
    const qsizetype n = cell.size();
    QString plain;
    qsizetype i = 0;
    if (i < n && (cell[i] == u'+' || cell[i] == u'-')) plain += cell[i++];
    const qsizetype wholeStart = i;
    int group = 0;  // digits in the group being read
    int groups = 0; // thousands marks passed
    while (i < n && (isAsciiDigit(cell[i]) || cell[i] == thousands)) {
        if (cell[i] == thousands) {
            const bool firstOk =
                groups > 0 || (group >= 1 && group <= 3 && cell[wholeStart] != u'0');
            if (!firstOk || (groups > 0 && group != 3)) return std::nullopt;
            ++groups;
            group = 0;
        } else {
            plain += cell[i];
            ++group;
        }
        ++i;
    }
    if (groups > 0 && group != 3) return std::nullopt;
    if (i < n && cell[i] == decimal) {
        plain += u'.';
        for (++i; i < n && isAsciiDigit(cell[i]); ++i)
            plain += cell[i];
    }
    if (groups > 0 && i < n) return std::nullopt;
    plain += QStringView(cell).sliced(i);
    return pointNumber(plain);
}

bool isNumber(const QString& cell) {
    return styledNumber(cell, NumberStyle::DecimalComma) ||
           styledNumber(cell, NumberStyle::DecimalPoint);
}

QString columnCountError(int line, qsizetype found, const QString& expected) {
    const QString cols =
        found == 1 ? QStringLiteral("1 Spalte") : QStringLiteral("%1 Spalten").arg(found);
    return QStringLiteral("Zeile %1: %2 gefunden, erwartet werden %3.")
        .arg(line)
        .arg(cols, expected);
}

QString columnsText(int columns) {
    return columns == 4 ? QStringLiteral("4 (Nr, X, Y, Z)") : QStringLiteral("3 (X, Y, Z)");
}

// The point lines after the header: first their cells are gathered, every one a number in
// some style, then the style is decided from all of them and the numbers are read in it.
class PointLines {
  public:
    explicit PointLines(Separator separator) : m_separator(separator) {}

    // Takes the named columns of a wider table: Nr (or -1), X, Y, Z, all 0-based.
    void pick(int nr, const std::array<int, 3>& xyz) { m_picked = {nr, xyz[0], xyz[1], xyz[2]}; }

    // False with the error set when the line is bad; blank lines are passed over.
    bool take(const QStringList& cells, int line, PointsRead& read) {
        if (cells.isEmpty()) return true;
        if (!m_picked && !fitsColumns(cells, line, read)) return false;
        if (m_lines.size() >= static_cast<size_t>(kMaxPointLines)) {
            read.error = QStringLiteral("Zeile %1: mehr als %2 Punkte; so viele Punkte werden "
                                        "nicht übernommen.")
                             .arg(line)
                             .arg(kMaxPointLines);
            return false;
        }
        // Without picked columns: Nr (when there are four), X, Y, Z in their order. A picked
        // cell beyond the line's last one counts as empty.
        const std::array<int, 4> columns = m_picked
                                               ? *m_picked
                                               : (m_columns == 4 ? std::array<int, 4>{0, 1, 2, 3}
                                                                 : std::array<int, 4>{-1, 0, 1, 2});
        Cells taken{line, {}, columns};
        for (size_t i = 0; i < 4; ++i) {
            if (columns[i] < 0) continue;
            taken.texts[i] = cells.value(columns[i]);
            if (!isNumber(taken.texts[i])) {
                read.error = cellError(taken.texts[i], line, columns[i] + 1, std::nullopt);
                return false;
            }
        }
        m_lines.push_back(std::move(taken));
        return true;
    }

    // The style of the numbers taken, or the first number that reads two ways.
    std::variant<NumberStyle, AmbiguousNumber> decide() const {
        if (m_separator == Separator::Comma) return NumberStyle::DecimalPoint;
        bool commaOnly = false;                      // a number only the decimal comma reads
        bool pointOnly = false;                      // a number only the decimal point reads
        bool twoWaysComma = false;                   // "1,500": 1,5 or 1500
        std::optional<AmbiguousNumber> twoWaysPoint; // the first "1.500"
        for (const Cells& line : m_lines) {
            for (size_t i = 0; i < 4; ++i) {
                if (line.columns[i] < 0) continue;
                const QString& text = line.texts[i];
                const std::optional<double> comma = styledNumber(text, NumberStyle::DecimalComma);
                const std::optional<double> point = styledNumber(text, NumberStyle::DecimalPoint);
                if (comma && !point) {
                    commaOnly = true;
                } else if (point && !comma) {
                    pointOnly = true;
                } else if (*comma != *point) {
                    if (text.contains(u','))
                        twoWaysComma = true;
                    else if (!twoWaysPoint)
                        twoWaysPoint = AmbiguousNumber{text, line.line, *comma, *point};
                }
            }
        }
        if (commaOnly) return NumberStyle::DecimalComma;
        if (pointOnly) return NumberStyle::DecimalPoint;
        if (twoWaysPoint && !twoWaysComma) return *twoWaysPoint;
        return num::userLocale().decimalPoint() == QStringLiteral(".") ? NumberStyle::DecimalPoint
                                                                       : NumberStyle::DecimalComma;
    }

    // The points in the style; false with the error set at the first number that does not
    // fit it.
    bool read(NumberStyle style, PointsRead& read) const {
        read.points.reserve(m_lines.size());
        for (const Cells& line : m_lines) {
            std::array<double, 4> values{};
            for (size_t i = 0; i < 4; ++i) {
                if (line.columns[i] < 0) continue;
                const std::optional<double> value = styledNumber(line.texts[i], style);
                if (!value) {
                    read.error = cellError(line.texts[i], line.line, line.columns[i] + 1, style);
                    return false;
                }
                values[i] = *value;
            }
            PointLine point;
            if (line.columns[0] >= 0) point.nr = values[0];
            point.xyz = {values[1], values[2], values[3]};
            read.points.push_back(point);
        }
        read.style = style;
        return true;
    }

    bool empty() const { return m_lines.empty(); }

  private:
    // The number cells of one point line: Nr, X, Y, Z and the 0-based column of each (-1: none).
    struct Cells {
        int line = 0;
        std::array<QString, 4> texts;
        std::array<int, 4> columns{};
    };

    bool fitsColumns(const QStringList& cells, int line, PointsRead& read) {
        if (m_columns == 0) {
            if (cells.size() != 3 && cells.size() != 4) {
                read.error = columnCountError(line, cells.size(),
                                              QStringLiteral("3 (X, Y, Z) oder 4 (Nr, X, Y, Z)"));
                return false;
            }
            m_columns = static_cast<int>(cells.size());
            m_columnsLine = line;
        } else if (cells.size() != m_columns) {
            read.error = columnCountError(line, cells.size(),
                                          QStringLiteral("%1 wie in Zeile %2")
                                              .arg(columnsText(m_columns))
                                              .arg(m_columnsLine));
            return false;
        }
        return true;
    }

    // A cell that is no number at all, or (style given) none in the style of the text.
    QString cellError(const QString& cell, int line, int column,
                      std::optional<NumberStyle> style) const {
        const QString where = QStringLiteral("Zeile %1, Spalte %2: ").arg(line).arg(column);
        if (cell.isEmpty()) return where + QStringLiteral("leer, erwartet wird eine Zahl.");
        const QString found = QStringLiteral("„%1“ ist keine Zahl").arg(text::quotable(cell));
        if (m_separator == Separator::Comma && styledNumber(cell, NumberStyle::DecimalComma))
            return where + found +
                   QStringLiteral(" (bei Komma als Trennzeichen gilt der Dezimalpunkt).");
        if (style == NumberStyle::DecimalComma && styledNumber(cell, NumberStyle::DecimalPoint))
            return where + found + QStringLiteral(" (die übrigen Zahlen haben ein Dezimalkomma).");
        if (style == NumberStyle::DecimalPoint && styledNumber(cell, NumberStyle::DecimalComma))
            return where + found +
                   QStringLiteral(" (die übrigen Zahlen haben einen Dezimalpunkt).");
        return where + found + u'.';
    }

    Separator m_separator;
    int m_columns = 0;
    int m_columnsLine = 0;
    std::optional<std::array<int, 4>> m_picked;
    std::vector<Cells> m_lines;
};

int titleIndex(const QStringList& header, const QString& title) {
    return title.isEmpty() ? -1 : db::indexOfColumn(header, title);
}

} // namespace

PointTitles gridPointTitles(bool absolut) {
    namespace col = schema::col;
    if (absolut)
        return {gridCaption(col::Nr),
                {gridCaption(col::XA), gridCaption(col::YA), gridCaption(col::ZA)}};
    return {gridCaption(col::Nr), {gridCaption(col::X), gridCaption(col::Y), gridCaption(col::Z)}};
}

PointsRead readPointsText(QStringView text, const std::optional<PointTitles>& titles,
                          std::optional<NumberStyle> style) {
    if (text.startsWith(QChar(0xFEFF))) text = text.sliced(1);
    if (text.size() > kMaxPointsBytes)
        return failed(QStringLiteral("Der Text ist zu lang für eine Punkttabelle (mehr als %1 "
                                     "Zeichen).")
                          .arg(kMaxPointsBytes));
    {
        LineReader lines(text);
        Line line;
        while (lines.next(line))
            for (QChar c : line.text)
                if (c.unicode() < 0x20 && c != u'\t')
                    return failed(QStringLiteral("Zeile %1 enthält Steuerzeichen: das ist keine "
                                                 "Textdatei mit Punkten.")
                                      .arg(line.number));
    }

    const Separator separator = separatorOf(text);
    LineReader lines(text);
    Line line;
    QStringList cells;
    while (lines.next(line)) {
        cells = cellsOf(line.text, separator);
        if (!cells.isEmpty()) break;
    }
    if (cells.isEmpty())
        return failed(QStringLiteral("Keine Punkte gefunden: erwartet werden Zeilen mit X, Y, Z "
                                     "oder Nr, X, Y, Z."));

    // A first line without any number names the columns; a mistyped point is not one.
    bool header = true;
    for (const QString& cell : cells)
        header = header && !isNumber(cell);

    PointsRead read;
    PointLines reader(separator);
    if (header && titles) {
        const std::array<int, 3> xyz = {titleIndex(cells, titles->xyz[0]),
                                        titleIndex(cells, titles->xyz[1]),
                                        titleIndex(cells, titles->xyz[2])};
        if (xyz[0] >= 0 && xyz[1] >= 0 && xyz[2] >= 0)
            reader.pick(titleIndex(cells, titles->nr), xyz);
    }
    if (!header && !reader.take(cells, line.number, read)) return failed(read.error);
    while (lines.next(line))
        if (!reader.take(cellsOf(line.text, separator), line.number, read))
            return failed(read.error);
    if (reader.empty())
        return failed(QStringLiteral("Keine Punkte gefunden: unter der Kopfzeile steht keine "
                                     "Zeile mit X, Y, Z oder Nr, X, Y, Z."));
    if (!style) {
        const std::variant<NumberStyle, AmbiguousNumber> decided = reader.decide();
        if (const auto* ambiguous = std::get_if<AmbiguousNumber>(&decided)) {
            read.ambiguous = *ambiguous;
            return read;
        }
        style = std::get<NumberStyle>(decided);
    }
    if (!reader.read(*style, read)) return failed(read.error);
    return read;
}

PointsRead readPointsBytes(QByteArrayView bytes, const std::optional<PointTitles>& titles,
                           std::optional<NumberStyle> style) {
    if (bytes.size() > kMaxPointsBytes)
        return failed(QStringLiteral("Die Datei ist zu groß für eine Punkttabelle (mehr als "
                                     "%1 MB).")
                          .arg(kMaxPointsBytes / (1024 * 1024)));
    const QString notText = QStringLiteral("Die Datei ist keine Textdatei.");
    QString text;
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                            : QStringConverter::Utf16BE);
        text = decoder(bytes.sliced(2));
        if (decoder.hasError()) return failed(notText);
    } else {
        if (std::memchr(bytes.data(), 0, static_cast<size_t>(bytes.size()))) return failed(notText);
        QStringDecoder utf8(QStringConverter::Utf8);
        text = utf8(bytes);
        if (utf8.hasError()) text = QString::fromLatin1(bytes.data(), bytes.size());
    }
    return readPointsText(text, titles, style);
}

PointsRead readPointsFile(const QString& path, const std::optional<PointTitles>& titles,
                          std::optional<NumberStyle> style) {
    QFile file(path);
    // A file name is the user's choice but may be anyone's text: quoted safely, cut late.
    const QString name = text::quotable(QFileInfo(path).fileName(), 80);
    if (!file.open(QIODevice::ReadOnly))
        return failed(QStringLiteral("Die Datei „%1“ lässt sich nicht lesen.").arg(name));
    const QString tooLarge = QStringLiteral("Die Datei „%1“ ist zu groß für eine Punkttabelle "
                                            "(mehr als %2 MB).")
                                 .arg(name)
                                 .arg(kMaxPointsBytes / (1024 * 1024));
    if (file.size() > kMaxPointsBytes) return failed(tooLarge);
    const QByteArray bytes = file.read(kMaxPointsBytes + 1);
    if (bytes.size() > kMaxPointsBytes) return failed(tooLarge);
    return readPointsBytes(bytes, titles, style);
}

} // namespace bend
