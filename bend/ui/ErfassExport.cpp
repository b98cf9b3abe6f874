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
QVariant overlapMark(const QString& column, const QVariant& value, int role) {
    if (role != Qt::ForegroundRole && role != Qt::ToolTipRole) return {};
    const std::optional<CellOverlap> overlap = overlapOfCell(column, value);
    if (!overlap) return {};
    if (role == Qt::ForegroundRole) return QColor(Qt::red);
    return overlap->warning;
}

} // namespace

void Erfass::buildBendingGridExtras() {
    if (auto* model = qobject_cast<widgets::CursorTableModel*>(m_bendingGrid->model()))
        model->setCellRole(&overlapMark);

    auto* exportAction = new QAction(QStringLiteral("Biegetabelle exportieren..."), m_bendingGrid);
    exportAction->setObjectName(QStringLiteral("actBiegetabelleExportieren"));
    connect(exportAction, &QAction::triggered, this, &Erfass::exportBendingTable);
    m_bendingGrid->addAction(exportAction);
    m_bendingGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
}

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
    const QString suggested = suggestedCsvName(m_document.jobNumber());
    const QString name = runExportDialog(suggested);
    if (name.isEmpty()) return;
    m_exportFolder = QFileInfo(name).absolutePath();

    QString why;
    if (bend::exportBendingTable(*workingView(), num::userLocale(), name, why)) return;
    const QString text =
        QStringLiteral("Die Biegetabelle konnte nicht als \"%1\" gespeichert werden.\n%2")
            .arg(QDir::toNativeSeparators(name), why);
    m_dialogs.tell(this, kProgramTitle, text, widgets::MessageIcon::Warning);
}

} // namespace bend
