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

// The points in the order of the text, or an error naming the first bad line; never both.
struct PointsRead {
    std::vector<PointLine> points;
    QString error;
    bool ok() const { return error.isEmpty(); }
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
// point line has as many as the first. Numbers are read in the user's locale or with a
// decimal point; a text whose points use the locale's decimal comma takes no decimal
// points. The first non-blank line is a header when none of its cells is a number. Blank
// lines, a byte order mark and any line ending are accepted. Line numbers in messages
// count every line of the text from 1. A header naming every coordinate title given picks
// those columns (letter case aside) from a table of any width instead.
PointsRead readPointsText(QStringView text, const std::optional<PointTitles>& titles = {});

// The bytes of a file: UTF-8 (with or without byte order mark), UTF-16 with a byte order
// mark, else Latin-1. NUL bytes or other control characters: no text file.
PointsRead readPointsBytes(QByteArrayView bytes, const std::optional<PointTitles>& titles = {});

// Reads at most kMaxPointsBytes + 1 bytes, so any file is refused in bounded time and memory.
PointsRead readPointsFile(const QString& path, const std::optional<PointTitles>& titles = {});

} // namespace bend
