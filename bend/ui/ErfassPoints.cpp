// The main window's points from outside: paste and file import on the coordinates grid.
#include "bend/CoordinateEntry.h"
#include "bend/PointsStore.h"
#include "bend/PointsText.h"
#include "bend/RowColumns.h"
#include "bend/Schema.h"
#include "bend/ui/Erfass.h"
#include "platform/ProgramTitle.h"
#include "platform/widgets/Dialogs.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QTableView>

namespace bend {

namespace col = schema::col;

void Erfass::buildPointsActions() {
    m_pastePoints = new QAction(QStringLiteral("Punkte einfügen"), m_coordinatesGrid);
    m_pastePoints->setObjectName(QStringLiteral("punkteEinfuegen"));
    m_pastePoints->setShortcut(QKeySequence::Paste);
    m_pastePoints->setShortcutContext(Qt::WidgetShortcut);
    m_coordinatesGrid->addAction(m_pastePoints);
    connect(m_pastePoints, &QAction::triggered, this, &Erfass::pastePoints);

    m_importPoints = new QAction(QStringLiteral("Punkte importieren..."), m_coordinatesGrid);
    m_importPoints->setObjectName(QStringLiteral("punkteImportieren"));
    connect(m_importPoints, &QAction::triggered, this, &Erfass::importPoints);

    m_coordinatesGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_coordinatesGrid, &QWidget::customContextMenuRequested, this, &Erfass::showPointsMenu);
}

void Erfass::showPointsMenu(const QPoint& position) {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("punkteMenu"));
    menu.addAction(m_pastePoints);
    menu.addAction(m_importPoints);
    menu.exec(m_coordinatesGrid->viewport()->mapToGlobal(position));
}

void Erfass::pastePoints() {
    takePoints(readPointsText(QGuiApplication::clipboard()->text(),
                              gridPointTitles(m_document.absolut())));
}

void Erfass::importPoints() {
    const QString path =
        m_dialogs.openFileName(this, QStringLiteral("Punkte importieren"), QString(),
                               QStringLiteral("Punkttabellen (*.csv *.txt);;Alle Dateien (*)"));
    if (!path.isEmpty()) takePoints(readPointsFile(path, gridPointTitles(m_document.absolut())));
}

std::optional<double> Erfass::highestPointNumber() const {
    std::optional<double> highest;
    const int column = workingView()->columnIndex(QLatin1String(col::Nr));
    if (column < 0) return highest;
    for (int row = 0; row < workingView()->count(); ++row) {
        const Num nr = numberOf(workingView()->valueAt(row, column));
        if (nr && (!highest || *nr > *highest)) highest = nr;
    }
    return highest;
}

void Erfass::takePoints(const PointsRead& read) {
    // The field being typed in is left, and its row stored, as a click into the grid does.
    m_coordinatesGrid->setFocus(Qt::OtherFocusReason);
    if (workingView()->isDirty()) workingView()->update();
    if (!read.ok()) {
        m_dialogs.tell(this, kProgramTitle, read.error, widgets::MessageIcon::Warning);
        return;
    }
    if (!workingView()->database()->isOpen() || workingView()->columns().isEmpty()) return;

    std::array<double, 3> running = m_document.runningAbs();
    const std::vector<EnteredPoint> rows =
        enteredPoints(read.points, m_document.absolut(), highestPointNumber(), running);
    db::Error error;
    const bool stored = appendPoints(*workingView()->database(), workingView()->table(),
                                     workingView()->columns(), rows, error);
    // The view reads the file again, so the grid shows what it holds (after a failure: the
    // rows as they were), sorted as "&neu" leaves it, on the last point added.
    workingView()->requery();
    workingView()->sortBy(QLatin1String(col::Nr));
    if (stored) {
        m_document.setRunningAbs(running);
        const int column = workingView()->columnIndex(QLatin1String(col::Nr));
        for (int row = workingView()->count() - 1; row >= 0; --row) {
            if (numberOf(workingView()->valueAt(row, column)) == rows.back().nr) {
                workingView()->moveTo(row);
                break;
            }
        }
    }
    showStoreResult(stored, error);
}

} // namespace bend
