// Reads a table of points (pasted or from a file) into plain rows, or one German error.
#include "bend/PointsText.h"

#include "bend/GridColumns.h"
#include "platform/Cursor.h"
#include "platform/NumberText.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstring>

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

QString shortened(const QString& cell) {
    constexpr qsizetype kShown = 24;
    return cell.size() <= kShown ? cell : cell.left(kShown) + QChar(0x2026);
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

std::optional<double> localeNumber(const QString& cell) {
    const std::optional<double> value = num::fromText(cell);
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

bool isNumber(const QString& cell) {
    return pointNumber(cell) || localeNumber(cell);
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

// Reads the point lines after the header, in a text whose separator and decimal style are
// known.
class PointLines {
  public:
    PointLines(Separator separator, bool decimalComma)
        : m_separator(separator), m_decimalComma(decimalComma) {}

    // Takes the named columns of a wider table: Nr (or -1), X, Y, Z, all 0-based.
    void pick(int nr, const std::array<int, 3>& xyz) { m_picked = {nr, xyz[0], xyz[1], xyz[2]}; }

    // False with the error set when the line is bad; blank lines are passed over.
    bool take(const QStringList& cells, int line, PointsRead& read) {
        if (cells.isEmpty()) return true;
        if (m_picked) return takePicked(cells, line, read);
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
        if (!roomFor(line, read)) return false;
        std::array<double, 4> values{};
        for (int c = 0; c < m_columns; ++c) {
            const std::optional<double> value = number(cells[c]);
            if (!value) {
                read.error = cellError(cells[c], line, c + 1);
                return false;
            }
            values[static_cast<size_t>(c)] = *value;
        }
        PointLine point;
        const size_t first = m_columns == 4 ? 1 : 0;
        if (m_columns == 4) point.nr = values[0];
        point.xyz = {values[first], values[first + 1], values[first + 2]};
        read.points.push_back(point);
        return true;
    }

  private:
    bool roomFor(int line, PointsRead& read) const {
        if (read.points.size() < static_cast<size_t>(kMaxPointLines)) return true;
        read.error = QStringLiteral("Zeile %1: mehr als %2 Punkte; so viele Punkte werden "
                                    "nicht übernommen.")
                         .arg(line)
                         .arg(kMaxPointLines);
        return false;
    }

    // A cell beyond the line's last one counts as empty.
    bool takePicked(const QStringList& cells, int line, PointsRead& read) {
        if (!roomFor(line, read)) return false;
        std::array<double, 4> values{};
        for (size_t i = 0; i < 4; ++i) {
            const int c = (*m_picked)[i];
            if (c < 0) continue;
            const QString cell = cells.value(c);
            const std::optional<double> value = number(cell);
            if (!value) {
                read.error = cellError(cell, line, c + 1);
                return false;
            }
            values[i] = *value;
        }
        PointLine point;
        if ((*m_picked)[0] >= 0) point.nr = values[0];
        point.xyz = {values[1], values[2], values[3]};
        read.points.push_back(point);
        return true;
    }

    std::optional<double> number(const QString& cell) const {
        return m_decimalComma ? localeNumber(cell) : pointNumber(cell);
    }

    QString cellError(const QString& cell, int line, int column) const {
        const QString where = QStringLiteral("Zeile %1, Spalte %2: ").arg(line).arg(column);
        if (cell.isEmpty()) return where + QStringLiteral("leer, erwartet wird eine Zahl.");
        const QString found = QStringLiteral("„%1“ ist keine Zahl").arg(shortened(cell));
        if (m_decimalComma && pointNumber(cell))
            return where + found + QStringLiteral(" (die übrigen Zahlen haben ein Dezimalkomma).");
        if (m_separator == Separator::Comma && localeNumber(cell))
            return where + found +
                   QStringLiteral(" (bei Komma als Trennzeichen gilt der Dezimalpunkt).");
        return where + found + u'.';
    }

    Separator m_separator;
    bool m_decimalComma;
    int m_columns = 0;
    int m_columnsLine = 0;
    std::optional<std::array<int, 4>> m_picked;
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

PointsRead readPointsText(QStringView text, const std::optional<PointTitles>& titles) {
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
    const QStringView points = header ? text.sliced(lines.position()) : text;
    const bool decimalComma = num::userLocale().decimalPoint() == QStringLiteral(",") &&
                              separator != Separator::Comma && points.contains(u',');

    PointsRead read;
    PointLines reader(separator, decimalComma);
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
    if (read.points.empty())
        return failed(QStringLiteral("Keine Punkte gefunden: unter der Kopfzeile steht keine "
                                     "Zeile mit X, Y, Z oder Nr, X, Y, Z."));
    return read;
}

PointsRead readPointsBytes(QByteArrayView bytes, const std::optional<PointTitles>& titles) {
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
    return readPointsText(text, titles);
}

PointsRead readPointsFile(const QString& path, const std::optional<PointTitles>& titles) {
    QFile file(path);
    const QString name = QFileInfo(path).fileName();
    if (!file.open(QIODevice::ReadOnly))
        return failed(QStringLiteral("Die Datei „%1“ lässt sich nicht lesen.").arg(name));
    const QString tooLarge = QStringLiteral("Die Datei „%1“ ist zu groß für eine Punkttabelle "
                                            "(mehr als %2 MB).")
                                 .arg(name)
                                 .arg(kMaxPointsBytes / (1024 * 1024));
    if (file.size() > kMaxPointsBytes) return failed(tooLarge);
    const QByteArray bytes = file.read(kMaxPointsBytes + 1);
    if (bytes.size() > kMaxPointsBytes) return failed(tooLarge);
    return readPointsBytes(bytes, titles);
}

} // namespace bend
