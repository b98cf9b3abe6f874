// The main window's points from outside: paste and file import on the coordinates grid.
#include "bend/CoordinateEntry.h"
#include "bend/JobCommands.h"
#include "bend/PointsText.h"
#include "bend/RowColumns.h"
#include "bend/Schema.h"
#include "bend/ui/Erfass.h"
#include "platform/NumberText.h"
#include "platform/ProgramTitle.h"
#include "platform/QuotedText.h"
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
    if (!commitPendingEdit()) return;
    const QString text = QGuiApplication::clipboard()->text();
    const PointTitles titles = gridPointTitles(m_document.absolut());
    takePoints(
        [&](std::optional<NumberStyle> style) { return readPointsText(text, titles, style); });
}

void Erfass::importPoints() {
    if (!commitPendingEdit()) return;
    const QString path =
        m_dialogs.openFileName(this, QStringLiteral("Punkte importieren"), QString(),
                               QStringLiteral("Punkttabellen (*.csv *.txt);;Alle Dateien (*)"));
    if (path.isEmpty()) return;
    const PointTitles titles = gridPointTitles(m_document.absolut());
    takePoints(
        [&](std::optional<NumberStyle> style) { return readPointsFile(path, titles, style); });
}

// The points of a text whose number style it shows itself, or the user names: a text whose
// numbers read two ways is asked about once, showing the first such number both ways. None
// when the user cancels.
std::optional<PointsRead> Erfass::readDecided(const PointsReader& read) {
    PointsRead first = read(std::nullopt);
    if (!first.ambiguous) return first;
    const AmbiguousNumber& number = *first.ambiguous;
    const QString thousands = num::toText(number.thousands) + QStringLiteral(" mm");
    const QString decimals = num::toText(number.decimals) + QStringLiteral(" mm");
    const QString question =
        QStringLiteral("Ist „%1“ (Zeile %2) als %3 (Punkt als Tausendertrennzeichen) oder als "
                       "%4 (Punkt als Dezimalzeichen) gemeint? Die Antwort gilt für alle Zahlen "
                       "des Textes.")
            .arg(text::quotable(number.text))
            .arg(number.line)
            .arg(thousands, decimals);
    switch (m_dialogs.choose(this, kProgramTitle, question, {thousands, decimals})) {
    case 0:
        return read(NumberStyle::DecimalComma);
    case 1:
        return read(NumberStyle::DecimalPoint);
    default:
        return std::nullopt;
    }
}
void Erfass::takePoints(const PointsReader& reader) {
    const std::optional<PointsRead> decided = readDecided(reader);
    if (!decided) return; // the question cancelled: nothing changes
    const PointsRead& read = *decided;
    // The field being typed in is left, and its row stored, as a click into the grid does.
    m_coordinatesGrid->setFocus(Qt::OtherFocusReason);
    if (workingView()->isDirty()) workingView()->update();
    if (!read.ok()) {
        m_dialogs.tell(this, kProgramTitle, read.error, widgets::MessageIcon::Warning);
        return;
    }
    if (!workingView()->database()->isOpen() || workingView()->columns().isEmpty()) return;

    // A table keeps its own numbers only in an empty view; they must not repeat there.
    if (const std::optional<double> twice = repeatedNumber(read.points);
        twice && !m_document.highestPointNumber()) {
        m_dialogs.tell(this, kProgramTitle, repeatedNumberText(*twice),
                       widgets::MessageIcon::Warning);
        return;
    }
    db::Error error;
    const QSet<qint64> before = rowIds(*workingView());
    const JobState state = m_document.state();
    // Sorted as "&neu" leaves the view, on the last point added.
    const std::optional<double> last = m_document.appendPoints(read.points, error);
    const bool stored = last.has_value();
    if (stored) {
        recordAddedRows(m_document, QStringLiteral("Punkte einfügen"), before, state);
        const int column = workingView()->columnIndex(QLatin1String(col::Nr));
        for (int row = workingView()->count() - 1; row >= 0; --row) {
            if (numberOf(workingView()->valueAt(row, column)) == last) {
                workingView()->moveTo(row);
                break;
            }
        }
    }
    showStoreResult(stored, error);
}

} // namespace bend
