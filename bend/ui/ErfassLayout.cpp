// The main window's controls: menu bar, the four tabs with their fields and grids, the job line.
#include "bend/ui/Erfass.h"

#include "bend/GridColumns.h"
#include "bend/Schema.h"
#include "platform/widgets/EditMenu.h"
#include "platform/widgets/Metrics.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace bend {

namespace {

using Columns = QVector<widgets::CursorTableModel::Column>;
namespace col = schema::col;

// The widest text a field is sized for: a provisional absolute value keeps every digit its
// sum produced (15 significant ones), with a sign and thousands before the comma.
const QString kWidestField = QStringLiteral("-1234,56789012345");
const QString kWidestNumber = QStringLiteral("9999"); // of a point number
// Narrow margins around a page with a grid: every pixel goes to the grid's columns.
const QMargins kPageMargins(4, 6, 4, 4);

// Makes a right-aligned field that starts at "0" and is as wide as kWidestField in its own font.
// Fields for a point or row number are cleared by their callers, since there an empty field means
// that no number is given yet.
QLineEdit* numberField(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(QStringLiteral("0"), parent);
    edit->setObjectName(QLatin1String(name));
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setFixedWidth(widgets::fieldWidth(edit, kWidestField));
    // Whatever the field holds can be read whole, even a text typed longer than the field.
    edit->setToolTip(edit->text());
    // textChanged also fires when the program sets the text, not just when the user types, so the
    // tooltip follows computed values too.
    QObject::connect(edit, &QLineEdit::textChanged, edit, &QLineEdit::setToolTip);
    return edit;
}

// The role is a dynamic property that the selectors in styleWindow match by its exact text. It is
// set here, before the button is first shown; a later change would not restyle the button by
// itself.
QPushButton* button(const QString& text, const char* name, const char* role, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setProperty("role", QLatin1String(role)); // "ok" green, "drop" red, for the style sheet
    b->setMinimumWidth(96);
    b->setAutoDefault(false);
    return b;
}

QLabel* label(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

// The array's length is deduced, so grids with different numbers of columns share this one
// function. Captions are read as UTF-8 because they may hold umlauts; column names are taken as
// Latin-1.
template <size_t N> Columns columnsOf(const std::array<GridColumn, N>& grid) {
    Columns columns;
    for (const GridColumn& c : grid)
        columns.append({QString::fromUtf8(c.caption), QLatin1String(c.column)});
    return columns;
}

// Shares a grid's width among its columns. The point number keeps a narrow column; the others
// share the rest evenly while every heading fits its share. When one does not (the machine's
// column makes a seventh), each column first gets what its heading needs and what is left is
// shared out, so that every heading shows whole. A grid too narrow for all its headings keeps
// the even shares: every column stays in sight, which matters more than a whole heading.
class ColumnFit : public QObject {
  public:
    ColumnFit(QTableView* view, widgets::CursorTableModel* model, int numberWidth)
        : QObject(view), m_view(view), m_model(model), m_numberWidth(numberWidth) {
        view->viewport()->installEventFilter(this);
        connect(model, &QAbstractItemModel::modelReset, this, &ColumnFit::fit);
        connect(model, &QAbstractItemModel::headerDataChanged, this, &ColumnFit::fit);
        fit();
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) fit();
        return QObject::eventFilter(watched, event);
    }

  private:
    void fit() {
        if (m_fitting) return; // the grid's own answer to a width set here
        m_fitting = true;
        QHeaderView* header = m_view->horizontalHeader();
        int room = m_view->viewport()->width();
        std::vector<int> shared; // the sections that share the room
        std::vector<int> need;
        for (int section = 0; section < header->count(); ++section) {
            header->setSectionResizeMode(section, QHeaderView::Fixed);
            const int hint = std::max(header->sectionSizeHint(section), m_numberWidth);
            if (m_model->columnName(section) == QLatin1String(col::Nr)) {
                header->resizeSection(section, hint);
                room -= hint;
                continue;
            }
            shared.push_back(section);
            need.push_back(hint);
        }
        if (!shared.empty()) {
            const int count = static_cast<int>(shared.size());
            const int even = std::max(room, 0) / count;
            int needed = 0;
            for (int n : need)
                needed += n;
            const bool byNeed = needed <= room && std::any_of(need.begin(), need.end(),
                                                              [even](int n) { return n > even; });
            const int base = byNeed ? needed : even * count;
            // What is left over goes a pixel each to the first columns.
            const int left = std::max(room - base, 0);
            for (int i = 0; i < count; ++i)
                header->resizeSection(shared[i], (byNeed ? need[i] : even) + left / count +
                                                     (i < left % count ? 1 : 0));
        }
        m_fitting = false;
    }

    QTableView* m_view;
    widgets::CursorTableModel* m_model;
    int m_numberWidth;
    bool m_fitting = false;
};

QTableView* grid(db::Cursor* cursor, Columns columns, const char* name, QWidget* parent,
                 std::function<bool()> mayLeave) {
    auto* view = new QTableView(parent);
    view->setObjectName(QLatin1String(name));
    auto* model = new widgets::CursorTableModel(cursor, std::move(columns), view);
    widgets::followCurrentRow(view, model, std::move(mayLeave));
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setTabKeyNavigation(false); // Tab leaves the grid; the arrows choose the row
    view->setAlternatingRowColors(true);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(20);
    // The point number keeps a narrow column and leaves the rest of the width to the others,
    // which then show a value like "-1234,56" whole.
    QHeaderView* header = view->horizontalHeader();
    header->setHighlightSections(false);
    const int numberWidth = widgets::cellWidth(view, kWidestNumber);
    header->setMinimumSectionSize(numberWidth);
    new ColumnFit(view, model, numberWidth);
    return view;
}

} // namespace

void Erfass::styleWindow() {
    setWindowTitle(QStringLiteral("Torvelin - Engine"));
    // Caption and close box only; the size is fixed.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(527, 524); // 7905 x 7860 twips at 15 twips per pixel
    setStyleSheet(QStringLiteral(
        "#central { background-color: #1f4d8f; }"
        "#jobLine QLabel { color: white; }"
        "#maker { color: #c9d8ef; font-style: italic; font-size: 8pt; }"
        "#storeStatus, #fieldStatus { color: #8b0000; font-weight: bold; }"
        "QPushButton[role=\"ok\"] { background-color: #4caf50; color: black;"
        "  border: 1px solid #2e7d32; border-radius: 3px; padding: 4px 10px; }"
        "QPushButton[role=\"ok\"]:hover { background-color: #66bb6a; }"
        "QPushButton[role=\"drop\"] { background-color: #e53935; color: white;"
        "  border: 1px solid #b71c1c; border-radius: 3px; padding: 4px 10px; }"
        "QPushButton[role=\"drop\"]:hover { background-color: #ef5350; }"
        "QPushButton:disabled { background-color: #c8c8c8; color: #808080; border-color: #a0a0a0; }"
        "QPushButton:focus { border: 2px solid #0d2b57; }"));
}

void Erfass::buildMenus() {
    QMenuBar* bar = menuBar();
    // Plain items on the bar itself: choosing one acts at once.
    auto item = [bar](const QString& text, const char* name) {
        QAction* action = bar->addAction(text);
        action->setObjectName(QLatin1String(name));
        return action;
    };
    // Each command takes the field being typed in first; those that read the job refuse
    // while a field holds no number.
    connect(item(QStringLiteral("Datei"), "menuDatei"), &QAction::triggered, this, [this] {
        commitQuietly();
        emit fileRequested();
    });
    connect(item(QStringLiteral("Druck"), "menuDruck"), &QAction::triggered, this, [this] {
        if (commitPendingEdit()) emit printRequested();
    });
    connect(item(QStringLiteral("3-D Ansicht"), "menuAnsicht"), &QAction::triggered, this, [this] {
        if (commitPendingEdit()) emit viewRequested();
    });
    connect(item(QStringLiteral("neuer Auftrag"), "menuNeuerAuftrag"), &QAction::triggered, this,
            &Erfass::newJob);
    connect(item(QStringLiteral("ENDE"), "menuEnde"), &QAction::triggered, this,
            &Erfass::endProgram);
    // Last, so that the items before it keep their places. The field being typed in is
    // committed first, so that the step taken back is the one meant and nothing typed is lost.
    widgets::addEditMenu(bar, m_document.undoStack(), this, [this] { return commitPendingEdit(); });
}

QWidget* Erfass::buildCoordinatesTab() {
    auto* page = new QWidget;
    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(10);
    fields->setVerticalSpacing(5);

    m_nr = numberField("nr", page);
    m_nr->clear(); // a point has no number until the user types one
    fields->addWidget(label(QStringLiteral("Biegung-Nr."), page), 0, 0);
    fields->addWidget(m_nr, 0, 1);

    auto* inc = new QLabel(QStringLiteral("inkremental"), page);
    auto* abs = new QLabel(QStringLiteral("absolut"), page);
    inc->setAlignment(Qt::AlignCenter);
    abs->setAlignment(Qt::AlignCenter);
    fields->addWidget(inc, 1, 1);
    fields->addWidget(abs, 1, 2);

    const char* incNames[3] = {"bx", "by", "bz"};
    const char* absNames[3] = {"bxa", "bya", "bza"};
    const QString rowLabels[3] = {QStringLiteral("Biegung X"), QStringLiteral("Biegung Y"),
                                  QStringLiteral("Biegung Z")};
    for (int axis = 0; axis < 3; ++axis) {
        m_inc[axis] = numberField(incNames[axis], page);
        m_abs[axis] = numberField(absNames[axis], page);
        fields->addWidget(label(rowLabels[axis], page), 2 + axis, 0);
        fields->addWidget(m_inc[axis], 2 + axis, 1);
        fields->addWidget(m_abs[axis], 2 + axis, 2);
    }
    m_absolut = new QCheckBox(QStringLiteral("Absolutwerte"), page);
    m_absolut->setObjectName(QStringLiteral("absolut"));
    fields->addWidget(m_absolut, 5, 1);
    fields->setColumnStretch(3, 1);

    m_newButton = button(QStringLiteral("&neu"), "neu", "ok", page);
    m_deleteButton = button(QStringLiteral("&löschen"), "loeschen", "drop", page);
    m_computeButton = button(QStringLiteral("&berechnen"), "berechnen", "ok", page);
    m_stepImportButton = new QPushButton(QStringLiteral("STEP-Modell &importieren..."), page);
    m_stepImportButton->setObjectName(QStringLiteral("stepImport"));
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(m_newButton);
    buttons->addWidget(m_deleteButton);
    buttons->addStretch(1);
    buttons->addWidget(m_computeButton);

    auto* top = new QHBoxLayout;
    top->addLayout(fields, 1);
    top->addLayout(buttons);

    m_coordinatesGrid = grid(workingView(), columnsOf(kCoordinatesGrid), "gridKoordinaten", page,
                             [this] { return rowMayChange(); });
    buildPointsActions();

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(kPageMargins);
    layout->addLayout(top);
    // A line of its own: the button column beside the fields has no room for its text.
    layout->addWidget(m_stepImportButton, 0, Qt::AlignLeft);
    layout->addWidget(m_coordinatesGrid, 1);

    // Tab walks down the incremental column, then the absolute one; apply_entry_mode
    // disables the column not in use, which takes it out of the walk.
    QWidget::setTabOrder(m_nr, m_inc[0]);
    QWidget::setTabOrder(m_inc[0], m_inc[1]);
    QWidget::setTabOrder(m_inc[1], m_inc[2]);
    QWidget::setTabOrder(m_inc[2], m_abs[0]);
    QWidget::setTabOrder(m_abs[0], m_abs[1]);
    QWidget::setTabOrder(m_abs[1], m_abs[2]);
    QWidget::setTabOrder(m_abs[2], m_absolut);
    QWidget::setTabOrder(m_absolut, m_newButton);
    QWidget::setTabOrder(m_newButton, m_deleteButton);
    QWidget::setTabOrder(m_deleteButton, m_computeButton);
    QWidget::setTabOrder(m_computeButton, m_stepImportButton);
    QWidget::setTabOrder(m_stepImportButton, m_coordinatesGrid);
    return page;
}

QWidget* Erfass::buildTubeDataTab() {
    auto* page = new QWidget;
    auto* form = new QGridLayout;
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(8);

    m_r = numberField("r", page);
    m_d = numberField("d", page);
    m_msp = numberField("msp", page);
    form->addWidget(label(QStringLiteral("Biegeradius mm.:"), page), 0, 0);
    form->addWidget(m_r, 0, 1);
    form->addWidget(label(QStringLiteral("Rohrdurchm. mm.:"), page), 1, 0);
    form->addWidget(m_d, 1, 1);
    form->addWidget(label(QStringLiteral("Materialstreckung in %"), page), 2, 0);
    form->addWidget(m_msp, 2, 1);

    m_calibrate = new QPushButton(QStringLiteral("&?"), page);
    m_calibrate->setObjectName(QStringLiteral("kalibrieren"));
    m_calibrate->setFixedWidth(32);
    m_calibrate->setAutoDefault(false);
    form->addWidget(m_calibrate, 2, 2);

    m_check1 = new QCheckBox(QStringLiteral("Bie&gerichtung rechts"), page);
    m_check1->setObjectName(QStringLiteral("Check1"));
    m_check2 = new QCheckBox(QStringLiteral("Verdre&hwinkel gegen Uhrzeigersinn"), page);
    m_check2->setObjectName(QStringLiteral("Check2"));
    m_material = new QLineEdit(page);
    m_material->setObjectName(QStringLiteral("werkstoff"));
    m_material->setFixedWidth(widgets::fieldWidth(m_material, kWidestField));
    m_material->setToolTip(QStringLiteral("Der Werkstoff wählt die Rückfederung der Maschine."));
    form->addWidget(label(QStringLiteral("Werkstoff:"), page), 3, 0);
    form->addWidget(m_material, 3, 1);
    // Beside the calibration and the material, which picks the springback the comparison
    // corrects: the menu bar has no room left at the window's width.
    m_measure = new QPushButton(QStringLiteral("&Messung vergleichen..."), page);
    m_measure->setObjectName(QStringLiteral("messungVergleichen"));
    m_measure->setAutoDefault(false);
    m_measure->setToolTip(QStringLiteral("Ein gebogenes Teil, gemessen (CSV des Messarms) oder "
                                         "gescannt (STEP), mit dem Auftrag vergleichen."));
    form->addWidget(m_measure, 3, 2, 1, 2, Qt::AlignLeft);
    form->addItem(new QSpacerItem(0, 10), 4, 0);
    form->addWidget(m_check1, 5, 0, 1, 3);
    form->addWidget(m_check2, 6, 0, 1, 3);
    form->setColumnStretch(3, 1);

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addLayout(form);
    layout->addStretch(1);

    QWidget::setTabOrder(m_r, m_d);
    QWidget::setTabOrder(m_d, m_msp);
    QWidget::setTabOrder(m_msp, m_calibrate);
    QWidget::setTabOrder(m_calibrate, m_material);
    QWidget::setTabOrder(m_material, m_measure);
    QWidget::setTabOrder(m_measure, m_check1);
    QWidget::setTabOrder(m_check1, m_check2);
    return page;
}

QWidget* Erfass::buildBendingDataTab() {
    auto* page = new QWidget;
    m_info = new QPlainTextEdit(page);
    m_info->setObjectName(QStringLiteral("info"));
    m_info->setToolTip(QStringLiteral("geben Sie hier weitere Info's zu diesem Auftrag ein!"));
    m_info->setTabChangesFocus(true);
    m_info->setFixedHeight(72);

    m_bendingGrid = grid(workingView(), columnsOf(kBendingGrid), "gridBiegedaten", page,
                         [this] { return rowMayChange(); });
    buildBendingGridExtras();

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(kPageMargins);
    layout->addWidget(label(QStringLiteral("Infos zu diesem Auftrag:"), page));
    layout->addWidget(m_info);
    layout->addSpacing(4);
    layout->addWidget(m_staleNote);
    layout->addWidget(m_bendingGrid, 1);
    return page;
}

QWidget* Erfass::buildYbcTab() {
    auto* page = new QWidget;
    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(10);
    fields->setVerticalSpacing(5);

    m_nrYbc = numberField("nr_ybc", page);
    m_lYbc = numberField("l_ybc", page);
    m_vwYbc = numberField("vw_ybc", page);
    m_bwYbc = numberField("bw_ybc", page);
    m_nrYbc->clear(); // a Y-B-C row has no number until the user types one
    const std::pair<QString, QLineEdit*> rows[4] = {{QStringLiteral("Nr."), m_nrYbc},
                                                    {QStringLiteral("Länge mm.:"), m_lYbc},
                                                    {QStringLiteral("Rotation °:"), m_vwYbc},
                                                    {QStringLiteral("Biegung °:"), m_bwYbc}};
    for (int i = 0; i < 4; ++i) {
        fields->addWidget(label(rows[i].first, page), i, 0);
        fields->addWidget(rows[i].second, i, 1);
    }
    fields->setColumnStretch(2, 1);

    m_newYbcButton = button(QStringLiteral("neu"), "neu_ybc", "ok", page);
    m_deleteYbcButton = button(QStringLiteral("löschen"), "loeschen_ybc", "drop", page);
    m_computeYbcButton = button(QStringLiteral("berechnen"), "berechnen_ybc", "ok", page);
    QFont bold = m_computeYbcButton->font();
    bold.setBold(true);
    m_computeYbcButton->setFont(bold);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(m_newYbcButton);
    buttons->addWidget(m_deleteYbcButton);
    buttons->addStretch(1);
    buttons->addWidget(m_computeYbcButton);

    auto* top = new QHBoxLayout;
    top->addLayout(fields, 1);
    top->addLayout(buttons);

    m_ybcGrid = grid(workingView(), columnsOf(kYbcGrid), "gridYBC", page,
                     [this] { return rowMayChange(); });

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(kPageMargins);
    layout->addLayout(top);
    layout->addWidget(m_ybcGrid, 1);

    QWidget::setTabOrder(m_nrYbc, m_lYbc);
    QWidget::setTabOrder(m_lYbc, m_vwYbc);
    QWidget::setTabOrder(m_vwYbc, m_bwYbc);
    QWidget::setTabOrder(m_bwYbc, m_newYbcButton);
    QWidget::setTabOrder(m_newYbcButton, m_deleteYbcButton);
    QWidget::setTabOrder(m_deleteYbcButton, m_computeYbcButton);
    QWidget::setTabOrder(m_computeYbcButton, m_ybcGrid);
    return page;
}

// The caller places the returned line and thereby becomes its owner. The job number is for display
// only: being read-only it takes no typing, and without a focus policy neither Tab nor a click
// stops at it.
QWidget* Erfass::buildJobLine() {
    auto* line = new QWidget;
    line->setObjectName(QStringLiteral("jobLine"));
    m_jobNumber = new QLineEdit(line);
    m_jobNumber->setObjectName(QStringLiteral("auftragnr"));
    m_jobNumber->setReadOnly(true);
    m_jobNumber->setFocusPolicy(Qt::NoFocus);
    m_jobNumber->setFixedWidth(150);

    auto* maker =
        new QLabel(QStringLiteral("Rohrbiegetechnik · Biegetabellen und 3D-Ansicht"), line);
    maker->setObjectName(QStringLiteral("maker"));
    maker->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->addWidget(new QLabel(QStringLiteral("Auftrags-Nr.:"), line));
    layout->addWidget(m_jobNumber);
    layout->addStretch(1);
    layout->addWidget(maker);
    return line;
}

void Erfass::buildStatusLine() {
    m_storeStatus = new QLabel(this);
    m_storeStatus->setObjectName(QStringLiteral("storeStatus"));
    m_storeStatus->setWordWrap(true);
    QStatusBar* bar = statusBar();
    bar->setSizeGripEnabled(false);
    bar->addWidget(m_storeStatus, 1);
    m_fieldStatus = new QLabel(this);
    m_fieldStatus->setObjectName(QStringLiteral("fieldStatus"));
    m_fieldStatus->setWordWrap(true);
    m_fieldStatus->hide();
    bar->addWidget(m_fieldStatus, 1);
    bar->hide(); // shown only while a store has failed or a field holds no number
}

} // namespace bend
