// The main window's behaviour: start-up, point and Y-B-C rows, entry rules, computations, new job.
#include "bend/ui/Erfass.h"

#include "bend/CentreLine.h"
#include "bend/CoordinateEntry.h"
#include "bend/Schema.h"
#include "bend/StoreStatus.h"
#include "platform/NumberText.h"
#include "platform/widgets/AccessKeys.h"
#include "platform/widgets/FocusWatch.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace bend {

namespace col = schema::col;

namespace {
const QString kZero = QStringLiteral("0");

bool isBlank(const QString& text) {
    return text.trimmed().isEmpty();
}
} // namespace

Erfass::Erfass(db::Database* database, widgets::Dialogs& dialogs, QWidget* parent)
    : QMainWindow(parent), m_dialogs(dialogs) {
    if (!database) {
        m_ownDatabase = std::make_unique<db::Database>(); // never opened: every view stays empty
        database = m_ownDatabase.get();
    }
    m_working = new db::Cursor(database, this);
    m_jobs = new db::Cursor(database, this);
    if (database->isOpen()) {
        m_working->setTable(QStringLiteral("koordinaten"));
        m_jobs->setTable(QLatin1String(schema::kJobTable));
    }

    styleWindow();
    buildMenus();
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("central"));
    m_tabs = new QTabWidget(central);
    m_tabs->setObjectName(QStringLiteral("tabs"));
    m_tabs->addTab(buildCoordinatesTab(), QStringLiteral("&Koordinaten"));
    m_tabs->addTab(buildTubeDataTab(), QStringLiteral("&Rohrdaten"));
    m_tabs->addTab(buildBendingDataTab(), QStringLiteral("Biegeda&ten"));
    m_tabs->addTab(buildYbcTab(), QStringLiteral("Y-B-C"));
    // A click on a tab keeps the focus on the tabs, as a tab strip does; otherwise the
    // focus would drop into the new page and enter its first field (the notes field, whose
    // entry moves the view to the first row).
    m_tabs->tabBar()->setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(6, 6, 6, 4);
    layout->setSpacing(4);
    layout->addWidget(m_tabs, 1);
    layout->addWidget(buildJobLine());
    setCentralWidget(central);
    buildStatusLine();

    // A change that does not reach the file is told at once, without a box that stops the
    // work; the next change that is stored takes the line away again.
    for (db::Cursor* view : {m_working, m_jobs})
        connect(view, &db::Cursor::storeFinished, this,
                [this, view](bool ok) { show_store_result(ok, view->lastError()); });

    start_up();
    // Bound after the table was emptied, so the coordinate fields keep their "0"
    // until the first row arrives.
    bindFields();
    widgets::AccessKeys::install(this);
    apply_entry_mode();
    m_tabs->setCurrentIndex(1);
    m_r->setFocus();
    m_r->selectAll(); // the first thing typed replaces the "0"
}

Erfass::~Erfass() {
    // The focused field loses its focus while the children go; its "leave" must not reach
    // a window that is half gone.
    for (widgets::FocusWatch* watch : findChildren<widgets::FocusWatch*>())
        disconnect(watch, nullptr, this, nullptr);
}

void Erfass::bindFields() {
    m_nrField = new widgets::BoundField(m_nr, m_working, QLatin1String(col::Nr));
    const char* incColumns[3] = {col::X, col::Y, col::Z};
    const char* absColumns[3] = {col::XA, col::YA, col::ZA};
    for (int axis = 0; axis < 3; ++axis) {
        m_incField[axis] =
            new widgets::BoundField(m_inc[axis], m_working, QLatin1String(incColumns[axis]));
        m_absField[axis] =
            new widgets::BoundField(m_abs[axis], m_working, QLatin1String(absColumns[axis]));
        connect(widgets::FocusWatch::on(m_inc[axis]), &widgets::FocusWatch::left, this,
                [this, axis] { leave_incremental(axis); });
        connect(widgets::FocusWatch::on(m_abs[axis]), &widgets::FocusWatch::left, this,
                [this, axis] { leave_absolute(axis); });
    }
    m_absolutField = new widgets::BoundField(m_absolut, m_jobs, QLatin1String(col::Absolut));
    m_infoField = new widgets::BoundField(m_info, m_working, QLatin1String(col::notizen));
    m_nrYbcField = new widgets::BoundField(m_nrYbc, m_working, QLatin1String(col::Nr));
    m_lYbcField = new widgets::BoundField(m_lYbc, m_working, QLatin1String(col::blxyz));
    m_vwYbcField = new widgets::BoundField(m_vwYbc, m_working, QLatin1String(col::vw));
    m_bwYbcField = new widgets::BoundField(m_bwYbc, m_working, QLatin1String(col::bw));

    for (QLineEdit* edit : {m_nr, m_inc[0], m_inc[1], m_inc[2], m_abs[0], m_abs[1], m_abs[2], m_r,
                            m_d, m_msp, m_lYbc, m_vwYbc, m_bwYbc})
        widgets::FocusWatch::on(edit)->setSelectAllOnEntry(true);

    connect(widgets::FocusWatch::on(m_r), &widgets::FocusWatch::left, this, &Erfass::leave_radius);
    connect(widgets::FocusWatch::on(m_info), &widgets::FocusWatch::entered, this,
            &Erfass::enter_notes);
    connect(widgets::FocusWatch::on(m_info), &widgets::FocusWatch::left, this,
            &Erfass::leave_notes);

    // The flag goes into the job row at once: it is a setting, not part of a row being typed.
    connect(m_absolut, &QCheckBox::clicked, this, [this] {
        if (m_jobs->hasCurrent()) m_jobs->update();
        apply_entry_mode();
    });
    connect(m_newButton, &QPushButton::clicked, this, &Erfass::new_point_row);
    connect(m_deleteButton, &QPushButton::clicked, this, &Erfass::delete_point_row);
    connect(m_computeButton, &QPushButton::clicked, this, &Erfass::compute_bending_table);
    connect(m_newYbcButton, &QPushButton::clicked, this, &Erfass::new_ybc_row);
    connect(m_deleteYbcButton, &QPushButton::clicked, this, &Erfass::delete_point_row);
    connect(m_computeYbcButton, &QPushButton::clicked, this, &Erfass::compute_ybc_marks);
    connect(m_calibrate, &QPushButton::clicked, this, &Erfass::calibrationRequested);
    connect(m_stepImportButton, &QPushButton::clicked, this, &Erfass::stepImportRequested);
}

QString Erfass::jobNumber() const {
    return m_jobNumber->text();
}
void Erfass::setJobNumber(const QString& job) {
    m_jobNumber->setText(job);
}

QString Erfass::radiusText() const {
    return m_r->text();
}
QString Erfass::diameterText() const {
    return m_d->text();
}
QString Erfass::stretchText() const {
    return m_msp->text();
}

QString Erfass::notesText() const {
    return m_info->toPlainText();
}

void Erfass::setTubeData(const QString& radius, const QString& diameter, const QString& stretch) {
    m_r->setText(radius);
    m_d->setText(diameter);
    m_msp->setText(stretch);
}

bool Erfass::bendRight() const {
    return m_check1->isChecked();
}
bool Erfass::twistCcw() const {
    return m_check2->isChecked();
}
bool Erfass::absolut() const {
    return m_absolut->isChecked();
}

JobValues Erfass::jobValues() const {
    JobValues job;
    job.absolut = absolut();
    job.r = num::fromText(m_r->text());
    job.d = num::fromText(m_d->text());
    job.s = num::fromText(m_msp->text());
    job.bendRight = bendRight();
    job.twistCcw = twistCcw();
    return job;
}

void Erfass::start_up() {
    if (jobNumber().isEmpty()) setJobNumber(QLatin1String(schema::kDefaultJob));
    clear_working_table();
    setTubeData(kZero, kZero, kZero);
    m_fakt = 0.1;
    m_runningAbs = {0, 0, 0};
    m_calibrate->setEnabled(false);
}

void Erfass::clear_working_table() {
    // All rows go in one transaction: if the file refuses, it keeps every row and the
    // view shows them again, rather than an empty table the file does not hold.
    if (m_working->count() == 0) return;
    bool ok = false;
    db::Error error;
    {
        db::Transaction transaction(m_working->database());
        ok = transaction.isActive();
        while (ok && !m_working->isEof())
            ok = m_working->moveFirst() && m_working->deleteCurrent();
        ok = ok && transaction.commit();
        if (!ok) error = m_working->database()->lastError();
    }
    if (!ok) m_working->requery();
    show_store_result(ok, error);
}

void Erfass::new_job() {
    m_working->setTable(QLatin1String(schema::kWorkingTable));
    setJobNumber(QLatin1String(schema::kDefaultJob));
    clear_working_table();
    setTubeData(kZero, kZero, kZero);
}

// A failed add ends the command while there is a current row: the steps after it would
// write into that row, a finished one. Without any row they write nothing, and the entry
// goes on as every failing step does.
void Erfass::new_point_row() {
    m_working->sortBy(QLatin1String(col::Nr));
    if (!m_working->addNew() && m_working->hasCurrent()) return;
    for (widgets::BoundField* field : m_incField)
        field->setText(kZero);
    m_working->setValue(QLatin1String(col::XX), 0.0);
    m_working->setValue(QLatin1String(col::XY), 0.0);
    m_nr->setFocus(Qt::OtherFocusReason);
    apply_entry_mode();
}

void Erfass::delete_point_row() {
    m_working->deleteCurrent();
    m_working->moveFirst();
}

void Erfass::new_ybc_row() { // a failed add ends it as in new_point_row
    m_working->sortBy(QLatin1String(col::Nr));
    if (!m_working->addNew() && m_working->hasCurrent()) return;
    m_lYbcField->setText(kZero);
    m_bwYbcField->setText(kZero);
    m_vwYbcField->setText(kZero);
    m_nrYbcField->setText(QString());
    m_nrYbc->setFocus(Qt::OtherFocusReason);
}

void Erfass::apply_entry_mode() {
    const bool abs = absolut();
    for (int axis = 0; axis < 3; ++axis) {
        m_inc[axis]->setEnabled(!abs);
        m_abs[axis]->setEnabled(abs);
    }
}

void Erfass::leave_incremental(int axis) {
    widgets::BoundField* field = m_incField[axis];
    if (isBlank(field->text())) field->setText(kZero);

    // The sketch offsets are kept only for X, and only for a step that was typed.
    if (axis == 0 && field->text() != kZero) {
        if (const auto x = num::fromText(field->text())) {
            const SketchOffsets offsets = sketch_offsets(*x);
            m_working->setValue(QLatin1String(col::XX), offsets.xx);
            m_working->setValue(QLatin1String(col::XY), offsets.xy);
            m_working->update();
        }
    }

    // Provisional: assumes the rows are typed in order; the computation redoes it exactly.
    if (const auto step = num::fromText(field->text())) {
        const double position = provisional_absolute(m_runningAbs[axis], *step);
        m_absField[axis]->setText(num::toText(position));
        m_runningAbs[axis] = position;
    }
}

void Erfass::leave_absolute(int axis) {
    if (isBlank(m_absField[axis]->text())) m_absField[axis]->setText(kZero);
}

void Erfass::leave_radius() {
    const auto radius = num::fromText(m_r->text());
    m_calibrate->setEnabled(radius && *radius > 0);
}

void Erfass::enter_notes() {
    // The job's notes are those of its first row.
    if (m_working->count() < 1) return;
    m_working->sortBy(QLatin1String(col::Nr));
    m_working->moveFirst();
}

void Erfass::leave_notes() {
    if (m_working->count() > 0) m_working->update();
}

void Erfass::keepOutcome(const RunOutcome& outcome) {
    if (outcome.fakt) m_fakt = *outcome.fakt;
    if (outcome.maxLength) m_maxLength = *outcome.maxLength;
    if (outcome.stored != StoreResult::NothingToStore)
        show_store_result(outcome.stored == StoreResult::Stored, outcome.error);
}

QString Erfass::storeStatus() const {
    return m_storeStatus->text();
}

void Erfass::show_store_result(bool stored, const db::Error& error) {
    const QString text = stored ? QString() : store_failure_text(error);
    if (text == m_storeStatus->text()) return;
    m_storeStatus->setText(text);
    statusBar()->setVisible(!text.isEmpty());
}

void Erfass::compute_bending_table() {
    keepOutcome(run_bending_table(*m_working, jobValues(), m_runningAbs));
}

void Erfass::compute_ybc_marks() {
    keepOutcome(run_ybc_marks(*m_working, jobValues()));
}

void Erfass::add_job_entry(const QString& name) {
    // The new row becomes the current row of the job view, so "Absolutwerte" now shows and
    // edits the flag of this job's row; the typed tube data and notes are left alone.
    if (!m_jobs->addNew()) return;
    m_jobs->setValue(QLatin1String(col::Auftrag), name);
    m_jobs->update();
    apply_entry_mode();
}

void Erfass::show_job(const QString& table) {
    show();
    raise();
    activateWindow();
    m_working->setTable(table);
}

void Erfass::take_tube_data_from_current_row() {
    auto text = [this](const char* column) {
        return widgets::CursorTableModel::cellText(m_working->value(QLatin1String(column)));
    };
    setTubeData(text(col::biegeradius), text(col::rohrdurch), text(col::streckung));
}

bool Erfass::take_centre_line(const std::vector<std::array<double, 3>>& points,
                              std::optional<double> radius, double diameter) {
    db::Error error;
    const StoreResult stored = replace_with_centre_line(*m_working, points, error);
    if (stored != StoreResult::Stored) {
        if (stored == StoreResult::Failed) show_store_result(false, error);
        return false;
    }
    show_store_result(true, {});
    // The rows hold absolute points; "&berechnen" reads them so.
    m_absolutField->setChecked(true);
    if (m_jobs->hasCurrent()) m_jobs->update();
    apply_entry_mode();
    if (radius) m_r->setText(num::toText(*radius));
    m_d->setText(num::toText(diameter));
    leave_radius(); // as if typed: "&?" follows the new radius
    return true;
}

void Erfass::end_program() {
    if (m_ending) return;
    m_ending = true;
    // Every window goes at once; nothing is asked and nothing further is stored.
    QApplication::closeAllWindows();
    close();
    // A window that refuses to close must not keep the program on screen.
    for (QWidget* window : QApplication::topLevelWidgets())
        window->hide();
    QCoreApplication::quit();
}

void Erfass::closeEvent(QCloseEvent* event) {
    event->accept();
    end_program();
}

} // namespace bend
