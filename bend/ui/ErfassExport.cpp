// The main window's bending grid beyond showing rows: CSV export, the marks of overlapping bends
// and of bends that run into the machine.
#include "bend/ui/Erfass.h"

#include "bend/GridColumns.h"
#include "bend/Overlap.h"
#include "bend/Schema.h"
#include "bend/TableExport.h"
#include "platform/NumberText.h"
#include "platform/ProgramTitle.h"
#include "platform/widgets/Dialogs.h"

#include <QAction>
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPalette>
#include <QStandardPaths>
#include <QTableView>
#include <cstring>

namespace bend {

namespace {

// Adds to the bending and coordinates grids what depends on the job's state: colours, tooltips,
// computed machine columns, a note above stale results and the CSV export. The cell-role callbacks
// are installed once and read the document and the mark tables whenever the grid asks, so a setter
// for marks only stores them and announces changed data. Springback and corrections decide which
// columns exist, so their setters rebuild the column list instead. Both grids must exist before
// buildBendingGridExtras runs, and that must run before showStale, which needs the note created
// there.
const QString kStaleText = QStringLiteral("Biegetabelle nicht neu berechnet: Die Rohrdaten oder "
                                          "Punkte wurden geändert. „berechnen“ rechnet sie neu.");
const QString kStaleCell = QStringLiteral("nicht neu berechnet");
// The grid's name of the machine angle's column, which no table holds.
const QString kMachineAngleColumn = QStringLiteral("maschinenwinkel");
// Those of the feed and twist to set with the job's measured corrections.
const QString kMachineFeedColumn = QStringLiteral("maschinenvorschub");
const QString kMachineTwistColumn = QStringLiteral("maschinenrotation");

// A negative feed shows in red with the overlap's warning as its tooltip; every other cell and
// role keeps its usual look.
QVariant overlapMark(const QString& column, const QVariant& value, int role) {
    // Other roles leave before the overlap is worked out, since a view asks for many roles per
    // cell.
    if (role != Qt::ForegroundRole && role != Qt::ToolTipRole) return {};
    const std::optional<CellOverlap> overlap = overlapOfCell(column, value);
    if (!overlap) return {};
    if (role == Qt::ForegroundRole) return QColor(Qt::red);
    return overlap->warning;
}

} // namespace

void Erfass::buildBendingGridExtras() {
    if (auto* model = qobject_cast<widgets::CursorTableModel*>(m_bendingGrid->model()))
        model->setCellRole([this](const QString& column, const QVariant& value, int role) {
            // Old results in grey, whatever they warned of: they belong to other input.
            if (m_document.tableStale()) {
                if (role == Qt::ForegroundRole) return QVariant(QColor(Qt::gray));
                if (role == Qt::ToolTipRole) return QVariant(kStaleCell);
                return QVariant();
            }
            // A bend that runs into the machine shows its Nr in red, the reason as tooltip.
            // So does a bend that breaks a limit of the machine; both reasons in the tooltip.
            if ((!m_contactMarks.isEmpty() || !m_limitMarks.isEmpty()) &&
                (role == Qt::ForegroundRole || role == Qt::ToolTipRole) &&
                column.compare(QLatin1String(schema::col::Nr), Qt::CaseInsensitive) == 0) {
                // The marks are keyed by the text of Nr, so the cell's value must become text in
                // the same form as the keys; a key spelt differently would find no mark.
                const QString nr = db::valueText(value);
                QStringList reasons;
                // Contact reasons come before limit reasons. A bend in both tables gets a tooltip
                // of two lines, a bend in one gets a single line.
                for (const QHash<QString, QString>* marks : {&m_contactMarks, &m_limitMarks})
                    if (const auto mark = marks->constFind(nr); mark != marks->constEnd())
                        reasons << *mark;
                if (!reasons.isEmpty())
                    return role == Qt::ForegroundRole ? QVariant(QColor(Qt::red))
                                                      : QVariant(reasons.join(QLatin1Char('\n')));
            }
            // Reached for fresh results only, and also for an Nr without a mark.
            return overlapMark(column, value, role);
        });

    // The length on the coordinates grid is computed with the rest of the table, so an old one
    // is grey there too. On the Y-B-C route the length is typed: input, never stale.
    if (auto* model = qobject_cast<widgets::CursorTableModel*>(m_coordinatesGrid->model()))
        model->setCellRole([this](const QString& column, const QVariant&, int role) {
            if (!m_document.tableStale() || m_document.route() == JobDocument::Route::Ybc ||
                column.compare(QLatin1String(schema::col::blxyz), Qt::CaseInsensitive) != 0)
                return QVariant();
            if (role == Qt::ForegroundRole) return QVariant(QColor(Qt::gray));
            if (role == Qt::ToolTipRole) return QVariant(kStaleCell);
            return QVariant();
        });

    auto* exportAction = new QAction(QStringLiteral("Biegetabelle exportieren..."), m_bendingGrid);
    exportAction->setObjectName(QStringLiteral("actBiegetabelleExportieren"));
    connect(exportAction, &QAction::triggered, this, &Erfass::exportBendingTable);
    m_bendingGrid->addAction(exportAction);
    // With this policy Qt builds the context menu from the grid's own actions, so adding the
    // action above is enough and no menu handler is needed.
    m_bendingGrid->setContextMenuPolicy(Qt::ActionsContextMenu);

    // The note belongs to the page around the grid, whose layout takes it in after this method
    // returns.
    m_staleNote = new QLabel(kStaleText, m_bendingGrid->parentWidget());
    m_staleNote->setObjectName(QStringLiteral("staleNote"));
    m_staleNote->setWordWrap(true);
    QPalette palette = m_staleNote->palette();
    palette.setColor(QPalette::WindowText, QColor(160, 0, 0));
    m_staleNote->setPalette(palette);
    // The signal reports only later changes, so the state at start is applied by hand.
    showStale(m_document.tableStale());
    connect(&m_document, &JobDocument::staleChanged, this, &Erfass::showStale);
}

void Erfass::setSpringback(std::vector<SpringbackPoint> points) {
    if (points == m_springback) return;
    m_springback = std::move(points);
    rebuildBendingColumns();
}

void Erfass::setCorrections(std::vector<RowCorrection> corrections) {
    if (corrections == m_corrections) return;
    m_corrections = std::move(corrections);
    rebuildBendingColumns();
}

// Starts from kBendingGrid each time, so repeated calls never pile up extra columns. Each machine
// column follows the column it is derived from: corrections alone add two, springback alone adds
// one, both add three.
void Erfass::rebuildBendingColumns() {
    auto* model = qobject_cast<widgets::CursorTableModel*>(m_bendingGrid->model());
    if (!model) return;
    const bool corrected = !m_corrections.empty();
    QVector<widgets::CursorTableModel::Column> columns;
    for (const GridColumn& c : kBendingGrid) {
        columns.append({QString::fromUtf8(c.caption), QLatin1String(c.column)});
        // Column names are C strings, so strcmp compares their text; == would compare addresses.
        if (corrected && std::strcmp(c.column, schema::col::mzb) == 0)
            columns.append({QStringLiteral("Vorschub\nMaschine"), kMachineFeedColumn});
        if (!m_springback.empty() && std::strcmp(c.column, schema::col::bw) == 0)
            columns.append({QString::fromUtf8(kMachineAngleCaption), kMachineAngleColumn});
        if (corrected && std::strcmp(c.column, schema::col::vw) == 0)
            columns.append({QStringLiteral("Rotation\nMaschine"), kMachineTwistColumn});
    }
    // The callback keeps its own copy of the points, so new points reach the grid only through
    // another rebuild.
    const std::vector<SpringbackPoint> law = m_springback;
    model->setDerivedColumn(kMachineAngleColumn, QLatin1String(schema::col::bw),
                            [law](const QVariant& bw) -> QVariant {
                                if (!db::isNumeric(bw)) return {};
                                return shownMachineAngle(law, bw.toDouble());
                            });
    // The correction of a row is found by the row's Nr.
    const auto derivedWith =
        [this](double (*add)(const std::vector<RowCorrection>&, double, double)) {
            // The corrections are copied but the cursor is held by pointer, so it must outlive the
            // callbacks.
            const std::vector<RowCorrection> corrections = m_corrections;
            db::Cursor* view = workingView();
            return [corrections, view, add](const QVariant& value, int row) -> QVariant {
                // The row given by the model is used directly as the cursor's row; both must count
                // rows alike, or a bend would get another bend's correction.
                const QVariant nr =
                    view->valueAt(row, view->columnIndex(QLatin1String(schema::col::Nr)));
                // Without a numeric value and a numeric Nr the machine cell stays empty.
                if (!db::isNumeric(value) || !db::isNumeric(nr)) return {};
                return add(corrections, nr.toDouble(), value.toDouble());
            };
        };
    model->setRowDerivedColumn(kMachineFeedColumn, QLatin1String(schema::col::mzb),
                               derivedWith(&correctedFeed));
    model->setRowDerivedColumn(kMachineTwistColumn, QLatin1String(schema::col::vw),
                               derivedWith(&correctedTwist));
    model->setColumns(std::move(columns));
}

// The argument drives only the note. The grids' callbacks ask the document itself, so tableStale()
// must already give the new state when staleChanged is emitted.
void Erfass::showStale(bool stale) {
    m_staleNote->setVisible(stale);
    refreshBendingGrid();
    refreshGrid(m_coordinatesGrid);
}

void Erfass::refreshBendingGrid() {
    refreshGrid(m_bendingGrid);
}

// Announces every cell as changed, which makes the view ask for colours and tooltips again. With 5
// rows and 9 columns the range runs from (0, 0) to (4, 8); an empty grid has no valid corner and
// is skipped.
void Erfass::refreshGrid(QTableView* grid) {
    if (auto* model = qobject_cast<widgets::CursorTableModel*>(grid->model());
        model && model->rowCount() > 0)
        emit model->dataChanged(model->index(0, 0),
                                model->index(model->rowCount() - 1, model->columnCount() - 1));
}

void Erfass::setLimitMarks(const QHash<QString, QString>& byNr) {
    if (byNr == m_limitMarks) return;
    m_limitMarks = byNr;
    refreshBendingGrid();
}

void Erfass::setContactMarks(const QHash<QString, QString>& byNr) {
    if (byNr == m_contactMarks) return;
    m_contactMarks = byNr;
    refreshBendingGrid();
}

// Returns an empty name when the user cancels. A name without a suffix gets one, so "rohr" becomes
// "rohr.csv", while "rohr.txt" stays as typed.
QString Erfass::runExportDialog(const QString& suggested) {
    QString folder = m_exportFolder;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString name = m_dialogs.saveFileName(this, QStringLiteral("Biegetabelle exportieren"),
                                          QDir(folder).filePath(suggested),
                                          QStringLiteral("CSV-Dateien (*.csv)"));
    if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".csv");
    return name;
}

void Erfass::exportBendingTable() {
    // A value still being typed must enter the job before the table is written; if it cannot be
    // committed, nothing is exported.
    if (!commitPendingEdit()) return;
    const QString suggested = suggestedCsvName(m_document.jobNumber());
    const QString name = runExportDialog(suggested);
    if (name.isEmpty()) return;
    // Remembered before writing, so the next dialog opens in this folder even if the export fails.
    m_exportFolder = QFileInfo(name).absolutePath();

    QString why;
    // The namespace is needed because this method has the same name and would hide the free
    // function.
    if (bend::exportBendingTable(*workingView(), num::userLocale(), name, why, m_springback))
        return;
    // Both texts go into one arg call, which fills the places in a single pass. In chained calls a
    // path containing "%2" would itself be filled with the reason.
    const QString text =
        QStringLiteral("Die Biegetabelle konnte nicht als \"%1\" gespeichert werden.\n%2")
            .arg(QDir::toNativeSeparators(name), why);
    m_dialogs.tell(this, kProgramTitle, text, widgets::MessageIcon::Warning);
}

} // namespace bend
