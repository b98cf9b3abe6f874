// The main window's points from outside: paste and file import on the coordinates grid.
#include "bend/CoordinateEntry.h"
#include "bend/PointsStore.h"
#include "bend/PointsText.h"
#include "bend/RowColumns.h"
#include "bend/Schema.h"
#include "bend/ui/Erfass.h"
#include "platform/widgets/Dialogs.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QTableView>

namespace bend {

namespace col = schema::col;

namespace {

// The coordinates grid's column titles, which the exported bending table carries too: its
// coordinates of the entry mode in force come back from a file of that table.
PointTitles gridTitles(bool absolut) {
    if (absolut)
        return {QStringLiteral("Nr"),
                {QStringLiteral("X abs."), QStringLiteral("Y abs."), QStringLiteral("Z abs.")}};
    return {QStringLiteral("Nr"),
            {QStringLiteral("X inkr."), QStringLiteral("Y inkr."), QStringLiteral("Z inkr.")}};
}

} // namespace

void Erfass::buildPointsActions() {
    m_pastePoints = new QAction(QStringLiteral("Punkte einfügen"), m_coordinatesGrid);
    m_pastePoints->setObjectName(QStringLiteral("punkteEinfuegen"));
    m_pastePoints->setShortcut(QKeySequence::Paste);
    m_pastePoints->setShortcutContext(Qt::WidgetShortcut);
    m_coordinatesGrid->addAction(m_pastePoints);
    connect(m_pastePoints, &QAction::triggered, this, &Erfass::paste_points);

    m_importPoints = new QAction(QStringLiteral("Punkte importieren..."), m_coordinatesGrid);
    m_importPoints->setObjectName(QStringLiteral("punkteImportieren"));
    connect(m_importPoints, &QAction::triggered, this, &Erfass::import_points);

    m_coordinatesGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_coordinatesGrid, &QWidget::customContextMenuRequested, this,
            &Erfass::show_points_menu);
}

void Erfass::show_points_menu(const QPoint& position) {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("punkteMenu"));
    menu.addAction(m_pastePoints);
    menu.addAction(m_importPoints);
    menu.exec(m_coordinatesGrid->viewport()->mapToGlobal(position));
}

void Erfass::paste_points() {
    take_points(read_points_text(QGuiApplication::clipboard()->text(), gridTitles(absolut())));
}

void Erfass::import_points() {
    const QString path =
        m_dialogs.openFileName(this, QStringLiteral("Punkte importieren"), QString(),
                               QStringLiteral("Punkttabellen (*.csv *.txt);;Alle Dateien (*)"));
    if (!path.isEmpty()) take_points(read_points_file(path, gridTitles(absolut())));
}

std::optional<double> Erfass::highest_point_number() const {
    std::optional<double> highest;
    const int column = m_working->columnIndex(QLatin1String(col::Nr));
    if (column < 0) return highest;
    for (int row = 0; row < m_working->count(); ++row) {
        const Num nr = number_of(m_working->valueAt(row, column));
        if (nr && (!highest || *nr > *highest)) highest = nr;
    }
    return highest;
}

void Erfass::take_points(const PointsRead& read) {
    // The field being typed in is left, and its row stored, as a click into the grid does.
    m_coordinatesGrid->setFocus(Qt::OtherFocusReason);
    if (m_working->isDirty()) m_working->update();
    if (!read.ok()) {
        m_dialogs.tell(this, QStringLiteral("Torvelin"), read.error, widgets::MessageIcon::Warning);
        return;
    }
    if (!m_working->database()->isOpen() || m_working->columns().isEmpty()) return;

    std::array<double, 3> running = m_runningAbs;
    const std::vector<EnteredPoint> rows =
        entered_points(read.points, absolut(), highest_point_number(), running);
    db::Error error;
    const bool stored = append_points(*m_working->database(), m_working->table(),
                                      m_working->columns(), rows, error);
    // The view reads the file again, so the grid shows what it holds (after a failure: the
    // rows as they were), sorted as "&neu" leaves it, on the last point added.
    m_working->requery();
    m_working->sortBy(QLatin1String(col::Nr));
    if (stored) {
        m_runningAbs = running;
        const int column = m_working->columnIndex(QLatin1String(col::Nr));
        for (int row = m_working->count() - 1; row >= 0; --row) {
            if (number_of(m_working->valueAt(row, column)) == rows.back().nr) {
                m_working->moveTo(row);
                break;
            }
        }
    }
    show_store_result(stored, error);
}

} // namespace bend
