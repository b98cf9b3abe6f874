// A job while it is worked on: tube data, display factor, running position and its views.
#include "bend/JobDocument.h"

#include "bend/CoordinateEntry.h"
#include "bend/JobCommands.h"
#include "bend/PointsStore.h"
#include "bend/RowColumns.h"
#include "bend/Schema.h"
#include "bend/StoreStatus.h"
#include "bend/TubeLimits.h"
#include "platform/NumberText.h"

#include <algorithm>
#include <initializer_list>

#include <memory>
#include <utility>

namespace bend {

namespace col = schema::col;

namespace {
const QString kZero = QStringLiteral("0");
} // namespace

JobDocument::JobDocument(db::Database* database, QObject* parent) : QObject(parent) {
    if (!database) {
        m_ownDatabase = std::make_unique<db::Database>(); // never opened: every view stays empty
        database = m_ownDatabase.get();
    }
    m_database = database;
    m_working = new db::Cursor(database, this);
    m_jobs = new db::Cursor(database, this);
    if (database->isOpen()) {
        m_working->setTable(QStringLiteral("koordinaten"));
        m_jobs->setTable(QLatin1String(schema::kJobTable));
    }
    // The flags shown are those of the job view's current row, whichever row that becomes.
    connect(m_jobs, &db::Cursor::reset, this, &JobDocument::entryChanged);
    connect(m_jobs, &db::Cursor::rowInserted, this, &JobDocument::entryChanged);
    connect(m_jobs, &db::Cursor::rowRemoved, this, &JobDocument::entryChanged);
    connect(m_jobs, &db::Cursor::currentChanged, this, &JobDocument::entryChanged);
    connect(m_jobs, &db::Cursor::rowChanged, this, [this](int row) {
        if (row == m_jobs->position()) entryChanged();
    });
    // Taken before the stale marks below, so that a step taken back knows how it was. The
    // rows "&neu" adds and what the user types into the rows can be taken back.
    connect(m_working, &db::Cursor::valueChanged, this, [this] {
        if (!m_beforeEdit) m_beforeEdit = state();
    });
    connect(m_working, &db::Cursor::reset, this, [this] { m_beforeEdit.reset(); });
    connect(m_working, &db::Cursor::rowInserted, this, &JobDocument::recordRowAdded);
    connect(m_working, &db::Cursor::rowStored, this, &JobDocument::recordRowStore);
    // Any change of a row's input makes the computed columns of every row after it wrong.
    connect(m_working, &db::Cursor::valueChanged, this,
            [this](int, int column) { rowValueChanged(column); });
    const auto rowsMoved = [this] {
        if (!m_computing) setStale(true);
    };
    connect(m_working, &db::Cursor::rowInserted, this, rowsMoved);
    connect(m_working, &db::Cursor::rowRemoved, this, rowsMoved);
    // A row read again because another station changed it holds input this table was not
    // computed from. A computation that reads it again computes over it at once (see keep).
    connect(m_working, &db::Cursor::rowReread, this, rowsMoved);
    entryChanged();
}

bool JobDocument::entryInJobView() const {
    return entriesInJobView() || m_jobNumber.isEmpty() ||
           m_jobNumber == QLatin1String(schema::kDefaultJob);
}

void JobDocument::entryChanged() {
    if (entryInJobView() && m_jobs->hasCurrent()) {
        bool changed = false;
        for (auto [column, option] : {std::pair{col::Rechts, &m_bendRight},
                                      std::pair{col::GegenUhrzeigersinn, &m_twistCcw}}) {
            const QVariant value = m_jobs->value(QLatin1String(column));
            if (value.isNull() || !value.isValid() || value.toBool() == *option) continue;
            *option = value.toBool();
            changed = true;
        }
        if (changed) emit optionsChanged();
        const QVariant material = m_jobs->value(QLatin1String(col::Werkstoff));
        if (material.isValid() && !material.isNull() && material.toString() != m_material) {
            m_material = material.toString();
            emit materialChanged();
        }
    }
    emit entryModeChanged();
}

void JobDocument::storeOption(const char* column, const QVariant& value) {
    if (!entryInJobView()) {
        // The job's entry is on the server: every entry of its name, since older saves may
        // have left more than one.
        db::Database* store = jobStore();
        store->reconnectIfLost();
        const bool stored = store->exec(
            QStringLiteral("UPDATE ") + store->table(QLatin1String(schema::kJobTable)) +
                QStringLiteral(" SET ") + db::quotedIdentifier(QLatin1String(column)) +
                QStringLiteral(" = ? WHERE ") + db::quotedIdentifier(QLatin1String(col::Auftrag)) +
                QStringLiteral(" = ?"),
            {value, m_jobNumber});
        emit storeFinished(stored, stored ? db::Error{} : store->lastError());
        return;
    }
    // A setting, not part of a row being typed: it goes into the file at once.
    if (!m_jobs->hasCurrent() || m_jobs->columnIndex(QLatin1String(column)) < 0) return;
    m_jobs->setValue(QLatin1String(column), value);
    m_jobs->update();
}

JobDocument::~JobDocument() = default;

JobState JobDocument::state() const {
    JobState s;
    s.table = m_working->table();
    s.store = m_working->database();
    s.jobNumber = m_jobNumber;
    s.radius = m_radius.text();
    s.diameter = m_diameter.text();
    s.stretch = m_stretch.text();
    s.bendRight = m_bendRight;
    s.twistCcw = m_twistCcw;
    s.material = m_material;
    s.entryRow = m_jobs->position();
    s.fakt = m_fakt;
    s.runningAbs = m_runningAbs;
    s.tableStale = m_stale;
    s.computations = m_computations;
    s.absolut = absolut();
    s.route = m_route;
    return s;
}

void JobDocument::restoreState(const JobState& s) {
    db::ApplyingStep applying;
    if (m_working->isDirty()) m_working->update();
    if (s.store != m_working->database() || s.table != m_working->table()) {
        m_working->setTable(s.table, s.store);
        emit jobTableOpened(s.table);
    }
    setJobNumber(s.jobNumber);
    // The options go back into the entry they came from, not the one of the job shown since.
    if (s.entryRow >= 0 && s.entryRow < m_jobs->count() && s.entryRow != m_jobs->position())
        m_jobs->moveTo(s.entryRow);
    setTubeData(s.radius, s.diameter, s.stretch);
    setBendRight(s.bendRight);
    setTwistCcw(s.twistCcw);
    setMaterial(s.material);
    if (s.absolut != absolut()) setAbsolut(s.absolut);
    m_runningAbs = s.runningAbs;
    if (s.fakt != m_fakt) {
        m_fakt = s.fakt;
        emit faktChanged();
    }
    m_computations = s.computations;
    m_route = s.route;
    setStale(s.tableStale);
}

db::UndoTold JobDocument::undoTold(std::optional<JobState> before, std::optional<JobState> after) {
    return
        [this, before, after](bool ok, const db::Error& error, const QString& table, bool undone) {
            if (ok && table.compare(m_working->table(), Qt::CaseInsensitive) == 0) {
                const std::optional<JobState>& then = undone ? before : after;
                // The mark of then holds while no computation has written the rows since the
                // step; after one that is no step (before a print) the rows put back are not
                // computed with the others.
                if (then && after && m_computations == after->computations) {
                    m_route = then->route;
                    setStale(then->tableStale);
                } else {
                    // Rows that came back or went were not computed with those they are among now.
                    markTableStale(std::nullopt);
                }
            }
            emit storeFinished(ok, error);
        };
}

bool JobDocument::recording() const {
    return m_keepSteps && m_quiet == 0 && !m_computing && !db::applyingStep();
}

void JobDocument::recordRowStore(qint64 rowid, const QStringList& columns,
                                 const QVariantList& before, const QVariantList& after) {
    // The version the row has now that this station wrote it: a step taken back writes over
    // only that.
    const QString version = m_working->versionOf(rowid);
    if (m_following) {
        m_following->push_back({rowid, columns, before, after, version});
        return;
    }
    const std::optional<JobState> then = std::exchange(m_beforeEdit, std::nullopt);
    if (!recording()) return;
    // The edits of one row, one after the other, are one step.
    m_undo.push(new db::RowValuesCommand(QStringLiteral("Eingabe"), m_working->database(),
                                         m_working->table(), m_working->rowKey(),
                                         {{rowid, columns, before, after, version}}, m_working,
                                         QLatin1String(col::Nr), undoTold(then, state()), true));
}

void JobDocument::recordRowAdded(int position) {
    if (!recording()) return;
    db::TableRows rows;
    if (!db::readRows(*m_working->database(), m_working->table(), m_working->rowKey(),
                      {m_working->rowIdAt(position)}, rows))
        return;
    // Told before the stale mark of the new row: this is the document as it was.
    const JobState before = state();
    JobState after = before;
    after.tableStale = true; // a row came
    m_undo.push(new db::RowsCommand(
        QStringLiteral("neue Zeile"), m_working->database(), std::move(rows), db::Change::Add,
        m_working, QLatin1String(col::Nr), undoTold(before, after), nullptr, true));
}

namespace {

// The tube data typed into one field: consecutive changes of that field are one step.
class TubeDataCommand : public undo::Command {
  public:
    TubeDataCommand(JobDocument& job, JobState before, int field)
        : undo::Command(QStringLiteral("Rohrdaten")), m_job(job), m_before(std::move(before)),
          m_after(job.state()), m_field(field) {}
    void undo() override { m_job.restoreState(m_before); }
    void redo() override {
        if (!std::exchange(m_first, false)) m_job.restoreState(m_after);
    }
    // A field below 0 is never merged with the step before.
    int id() const override { return m_field < 0 ? -1 : 2 + m_field; }
    bool mergeWith(const undo::Command* other) override {
        m_after = static_cast<const TubeDataCommand*>(other)->m_after;
        return true;
    }

  private:
    JobDocument& m_job;
    JobState m_before;
    JobState m_after;
    int m_field;
    bool m_first = true;
};

} // namespace

void JobDocument::recordTubeData(const JobState& before, int field) {
    if (recording()) m_undo.push(new TubeDataCommand(*this, before, field));
}

RunOutcome JobDocument::recordComputation(const std::function<RunOutcome()>& run) {
    if (!recording() || !m_working->database()->isOpen()) return run();
    if (m_working->isDirty()) m_working->update(); // an edit of its own, before the step
    const JobState before = state();
    db::TableRows rowsBefore;
    const bool read = db::readTable(*m_working->database(), m_working->table(), rowsBefore);
    RunOutcome outcome;
    {
        Quiet quiet(*this);
        outcome = run();
    }
    db::TableRows rowsAfter;
    if (!read || outcome.stored != StoreResult::Stored ||
        !db::readTable(*m_working->database(), m_working->table(), rowsAfter))
        return outcome;
    auto step = std::make_unique<undo::Command>(QStringLiteral("berechnen"));
    // Done again, the rows' values first and then the table counts as computed.
    db::addChangeSteps(QStringLiteral("berechnen"), m_working->database(), rowsBefore, rowsAfter,
                       m_working, QLatin1String(col::Nr), undoTold(), step.get());
    new JobStateCommand(QStringLiteral("berechnen"), *this, before, state(), step.get());
    m_undo.push(step.release());
    return outcome;
}

void JobDocument::setJobNumber(const QString& job) {
    if (job == m_jobNumber) return;
    m_jobNumber = job;
    emit jobNumberChanged(job);
}

void JobDocument::setText(num::TypedNumber& field, const QString& text) {
    if (field.text() == text) return;
    field = text;
    setStale(true);
    emit tubeDataChanged();
}

void JobDocument::setRadiusText(const QString& text) {
    const JobState before = state();
    setText(m_radius, text);
    if (m_radius.text() != before.radius) recordTubeData(before, 0);
}
void JobDocument::setDiameterText(const QString& text) {
    const JobState before = state();
    setText(m_diameter, text);
    if (m_diameter.text() != before.diameter) recordTubeData(before, 1);
}
void JobDocument::setStretchText(const QString& text) {
    const JobState before = state();
    setText(m_stretch, text);
    if (m_stretch.text() != before.stretch) recordTubeData(before, 2);
}

void JobDocument::setTubeData(const QString& radius, const QString& diameter,
                              const QString& stretch) {
    if (radius == m_radius.text() && diameter == m_diameter.text() && stretch == m_stretch.text())
        return;
    m_radius = radius;
    m_diameter = diameter;
    m_stretch = stretch;
    setStale(true);
    emit tubeDataChanged();
}

std::optional<QString> JobDocument::tubeDataProblem() const {
    return bend::tubeDataProblem(m_radius, m_diameter, m_stretch);
}

void JobDocument::setBendRight(bool on) {
    if (on == m_bendRight) return;
    const JobState before = state();
    m_bendRight = on;
    storeOption(col::Rechts, on ? 1 : 0);
    setStale(true);
    recordTubeData(before, 3);
    emit optionsChanged();
}

void JobDocument::setTwistCcw(bool on) {
    if (on == m_twistCcw) return;
    const JobState before = state();
    m_twistCcw = on;
    storeOption(col::GegenUhrzeigersinn, on ? 1 : 0);
    setStale(true);
    recordTubeData(before, 4);
    emit optionsChanged();
}

void JobDocument::setMaterial(const QString& material) {
    if (material == m_material) return;
    const JobState before = state();
    m_material = material;
    storeOption(col::Werkstoff, material);
    // A step of its own each time: the field stores its text only when it is left.
    recordTubeData(before, -1);
    emit materialChanged();
}

bool JobDocument::showJobEntry(const QString& name) {
    const int column = m_jobs->columnIndex(QLatin1String(col::Auftrag));
    // Rows are read in the order they were added: the newest entry of a name is its last.
    for (int row = m_jobs->count() - 1; column >= 0 && row >= 0; --row) {
        if (m_jobs->valueAt(row, column).toString() != name) continue;
        if (row == m_jobs->position()) entryChanged(); // the options may differ from the row's
        return m_jobs->moveTo(row);
    }
    // No entry says how it was computed: the ticks stay as shown, now kept in the first row.
    const bool right = m_bendRight, ccw = m_twistCcw;
    const QString material = m_material;
    m_jobs->moveFirst();
    m_bendRight = !right; // so that each is stored again, whatever the first row held
    m_twistCcw = !ccw;
    setBendRight(right);
    setTwistCcw(ccw);
    if (m_material != material) {
        m_material = material;
        emit materialChanged();
    }
    storeOption(col::Werkstoff, material);
    return false;
}

void JobDocument::takeJobOptions(const JobOptions& options) {
    bool changed = false;
    for (auto [value, option] :
         {std::pair{options.bendRight, &m_bendRight}, std::pair{options.twistCcw, &m_twistCcw}}) {
        if (!value || *value == *option) continue;
        *option = *value;
        changed = true;
    }
    if (changed) emit optionsChanged();
    if (options.material && *options.material != m_material) {
        m_material = *options.material;
        emit materialChanged();
    }
    if (options.absolut && *options.absolut != absolut()) {
        m_absolutWithoutRow = *options.absolut;
        if (m_jobs->hasCurrent()) {
            m_jobs->setValue(QLatin1String(col::Absolut), *options.absolut);
            m_jobs->update();
        }
        emit entryModeChanged();
    }
}

bool JobDocument::absolut() const {
    if (!m_jobs->hasCurrent()) return m_absolutWithoutRow;
    return m_jobs->value(QLatin1String(col::Absolut)).toBool();
}

void JobDocument::setAbsolut(bool on) {
    const JobState before = state();
    storeAbsolut(on);
    if (before.absolut != on) recordTubeData(before, 5);
}

void JobDocument::storeAbsolut(bool on) {
    if (on != absolut()) setStale(true); // the points are read the other way
    m_absolutWithoutRow = on;
    if (!entryInJobView()) {
        storeOption(col::Absolut, on ? 1 : 0);
        emit entryModeChanged();
        return;
    }
    // The flag is a setting, not part of a row being typed: it goes into the file at once.
    if (m_jobs->hasCurrent()) {
        m_jobs->setValue(QLatin1String(col::Absolut), on);
        m_jobs->update();
    }
    emit entryModeChanged();
}

QString JobDocument::notes() const {
    if (!m_working->hasCurrent()) return m_notesWithoutRow;
    const QVariant value = m_working->value(QLatin1String(col::notizen));
    return value.isNull() ? QString() : value.toString();
}

namespace {

// The rows as points in Nr order, a row without a number after those with one; `order`
// gets their positions in the view.
std::vector<PointLine> pointsInNrOrder(const db::Cursor& view, std::vector<int>& order) {
    const int nr = view.columnIndex(QLatin1String(col::Nr));
    const int xyz[3] = {view.columnIndex(QLatin1String(col::X)),
                        view.columnIndex(QLatin1String(col::Y)),
                        view.columnIndex(QLatin1String(col::Z))};
    order.clear();
    if (nr < 0 || xyz[0] < 0 || xyz[1] < 0 || xyz[2] < 0) return {};
    for (int row = 0; row < view.count(); ++row)
        order.push_back(row);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const std::optional<double> na = numberOf(view.valueAt(a, nr));
        const std::optional<double> nb = numberOf(view.valueAt(b, nr));
        if (na && nb) return *na < *nb;
        return na.has_value() && !nb.has_value();
    });
    std::vector<PointLine> points;
    for (int row : order) {
        PointLine point;
        point.nr = numberOf(view.valueAt(row, nr));
        for (int axis = 0; axis < 3; ++axis)
            point.xyz[axis] = numberOf(view.valueAt(row, xyz[axis])).value_or(0);
        points.push_back(point);
    }
    return points;
}

} // namespace

std::array<double, 3> JobDocument::rowsEnd() const {
    std::vector<int> order;
    std::array<double, 3> end{0, 0, 0};
    enteredPoints(pointsInNrOrder(*m_working, order), false, std::nullopt, end);
    return end;
}

std::optional<double> JobDocument::highestPointNumber() const {
    std::optional<double> highest;
    const int column = m_working->columnIndex(QLatin1String(col::Nr));
    for (int row = 0; column >= 0 && row < m_working->count(); ++row) {
        const Num nr = numberOf(m_working->valueAt(row, column));
        if (nr && (!highest || *nr > *highest)) highest = nr;
    }
    return highest;
}

EnteredPoint JobDocument::pointAfterRows(const PointLine& point) const {
    std::array<double, 3> end = rowsEnd();
    return enteredPoints({point}, absolut(), highestPointNumber(), end).front();
}

std::optional<double> JobDocument::appendPoints(const std::vector<PointLine>& points,
                                                db::Error& error) {
    std::array<double, 3> running = rowsEnd();
    const std::vector<EnteredPoint> rows =
        enteredPoints(points, absolut(), highestPointNumber(), running);
    const bool stored = bend::appendPoints(*m_working->database(), m_working->table(),
                                           m_working->columns(), rows, error);
    // The view reads the file again, so that it shows what the file holds (after a failure:
    // the rows as they were).
    m_working->requery();
    m_working->sortBy(QLatin1String(col::Nr));
    if (!stored || rows.empty()) return std::nullopt;
    m_runningAbs = running;
    markTableStale(Route::Points);
    return rows.back().nr;
}

bool JobDocument::addPointRow() {
    m_working->sortBy(QLatin1String(col::Nr));
    // A failed add leaves the view where it was: the values below would go into that row.
    if (!m_working->addNew() || !m_working->hasCurrent()) return false;
    const EnteredPoint point = pointAfterRows(PointLine{});
    const char* inc[3] = {col::X, col::Y, col::Z};
    const char* abs[3] = {col::XA, col::YA, col::ZA};
    for (int axis = 0; axis < 3; ++axis)
        m_working->setValue(QLatin1String(inc[axis]), point.inc[axis]);
    m_working->setValue(QLatin1String(col::XX), point.sketch.xx);
    m_working->setValue(QLatin1String(col::XY), point.sketch.xy);
    if (!absolut())
        for (int axis = 0; axis < 3; ++axis)
            m_working->setValue(QLatin1String(abs[axis]), point.abs[axis]);
    return true;
}

void JobDocument::applyEntryRule(bool sketch) {
    if (absolut()) return;
    std::vector<int> order;
    std::array<double, 3> end{0, 0, 0};
    const std::vector<EnteredPoint> rows =
        enteredPoints(pointsInNrOrder(*m_working, order), false, std::nullopt, end);
    m_runningAbs = end;
    if (!m_working->hasCurrent()) return; // no row, or none to be typed into
    const int abs[3] = {m_working->columnIndex(QLatin1String(col::XA)),
                        m_working->columnIndex(QLatin1String(col::YA)),
                        m_working->columnIndex(QLatin1String(col::ZA))};
    if (rows.empty() || abs[0] < 0 || abs[1] < 0 || abs[2] < 0) return;
    const auto differs = [&](size_t i) {
        for (int axis = 0; axis < 3; ++axis)
            if (numberOf(m_working->valueAt(order[i], abs[axis])) != rows[i].abs[axis]) return true;
        return false;
    };
    // The current row first: its fields show what it will hold. The others only once it is
    // stored (as leaving it would store it): a row refused by the file, or changed at another
    // station, is told by the view and the others wait for the next edit.
    const int current = m_working->position();
    bool others = false;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (order[i] == current) {
            if (differs(i))
                for (int axis = 0; axis < 3; ++axis)
                    m_working->setValueAt(abs[axis], rows[i].abs[axis]);
            // A step of 0 gives no offsets: the row keeps those it has.
            if (sketch && rows[i].sketched) {
                m_working->setValue(QLatin1String(col::XX), rows[i].sketch.xx);
                m_working->setValue(QLatin1String(col::XY), rows[i].sketch.xy);
                m_working->update();
            }
        }
        others = others || (order[i] != current && differs(i));
    }
    if (!others) return;
    if (m_working->isDirty() && !m_working->update()) return;
    const qint64 currentId = m_working->rowIdAt(current);
    QVector<db::RowValuesCommand::Row> following;
    bool ok = true;
    db::Error error;
    {
        m_following = &following;
        db::Transaction transaction(m_working->database());
        ok = transaction.isActive();
        for (size_t i = 0; ok && i < rows.size(); ++i) {
            if (order[i] == current || !differs(i)) continue;
            ok = m_working->moveTo(order[i]);
            for (int axis = 0; ok && axis < 3; ++axis)
                ok = m_working->setValueAt(abs[axis], rows[i].abs[axis]);
            ok = ok && m_working->update();
        }
        ok = ok && transaction.commit();
        if (!ok) error = m_working->database()->lastError();
        m_following = nullptr;
    }
    if (!ok) m_working->requery();
    if (currentId != 0) m_working->moveToRowId(currentId);
    if (!ok) {
        emit storeFinished(false, error);
        return;
    }
    // The rows moved go with the typing of the current row: its step, merged into the one
    // on the stack, takes them back with it.
    if (!recording() || following.isEmpty()) return;
    following.prepend({currentId, {}, {}, {}});
    m_undo.push(new db::RowValuesCommand(
        QStringLiteral("Eingabe"), m_working->database(), m_working->table(), m_working->rowKey(),
        std::move(following), m_working, QLatin1String(col::Nr), undoTold(), true));
}

int JobDocument::rowNumbered(double nr, int exceptRow) const {
    const int column = m_working->columnIndex(QLatin1String(col::Nr));
    for (int row = 0; column >= 0 && row < m_working->count(); ++row)
        if (row != exceptRow && numberOf(m_working->valueAt(row, column)) == nr) return row;
    return -1;
}

JobValues JobDocument::jobValues() const {
    JobValues job;
    job.absolut = absolut();
    job.r = radius();
    job.d = diameter();
    job.s = stretch();
    job.bendRight = m_bendRight;
    job.twistCcw = m_twistCcw;
    return job;
}

void JobDocument::start() {
    if (m_jobNumber.isEmpty()) setJobNumber(QLatin1String(schema::kDefaultJob));
    clear_working_table();
    setTubeData(kZero, kZero, kZero);
    const bool faktMoves = m_fakt != kDefaultFakt;
    m_fakt = kDefaultFakt;
    if (faktMoves) emit faktChanged();
    m_runningAbs = {0, 0, 0};
    m_route.reset();
    setStale(false); // no rows, nothing to compute
}

void JobDocument::newJob() {
    m_working->setTable(QLatin1String(schema::kWorkingTable), m_database);
    // The options go on as they are shown, but from now on into the first row: the entry
    // of the job shown before is that job's.
    const JobOptions shown = options();
    setJobNumber(QLatin1String(schema::kDefaultJob));
    m_jobs->moveFirst();
    if (m_jobs->hasCurrent()) {
        // Only what the row holds otherwise is written: an option it does not know (empty)
        // already leaves the one shown.
        bool changed = false;
        for (auto [column, on] :
             {std::pair{col::Absolut, *shown.absolut}, std::pair{col::Rechts, *shown.bendRight},
              std::pair{col::GegenUhrzeigersinn, *shown.twistCcw}}) {
            const QVariant held = m_jobs->value(QLatin1String(column));
            if (!held.isValid() || held.isNull() || held.toBool() == on) continue;
            m_jobs->setValue(QLatin1String(column), on ? 1 : 0);
            changed = true;
        }
        const QVariant material = m_jobs->value(QLatin1String(col::Werkstoff));
        if (material.isValid() && !material.isNull() && material.toString() != *shown.material) {
            m_jobs->setValue(QLatin1String(col::Werkstoff), *shown.material);
            changed = true;
        }
        if (changed) m_jobs->update();
    }
    // Moving to the first row showed its options a moment; the ones shown before stay.
    takeJobOptions(shown);
    clear_working_table();
    // The tube data stay: the next job is mostly bent from the same tube, and "0" would only
    // be refused by the next computation.
    m_route.reset();
    setStale(m_working->count() > 0); // rows the file kept are not computed for this job
}

void JobDocument::clear_working_table() {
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
    emit storeFinished(ok, error);
}

void JobDocument::setStale(bool stale) {
    // A table without rows has nothing that could be wrong.
    if (stale && m_working->count() == 0) stale = false;
    if (stale == m_stale) return;
    m_stale = stale;
    emit staleChanged(stale);
}

void JobDocument::rowValueChanged(int column) {
    if (m_computing) return;
    const QString name = m_working->columns().value(column);
    const auto is = [&name](const char* c) {
        return name.compare(QLatin1String(c), Qt::CaseInsensitive) == 0;
    };
    // The Y-B-C tab types length, twist and bend, which the points' route computes; the
    // results, the sketch offsets and the notes are no input of either route.
    if (is(col::blxyz) || is(col::vw) || is(col::bw))
        m_route = Route::Ybc;
    else if (is(col::X) || is(col::Y) || is(col::Z) || is(col::XA) || is(col::YA) || is(col::ZA))
        m_route = Route::Points;
    else if (!is(col::Nr))
        return;
    setStale(true);
}

void JobDocument::markTableStale(std::optional<Route> route) {
    if (route) m_route = route;
    setStale(true);
}

void JobDocument::takeStoredTable() {
    double greatest = 0;
    const int length = m_working->columnIndex(QLatin1String(col::blxyz));
    for (int row = 0; length >= 0 && row < m_working->count(); ++row)
        if (const auto l = numberOf(m_working->valueAt(row, length)))
            greatest = std::max(greatest, *l);
    if (greatest > 0) {
        const double fakt = m_fakt;
        m_maxLength = greatest;
        m_fakt = num::roundHalfEven(250.0 / greatest, 2); // as the computation sets it
        if (m_fakt != fakt) emit faktChanged();
    }
    m_route.reset();
    setStale(false);
}

std::optional<JobDocument::Route> JobDocument::routeOfRows() const {
    // The points' route completes every point's coordinates; the Y-B-C route never writes
    // them, so a table typed as lengths, twists and bends has none but zeros.
    const auto anyNonZero = [this](std::initializer_list<const char*> columns) {
        for (const char* name : columns) {
            const int c = m_working->columnIndex(QLatin1String(name));
            for (int row = 0; c >= 0 && row < m_working->count(); ++row) {
                const auto v = numberOf(m_working->valueAt(row, c));
                if (v && *v != 0) return true;
            }
        }
        return false;
    };
    if (anyNonZero({col::X, col::Y, col::Z, col::XA, col::YA, col::ZA})) return Route::Points;
    if (anyNonZero({col::blxyz, col::vw, col::bw})) return Route::Ybc;
    return std::nullopt;
}

std::optional<QString> JobDocument::computeIfStale() {
    if (!m_stale) return std::nullopt;
    // What "berechnen" refuses is not computed on the way to a print either.
    if (const std::optional<QString> problem = tubeDataProblem())
        return QStringLiteral("Die Biegetabelle ist nicht neu berechnet: %1 Bitte die Rohrdaten "
                              "auf der Karte „Rohrdaten“ berichtigen.")
            .arg(*problem);
    if (!m_route) m_route = routeOfRows();
    if (!m_route)
        return QStringLiteral("Die Biegetabelle ist nicht neu berechnet. Bitte zuerst "
                              "„berechnen“ auf „Koordinaten“ oder „Y-B-C“ drücken.");
    // Computed on the way to a print or a view, not by the user's own "&berechnen": no step of
    // its own, so that Strg+Z then takes back what the user did last.
    Quiet quiet(*this);
    const RunOutcome outcome =
        *m_route == Route::Ybc ? compute_ybc_marks() : compute_bending_table();
    if (!m_stale) return std::nullopt;
    QString why = QStringLiteral("Die Biegetabelle ist nicht neu berechnet: Sie ließ sich nicht "
                                 "speichern.");
    // Why, in German and with what to do; the database's own words are no message.
    // A table on a server has no file that could be gone.
    const QString file = m_working->database() ? m_working->database()->path() : QString();
    why += QLatin1Char(' ') + failureReason(outcome.error, file) + QStringLiteral(". ") +
           failureAdvice(outcome.error, file);
    return why;
}

void JobDocument::keep(const RunOutcome& outcome, Route route) {
    if (outcome.stored == StoreResult::Stored) ++m_computations;
    if (outcome.stored != StoreResult::Failed) {
        m_route = route;
        setStale(false);
    } else if (outcome.tookUpChanges) {
        // The rows were read again as another station left them, and then not computed.
        setStale(true);
    }
    const double fakt = m_fakt;
    if (outcome.fakt) m_fakt = *outcome.fakt;
    if (outcome.maxLength) m_maxLength = *outcome.maxLength;
    if (outcome.stored != StoreResult::NothingToStore)
        emit storeFinished(outcome.stored == StoreResult::Stored, outcome.error);
    if (outcome.tookUpChanges && outcome.stored == StoreResult::Stored) emit changesTakenUp();
    if (m_fakt != fakt) emit faktChanged();
    emit tableComputed();
}

RunOutcome JobDocument::compute_bending_table() {
    return recordComputation([this] {
        m_computing = true;
        RunOutcome outcome = runBendingTable(*m_working, jobValues(), m_runningAbs);
        m_computing = false;
        keep(outcome, Route::Points);
        return outcome;
    });
}

RunOutcome JobDocument::compute_ybc_marks() {
    return recordComputation([this] {
        m_computing = true;
        RunOutcome outcome = runYbcMarks(*m_working, jobValues());
        m_computing = false;
        keep(outcome, Route::Ybc);
        return outcome;
    });
}

StoreResult JobDocument::takeCentreLine(const std::vector<Point3>& points,
                                        std::optional<double> radius, double diameter) {
    // The rows replaced and the tube data taken are one step, taken back whole.
    const bool record = recording() && m_working->database()->isOpen();
    const JobState before = state();
    db::TableRows rowsBefore;
    const bool read =
        record && db::readTable(*m_working->database(), m_working->table(), rowsBefore);
    Quiet quiet(*this);
    db::Error error;
    const StoreResult stored = replaceWithCentreLine(*m_working, points, error);
    if (stored != StoreResult::Stored) {
        if (stored == StoreResult::Failed) emit storeFinished(false, error);
        return stored;
    }
    emit storeFinished(true, {});
    setAbsolut(true); // the rows hold absolute points; "&berechnen" reads them so
    setTubeData(radius ? num::toText(*radius) : m_radius.text(), num::toText(diameter),
                m_stretch.text());
    markTableStale(Route::Points);
    db::TableRows rowsAfter;
    if (read && db::readTable(*m_working->database(), m_working->table(), rowsAfter)) {
        const QString text = QStringLiteral("STEP-Modell übernehmen");
        auto step = std::make_unique<undo::Command>(text);
        db::addChangeSteps(text, m_working->database(), rowsBefore, rowsAfter, m_working,
                           QLatin1String(col::Nr), undoTold(), step.get());
        new JobStateCommand(text, *this, before, state(), step.get());
        m_undo.push(step.release());
    }
    return stored;
}

void JobDocument::finishJobSave(const QString& name, bool saved, const QString& reason) {
    if (saved) {
        // The view reads rows in row-id order and SQLite gives a new row the highest id.
        // From now on "Absolutwerte" is the flag of this job's row. A job saved in a shared
        // store has its entry there; the file's first row stays the one shown. A server's
        // entry leaves the file's entries as they were: they are not read again.
        if (entriesInJobView()) {
            m_jobs->requery();
            m_jobs->moveLast();
        } else {
            m_jobs->moveFirst();
        }
        emit entryModeChanged();
    }
    emit jobSaveFinished(name, saved, reason);
}

void JobDocument::openJobTable(const QString& table) {
    m_working->setTable(table, jobStore());
    emit jobTableOpened(table);
}

void JobDocument::takeTubeDataFromCurrentRow() {
    auto text = [this](const char* column) {
        return db::valueText(m_working->value(QLatin1String(column)));
    };
    setTubeData(text(col::biegeradius), text(col::rohrdurch), text(col::streckung));
}

} // namespace bend
