// Laying out the comparison report of a measured part.
#include "workshop/MeasurementReport.h"

#include "platform/NumberText.h"

#include <QStringList>
#include <array>
#include <cmath>

namespace workshop {

using report::Align;
using report::Element;

namespace {

// Lengths here are millimetres. The A4 page leaves 210 - 2 * 25.4 = 159.2 between the side margins
// set in measurementReport, and kWidth stays just under that.
constexpr double kWidth = 159;
constexpr double kLine = 4.5;
constexpr double kNrWidth = 12;
constexpr double kValueWidth = 16;
constexpr double kGroupGap = 3;

// The three values of a group (design, measured, difference) and where each column begins.
const std::array<const char*, 3> kGroups = {"Vorschub mm", "Rotation °", "Biegung °"};
const std::array<const char*, 3> kParts = {"Soll", "Ist", "Abw."};

// Group and part count from 0. The second group's difference, columnLeft(1, 2), begins at 12 + 1 *
// (3 * 16 + 3) + 2 * 16 = 95. Headings and value fields both take their place from here, which
// keeps them in line.
double columnLeft(int group, int part) {
    return kNrWidth + group * (3 * kValueWidth + kGroupGap) + part * kValueWidth;
}

// This name ties a field of the detail section to a column of the row source, so both sides must
// build it here: "c02" is the first group's difference.
QString columnName(int group, int part) {
    return QStringLiteral("c%1%2").arg(group).arg(part);
}

// Places everything from the top down with a running y: the four text lines start at 14 and take 5
// each, so y reaches 34, then 36 after the gap. The group names stand there, the column names at
// 40.5, the rule at 45.5, and the section ends at 46.5. A further text line moves all that
// follows.
report::Section header(const MeasurementReportJob& job) {
    report::Section s;
    Element title =
        report::label(QRectF(0, 3, kWidth, 8), QStringLiteral("TORVELIN - MESSUNG UND AUFTRAG"),
                      Align::Center, true);
    title.pointSize = 14;
    s.elements.push_back(title);
    s.elements.push_back(
        report::label(QRectF(kWidth - 40, 0, 40, kLine), QStringLiteral("%d"), Align::Right));
    // Where two texts go into one line they are given to a single arg call, so a "%2" inside a
    // machine's name is not taken for the material's placeholder.
    const QStringList lines{
        QStringLiteral("Auftrag: %1").arg(job.auftragnr),
        QStringLiteral("Messung: %1").arg(job.source),
        QStringLiteral("Maschine: %1    Werkstoff: %2")
            .arg(job.machine.isEmpty() ? QStringLiteral("keine gewählt") : job.machine,
                 job.material.trimmed().isEmpty() ? QStringLiteral("keiner") : job.material),
        QStringLiteral("Toleranzen: Vorschub ± %1 mm, Rotation und Biegung ± %2°")
            .arg(num::toText(job.tolerances.feed), num::toText(job.tolerances.angle)),
    };
    double y = 14;
    for (const QString& line : lines) {
        s.elements.push_back(report::label(QRectF(0, y, kWidth, kLine), line));
        y += kLine + 0.5;
    }
    y += 2;
    // A group's heading is centred over its three value columns and leaves out the gap to the next
    // group.
    for (int g = 0; g < 3; ++g)
        s.elements.push_back(report::label(QRectF(columnLeft(g, 0), y, 3 * kValueWidth, kLine),
                                           QString::fromUtf8(kGroups[g]), Align::Center, true));
    y += kLine;
    s.elements.push_back(
        report::label(QRectF(0, y, kNrWidth, kLine), QStringLiteral("Nr"), Align::Left, true));
    for (int g = 0; g < 3; ++g)
        for (int p = 0; p < 3; ++p)
            s.elements.push_back(report::label(QRectF(columnLeft(g, p), y, kValueWidth, kLine),
                                               QString::fromUtf8(kParts[p]), Align::Right, true));
    s.elements.push_back(report::line(y + kLine + 0.5));
    s.height = y + kLine + 1.5;
    return s;
}

// The section for one bend. Its fields find their values by column name, so "nr" and the
// columnName results must also appear in the row source of measurementReport.
report::Section detail() {
    report::Section s;
    s.height = kLine + 0.5;
    s.elements.push_back(
        report::field(QRectF(0, 0, kNrWidth, kLine), QStringLiteral("nr"), Align::Left));
    for (int g = 0; g < 3; ++g)
        for (int p = 0; p < 3; ++p) {
            s.elements.push_back(report::field(QRectF(columnLeft(g, p), 0, kValueWidth, kLine),
                                               columnName(g, p), Align::Right));
        }
    return s;
}

} // namespace

QString differenceText(double difference) {
    // Rounding comes before the sign is chosen, so a tiny difference prints as a plain "0": -0.004
    // becomes -0.4, rounds to negative zero, and that compares equal to 0. The minus of a negative
    // value comes from num::toText; only the plus is added here.
    const double rounded = std::round(difference * 100) / 100;
    if (rounded == 0) return QStringLiteral("0");
    return (rounded > 0 ? QStringLiteral("+") : QString()) + num::toText(rounded);
}

// Counts values, not bends: a bend whose feed and angle are both outside adds 2. A comparison
// without rows counts 0 and so gets the text for everything within tolerance.
QString comparisonVerdict(const bend::PartComparison& comparison,
                          const bend::Tolerances& tolerances) {
    int outside = 0;
    for (const bend::ComparedRow& row : comparison.rows)
        for (bool in : bend::withinTolerance(row, tolerances))
            outside += in ? 0 : 1;
    if (outside == 0) return QStringLiteral("Alle Werte innerhalb der Toleranz.");
    return outside == 1 ? QStringLiteral("1 Wert außerhalb der Toleranz.")
                        : QStringLiteral("%1 Werte außerhalb der Toleranz.").arg(outside);
}

report::Layout measurementReport(const MeasurementReportJob& job,
                                 const report::LayoutOptions& options) {
    report::Definition d;
    d.name = QStringLiteral("Messung");
    d.pageSize = QSizeF(210, 297);
    d.margins = QMarginsF(25.4, 20, 25.4, 20);
    d.width = kWidth;
    d.fontFamily = QStringLiteral("DejaVu Sans");
    d.pointSize = 8;
    d.reportHeader = header(job);
    d.detail = detail();
    // The rule lies at 1, the verdict runs from 3 to 7.5 and the legend from 8 to 12.5, all inside
    // the height of 14.
    report::Section footer;
    footer.height = 14;
    footer.elements.push_back(report::line(1));
    footer.elements.push_back(report::label(QRectF(0, 3, kWidth, kLine),
                                            comparisonVerdict(job.comparison, job.tolerances),
                                            Align::Left, true));
    footer.elements.push_back(
        report::label(QRectF(0, 8, kWidth, kLine),
                      QStringLiteral("Abw.: gemessen weniger Soll; %1 außerhalb der Toleranz.")
                          .arg(QLatin1String(kOutsideMark))));
    d.reportFooter = footer;

    report::RowSource rows;
    // The order of the columns must be the order in which each row's values are appended below:
    // nr, then design, measured and difference for each group.
    rows.columns << QStringLiteral("nr");
    for (int g = 0; g < 3; ++g)
        for (int p = 0; p < 3; ++p)
            rows.columns << columnName(g, p);
    for (const bend::ComparedRow& row : job.comparison.rows) {
        // Both arrays run in the order of kGroups: feed, twist, angle. The marks come from the
        // same test as comparisonVerdict, so the number of marked values equals the number in the
        // verdict.
        const std::array<bool, 3> in = bend::withinTolerance(row, job.tolerances);
        const std::array<double, 3> differences{row.feedDifference(), row.twistDifference(),
                                                row.angleDifference()};
        QVector<QVariant> values{row.nr};
        for (int g = 0; g < 3; ++g) {
            // The difference goes in as finished text because it carries its sign and perhaps the
            // mark, as in "*+0,25".
            values << row.design[g] << row.measured[g];
            values << (in[g] ? differenceText(differences[g])
                             : QLatin1String(kOutsideMark) + differenceText(differences[g]));
        }
        rows.rows << values;
    }
    return report::layOut(d, rows, options);
}

} // namespace workshop
