// The main window's bending grid beyond showing rows: CSV export and the mark of overlapping bends.
#include "bend/ui/Erfass.h"

#include "bend/Overlap.h"
#include "bend/TableExport.h"
#include "platform/NumberText.h"
#include "platform/ProgramTitle.h"
#include "platform/widgets/Dialogs.h"

#include <QAction>
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTableView>

namespace bend {

namespace {

// A negative feed shows in red with the overlap's warning as its tooltip; every other cell and
// role keeps its usual look.
QVariant overlap_mark(const QString& column, const QVariant& value, int role) {
    if (role != Qt::ForegroundRole && role != Qt::ToolTipRole) return {};
    const std::optional<CellOverlap> overlap = overlap_of_cell(column, value);
    if (!overlap) return {};
    if (role == Qt::ForegroundRole) return QColor(Qt::red);
    return overlap->warning;
}

} // namespace

void Erfass::buildBendingGridExtras() {
    if (auto* model = qobject_cast<widgets::CursorTableModel*>(m_bendingGrid->model()))
        model->setCellRole(&overlap_mark);

    auto* exportAction = new QAction(QStringLiteral("Biegetabelle exportieren..."), m_bendingGrid);
    exportAction->setObjectName(QStringLiteral("actBiegetabelleExportieren"));
    connect(exportAction, &QAction::triggered, this, &Erfass::export_bending_table);
    m_bendingGrid->addAction(exportAction);
    m_bendingGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
}

QString Erfass::run_export_dialog(const QString& suggested) {
    QString folder = m_exportFolder;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString name = m_dialogs.saveFileName(this, QStringLiteral("Biegetabelle exportieren"),
                                          QDir(folder).filePath(suggested),
                                          QStringLiteral("CSV-Dateien (*.csv)"));
    if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".csv");
    return name;
}

void Erfass::export_bending_table() {
    const QString suggested = suggested_csv_name(m_document.jobNumber());
    const QString name = run_export_dialog(suggested);
    if (name.isEmpty()) return;
    m_exportFolder = QFileInfo(name).absolutePath();

    QString why;
    if (bend::export_bending_table(*workingView(), num::userLocale(), name, why)) return;
    const QString text =
        QStringLiteral("Die Biegetabelle konnte nicht als \"%1\" gespeichert werden.\n%2")
            .arg(QDir::toNativeSeparators(name), why);
    m_dialogs.tell(this, kProgramTitle, text, widgets::MessageIcon::Warning);
}

} // namespace bend
