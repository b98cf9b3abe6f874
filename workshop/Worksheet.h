// The printed worksheet of a job: header text, the two report definitions, rows and layout.
#pragma once

#include "bend/JobDocument.h"
#include "bend/MeasuredPart.h"
#include "bend/Springback.h"
#include "platform/NumberText.h"
#include "platform/report/Layout.h"
#include "platform/report/Report.h"
#include "simulation/ContactCheck.h"

#include <QHash>
#include <QString>
#include <optional>

namespace workshop {

// The main window's texts as they stand: job number, tube data (printed as typed, the tube's
// picture built from their numbers) and the notes field.
struct WorksheetJob {
    QString auftragnr;
    num::TypedNumber radius;
    num::TypedNumber diameter;
    num::TypedNumber stretch;
    QString notes;
    // Bends that run into the machine, by their Nr as the main window shows it: the line
    // printed under that bend's block (empty: no such lines).
    QHash<QString, QString> contactLines = {}; // a default, so the fields above may stand alone
    // The direction options the rows were computed with: the workshop bends by them.
    bool bendRight = false;
    bool twistCcw = false;
    double fakt = bend::kDefaultFakt; // the 3D view's display factor, for the tube's picture
    // The chosen machine's springback points for the job's material: with points, each bend's
    // block prints the angle to set ("Maschine:") beside the bend.
    std::vector<bend::SpringbackPoint> springback = {};
    // Bends that break a limit of the machine, by Nr: the reasons printed under the bend.
    QHash<QString, QString> limitLines = {};
    // What measured parts showed the job to need beyond its table: with any, each bend's block
    // prints a line with the feed and twist to set on the machine, the row's own with its
    // correction added, before its warnings.
    std::vector<bend::RowCorrection> corrections = {};
};

// "Biegerichtung:rechts" or "Biegerichtung:links", and "Verdrehwinkel:gegen Uhrzeigersinn" or
// "Verdrehwinkel:im Uhrzeigersinn": the options as the header prints them.
QString bendDirectionText(bool bendRight);
QString twistSenseText(bool twistCcw);

// "Achtung: Kollision mit der Maschine <name>"
QString contactLine(const QString& machine);

// The header's values of the job as it stands: number, tube data as typed, options, notes.
WorksheetJob worksheetJob(const bend::JobDocument& job);
// The same with the collision line under each bend that `contacts` found against the machine
// `machine`: what "Druck" and the command line's worksheet both print.
WorksheetJob worksheetJob(const bend::JobDocument& job, const simulation::ContactReport& contacts,
                          const QString& machine);

// The column of the lines printed under a bend's block: the machine's values with measured
// corrections, the grid's overlap warning of a negative feed, then the collision line, one a
// line. Not one of the table's columns.
inline constexpr const char* kWarningColumn = "Warnungen";
// The column of the machine angle printed beside each bend; not one of the table's either.
inline constexpr const char* kMachineAngleColumn = "Maschinenwinkel";

// "<job> *** Biegeradius:<r> *** Rohrdurchm.:<d> *** Materialstreckung:<s> ***
// Biegerichtung:<rechts|links> *** Verdrehwinkel:<gegen Uhrzeigersinn|im Uhrzeigersinn> ***
// <notes>"
QString worksheet_header(const WorksheetJob& job);

// The unsaved job in the working table, and a saved job in a table of its own. Both on
// A4 with margins of one inch; they differ in a few headings and column positions.
report::Definition Arbeitsblatt();
report::Definition DataReport1();

// The rows of a job in ascending Nr, read on a connection of their own that is closed
// again before this returns. The default job reads the working table; any other name its
// own table. Nothing when the file, the table or the name cannot be used.
std::optional<report::RowSource> worksheetRows(const db::Location& databaseFile,
                                               const QString& auftragnr);

// "Druck": the worksheet laid out afresh from what the database holds now, through
// Arbeitsblatt for the default job and DataReport1 (druckspeicher) for a saved one, with every
// warning of the bending grid under its bend. Nothing when the rows cannot be read.
std::optional<report::Layout> prepareWorksheet(const db::Location& databaseFile,
                                               const WorksheetJob& job,
                                               const report::LayoutOptions& options = {});
std::optional<report::Layout> druckspeicher(const db::Location& databaseFile,
                                            const WorksheetJob& job,
                                            const report::LayoutOptions& options = {});

// The file name offered when the worksheet is saved as PDF, made from the job number
// with every character that a file name cannot hold replaced.
QString suggestedPdfName(const QString& auftragnr);

} // namespace workshop
