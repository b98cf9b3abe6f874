// "Messung vergleichen...": a measured part read, compared with the job, its corrections taken
// and its report written; the comparison window made and wired here.
#include "app/Windows.h"

#include "app/StepImport.h"
#include "bend/JobFileName.h"
#include "bend/MeasuredPart.h"
#include "bend/PointsText.h"
#include "bend/TableExport.h"
#include "bend/ui/Erfass.h"
#include "platform/NumberText.h"
#include "platform/ProgramTitle.h"
#include "platform/QuotedText.h"
#include "platform/report/Painter.h"
#include "platform/widgets/Placement.h"
#include "workshop/CorrectionStore.h"
#include "workshop/MeasurementReport.h"
#include "workshop/SpringbackStore.h"
#include "workshop/Worksheet.h"
#include "workshop/ui/Messung.h"

#include <QDir>
#include <QFileInfo>

namespace app {

namespace {

// Only the last suffix of the name decides, in any letter case: "Rohr.v2.STP" counts as STEP. The
// content is not looked at, and any other suffix sends the file to the points reader.
bool isStepFile(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("step") || suffix == QLatin1String("stp");
}

} // namespace

// Reads the job's corrections afresh from the database and hands them to the main window. Without
// a database it hands over an empty list, so corrections shown earlier do not linger.
void Windows::followCorrections() {
    db::Database* store = jobsDatabase();
    m_erfass->setCorrections(store ? workshop::jobCorrections(*store, m_document->jobNumber())
                                   : std::vector<bend::RowCorrection>{});
}

workshop::Messung* Windows::measurementWindow() const {
    return m_messung;
}

// Returns true only once the comparison is on screen. Each cancel or refusal leaves before
// m_measuredJob and the window are touched, so an earlier comparison stays as it was.
bool Windows::compareMeasurement() {
    if (!tableComputed(m_erfass.get())) return false;
    QWidget* over = m_messung ? static_cast<QWidget*>(m_messung) : m_erfass.get();
    const QString path = m_dialogs.openFileName(
        over, QStringLiteral("Messung öffnen"), QString(),
        QStringLiteral("Messungen (*.csv *.txt *.step *.stp *.STEP *.STP);;Alle Dateien (*)"));
    if (path.isEmpty()) return false;

    // Returns false itself, so a failing step can tell the reason and leave in one statement.
    const auto refuse = [&](const QString& why) {
        m_dialogs.tell(over, kProgramTitle,
                       QStringLiteral("Die Messung %1 kann nicht verglichen werden:\n%2")
                           .arg(QDir::toNativeSeparators(path), why),
                       widgets::MessageIcon::Warning);
        return false;
    };
    std::vector<std::array<double, 3>> points;
    if (isStepFile(path)) {
        // Two layers to tell apart: no value at all means the user cancelled and nothing is said,
        // while a value without a tube carries the error text to show.
        const std::optional<exchange::TubeImport> read = readWithProgress(over, path);
        if (!read) return false; // "Abbrechen"
        if (!read->tube) return refuse(read->error);
        points = read->tube->points;
    } else {
        // A measuring arm writes its points as a plain table: no titles to pick columns by.
        const std::optional<bend::PointsRead> read =
            m_erfass->readDecided([&](std::optional<bend::NumberStyle> style) {
                return bend::readPointsFile(path, std::nullopt, style);
            });
        if (!read) return false; // the number style's question cancelled
        if (!read->ok()) return refuse(read->error);
        for (const bend::PointLine& line : read->points)
            points.push_back(line.xyz);
    }
    const bend::PartComparison comparison = bend::compareMeasuredPart(
        bend::readTableRows(*m_document->workingView()), points, m_document->jobValues());
    if (!comparison.ok()) return refuse(comparison.error);

    // One window serves repeated comparisons. The connections belong inside this branch: made
    // again for a reused window, they would run each slot twice per signal.
    if (!m_messung) {
        m_messung = new workshop::Messung;
        // Closing the window destroys it, so the null checks on m_messung in this file rely on the
        // pointer being null from then on.
        m_messung->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_messung, &workshop::Messung::correctionWanted, this,
                &Windows::takeMeasuredCorrection);
        connect(m_messung, &workshop::Messung::reportWanted, this, &Windows::saveMeasurementReport);
        // Sized first, so the window already has its dimensions when it is placed over the main
        // one.
        m_messung->adjustSize();
        widgets::placeOver(m_messung, m_erfass.get());
    }
    // Remembered together with the comparison shown next; takeMeasuredCorrection refuses when the
    // open job is no longer this one.
    m_measuredJob = m_document->jobNumber();
    m_messung->showComparison(comparison, path);
    m_messung->show();
    // A reused window may lie behind the main window, where show alone would not bring it forward.
    m_messung->raise();
    m_messung->activateWindow();
    return true;
}

// Stores the correction worked out from the shown comparison and makes it one undo step. False
// means that nothing was taken over.
bool Windows::takeMeasuredCorrection() {
    // A cell still being edited is committed first, so that the job number, material and rows read
    // below include it.
    if (!m_messung || !m_document->commitPendingEdit()) return false;
    db::Database* store = jobsDatabase();
    if (!store) return false;
    const QString job = m_document->jobNumber();
    const QString material = m_document->material().trimmed();
    // A comparison with another job, or with this job's table before it changed, says nothing
    // about what the machine needs now.
    if (job != m_measuredJob || m_document->tableStale() ||
        !bend::sameDesign(m_messung->comparison(),
                          bend::readTableRows(*m_document->workingView()))) {
        m_dialogs.tell(m_messung, kProgramTitle,
                       QStringLiteral("Die Korrektur wurde nicht übernommen: Der Vergleich gehört "
                                      "zum Auftrag %1, wie er beim Vergleichen berechnet war. "
                                      "Bitte die Messung neu vergleichen.")
                           .arg(QString::fromUtf8("„%1“").arg(text::quotable(m_measuredJob))),
                       widgets::MessageIcon::Warning);
        return false;
    }
    // The correction is worked out from the comparison together with the springback points and row
    // corrections already stored, so these must be read before storePartCorrection writes.
    const bend::PartCorrection correction = bend::correctionFrom(
        m_messung->comparison(), workshop::springbackPoints(*store, m_machineName, material),
        workshop::jobCorrections(*store, job));
    // Taken back or done again, the window's button follows while it shows this comparison.
    const int comparison = m_messung->comparisonId();
    // Runs later, on undo or redo, when the window may be closed or show something else. The
    // stored values are therefore refreshed in any case, and the window only if its id still
    // matches: taken at comparison 4 and undone while 5 is shown, the button of 5 stays untouched.
    const db::UndoTold told = [this, comparison](bool, const db::Error&, const QString&,
                                                 bool undone) {
        springbackStoreChanged();
        followCorrections();
        if (!m_messung || m_messung->comparisonId() != comparison) return;
        if (undone)
            m_messung->correctionTakenBack();
        else
            m_messung->correctionRedone();
    };
    auto* step = new undo::Command(QStringLiteral("Korrektur übernehmen"));
    QString why;
    if (!workshop::storePartCorrection(*store, job, m_machineName, material, correction, told, step,
                                       &why)) {
        // Not yet pushed, so the step still belongs to this function; after the push the undo
        // stack owns it.
        delete step;
        m_dialogs.tell(m_messung, kProgramTitle,
                       QStringLiteral("Die Korrektur wurde nicht übernommen: %1").arg(why),
                       widgets::MessageIcon::Warning);
        return false;
    }
    m_document->undoStack()->push(step);
    springbackStoreChanged();
    followCorrections();
    // Each arg call fills the lowest numbers still open, so the calls must keep this order: the
    // point count goes to %1, machine and material together to %2 and %3, the row count to %4, the
    // job to %5.
    m_messung->correctionTaken(
        QStringLiteral("Korrektur übernommen: %1 Rückfederungspunkte für die Maschine „%2“ und "
                       "den Werkstoff „%3“, Vorschub und Rotation für %4 Zeilen des Auftrags "
                       "„%5“. Das nächste Teil mit den Werten „Maschine“ biegen und messen; "
                       "Strg+Z im Hauptfenster nimmt die Korrektur zurück.")
            .arg(correction.added.size())
            .arg(text::quotable(m_machineName), text::quotable(material))
            .arg(correction.corrections.size())
            .arg(text::quotable(job)));
    return true;
}

// Writes the shown comparison as a PDF. Without tolerances from the window it ends before a file
// name is asked for; true means the file was written.
bool Windows::saveMeasurementReport() {
    if (!m_messung) return false;
    const std::optional<bend::Tolerances> tolerances = m_messung->tolerances();
    if (!tolerances) return false;
    const QString suggested =
        QStringLiteral("Messung ") +
        bend::jobFileName(m_document->jobNumber(), QStringLiteral("Messung")) +
        QStringLiteral(".pdf");
    const QString path =
        m_dialogs.saveFileName(m_messung, QStringLiteral("Bericht speichern"), suggested,
                               QStringLiteral("PDF-Dateien (*.pdf)"), widgets::Overwrite::Ask,
                               widgets::FileDialogLook::QtOwn);
    if (path.isEmpty()) return false;
    // Filled by position, so the order must match the struct's members. Of the measurement's path
    // only the file name goes into the report, not its folder.
    const workshop::MeasurementReportJob job{m_document->jobNumber(),
                                             QFileInfo(m_messung->source()).fileName(),
                                             m_machineName,
                                             m_document->material(),
                                             *tolerances,
                                             m_messung->comparison()};
    QString why;
    if (report::writePdf(workshop::measurementReport(job), path,
                         QStringLiteral("Messung ") + m_document->jobNumber(), why))
        return true;
    m_dialogs.tell(m_messung, kProgramTitle,
                   QStringLiteral("Der Bericht konnte nicht gespeichert werden:\n%1\n%2")
                       .arg(QDir::toNativeSeparators(path), why),
                   widgets::MessageIcon::Warning);
    return false;
}

} // namespace app
