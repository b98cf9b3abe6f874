// Reads a table of points (pasted or from a file) into plain rows, or one German error.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <array>
#include <optional>
#include <vector>

namespace bend {

// One point line: the number when the table has a number column, and X, Y, Z.
struct PointLine {
    std::optional<double> nr;
    std::array<double, 3> xyz{0, 0, 0};
};

// How the numbers of a text are written; one style holds for the whole text.
enum class NumberStyle {
    DecimalComma, // 1.500,25: a comma before the decimals, points between thousands
    DecimalPoint, // 1,500.25: a point before the decimals, commas between thousands
};

// A text that reads two ways: every number with a point has three digits after it and none
// has a comma. The first such number as written, and what it is in either style.
struct AmbiguousNumber {
    QString text;         // "1.500"
    int line = 0;         // where it stands, counted as in messages
    double thousands = 0; // the point between thousands: 1500
    double decimals = 0;  // the point before decimals: 1.5
};

// The points in the order of the text, or an error naming the first bad line, or (alone) the
// number that makes the text ambiguous, for the text to be read again with a style chosen.
struct PointsRead {
    std::vector<PointLine> points;
    QString error;
    std::optional<AmbiguousNumber> ambiguous;
    NumberStyle style = NumberStyle::DecimalComma; // how the points were read
    bool ok() const { return error.isEmpty() && !ambiguous; }
};

// Titles of the columns to take from a wider table (such as the exported bending table) when
// its header names all three coordinates; the number's column is taken when named too.
struct PointTitles {
    QString nr;
    std::array<QString, 3> xyz;
};

// The coordinates grid's titles of the entry mode in force (absolute or incremental), which
// the exported bending table carries too: its points read back from a file of that table.
PointTitles gridPointTitles(bool absolut);

// More points than anyone types by hand, few enough to store at once.
inline constexpr int kMaxPointLines = 10000;
// A file or text beyond this is refused before any line is read.
inline constexpr qsizetype kMaxPointsBytes = 4 * 1024 * 1024;

// Columns are separated by tabs, else semicolons, else commas (then every number uses a
// decimal point), else blanks. Three columns X, Y, Z or four with the number first; every
// point line has as many as the first. The first non-blank line is a header when none of its
// cells is a number. Blank lines, a byte order mark and any line ending are accepted. Line
// numbers in messages count every line of the text from 1. A header naming every coordinate
// title given picks those columns (letter case aside) from a table of any width instead.
//
// The number style is `style` when given, else decided from all the numbers read: a comma
// that can only be a decimal one (or several points in one number, or a point before a
// comma) makes it DecimalComma; else a point that can only be a decimal one (or several
// commas, or a comma before a point) DecimalPoint; else, when numbers with a point read two
// ways and none has a comma, the text is ambiguous; else the user's locale decides. A
// number that does not fit the style is a bad cell.
PointsRead readPointsText(QStringView text, const std::optional<PointTitles>& titles = {},
                          std::optional<NumberStyle> style = {});

// The bytes of a file: UTF-8 (with or without byte order mark), UTF-16 with a byte order
// mark, else Latin-1. NUL bytes or other control characters: no text file.
PointsRead readPointsBytes(QByteArrayView bytes, const std::optional<PointTitles>& titles = {},
                           std::optional<NumberStyle> style = {});

// Reads at most kMaxPointsBytes + 1 bytes, so any file is refused in bounded time and memory.
PointsRead readPointsFile(const QString& path, const std::optional<PointTitles>& titles = {},
                          std::optional<NumberStyle> style = {});

} // namespace bend
