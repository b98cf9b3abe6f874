// A job while it is worked on: tube data, display factor, running position and its views.
#include "bend/JobDocument.h"

#include "bend/Schema.h"
#include "bend/TubeLimits.h"
#include "platform/NumberText.h"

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
    // The flag shown is the one of the job view's current row, whichever row that becomes.
    connect(m_jobs, &db::Cursor::reset, this, &JobDocument::entryModeChanged);
    connect(m_jobs, &db::Cursor::rowInserted, this, &JobDocument::entryModeChanged);
    connect(m_jobs, &db::Cursor::rowRemoved, this, &JobDocument::entryModeChanged);
    connect(m_jobs, &db::Cursor::currentChanged, this, &JobDocument::entryModeChanged);
    connect(m_jobs, &db::Cursor::rowChanged, this, [this](int row) {
        if (row == m_jobs->position()) emit entryModeChanged();
    });
}

JobDocument::~JobDocument() = default;

JobState JobDocument::state() const {
    JobState s;
    s.table = m_working->table();
    s.store = m_working->database();
    s.jobNumber = m_jobNumber;
    s.radius = m_radius;
    s.diameter = m_diameter;
    s.stretch = m_stretch;
    s.bendRight = m_bendRight;
    s.twistCcw = m_twistCcw;
    s.fakt = m_fakt;
    s.runningAbs = m_runningAbs;
    return s;
}

void JobDocument::restoreState(const JobState& s) {
    if (m_working->isDirty()) m_working->update();
    if (s.store != m_working->database() || s.table != m_working->table()) {
        m_working->setTable(s.table, s.store);
        emit jobTableOpened(s.table);
    }
    setJobNumber(s.jobNumber);
    setTubeData(s.radius, s.diameter, s.stretch);
    setBendRight(s.bendRight);
    setTwistCcw(s.twistCcw);
    m_runningAbs = s.runningAbs;
    if (s.fakt != m_fakt) {
        m_fakt = s.fakt;
        emit faktChanged();
    }
}

db::UndoTold JobDocument::undoTold() {
    return [this](bool ok, const db::Error& error) { emit storeFinished(ok, error); };
}

void JobDocument::setJobNumber(const QString& job) {
    if (job == m_jobNumber) return;
    m_jobNumber = job;
    emit jobNumberChanged(job);
}

void JobDocument::setText(QString& field, const QString& text) {
    if (field == text) return;
    field = text;
    emit tubeDataChanged();
}

void JobDocument::setRadiusText(const QString& text) {
    setText(m_radius, text);
}
void JobDocument::setDiameterText(const QString& text) {
    setText(m_diameter, text);
}
void JobDocument::setStretchText(const QString& text) {
    setText(m_stretch, text);
}

void JobDocument::setTubeData(const QString& radius, const QString& diameter,
                              const QString& stretch) {
    if (radius == m_radius && diameter == m_diameter && stretch == m_stretch) return;
    m_radius = radius;
    m_diameter = diameter;
    m_stretch = stretch;
    emit tubeDataChanged();
}

std::optional<QString> JobDocument::tubeDataProblem() const {
    return bend::tubeDataProblem(m_radius, m_diameter, m_stretch);
}

std::optional<double> JobDocument::radius() const {
    return num::fromText(m_radius);
}
std::optional<double> JobDocument::diameter() const {
    return num::fromText(m_diameter);
}
std::optional<double> JobDocument::stretch() const {
    return num::fromText(m_stretch);
}

void JobDocument::setBendRight(bool on) {
    if (on == m_bendRight) return;
    m_bendRight = on;
    emit optionsChanged();
}

void JobDocument::setTwistCcw(bool on) {
    if (on == m_twistCcw) return;
    m_twistCcw = on;
    emit optionsChanged();
}

bool JobDocument::absolut() const {
    if (!m_jobs->hasCurrent()) return m_absolutWithoutRow;
    return m_jobs->value(QLatin1String(col::Absolut)).toBool();
}

void JobDocument::setAbsolut(bool on) {
    m_absolutWithoutRow = on;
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

double JobDocument::advanceRunningAbs(int axis, double step) {
    // Provisional: assumes the rows are typed in order; the computation redoes it exactly.
    m_runningAbs[axis] += step;
    return m_runningAbs[axis];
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
}

void JobDocument::newJob() {
    m_working->setTable(QLatin1String(schema::kWorkingTable), m_database);
    setJobNumber(QLatin1String(schema::kDefaultJob));
    clear_working_table();
    // The tube data stay: the next job is mostly bent from the same tube, and "0" would only
    // be refused by the next computation.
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

void JobDocument::keep(const RunOutcome& outcome) {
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
    RunOutcome outcome = runBendingTable(*m_working, jobValues(), m_runningAbs);
    keep(outcome);
    return outcome;
}

RunOutcome JobDocument::compute_ybc_marks() {
    RunOutcome outcome = runYbcMarks(*m_working, jobValues());
    keep(outcome);
    return outcome;
}

StoreResult JobDocument::takeCentreLine(const std::vector<Point3>& points,
                                        std::optional<double> radius, double diameter) {
    db::Error error;
    const StoreResult stored = replaceWithCentreLine(*m_working, points, error);
    if (stored != StoreResult::Stored) {
        if (stored == StoreResult::Failed) emit storeFinished(false, error);
        return stored;
    }
    emit storeFinished(true, {});
    setAbsolut(true); // the rows hold absolute points; "&berechnen" reads them so
    setTubeData(radius ? num::toText(*radius) : m_radius, num::toText(diameter), m_stretch);
    return stored;
}

void JobDocument::finishJobSave(const QString& name, bool saved, const QString& reason) {
    if (saved) {
        // The view reads rows in row-id order and SQLite gives a new row the highest id.
        // From now on "Absolutwerte" is the flag of this job's row.
        m_jobs->requery();
        m_jobs->moveLast();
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
