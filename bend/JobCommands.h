// The job's changes that can be taken back: each is made, then put on the document's undo stack.
#pragma once

#include "bend/JobDocument.h"
#include "platform/UndoStack.h"

#include <QSet>
#include <functional>

namespace bend {

// The table shown, job number, tube data and options going from one state to another; the
// change is made already when the command is pushed.
class JobStateCommand : public undo::Command {
  public:
    JobStateCommand(const QString& text, JobDocument& job, JobState before, JobState after,
                    undo::Command* parent = nullptr);
    void undo() override;
    void redo() override;

  private:
    JobDocument& m_job;
    JobState m_before;
    JobState m_after;
    bool m_first = true;
};

// "&löschen" on "&Koordinaten" or "Y-B-C": the current row of the working view deleted, the
// view on its first row. False when nothing was deleted.
bool deleteCurrentRow(JobDocument& job);

// "neuer Auftrag": back to the working table, emptied, as JobDocument::newJob does; taken back,
// the working rows and the job shown before come back. `parent` makes it part of a larger
// step (it is then not pushed).
void startNewJob(JobDocument& job, undo::Command* parent = nullptr);
// The commands of "neuer Auftrag" for a state and working rows taken before newJob ran.
void addNewJobSteps(JobDocument& job, const JobState& before, db::TableRows rows,
                    undo::Command* parent);
// The working table's rows as the file holds them now (empty when it cannot be read).
db::TableRows workingRows(JobDocument& job);

// Opening a job over whatever the main window shows: `open` does it and says whether it did;
// taken back, the table shown before is shown again with its number and tube data.
bool openJobUndoable(JobDocument& job, const std::function<bool()>& open);

// The ids of the working view's rows, taken before rows are added to it.
QSet<qint64> rowIds(const db::Cursor& view);
// Rows that were added to the working view (those whose ids are not in `before`), as one step
// named `text`; `state` is the document as it was before, for its running position.
void recordAddedRows(JobDocument& job, const QString& text, const QSet<qint64>& before,
                     const JobState& state);

} // namespace bend
