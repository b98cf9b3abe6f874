// The main window's behaviour: start-up, point and Y-B-C rows, entry rules, computations, new job.
#include "bend/ui/Erfass.h"

#include "bend/CentreLine.h"
#include "bend/JobCommands.h"
#include "bend/Schema.h"
#include "bend/StoreStatus.h"
#include "bend/TubeLimits.h"
#include "platform/NumberText.h"
#include "platform/ProgramTitle.h"
#include "platform/widgets/AccessKeys.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/EditMenu.h"
#include "platform/widgets/FocusWatch.h"
#include "platform/widgets/NumberFields.h"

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

Erfass::Erfass(JobDocument& document, widgets::Dialogs& dialogs, QWidget* parent)
    : QMainWindow(parent), m_document(document), m_dialogs(dialogs) {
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
    connect(workingView(), &db::Cursor::storeFinished, this, &Erfass::rowStoreFinished);
    connect(jobView(), &db::Cursor::storeFinished, this,
            [this](bool ok) { showStoreResult(ok, jobView()->lastError()); });
    connect(workingView(), &db::Cursor::reset, this, [this] {
        const db::Cursor* view = workingView();
        if (m_conflict &&
            (view->table() != m_conflict->table || view->database() != m_conflict->store)) {
            m_conflict.reset();
            showStoreLine();
        }
    });
    connect(&m_document, &JobDocument::storeFinished, this, &Erfass::showStoreResult);
    connect(&m_document, &JobDocument::changesTakenUp, this, [this] {
        m_latestStore = QStringLiteral("Zeilen, die ein anderer Arbeitsplatz inzwischen geändert "
                                       "hatte, wurden neu gelesen; berechnet und gespeichert ist, "
                                       "was jetzt im Auftrag steht.");
        showStoreLine();
    });
    connect(&m_document, &JobDocument::statusNotice, this, [this](const QString& text) {
        m_latestStore = text;
        showStoreLine();
    });
    connect(&m_document, &JobDocument::jobSaveFinished, this,
            [this](const QString& name, bool saved, const QString& reason) {
                m_latestStore =
                    saved
                        ? QString()
                        : QStringLiteral("Auftrag „%1“ nicht gespeichert – %2.").arg(name, reason);
                showStoreLine();
            });

    m_document.setPendingEditCommit([this] { return commitPendingEdit(); });
    startUp();
    // Bound after the table was emptied, so the coordinate fields keep their "0"
    // until the first row arrives.
    bindFields();
    bindDocument();
    widgets::AccessKeys::install(this);
    widgets::letUndoKeysThrough(this);
    apply_entry_mode();
    m_tabs->setCurrentIndex(1);
    m_r->setFocus();
    m_r->selectAll(); // the first thing typed replaces the "0"
}

Erfass::~Erfass() {
    m_document.setPendingEditCommit({});
    // The focused field loses its focus while the children go; its "leave" must not reach
    // a window that is half gone.
    for (widgets::FocusWatch* watch : findChildren<widgets::FocusWatch*>())
        disconnect(watch, nullptr, this, nullptr);
}

void Erfass::bindFields() {
    db::Cursor* const working = workingView();
    m_nrField = new widgets::BoundField(m_nr, working, QLatin1String(col::Nr));
    const char* incColumns[3] = {col::X, col::Y, col::Z};
    const char* absColumns[3] = {col::XA, col::YA, col::ZA};
    for (int axis = 0; axis < 3; ++axis) {
        m_incField[axis] =
            new widgets::BoundField(m_inc[axis], working, QLatin1String(incColumns[axis]));
        m_absField[axis] =
            new widgets::BoundField(m_abs[axis], working, QLatin1String(absColumns[axis]));
        connect(widgets::FocusWatch::on(m_inc[axis]), &widgets::FocusWatch::entered, this,
                [this] { m_pointTyped = false; });
        connect(m_inc[axis], &QLineEdit::textEdited, this, [this] { m_pointTyped = true; });
        connect(widgets::FocusWatch::on(m_inc[axis]), &widgets::FocusWatch::left, this,
                [this, axis] { leaveIncremental(axis); });
        connect(widgets::FocusWatch::on(m_abs[axis]), &widgets::FocusWatch::left, this,
                [this, axis] { leaveAbsolute(axis); });
    }
    m_infoField = new widgets::BoundField(m_info, working, QLatin1String(col::notizen));
    m_nrYbcField = new widgets::BoundField(m_nrYbc, working, QLatin1String(col::Nr));
    for (widgets::BoundField* number : {m_nrField, m_nrYbcField}) {
        auto* watch = widgets::FocusWatch::on(number->widget());
        connect(watch, &widgets::FocusWatch::entered, this, [this, number] {
            m_numberOnEntry = workingView()->value(QLatin1String(col::Nr));
            m_pointTyped = false;
        });
        connect(qobject_cast<QLineEdit*>(number->widget()), &QLineEdit::textEdited, this,
                [this] { m_pointTyped = true; });
        connect(watch, &widgets::FocusWatch::left, this, [this, number] { leaveNumber(number); });
    }
    m_lYbcField = new widgets::BoundField(m_lYbc, working, QLatin1String(col::blxyz));
    m_vwYbcField = new widgets::BoundField(m_vwYbc, working, QLatin1String(col::vw));
    m_bwYbcField = new widgets::BoundField(m_bwYbc, working, QLatin1String(col::bw));

    // Every field that takes a number says at once when its text is none.
    m_numberFields = new widgets::NumberFields(this);
    m_numberFields->add(m_r, QLatin1String(kRadiusName));
    m_numberFields->add(m_d, QLatin1String(kDiameterName));
    m_numberFields->add(m_msp, QLatin1String(kStretchName));
    m_numberFields->add(m_nr, QStringLiteral("Biegung-Nr."));
    const char* axes[3] = {"X", "Y", "Z"};
    for (int axis = 0; axis < 3; ++axis) {
        m_numberFields->add(m_inc[axis], QStringLiteral("Biegung %1 inkremental").arg(axes[axis]));
        m_numberFields->add(m_abs[axis], QStringLiteral("Biegung %1 absolut").arg(axes[axis]));
    }
    m_numberFields->add(m_nrYbc, QStringLiteral("Y-B-C Nr."));
    m_numberFields->add(m_lYbc, QStringLiteral("Y-B-C Länge"));
    m_numberFields->add(m_vwYbc, QStringLiteral("Y-B-C Rotation"));
    m_numberFields->add(m_bwYbc, QStringLiteral("Y-B-C Biegung"));
    connect(m_numberFields, &widgets::NumberFields::lineChanged, this, &Erfass::setFieldStatus);
    setFieldStatus(m_numberFields->line());

    for (QLineEdit* edit : {m_nr, m_inc[0], m_inc[1], m_inc[2], m_abs[0], m_abs[1], m_abs[2], m_r,
                            m_d, m_msp, m_lYbc, m_vwYbc, m_bwYbc})
        widgets::FocusWatch::on(edit)->setSelectAllOnEntry(true);

    // "&?" follows the radius as it is typed, so the first click after typing it reaches the
    // button; leaving the field decides once more (the text may have been set, not typed).
    connect(m_r, &QLineEdit::textEdited, this, &Erfass::followRadius);
    connect(widgets::FocusWatch::on(m_r), &widgets::FocusWatch::left, this, &Erfass::followRadius);
    connect(widgets::FocusWatch::on(m_info), &widgets::FocusWatch::entered, this,
            &Erfass::enterNotes);
    connect(widgets::FocusWatch::on(m_info), &widgets::FocusWatch::left, this, &Erfass::leaveNotes);

    connect(m_absolut, &QCheckBox::clicked, &m_document, &JobDocument::setAbsolut);
    connect(m_newButton, &QPushButton::clicked, this, &Erfass::new_point_row);
    connect(m_deleteButton, &QPushButton::clicked, this, &Erfass::delete_point_row);
    connect(m_computeButton, &QPushButton::clicked, this, &Erfass::compute_bending_table);
    connect(m_newYbcButton, &QPushButton::clicked, this, &Erfass::new_ybc_row);
    connect(m_deleteYbcButton, &QPushButton::clicked, this, &Erfass::delete_point_row);
    connect(m_computeYbcButton, &QPushButton::clicked, this, &Erfass::compute_ybc_marks);
    connect(m_calibrate, &QPushButton::clicked, this, [this] {
        if (commitPendingEdit()) emit calibrationRequested();
    });
    connect(m_measure, &QPushButton::clicked, this, [this] {
        if (commitPendingEdit()) emit measurementRequested();
    });
    connect(m_stepImportButton, &QPushButton::clicked, this, [this] {
        commitQuietly(); // the model's rows replace every row
        emit stepImportRequested();
    });
}

// The job's number, tube data and options are the document's: each field shows the
// document's value and every change of the field's text goes into the document at once,
// so whatever reads the document sees what the field shows.
void Erfass::bindDocument() {
    const auto showTubeData = [this] {
        const std::array<std::pair<QLineEdit*, QString>, 3> fields = {
            std::pair{m_r, m_document.radiusText()}, std::pair{m_d, m_document.diameterText()},
            std::pair{m_msp, m_document.stretchText()}};
        for (const auto& [edit, text] : fields)
            if (edit->text() != text) edit->setText(text);
    };
    const auto showOptions = [this] {
        m_check1->setChecked(m_document.bendRight());
        m_check2->setChecked(m_document.twistCcw());
    };
    const auto showMaterial = [this] {
        if (m_material->text() != m_document.material()) m_material->setText(m_document.material());
    };
    showTubeData();
    showOptions();
    showMaterial();
    connect(&m_document, &JobDocument::materialChanged, this, showMaterial);
    connect(m_material, &QLineEdit::editingFinished, this,
            [this] { m_document.setMaterial(m_material->text().trimmed()); });
    m_jobNumber->setText(m_document.jobNumber());
    connect(&m_document, &JobDocument::tubeDataChanged, this, showTubeData);
    connect(&m_document, &JobDocument::optionsChanged, this, showOptions);
    connect(&m_document, &JobDocument::jobNumberChanged, m_jobNumber, &QLineEdit::setText);
    connect(&m_document, &JobDocument::entryModeChanged, this, &Erfass::apply_entry_mode);
    connect(m_r, &QLineEdit::textChanged, &m_document, &JobDocument::setRadiusText);
    connect(m_d, &QLineEdit::textChanged, &m_document, &JobDocument::setDiameterText);
    connect(m_msp, &QLineEdit::textChanged, &m_document, &JobDocument::setStretchText);
    connect(m_info, &QPlainTextEdit::textChanged, this,
            [this] { m_document.setNotesWithoutRow(m_info->toPlainText()); });
    connect(m_check1, &QCheckBox::toggled, &m_document, &JobDocument::setBendRight);
    connect(m_check2, &QCheckBox::toggled, &m_document, &JobDocument::setTwistCcw);
}

void Erfass::startUp() {
    m_document.start();
    m_calibrate->setEnabled(false);
}

void Erfass::newJob() {
    commitQuietly();         // the rows go, but what was typed is kept with them first
    startNewJob(m_document); // taken back, the rows and the job shown come back
}

std::optional<QString> Erfass::commitField() {
    // A window keeps its focus field while a menu, the close box or another window is used.
    if (QWidget* editing = focusWidget())
        if (auto* watch =
                editing->findChild<widgets::FocusWatch*>(QString(), Qt::FindDirectChildrenOnly))
            watch->leaveNow();
    // A row the file refuses is told on the status line, as every failed store is, and
    // does not hold up the command.
    workingView()->update();
    m_document.setMaterial(m_material->text().trimmed()); // typed, not yet left
    if (m_numberFields->firstBad()) return m_numberFields->line();
    return std::nullopt;
}

bool Erfass::commitPendingEdit() {
    const std::optional<QString> problem = commitField();
    if (!problem) return true;
    m_dialogs.tell(this, QLatin1String(kProgramTitle),
                   *problem + QStringLiteral("\nTragen Sie eine Zahl ein oder leeren Sie das "
                                             "Feld; bis dahin wird nichts berechnet, gezeigt, "
                                             "gedruckt oder gespeichert."),
                   widgets::MessageIcon::Warning);
    // The field is shown, ready to be typed over.
    if (QLineEdit* bad = m_numberFields->firstBad()) {
        for (int tab = 0; tab < m_tabs->count(); ++tab)
            if (m_tabs->widget(tab)->isAncestorOf(bad)) m_tabs->setCurrentIndex(tab);
        if (bad->isEnabled()) bad->setFocus(Qt::OtherFocusReason);
    }
    return false;
}

bool Erfass::rowMayChange() {
    // The tube data belong to the job, not to a row: only the row's own fields are lost.
    if (!m_numberFields) return true;
    const QLineEdit* rowFields[] = {m_nr,     m_inc[0], m_inc[1], m_inc[2], m_abs[0], m_abs[1],
                                    m_abs[2], m_nrYbc,  m_lYbc,   m_vwYbc,  m_bwYbc};
    for (const QLineEdit* edit : rowFields) {
        const QString line = m_numberFields->lineOf(edit);
        if (line.isEmpty()) continue;
        setFieldStatus(line + QStringLiteral(" Die Zeile wird erst gewechselt, wenn dort eine "
                                             "Zahl steht oder das Feld leer ist."));
        return false;
    }
    return true;
}

bool Erfass::tubeDataHold() {
    const std::optional<QString> problem = m_document.tubeDataProblem();
    if (!problem) return true;
    m_dialogs.tell(this, QLatin1String(kProgramTitle),
                   *problem + QStringLiteral("\nNichts wurde berechnet; bitte die Rohrdaten "
                                             "auf der Karte „Rohrdaten“ berichtigen."),
                   widgets::MessageIcon::Warning);
    return false;
}

// A failed add ends the command while there is a current row: the steps after it would
// write into that row, a finished one. Without any row they write nothing, and the entry
// goes on as every failing step does.
void Erfass::new_point_row() {
    if (!commitPendingEdit()) return;
    if (!m_document.addPointRow()) {
        if (workingView()->hasCurrent()) return;
        for (widgets::BoundField* field : m_incField)
            field->setText(kZero);
    }
    m_nr->setFocus(Qt::OtherFocusReason);
    apply_entry_mode();
}

void Erfass::delete_point_row() {
    commitQuietly();              // the row being typed in is the one that goes
    deleteCurrentRow(m_document); // at once, as ever, and it can be taken back
}

void Erfass::new_ybc_row() { // a failed add ends it as in new_point_row
    if (!commitPendingEdit()) return;
    workingView()->sortBy(QLatin1String(col::Nr));
    if (!workingView()->addNew() && workingView()->hasCurrent()) return;
    m_lYbcField->setText(kZero);
    m_bwYbcField->setText(kZero);
    m_vwYbcField->setText(kZero);
    m_nrYbcField->setText(QString());
    m_nrYbc->setFocus(Qt::OtherFocusReason);
}

void Erfass::apply_entry_mode() {
    const bool abs = m_document.absolut();
    m_absolut->setChecked(abs);
    for (int axis = 0; axis < 3; ++axis) {
        m_inc[axis]->setEnabled(!abs);
        m_abs[axis]->setEnabled(abs);
    }
}

void Erfass::leaveIncremental(int axis) {
    widgets::BoundField* field = m_incField[axis];
    if (isBlank(field->text())) field->setText(kZero);

    // A text that is no number enters nothing: it stays to be seen, and the commands refuse
    // until it is a number.
    if (!num::fromText(field->text())) {
        m_pointTyped = false;
        return;
    }
    // Without any row the field shows where the point typed would lead after the rows.
    if (!workingView()->hasCurrent()) {
        PointLine typed;
        for (int a = 0; a < 3; ++a)
            typed.xyz[a] = num::fromText(m_incField[a]->text()).value_or(0);
        m_absField[axis]->setText(num::toText(m_document.pointAfterRows(typed).abs[axis]));
        return;
    }
    // The sketch offsets follow X whenever its field is left; the absolutes of every row
    // follow from the rows as they stand once a step was typed.
    if (m_pointTyped || axis == 0) m_document.enterTypedPoint(axis == 0);
    m_pointTyped = false;
}

void Erfass::leaveNumber(widgets::BoundField* field) {
    const std::optional<double> nr = num::fromText(field->text());
    if (!nr) return;
    if (!m_pointTyped) return;
    m_pointTyped = false;
    if (m_document.rowNumbered(*nr, workingView()->position()) < 0) {
        m_document.enterTypedPoint(false); // the rows may stand in another order now
        return;
    }
    // Two bends under one number would be bent in an order nobody chose.
    const QString taken = field->text();
    workingView()->setValue(QLatin1String(col::Nr),
                            m_numberOnEntry.isNull() ? QVariant() : m_numberOnEntry);
    field->showCurrent();
    if (workingView()->isDirty()) workingView()->update();
    m_dialogs.tell(this, QLatin1String(kProgramTitle),
                   QStringLiteral("Die Biegung-Nr. %1 gibt es schon. Jede Biegung braucht eine "
                                  "eigene Nummer: Die %1 wurde nicht übernommen, geben Sie eine "
                                  "andere ein.")
                       .arg(taken.trimmed()),
                   widgets::MessageIcon::Warning);
}

void Erfass::leaveAbsolute(int axis) {
    if (isBlank(m_absField[axis]->text())) m_absField[axis]->setText(kZero);
}

void Erfass::followRadius() {
    const auto radius = num::fromText(m_r->text());
    m_calibrate->setEnabled(radius && *radius > 0);
}

void Erfass::enterNotes() {
    // The job's notes are those of its first row.
    db::Cursor* const view = workingView();
    if (view->count() < 1) return;
    view->sortBy(QLatin1String(col::Nr));
    view->moveFirst();
}

void Erfass::leaveNotes() {
    if (workingView()->count() > 0) workingView()->update();
}

QString Erfass::storeStatus() const {
    return m_storeStatus->text();
}

QString Erfass::fieldStatus() const {
    return m_fieldStatus->text();
}

void Erfass::showStoreResult(bool stored, const db::Error& error) {
    db::Cursor* const view = workingView();
    if (!stored && error.kind == db::Error::Kind::Conflict) {
        // A step taken back or done again that met another station's change: told as a typed
        // change's conflict is, until that row (the one the view now shows) is stored again.
        m_conflict = KeptConflict{storeFailureText(error), view->rowKey(view->position()),
                                  view->table(), view->database()};
        m_latestStore.clear();
        showStoreLine();
        return;
    }
    // A job opened from a server has no file that could be gone: its path is empty.
    const db::Database* where = view->database();
    m_latestStore = stored ? QString() : storeFailureText(error, where ? where->path() : QString());
    showStoreLine();
}

void Erfass::rowStoreFinished(bool stored) {
    db::Cursor* const view = workingView();
    const qint64 row = view->rowKey(view->position());
    if (!stored && view->lastError().kind == db::Error::Kind::Conflict) {
        m_conflict =
            KeptConflict{storeFailureText(view->lastError()), row, view->table(), view->database()};
        m_latestStore.clear();
        showStoreLine();
        return;
    }
    // The user typed into that row again and it was stored: the conflict is dealt with.
    if (stored && m_conflict && m_conflict->row == row) m_conflict.reset();
    showStoreResult(stored, view->lastError());
}

void Erfass::showStoreLine() {
    QStringList parts;
    if (m_conflict) parts << m_conflict->text;
    if (!m_latestStore.isEmpty()) parts << m_latestStore;
    setStoreStatus(parts.join(QLatin1Char(' ')));
}

void Erfass::setStoreStatus(const QString& text) {
    if (text == m_storeStatus->text()) return;
    m_storeStatus->setText(text);
    followStatusLines();
}

void Erfass::setFieldStatus(const QString& text) {
    m_fieldStatus->setText(text);
    followStatusLines();
}

void Erfass::followStatusLines() {
    m_storeStatus->setVisible(!m_storeStatus->text().isEmpty());
    m_fieldStatus->setVisible(!m_fieldStatus->text().isEmpty());
    statusBar()->setVisible(!m_storeStatus->text().isEmpty() || !m_fieldStatus->text().isEmpty());
}

void Erfass::compute_bending_table() {
    if (!commitPendingEdit() || !tubeDataHold()) return;
    m_document.compute_bending_table();
}

void Erfass::compute_ybc_marks() {
    if (!commitPendingEdit() || !tubeDataHold()) return;
    m_document.compute_ybc_marks();
}

bool Erfass::takeCentreLine(const std::vector<std::array<double, 3>>& points,
                            std::optional<double> radius, double diameter) {
    if (m_document.takeCentreLine(points, radius, diameter) != StoreResult::Stored) return false;
    followRadius(); // as if typed: "&?" follows the new radius
    return true;
}

bool Erfass::endProgram() {
    if (m_ending) return true;
    // Typed work goes into the file before the end; a field that holds no number is said
    // first.
    if (const std::optional<QString> problem = commitField()) {
        if (!m_dialogs.ask(this, QLatin1String(kProgramTitle),
                           *problem + QStringLiteral("\n\nTrotzdem beenden?"),
                           widgets::QuestionButtons::YesNo, widgets::DefaultAnswer::No))
            return false;
    }
    m_ending = true;
    // Every window goes at once; nothing is asked and nothing further is stored.
    QApplication::closeAllWindows();
    close();
    // A window that refuses to close must not keep the program on screen.
    for (QWidget* window : QApplication::topLevelWidgets())
        window->hide();
    QCoreApplication::quit();
    return true;
}

void Erfass::closeEvent(QCloseEvent* event) {
    if (endProgram())
        event->accept();
    else
        event->ignore();
}

} // namespace bend
