// A PDF's text as poppler's pdftotext lays it out, to compare what two ways of printing wrote.
#pragma once

#include <QString>

namespace support {

// The text of every page with `-layout`, pages parted by form feeds; empty when pdftotext
// (poppler-utils, installed by scripts/setup.sh) could not read the file.
QString pdfText(const QString& path);

// The same without the line that holds the print date, which differs between two runs.
QString pdfTextWithoutDate(const QString& path);

} // namespace support
