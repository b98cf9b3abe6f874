// The springback window: the points of every machine and material, each row edited in fields.
#include "workshop/ui/Rueckfederung.h"

#include "bend/Schema.h"
#include "platform/Cursor.h"
#include "platform/RowCommands.h"
#include "platform/UndoStack.h"
#include "platform/widgets/BoundField.h"
#include "platform/widgets/CursorTableModel.h"
#include "platform/widgets/EditMenu.h"
#include "platform/widgets/NumberFields.h"
#include "platform/widgets/WindowKeys.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace workshop {
namespace {

namespace col = schema::col;

// Edits the table of springback points through one cursor, m_view, which feeds both the grid and
// the four fields below it. kColumns describes the columns once for grid and form. setDefaults
// hands in the machine and material that neu writes into a new point, and reread fetches the table
// afresh while staying on the same row. neu, reread and the close button first store an edit still
// pending in the cursor. Stores, removals and resets of the cursor are passed on as pointsChanged,
// so that others can follow the points.
struct PointColumn {
    const char* caption;
    const char* column;
    bool number;
};
// The position here is also the grid column and the index into m_fields; neu relies on index 2
// being Sollwinkel. The flag makes a field bind as a number, align right and be watched by
// m_numberFields.
constexpr std::array<PointColumn, 4> kColumns{{
    {"Maschine", col::Maschine, false},
    {"Werkstoff", col::Werkstoff, false},
    {"Sollwinkel", col::Soll, true},
    {"Maschinenwinkel", col::Einstellen, true},
}};

} // namespace

Rueckfederung::Rueckfederung(db::Database* database, undo::Stack* undo, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_undo(undo) {
    setWindowTitle(QStringLiteral("Rückfederung"));
    setObjectName(QStringLiteral("rueckfederung"));

    m_view = new db::Cursor(database, this);
    m_view->setTable(QLatin1String(schema::kSpringbackTable)); // an empty list when it fails

    QVector<widgets::CursorTableModel::Column> columns;
    for (const PointColumn& c : kColumns)
        columns.append({QString::fromUtf8(c.caption), QLatin1String(c.column)});
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("grid"));
    auto* model = new widgets::CursorTableModel(m_view, columns, m_grid);
    m_grid->setModel(model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    m_grid->verticalHeader()->hide();
    m_grid->setTabKeyNavigation(false);
    m_grid->setMinimumSize(420, 220);
    widgets::followCurrentRow(m_grid, model);

    m_numberFields = new widgets::NumberFields(this);
    auto* form = new QGridLayout;
    for (int i = 0; i < 4; ++i) {
        const PointColumn& c = kColumns[i];
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(c.column));
        new widgets::BoundField(edit, m_view, QLatin1String(c.column),
                                c.number ? widgets::BoundField::Content::Number
                                         : widgets::BoundField::Content::Text);
        if (c.number) {
            edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_numberFields->add(edit, QString::fromUtf8(c.caption));
        }
        form->addWidget(new QLabel(QString::fromUtf8(c.caption) + QLatin1Char(':'), this), i / 2,
                        (i % 2) * 2);
        form->addWidget(edit, i / 2, (i % 2) * 2 + 1);
        m_fields[i] = edit;
    }
    auto* note = new QLabel(
        QStringLiteral("Sollwinkel: der Winkel, den das Rohr nach dem Entlasten haben soll; "
                       "Maschinenwinkel: der an der Maschine einzustellende Winkel."),
        this);
    note->setWordWrap(true);

    m_fieldStatus = m_numberFields->makeStatusLine(this);

    m_neu = new QPushButton(QStringLiteral("neu"), this);
    m_neu->setObjectName(QStringLiteral("neu"));
    m_loeschen = new QPushButton(QStringLiteral("löschen"), this);
    m_loeschen->setObjectName(QStringLiteral("löschen"));
    auto* close = new QPushButton(QStringLiteral("schließen"), this);
    close->setObjectName(QStringLiteral("schliessen"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_neu, m_loeschen, close}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    connect(m_neu, &QPushButton::clicked, this, &Rueckfederung::neu);
    connect(m_loeschen, &QPushButton::clicked, this, &Rueckfederung::loeschen);
    // The pending edit is stored before the window closes. The this-> is needed because the local
    // button named close hides QWidget::close.
    connect(close, &QPushButton::clicked, this, [this] {
        if (m_view->isDirty()) m_view->update();
        this->close();
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addWidget(m_fieldStatus);
    layout->addLayout(buttons);
    widgets::closeOnEscape(this);

    // One action can raise more than one of these signals, so a receiver of pointsChanged must
    // cope with repeats.
    connect(m_view, &db::Cursor::storeFinished, this, &Rueckfederung::pointsChanged);
    connect(m_view, &db::Cursor::rowRemoved, this, &Rueckfederung::pointsChanged);
    connect(m_view, &db::Cursor::reset, this, &Rueckfederung::pointsChanged);
    if (m_undo) {
        // A point added with "neu" and what is typed into it are one step; a change is one.
        widgets::addRowUndo(m_view, m_undo, this, QStringLiteral("neuer Rückfederungspunkt"),
                            QStringLiteral("Rückfederung ändern"));
    }
}

Rueckfederung::~Rueckfederung() = default;

// Only remembers the two names for the next neu; it neither filters the list nor changes existing
// points.
void Rueckfederung::setDefaults(const QString& machine, const QString& material) {
    m_machine = machine;
    m_material = material;
}

void Rueckfederung::neu() {
    // Stores the edit of the row being left before a new row takes its place as the current one.
    if (m_view->isDirty()) m_view->update();
    // When the cursor cannot add, the method must stop here: the setValue calls below would
    // otherwise be aimed at whatever row is current.
    if (!m_view->addNew()) return;
    // The new point belongs to the machine and material at hand: one step with the add.
    m_view->setValue(QLatin1String(col::Maschine), m_machine);
    m_view->setValue(QLatin1String(col::Werkstoff), m_material);
    // The point is stored with machine and material alone; the two angles follow as an edit of the
    // same row.
    m_view->update();
    // Machine and material are filled in already, so typing starts at Sollwinkel.
    m_fields[2]->setFocus();
    m_fields[2]->selectAll();
}

void Rueckfederung::reread() {
    if (m_view->isDirty()) m_view->update();
    // The row is remembered by its id because its position may change with the requery: a row at
    // position 4 stands at 5 once another has been added ahead of it. 0 means that there was no
    // current row to return to.
    const qint64 current = m_view->hasCurrent() ? m_view->rowIdAt(m_view->position()) : 0;
    m_view->requery();
    if (current != 0) m_view->moveToRowId(current);
}

// Deletes without asking. m_undo may be null here, as the constructor allows. The signal is sent
// only after a successful delete and in addition to any the cursor raises itself.
void Rueckfederung::loeschen() {
    if (db::deleteCurrentRow(m_view, m_undo, QStringLiteral("Rückfederungspunkt löschen")))
        emit pointsChanged();
}

} // namespace workshop
