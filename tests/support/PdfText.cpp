// A PDF's text as poppler's pdftotext lays it out.
#include "support/PdfText.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

namespace support {

// Waits for pdftotext to end; a failed start, a timeout, a crash or a non-zero exit code gives an
// empty string.
QString pdfText(const QString& path) {
    QProcess text;
    // The last "-" sends the text to standard output, where it is read below.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!text.waitForFinished(30000) || text.exitStatus() != QProcess::NormalExit ||
        text.exitCode() != 0)
        return {};
    return QString::fromUtf8(text.readAllStandardOutput());
}

QString pdfTextWithoutDate(const QString& path) {
    // Anchored at both ends: "  3.11.2024" is dropped, "Datum 3.11.2024" stays.
    static const QRegularExpression date(
        QStringLiteral("^\\s*\\d{1,2}\\.\\d{1,2}\\.\\d{2,4}\\s*$"));
    QStringList kept;
    for (const QString& line : pdfText(path).split(QLatin1Char('\n')))
        if (!date.match(line).hasMatch()) kept << line;
    return kept.join(QLatin1Char('\n'));
}

} // namespace support
