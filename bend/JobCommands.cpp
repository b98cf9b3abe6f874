// The job's changes that can be taken back: rows deleted and added, a new job, a job opened.
#include "bend/JobCommands.h"

#include "bend/Schema.h"

#include <utility>

namespace bend {

namespace {

const QString kSortColumn = QLatin1String(schema::col::Nr);

} // namespace

JobStateCommand::JobStateCommand(const QString& text, JobDocument& job, JobState before,
                                 JobState after, undo::Command* parent)
    : undo::Command(text, parent), m_job(job), m_before(std::move(before)),
      m_after(std::move(after)) {}

void JobStateCommand::undo() {
    m_job.restoreState(m_before);
}

void JobStateCommand::redo() {
    if (std::exchange(m_first, false)) return;
    m_job.restoreState(m_after);
}

bool deleteCurrentRow(JobDocument& job) {
    db::Cursor* view = job.workingView();
    if (!view->hasCurrent()) return false;
    if (view->isDirty()) view->update(); // the row goes as the file holds it
    const JobState before = job.state();
    db::TableRows rows;
    const bool taken = readRows(*view->database(), view->table(), view->rowKey(),
                                {view->rowIdAt(view->position())}, rows) &&
                       rows.rows.size() == 1;
    const bool deleted = view->deleteCurrent();
    view->moveFirst();
    // The absolute columns of the rows after it follow from the rows as they stand now: part
    // of this step, taken back and done again with it, no step of their own.
    const auto follow = [&job] {
        JobDocument::Quiet quiet(job);
        job.followAbsolutes();
    };
    if (deleted && taken) {
        const QString text = QStringLiteral("Zeile löschen");
        auto* step = new undo::Command(text);
        new db::RowsCommand(text, view->database(), std::move(rows), db::Change::Remove, view,
                            kSortColumn, job.undoTold(before, job.state()), step);
        db::TableRows unfollowed;
        db::TableRows followed;
        const bool read = db::readTable(*view->database(), view->table(), unfollowed);
        follow();
        if (read && db::readTable(*view->database(), view->table(), followed))
            db::addChangeSteps(text, view->database(), unfollowed, followed, view, kSortColumn,
                               job.undoTold(), step);
        job.undoStack()->push(step);
    } else if (deleted) {
        follow();
    }
    return deleted;
}

db::TableRows workingRows(JobDocument& job) {
    db::TableRows rows;
    if (job.database()->isOpen())
        db::readTable(*job.database(), QLatin1String(schema::kWorkingTable), rows);
    return rows;
}

void addNewJobSteps(JobDocument& job, const JobState& before, db::TableRows rows,
                    undo::Command* parent) {
    new JobStateCommand(QStringLiteral("neuer Auftrag"), job, before, job.state(), parent);
    // Rows the file refused to delete are still there: only a cleared table has rows to give
    // back.
    if (!rows.rows.isEmpty() && job.workingView()->count() == 0)
        new db::RowsCommand(QStringLiteral("neuer Auftrag"), job.database(), std::move(rows),
                            db::Change::Remove, job.workingView(), kSortColumn, job.undoTold(),
                            parent);
}

void startNewJob(JobDocument& job, undo::Command* parent) {
    JobDocument::Quiet quiet(job);
    const JobState before = job.state();
    db::TableRows rows = workingRows(job);
    job.newJob();
    auto* step = parent ? parent : new undo::Command(QStringLiteral("neuer Auftrag"));
    addNewJobSteps(job, before, std::move(rows), step);
    if (!parent) job.undoStack()->push(step);
}

bool openJobUndoable(JobDocument& job, const std::function<bool()>& open) {
    JobDocument::Quiet quiet(job);
    const JobState before = job.state();
    if (!open()) return false;
    job.undoStack()->push(
        new JobStateCommand(QStringLiteral("Auftrag öffnen"), job, before, job.state()));
    return true;
}

QSet<qint64> rowIds(const db::Cursor& view) {
    QSet<qint64> ids;
    for (int row = 0; row < view.count(); ++row)
        ids.insert(view.rowIdAt(row));
    return ids;
}

void recordAddedRows(JobDocument& job, const QString& text, const QSet<qint64>& before,
                     const JobState& state) {
    db::Cursor* view = job.workingView();
    QVector<qint64> added;
    for (int row = 0; row < view->count(); ++row)
        if (!before.contains(view->rowIdAt(row))) added << view->rowIdAt(row);
    db::TableRows rows;
    if (added.isEmpty() || !readRows(*view->database(), view->table(), view->rowKey(), added, rows))
        return;
    auto* step = new undo::Command(text);
    new db::RowsCommand(text, view->database(), std::move(rows), db::Change::Add, view, kSortColumn,
                        job.undoTold(state, job.state()), step);
    // The running position goes back with the rows, so the next row typed continues from
    // where the rows left end.
    new JobStateCommand(text, job, state, job.state(), step);
    job.undoStack()->push(step);
}

} // namespace bend
