// The machine window: the list of machines, their eight corners, and "OK" for the outline.
#include "workshop/ui/Maschine.h"

#include "bend/Schema.h"
#include "platform/Cursor.h"
#include "platform/RowCommands.h"
#include "platform/UndoStack.h"
#include "platform/widgets/BoundField.h"
#include "platform/widgets/CursorTableModel.h"
#include "platform/widgets/EditMenu.h"
#include "platform/widgets/Metrics.h"
#include "platform/widgets/NumberFields.h"
#include "platform/widgets/WindowKeys.h"
#include "workshop/ui/MachinePictures.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace workshop {
namespace {

QString cornerColumn(int corner, int axis) {
    return QLatin1String(schema::col::machineCorner[corner - 1][axis]);
}

} // namespace

maschine::maschine(db::Database* database, undo::Stack* undo, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_undo(undo) {
    setWindowTitle(QStringLiteral("Maschine"));
    setObjectName(QStringLiteral("maschine"));

    m_view = new db::Cursor(database, this);
    m_view->setTable(QLatin1String(schema::kMachineTable)); // an empty list when it fails

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("grid"));
    auto* model = new widgets::CursorTableModel(
        m_view, {{QStringLiteral("Maschine"), QLatin1String(schema::col::name)}}, m_grid);
    m_grid->setModel(model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    m_grid->verticalHeader()->hide(); // the name says which machine, as in the main window's grids
    m_grid->setTabKeyNavigation(false); // Tab leaves the grid; the arrows choose the machine
    m_grid->setFixedWidth(170);
    // A corner still typed as no number would be overwritten by the next machine's: the grid
    // stays on the machine until the field holds a number or nothing.
    widgets::followCurrentRow(m_grid, model, [this] {
        const QString line = m_numberFields ? m_numberFields->line() : QString();
        if (line.isEmpty()) return true;
        if (m_fieldStatus) {
            m_fieldStatus->setText(line + QStringLiteral(" Die Maschine wird erst gewechselt, "
                                                         "wenn dort eine Zahl steht oder das "
                                                         "Feld leer ist."));
            m_fieldStatus->show();
        }
        return false;
    });

    auto* nameLine = new QHBoxLayout;
    nameLine->addWidget(new QLabel(QStringLiteral("Maschine:"), this));
    m_masch = new QLineEdit(this);
    m_masch->setObjectName(QStringLiteral("masch"));
    new widgets::BoundField(m_masch, m_view, QLatin1String(schema::col::name),
                            widgets::BoundField::Content::Text);
    nameLine->addWidget(m_masch, 1);

    auto* entry = new QVBoxLayout;
    entry->addLayout(nameLine);
    entry->addWidget(buildCornerRows());
    entry->addWidget(buildLimits());
    entry->addStretch(1);
    entry->addWidget(buildButtons());
    m_fieldStatus = m_numberFields->makeStatusLine(this);
    entry->addWidget(m_fieldStatus);

    // Two fixed illustrations: which way the axes point, and where the corners sit.
    m_axesPicture = new QLabel(this);
    m_axesPicture->setPixmap(axisCrossPicture());
    m_boxPicture = new QLabel(this);
    m_boxPicture->setPixmap(machineBoxPicture());
    auto* pictures = new QVBoxLayout;
    pictures->addWidget(m_axesPicture);
    pictures->addWidget(m_boxPicture);
    pictures->addStretch(1);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addLayout(entry);
    layout->addLayout(pictures);
    layout->setSizeConstraint(QLayout::SetFixedSize); // fixed size, nothing to maximise

    // Enter in any field is "OK"; Escape closes as the title bar does.
    QList<QLineEdit*> fields{m_masch};
    for (const auto& corner : m_corners)
        fields.append(QList<QLineEdit*>(corner.begin(), corner.end()));
    fields.append(QList<QLineEdit*>(m_limits.begin(), m_limits.end()));
    m_ok->setDefault(true);
    widgets::EnterPresses::install(fields, m_ok);
    widgets::closeOnEscape(this);
    if (m_undo) {
        // A machine added with "neu" and what is typed into it are one step; a change of a
        // machine is one.
        widgets::addRowUndo(m_view, m_undo, this, QStringLiteral("neue Maschine"),
                            QStringLiteral("Maschine ändern"));
    }
}

maschine::~maschine() = default;

QWidget* maschine::buildCornerRows() {
    m_numberFields = new widgets::NumberFields(this); // every corner takes a number
    auto* rows = new QWidget(this);
    auto* grid = new QGridLayout(rows);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(2);
    const char* headings[3] = {"X", "Y", "Z"};
    for (int axis = 0; axis < 3; ++axis)
        grid->addWidget(new QLabel(QLatin1String(headings[axis]), rows), 0, axis + 1,
                        Qt::AlignHCenter);
    for (int k = 1; k <= kMachineCorners; ++k) {
        grid->addWidget(new QLabel(QStringLiteral("P%1").arg(k), rows), k, 0);
        for (int axis = 0; axis < 3; ++axis) {
            auto* field = new QLineEdit(rows);
            field->setObjectName(cornerColumn(k, axis));
            field->setAlignment(Qt::AlignRight |
                                Qt::AlignVCenter); // numbers, as in the main window
            field->setFixedWidth(std::max(70, widgets::fieldWidth(field, widgets::kWidestMeasure)));
            new widgets::BoundField(field, m_view, cornerColumn(k, axis));
            m_numberFields->add(field,
                                QStringLiteral("P%1 %2").arg(k).arg(QLatin1String(headings[axis])));
            grid->addWidget(field, k, axis + 1);
            m_corners[k - 1][axis] = field;
        }
    }
    return rows;
}

QWidget* maschine::buildLimits() {
    auto* box = new QWidget(this);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 6, 0, 0);
    grid->setVerticalSpacing(2);
    const std::array<std::pair<const char*, const char*>, 3> limits{{
        {"kürzeste Gerade vor Biegung mm:", schema::col::MinGerade},
        {"größter Biegewinkel °:", schema::col::MaxBiegewinkel},
        {"längstes Rohr mm:", schema::col::MaxRohrlaenge},
    }};
    for (int i = 0; i < 3; ++i) {
        const QString caption = QString::fromUtf8(limits[i].first);
        grid->addWidget(new QLabel(caption, box), i, 0);
        auto* field = new QLineEdit(box);
        field->setObjectName(QLatin1String(limits[i].second));
        field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        field->setFixedWidth(std::max(70, widgets::fieldWidth(field, widgets::kWidestMeasure)));
        field->setToolTip(QStringLiteral("leer: nicht geprüft"));
        new widgets::BoundField(field, m_view, QLatin1String(limits[i].second));
        m_numberFields->add(field, caption.chopped(1));
        grid->addWidget(field, i, 1);
        m_limits[i] = field;
    }
    grid->setColumnStretch(2, 1);
    return box;
}

QWidget* maschine::buildButtons() {
    auto* buttons = new QWidget(this);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    m_neu = new QPushButton(QStringLiteral("neu"), buttons);
    m_neu->setObjectName(QStringLiteral("neu"));
    m_loeschen = new QPushButton(QStringLiteral("löschen"), buttons);
    m_loeschen->setObjectName(QStringLiteral("löschen"));
    m_ok = new QPushButton(QStringLiteral("OK"), buttons);
    m_ok->setObjectName(QStringLiteral("OK"));
    m_springback = new QPushButton(QStringLiteral("Rückfederung..."), buttons);
    m_springback->setObjectName(QStringLiteral("rueckfederung"));
    for (QPushButton* button : {m_neu, m_loeschen, m_ok, m_springback}) {
        button->setAutoDefault(false);
        row->addWidget(button);
    }
    connect(m_neu, &QPushButton::clicked, this, &maschine::neu);
    connect(m_loeschen, &QPushButton::clicked, this, &maschine::loeschen);
    connect(m_ok, &QPushButton::clicked, this, &maschine::ok);
    connect(m_springback, &QPushButton::clicked, this, [this] {
        if (m_view->isDirty()) m_view->update(); // the name as typed
        emit springbackRequested(m_masch->text());
    });
    return buttons;
}

QLineEdit* maschine::cornerField(int corner, int axis) const {
    return m_corners.at(corner - 1).at(axis);
}

CornerTexts maschine::cornerTexts() const {
    CornerTexts texts;
    for (int k = 0; k < kMachineCorners; ++k)
        for (int axis = 0; axis < 3; ++axis)
            texts[k][axis] = m_corners[k][axis]->text();
    return texts;
}

void maschine::neu() {
    m_view->addNew(); // reports nothing when the view cannot add
    m_masch->setFocus();
}

void maschine::loeschen() {
    db::deleteCurrentRow(m_view, m_undo, QStringLiteral("Maschine löschen"));
}

void maschine::ok() {
    // No outline is built from a corner that is no number; the line under the buttons names it.
    if (QLineEdit* bad = m_numberFields->firstBad()) {
        m_fieldStatus->setText(m_numberFields->line() +
                               QStringLiteral(" „OK“ übernimmt die Maschine erst, wenn jede Ecke "
                                              "und jede Grenze eine Zahl ist (eine Grenze darf "
                                              "leer bleiben)."));
        m_fieldStatus->show();
        bad->setFocus(Qt::OtherFocusReason);
        return;
    }
    // A corner left empty would keep the previous machine's value for it: two machines in one
    // box, which nobody defined.
    const QStringList missing = missingCorners(cornerTexts());
    if (!missing.isEmpty()) {
        if (m_view->hasCurrent()) m_view->update(); // what was typed is kept all the same
        m_fieldStatus->setText(
            QStringLiteral("Der Maschine fehlen Werte: %1. „OK“ übernimmt sie erst, wenn alle "
                           "acht Ecken X, Y und Z haben; tragen Sie die fehlenden Werte ein.")
                .arg(missing.join(QStringLiteral(", "))));
        m_fieldStatus->show();
        const int k = missing.first().mid(1, 1).toInt() - 1;
        const int axis = QStringLiteral("XYZ").indexOf(missing.first().back());
        m_corners[k][axis]->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The outline is built from what the fields show; the row keeps the same values.
    if (m_view->hasCurrent()) m_view->update();
    emit okPressed();
    hide();
}

void maschine::closeEvent(QCloseEvent* event) {
    // The window goes away with its view: an edit of the current row must not go with it.
    if (m_view->hasCurrent()) m_view->update();
    event->accept();
}

} // namespace workshop
