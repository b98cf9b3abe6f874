// Worksheet definitions and the reading of a job's rows for printing.
#include "workshop/Worksheet.h"

#include "bend/JobFileName.h"
#include "bend/Overlap.h"
#include "bend/Schema.h"
#include "platform/Cursor.h"
#include "platform/Database.h"
#include "platform/NumberText.h"
#include "simulation/HandOver.h"
#include "workshop/TubePicture.h"

#include <array>
#include <tuple>

namespace workshop {

using report::Align;
using report::Element;

namespace {

constexpr double kArbeitsblattWidth = 156;
constexpr double kDataReportWidth = 150;
constexpr double kLine = 4.5;         // height of one line of values, mm
constexpr double kLabelPoints = 8;    // the coordinate labels, so they fit their 40 mm
constexpr double kTitlePoints = 14;   // "TORVELIN - ARBEITSBLATT"
constexpr double kHeadingPoints = 8;  // the column headings, so each word fits its column
constexpr double kJobLine = 4;        // the line above the headings naming the job, mm
constexpr double kPictureHeight = 62; // the tube's picture under the header, mm

// Millimetres, with `left` counted from the left edge of the report.
struct Column {
    double left;
    double width;
};

// Headings and first-line values: where each of the six columns lies, in mm.
struct Columns {
    // Index i means the same column in all three arrays and in kFirstLine, so a column moved in
    // one must move in the others.
    std::array<const char*, 6> headings;
    std::array<Column, 6> headingRects;
    std::array<Column, 6> valueRects;
};

// The table columns behind the first line of a block, in the order of the headings. Nothing checks
// that a heading and its value belong together.
const std::array<const char*, 6> kFirstLine = {schema::col::Nr, schema::col::m,  schema::col::mzb,
                                               schema::col::bw, schema::col::vw, schema::col::vwa};

report::Section reportHeader(double width) {
    report::Section s;
    s.height = 21;
    Element title = report::label(QRectF(0, 5, width, 8), QStringLiteral("TORVELIN - ARBEITSBLATT"),
                                  Align::Center, true);
    // Sizes and flags are set before push_back(), which stores a copy; a later change to `title`
    // would not reach the section.
    title.pointSize = kTitlePoints;
    s.elements.push_back(title);
    // Anchored to the right edge: at a width of 156 the box runs from 116 to 156.
    s.elements.push_back(
        report::label(QRectF(width - 40, 0, 40, kLine), QStringLiteral("%d"), Align::Right));
    s.elements.push_back(report::label(QRectF(0, 14, 32, kLine),
                                       QStringLiteral("Auftrag *** Info:"), Align::Left, true));
    // Begins where the 32 mm caption ends and takes the rest of the width, 124 mm of 156, growing
    // when its text needs more lines.
    Element info = report::label(QRectF(32, 14, width - 32, kLine), QStringLiteral("%i"));
    info.grows = true;
    s.elements.push_back(info);
    s.elements.push_back(report::line(19.5));
    return s;
}

report::Section pageHeader(const Columns& columns) {
    report::Section s;
    s.height = 13 + kJobLine;
    for (int i = 0; i < 6; ++i) {
        const Column c = columns.headingRects[i];
        Element heading =
            report::label(QRectF(c.left, 1 + kJobLine, c.width, 10),
                          QString::fromUtf8(columns.headings[i]), Align::Center, true);
        heading.grows = true; // a narrow column takes its heading on more lines
        heading.pointSize = kHeadingPoints;
        s.elements.push_back(heading);
    }
    s.elements.push_back(report::line(12 + kJobLine));
    return s;
}

// Every page names its job above the headings, so a page that comes loose from the others
// still says which tube it is of.
void addJobLine(report::Definition& definition, const QString& auftragnr) {
    Element job = report::label(QRectF(0, 0, definition.width, kJobLine),
                                QStringLiteral("Auftrag: ") + auftragnr, Align::Right);
    job.pointSize = kLabelPoints;
    definition.pageHeader.elements.push_back(job);
}

// The length to cut the tube to: the developed length of the whole tube, which is the last
// row's mark (the rows in Nr order). Nothing when that row holds no number.
void addCutLength(report::Definition& definition, const report::RowSource& rows) {
    const int mark = rows.columnIndex(QLatin1String(schema::col::m));
    if (mark < 0 || rows.rows.isEmpty() || mark >= rows.rows.last().size()) return;
    const QVariant last = rows.rows.last()[mark];
    if (!db::isNumeric(last)) return;
    const QString text = QStringLiteral("Zuschnittlänge: ") +
                         num::toGroupedText(last.toDouble(), 1) + QStringLiteral(" mm");
    definition.reportHeader.elements.push_back(
        report::label(QRectF(0, 0, 70, kLine), text, Align::Left, true));
}

// The finished tube under the header, as wide as the report: built from the printed rows as the
// 3D view builds it, with the job's tube data and directions. Nothing when no row builds or
// when the model cannot hold the whole tube.
void addTubePicture(report::Definition& definition, const report::RowSource& rows,
                    const WorksheetJob& job) {
    const int nr = rows.columnIndex(QLatin1String(schema::col::Nr));
    const int feed = rows.columnIndex(QLatin1String(schema::col::mzb));
    const int twist = rows.columnIndex(QLatin1String(schema::col::vw));
    const int angle = rows.columnIndex(QLatin1String(schema::col::bw));
    if (nr < 0 || feed < 0 || twist < 0 || angle < 0) return;
    std::vector<bend::TubeRow> tubeRows;
    tubeRows.reserve(rows.rows.size());
    for (const QVector<QVariant>& row : rows.rows) {
        const auto value = [&row](int column) {
            return column < row.size() ? row[column] : QVariant();
        };
        tubeRows.push_back(bend::tubeRowOf(value(nr), value(feed), value(twist), value(angle)));
    }
    simulation::MainValues main;
    main.fakt = job.fakt;
    main.r = job.radius.value();
    main.d = job.diameter.value();
    main.bendRight = job.bendRight;
    main.twistCcw = job.twistCcw;
    const simulation::BuiltTube tube = simulation::buildTube(tubeRows, main);
    if (!tube.whole) return; // a part of the tube drawn as if it were all would mislead
    report::Section& header = definition.reportHeader;
    const QRectF box(0, header.height, definition.width, kPictureHeight);
    const QImage picture = tubePicture(tube, box.size());
    if (picture.isNull()) return;
    header.elements.push_back(report::picture(box, picture));
    header.height += kPictureHeight + 2;
}

// The caption fills the first 40 mm; the three values follow in boxes of 20 mm at 40, 60 and 80.
// `y` is the top of the line within the section.
void coordinateLine(report::Section& s, double y, const QString& caption,
                    const std::array<const char*, 3>& columns) {
    Element label = report::label(QRectF(0, y, 40, kLine), caption, Align::Right);
    label.pointSize = kLabelPoints;
    s.elements.push_back(label);
    for (int i = 0; i < 3; ++i)
        s.elements.push_back(report::field(QRectF(40 + 20 * i, y, 20, kLine),
                                           QLatin1String(columns[i]), Align::Center));
}

// One block per row. Its three lines start at 1, 6 and 11 mm and are 4.5 high, so they end at 5.5,
// 10.5 and 15.5, clear of the rule at 16.5. Changing kLine shifts these ends but not the starts.
report::Section detail(const Columns& columns) {
    report::Section s;
    s.height = 17.5;
    for (int i = 0; i < 6; ++i) {
        const Column c = columns.valueRects[i];
        s.elements.push_back(report::field(QRectF(c.left, 1, c.width, kLine),
                                           QLatin1String(kFirstLine[i]), Align::Center));
    }
    coordinateLine(s, 6, QStringLiteral("Koordinaten ink. X/Y/Z:"),
                   {schema::col::X, schema::col::Y, schema::col::Z});
    coordinateLine(s, 11, QStringLiteral("Koodinaten abs. X/Y/Z:"),
                   {schema::col::XA, schema::col::YA, schema::col::ZA});
    s.elements.push_back(report::line(16.5));
    return s;
}

// Both boxes hang on the right edge: at a width of 156 the word ends at 144 and the number begins
// at 145.
report::Section pageFooter(double width) {
    report::Section s;
    s.height = 8;
    s.elements.push_back(
        report::label(QRectF(width - 32, 3, 20, kLine), QStringLiteral("Seite:"), Align::Right));
    s.elements.push_back(
        report::label(QRectF(width - 11, 3, 11, kLine), QStringLiteral("%p"), Align::Left));
    return s;
}

report::Section reportFooter(double width) {
    report::Section s;
    s.height = 10;
    Element maker = report::label(
        QRectF(0, 4, width, kLine),
        QStringLiteral("Torvelin Rohrbiegetechnik \u00b7 Biegedaten f\u00fcr die Werkstatt"),
        Align::Center);
    maker.pointSize = kLabelPoints;
    s.elements.push_back(maker);
    return s;
}

// Builds what both sheets share, so they differ only in name, width and columns. `width` must
// cover the rightmost column, since the columns are placed without regard to it.
report::Definition worksheet(const QString& name, double width, const Columns& columns) {
    report::Definition d;
    d.name = name;
    d.pageSize = QSizeF(210, 297); // A4
    d.margins = QMarginsF(25.4, 25.4, 25.4, 25.4);
    d.width = width;
    d.fontFamily = QStringLiteral("DejaVu Sans");
    d.pointSize = 9;
    d.reportHeader = reportHeader(width);
    d.pageHeader = pageHeader(columns);
    d.detail = detail(columns);
    d.pageFooter = pageFooter(width);
    d.reportFooter = reportFooter(width);
    return d;
}

// Each row gets the machine's feed and twist with its measured correction, then the warnings the
// bending grid shows for it (a negative feed in red, a bend
// that runs into the machine), and each block a line for them under the coordinates that
// takes room only where it has text. Nothing is added to a job without a warning.
void addWarningLines(report::Definition& definition, report::RowSource& rows,
                     const QHash<QString, QString>& correctedLines,
                     const QHash<QString, QString>& contactLines,
                     const QHash<QString, QString>& limitLines) {
    const int nr = rows.columnIndex(QLatin1String(schema::col::Nr));
    const int feed = rows.columnIndex(QLatin1String(schema::col::mzb));
    QStringList warnings;
    bool any = false;
    for (const QVector<QVariant>& row : rows.rows) {
        QStringList lines;
        const QString corrected =
            nr >= 0 && nr < row.size() ? correctedLines.value(db::valueText(row[nr])) : QString();
        if (!corrected.isEmpty()) lines << corrected;
        if (feed >= 0 && feed < row.size())
            if (const auto overlap =
                    bend::overlapOfCell(QLatin1String(schema::col::mzb), row[feed]))
                lines << overlap->warning;
        const QString contact =
            nr >= 0 && nr < row.size() ? contactLines.value(db::valueText(row[nr])) : QString();
        if (!contact.isEmpty()) lines << contact;
        const QString limit =
            nr >= 0 && nr < row.size() ? limitLines.value(db::valueText(row[nr])) : QString();
        if (!limit.isEmpty()) lines << limit;
        any = any || !lines.isEmpty();
        warnings << lines.join(QLatin1Char('\n'));
    }
    if (!any) return;
    rows.columns.push_back(QLatin1String(kWarningColumn));
    for (int r = 0; r < rows.rows.size(); ++r)
        rows.rows[r].push_back(warnings[r]);
    Element warning = report::field(QRectF(0, 16.5, definition.width, 0),
                                    QLatin1String(kWarningColumn), Align::Left);
    warning.grows = true;
    warning.bold = true;
    definition.detail.elements.push_back(warning);
}

// Beside each bend, right of its incremental coordinates, the angle to set on the machine.
void addMachineAngles(report::Definition& definition, report::RowSource& rows,
                      const std::vector<bend::SpringbackPoint>& springback) {
    if (springback.empty()) return;
    const int bw = rows.columnIndex(QLatin1String(schema::col::bw));
    rows.columns.push_back(QLatin1String(kMachineAngleColumn));
    for (QVector<QVariant>& row : rows.rows) {
        const QVariant wanted = bw >= 0 && bw < row.size() ? row[bw] : QVariant();
        row.push_back(db::isNumeric(wanted)
                          ? QVariant(bend::shownMachineAngle(springback, wanted.toDouble()))
                          : QVariant());
    }
    // Right of the coordinates, which end at 100 mm in both reports.
    constexpr double left = 101;
    Element caption =
        report::label(QRectF(left, 6, 22, kLine), QStringLiteral("Maschine:"), Align::Right, true);
    caption.pointSize = kLabelPoints;
    definition.detail.elements.push_back(caption);
    Element value = report::field(QRectF(left + 23, 6, 24, kLine),
                                  QLatin1String(kMachineAngleColumn), Align::Left);
    value.bold = true;
    definition.detail.elements.push_back(value);
}

// With measured corrections, each row's feed and twist to set on the machine, by Nr: a line
// under the bend's block, before its warnings.
QHash<QString, QString> correctedLines(const report::RowSource& rows,
                                       const std::vector<bend::RowCorrection>& corrections) {
    QHash<QString, QString> lines;
    if (corrections.empty()) return lines;
    const int nr = rows.columnIndex(QLatin1String(schema::col::Nr));
    const int feed = rows.columnIndex(QLatin1String(schema::col::mzb));
    const int twist = rows.columnIndex(QLatin1String(schema::col::vw));
    for (const QVector<QVariant>& row : rows.rows) {
        const auto at = [&row](int c) { return c >= 0 && c < row.size() ? row[c] : QVariant(); };
        if (!db::isNumeric(at(nr)) || !db::isNumeric(at(feed)) || !db::isNumeric(at(twist)))
            continue;
        const double n = at(nr).toDouble();
        lines.insert(
            db::valueText(at(nr)),
            QStringLiteral("Maschine mit Korrektur: Vorschub %1 mm, Rotation %2°")
                .arg(num::toText(bend::correctedFeed(corrections, n, at(feed).toDouble())),
                     num::toText(bend::correctedTwist(corrections, n, at(twist).toDouble()))));
    }
    return lines;
}

std::optional<report::Layout> layOutJob(report::Definition definition,
                                        const db::Location& databaseFile, const WorksheetJob& job,
                                        const report::LayoutOptions& options) {
    std::optional<report::RowSource> rows = worksheetRows(databaseFile, job.auftragnr);
    if (!rows) return std::nullopt;
    definition.title = worksheet_header(job);
    addJobLine(definition, job.auftragnr);
    addCutLength(definition, *rows);
    addTubePicture(definition, *rows, job);
    addMachineAngles(definition, *rows, job.springback);
    addWarningLines(definition, *rows, correctedLines(*rows, job.corrections), job.contactLines,
                    job.limitLines);
    return report::layOut(definition, *rows, options);
}

} // namespace

namespace {

// The job's notes are those of its first row by Nr, which the notes field moves to when it is
// entered: not those of whichever row the grids show when "Druck" comes, and the same as a
// job opened without a window has.
QString jobNotes(const bend::JobDocument& job) {
    const db::Cursor& view = *job.workingView();
    const int nr = view.columnIndex(QLatin1String(schema::col::Nr));
    const int notes = view.columnIndex(QLatin1String(schema::col::notizen));
    if (view.count() == 0 || nr < 0 || notes < 0) return job.notes();
    // Ascending as the view sorts: empty values first, numbers by value, then texts.
    const auto key = [&view, nr](int row) {
        const QVariant v = view.valueAt(row, nr);
        const bool empty = v.isNull() || !v.isValid();
        return std::tuple(!empty, !db::isNumeric(v), db::isNumeric(v) ? v.toDouble() : 0.0,
                          db::isNumeric(v) ? QString() : v.toString());
    };
    int first = 0;
    for (int row = 1; row < view.count(); ++row)
        if (key(row) < key(first)) first = row;
    return db::valueText(view.valueAt(first, notes));
}

} // namespace

WorksheetJob worksheetJob(const bend::JobDocument& job) {
    return {job.jobNumber(),    job.typedRadius(), job.typedDiameter(),
            job.typedStretch(), jobNotes(job),     {},
            job.bendRight(),    job.twistCcw(),    job.fakt()};
}

QString bendDirectionText(bool bendRight) {
    return bendRight ? QStringLiteral("Biegerichtung:rechts")
                     : QStringLiteral("Biegerichtung:links");
}

QString twistSenseText(bool twistCcw) {
    return twistCcw ? QStringLiteral("Verdrehwinkel:gegen Uhrzeigersinn")
                    : QStringLiteral("Verdrehwinkel:im Uhrzeigersinn");
}

WorksheetJob worksheetJob(const bend::JobDocument& job, const simulation::ContactReport& contacts,
                          const QString& machine) {
    WorksheetJob sheet = worksheetJob(job);
    for (const simulation::BendContact& bend : contacts.bends)
        sheet.contactLines.insert(bend.nr, contactLine(machine));
    return sheet;
}

QString contactLine(const QString& machine) {
    return QStringLiteral("Achtung: Kollision mit der Maschine %1").arg(machine);
}

QString worksheet_header(const WorksheetJob& job) {
    const QString separator = QStringLiteral(" *** ");
    return job.auftragnr + separator + QStringLiteral("Biegeradius:") + job.radius.text() +
           separator + QStringLiteral("Rohrdurchm.:") + job.diameter.text() + separator +
           QStringLiteral("Materialstreckung:") + job.stretch.text() + separator +
           bendDirectionText(job.bendRight) + separator + twistSenseText(job.twistCcw) + separator +
           job.notes;
}

// The columns end at 140 mm of the 156; the last two are 30 wide, the others 20.
report::Definition Arbeitsblatt() {
    // The fifth heading is wide; the twist's value sits under its middle, in a box as wide as
    // the heading, so "-179,99" keeps its sign and its last digit.
    const Columns columns{{"Biegung-Nr.", "Markierung mm.", "Vorschub mm.", "Biegewinkel in Grad",
                           "Verdrehwinkel in Grad", "Verdrehung absolut in Grad"},
                          {{{0, 20}, {20, 20}, {40, 20}, {60, 20}, {80, 30}, {110, 30}}},
                          {{{0, 20}, {20, 20}, {40, 20}, {60, 20}, {80, 30}, {110, 30}}}};
    return worksheet(QStringLiteral("Arbeitsblatt"), kArbeitsblattWidth, columns);
}

// Here the first column has 30 mm and the fifth only 20, so columns two to five start 10 mm
// further right than in Arbeitsblatt(); the sixth lies at 110 in both.
report::Definition DataReport1() {
    const Columns columns{{"Biegung-Nr.", "Markierung mm.", "Vorschub  mm.", "Biegewinkel in Grad",
                           "Verdrehung in Grad", "Verdrehung absolut in Grad"},
                          {{{0, 30}, {30, 20}, {50, 20}, {70, 20}, {90, 20}, {110, 30}}},
                          {{{0, 30}, {30, 20}, {50, 20}, {70, 20}, {90, 20}, {110, 30}}}};
    return worksheet(QStringLiteral("DataReport1"), kDataReportWidth, columns);
}

// Gives nothing when the name is refused, the database does not open, or the table cannot be read
// or sorted. A table without rows is no failure: it gives the columns and an empty list.
std::optional<report::RowSource> worksheetRows(const db::Location& databaseFile,
                                               const QString& auftragnr) {
    // The default job has no table under its own name; it stands for the working table.
    const QString table = auftragnr == QLatin1String(schema::kDefaultJob)
                              ? QString::fromLatin1(schema::kWorkingTable)
                              : auftragnr;
    if (!db::isSafeTableName(table)) return std::nullopt;
    // The working table is always the station's own; a saved job may live on a server.
    db::Database connection;
    const bool working = table == QLatin1String(schema::kWorkingTable);
    // The working table is opened by the file path alone, even when the location names a server.
    // ExistingOnly keeps a missing file from being created. A saved job uses the whole location.
    if (!(working ? connection.open(databaseFile.file, db::Database::OpenMode::ExistingOnly)
                  : connection.open(databaseFile)))
        return std::nullopt;
    report::RowSource source;
    {
        // The cursor works on `connection`, so this block ends its life before close() below.
        db::Cursor rows(&connection);
        // The blocks are printed in the order of the rows, so sorting by Nr puts the bends in
        // sequence whatever order they were stored in.
        if (!rows.setTable(table) || !rows.sortBy(QLatin1String(schema::col::Nr)))
            return std::nullopt;
        source.columns = rows.columns();
        source.rows.reserve(rows.count());
        for (int r = 0; r < rows.count(); ++r) {
            QVector<QVariant> values;
            values.reserve(source.columns.size());
            for (int c = 0; c < source.columns.size(); ++c)
                values.push_back(rows.valueAt(r, c));
            source.rows.push_back(std::move(values));
        }
    }
    connection.close();
    return source;
}

// Does not look at the job number: called with the default job it would lay out the working table
// in the form of DataReport1.
std::optional<report::Layout> druckspeicher(const db::Location& databaseFile,
                                            const WorksheetJob& job,
                                            const report::LayoutOptions& options) {
    return layOutJob(DataReport1(), databaseFile, job, options);
}

std::optional<report::Layout> prepareWorksheet(const db::Location& databaseFile,
                                               const WorksheetJob& job,
                                               const report::LayoutOptions& options) {
    // The same exact comparison as in worksheetRows(), so the form chosen here and the table read
    // there agree. Letter case counts in both.
    if (job.auftragnr == QLatin1String(schema::kDefaultJob))
        return layOutJob(Arbeitsblatt(), databaseFile, job, options);
    return druckspeicher(databaseFile, job, options);
}

// Where jobFileName() gives "4711", the result is "Arbeitsblatt 4711.pdf".
QString suggestedPdfName(const QString& auftragnr) {
    return QStringLiteral("Arbeitsblatt ") +
           bend::jobFileName(auftragnr, QStringLiteral("Arbeitsblatt")) + QStringLiteral(".pdf");
}

} // namespace workshop
