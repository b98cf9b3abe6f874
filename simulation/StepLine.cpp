// The machine values of one bend, read from the working view without moving it.
#include "simulation/StepLine.h"

#include "bend/Overlap.h"
#include "bend/Schema.h"
#include "platform/NumberText.h"

namespace simulation {

namespace {

// A missing column and a value that is not numeric both come back as no value, so the caller needs
// no check of its own before showing either.
std::optional<double> numberAt(const db::Cursor& view, int row, const char* column) {
    const int index = view.columnIndex(QLatin1String(column));
    if (index < 0) return std::nullopt;
    const QVariant value = view.valueAt(row, index);
    if (!db::isNumeric(value)) return std::nullopt;
    return value.toDouble();
}

// The unit is joined on as it stands, so a space before it has to be part of `unit` (" mm" but
// "°"). The dash for no value carries no unit.
QString shown(std::optional<double> value, const QString& unit) {
    if (!value) return QString::fromUtf8("–");
    return num::toText(num::roundHalfEven(*value, 2)) + unit;
}

} // namespace

QString machineStepLine(const db::Cursor& view, const QString& nr, bool contact) {
    const int nrColumn = view.columnIndex(QLatin1String(schema::col::Nr));
    if (nrColumn < 0) return {};
    // The first row that matches ends the search; a later row with the same Nr is not looked at.
    for (int row = 0; row < view.count(); ++row) {
        // The stepper matches its count with the row's Nr as text, as it builds.
        if (db::valueText(view.valueAt(row, nrColumn)) != nr) continue;
        // Kept unrounded because it is used twice: rounded to two places for the text, and as read
        // for the overlap below.
        const std::optional<double> feed = numberAt(view, row, schema::col::mzb);
        QString line =
            QString::fromUtf8("Vorschub %1 · Drehen %2 · Biegen %3")
                .arg(shown(feed, QStringLiteral(" mm")),
                     shown(numberAt(view, row, schema::col::vw), QString::fromUtf8("°")),
                     shown(numberAt(view, row, schema::col::bw), QString::fromUtf8("°")));
        if (const std::optional<double> overlap = bend::overlapOfFeed(feed))
            line += QString::fromUtf8(" · überschneidet die Biegung davor um %1 mm")
                        .arg(num::toText(*overlap));
        if (contact) line += QString::fromUtf8(" · Kollision mit der Maschine");
        return line;
    }
    return {};
}

} // namespace simulation
