// A job while it is worked on, without any window: its number, tube data, display factor,
// running absolute position and the views of its rows.
#pragma once

#include "bend/CentreLine.h"
#include "bend/Computation.h"
#include "bend/CoordinateEntry.h"
#include "platform/Cursor.h"
#include "platform/NumberText.h"
#include "platform/RowCommands.h"
#include "platform/UndoStack.h"

#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace bend {

// The display factor of the 3D view until "&berechnen" finds the tube's longest straight.
inline constexpr double kDefaultFakt = 0.1;

// The options of a job that decide its numbers, as its Rohrdaten entry holds them; an entry
// saved before a column existed holds nothing there (not known).
struct JobOptions {
    std::optional<bool> absolut;
    std::optional<bool> bendRight;
    std::optional<bool> twistCcw;
    std::optional<QString> material; // "Werkstoff"; empty: none named
};

// The two ways to a bending table: from the points, or from a table typed as length,
// rotation and bend.
enum class TableRoute { Points, Ybc };

// What the document shows besides the rows: which table, under which number, with which tube
// data, and whether its bending table is computed. A step taken back puts it back as it was.
struct JobState {
    QString table;
    db::Database* store = nullptr; // the connection the working view reads the table through
    QString jobNumber;
    QString radius, diameter, stretch;
    bool bendRight = false;
    bool twistCcw = false;
    QString material;
    bool absolut = false; // "Absolutwerte"
    int entryRow = -1;    // the job view's row that holds the job's options
    double fakt = kDefaultFakt;
    std::array<double, 3> runningAbs{0, 0, 0};
    bool tableStale = false; // whether its bending table no longer followed from its input
    std::optional<TableRoute> route;
    int computations = 0; // how many computations had written the rows by then
};

// Everything a job is while it is worked on. Windows bind their fields to it and observe
// its signals; the 3D build, the worksheet, the machine outline and the calibration read it.
// The tube data are kept as the user typed them, each text beside its number read once as it
// came (num::TypedNumber): the fields show the text, so that "5O" stays to be seen and named,
// and whatever computes takes radius(), diameter() and stretch().
class JobDocument : public QObject {
    Q_OBJECT
  public:
    // The database may be missing, unopened or no database at all: the views are then
    // empty and every command quietly changes nothing.
    explicit JobDocument(db::Database* database, QObject* parent = nullptr);
    ~JobDocument() override;

    // The working view: koordinaten, or the table of the job opened. Its current row is the
    // one the main window's fields show.
    db::Cursor* workingView() const { return m_working; }
    // The view over Rohrdaten, whose current row holds the "Absolutwerte" flag.
    db::Cursor* jobView() const { return m_jobs; }
    db::Database* database() const { return m_database; }

    // Every change of the job and of the machines that can be taken back, until the program
    // ends; the windows' "Bearbeiten" menus work on it. Commands go on it made already.
    undo::Stack* undoStack() { return &m_undo; }
    JobState state() const;
    // The table shown, job number, tube data and options put back; the rows are the
    // commands' own business.
    void restoreState(const JobState& state);
    // How a step taken back or done again ended, for the status line. Rows of the working
    // table that came back or went make its bending table stale; with the states before and
    // after the step given, whether it was computed is put back as it was instead.
    db::UndoTold undoTold(std::optional<JobState> before = std::nullopt,
                          std::optional<JobState> after = std::nullopt);
    // A line for the main window's status line.
    void tellStatus(const QString& text) { emit statusNotice(text); }
    // Without windows nobody takes a step back: nothing is kept, and a computation does not read
    // the table before and after.
    void keepSteps(bool on) { m_keepSteps = on; }
    // While one is held, the document's changes are parts of a larger step, which its maker
    // pushes: nothing goes onto the stack by itself.
    class Quiet {
      public:
        explicit Quiet(JobDocument& job) : m_job(job) { ++m_job.m_quiet; }
        ~Quiet() { --m_job.m_quiet; }
        Quiet(const Quiet&) = delete;
        Quiet& operator=(const Quiet&) = delete;

      private:
        JobDocument& m_job;
    };
    // Where saved jobs live: the station's file (the default) or a server shared by every
    // station. The working table and the session's Rohrdaten row always stay in the file.
    db::Database* jobStore() const { return m_jobStore ? m_jobStore : m_database; }
    // Takes effect at the next job opened or saved; nullptr goes back to the file.
    void setJobStore(db::Database* store) { m_jobStore = store; }
    // The saved jobs' entries are rows of the job view: the jobs are in the station's file.
    bool entriesInJobView() const { return jobStore() == m_database; }

    // The one path for the field being typed in: every command that acts on the job calls
    // it first, from whichever window it is chosen. The window whose fields edit the job
    // registers how (Erfass: the field's leave step, its row stored, every number field
    // checked). False: the edit did not hold (a field holds no number, or the row could not
    // be stored); the window has said so, and a command that reads the job then refuses.
    // Without a window it holds at once.
    bool commitPendingEdit() { return m_commitPendingEdit ? m_commitPendingEdit() : true; }
    void setPendingEditCommit(std::function<bool()> commit) {
        m_commitPendingEdit = std::move(commit);
    }

    // "KESTRALUX" names the working table itself; any other number is a saved job's table.
    QString jobNumber() const { return m_jobNumber; }
    void setJobNumber(const QString& job);

    QString radiusText() const { return m_radius.text(); }     // bend radius, mm
    QString diameterText() const { return m_diameter.text(); } // tube diameter, mm
    QString stretchText() const { return m_stretch.text(); }   // material stretch, percent
    // Each text with its number, for a consumer that shows the one and computes with the other.
    const num::TypedNumber& typedRadius() const { return m_radius; }
    const num::TypedNumber& typedDiameter() const { return m_diameter; }
    const num::TypedNumber& typedStretch() const { return m_stretch; }
    void setRadiusText(const QString& text);
    void setDiameterText(const QString& text);
    void setStretchText(const QString& text);
    void setTubeData(const QString& radius, const QString& diameter, const QString& stretch);
    // Why nothing can be computed from the tube data as they stand (a text that is no number,
    // or values no tube can have; bend/TubeLimits), or nothing.
    std::optional<QString> tubeDataProblem() const;
    std::optional<double> radius() const { return m_radius.value(); }
    std::optional<double> diameter() const { return m_diameter.value(); }
    std::optional<double> stretch() const { return m_stretch.value(); }

    // The three options belong to the job: each change is stored at once in the job's entry,
    // the job view's current row (the first row while the job is not saved), or, for a job
    // opened from a server, its entry there.
    bool bendRight() const { return m_bendRight; } // "Biegerichtung rechts"
    bool twistCcw() const { return m_twistCcw; }   // "Verdrehwinkel gegen Uhrzeigersinn"
    void setBendRight(bool on);
    void setTwistCcw(bool on);
    // "Absolutwerte": the flag of the job view's current row, stored at once.
    bool absolut() const;
    void setAbsolut(bool on);
    // The job's material ("Werkstoff"), which picks the machine's springback points; stored at
    // once in the job's entry as the options are. It decides no number of the table.
    QString material() const { return m_material; }
    void setMaterial(const QString& material);
    JobOptions options() const { return {absolut(), m_bendRight, m_twistCcw, m_material}; }
    // Opening a job whose entry is in the job view: the job view moves to the job's newest entry,
    // whose options then hold (one not known keeps its value). False, with the job view on its
    // first row, when the job has no entry.
    bool showJobEntry(const QString& name);
    // Opening a job whose entry is elsewhere (a shared store): its entry's options, those not known
    // left as they are.
    void takeJobOptions(const JobOptions& options);

    // The job's notes: those of the working view's current row; while the view has no row,
    // the text typed into the notes field, which no row holds.
    QString notes() const;
    void setNotesWithoutRow(const QString& text) { m_notesWithoutRow = text; }

    double fakt() const { return m_fakt; } // display scale of the 3D view
    double maxLength() const { return m_maxLength; }
    // Where the rows end, axis by axis, as the entry rule or the last computation left it.
    const std::array<double, 3>& runningAbs() const { return m_runningAbs; }
    // Where the rows as they stand end: their incremental values summed in Nr order. The next
    // point typed, pasted or imported starts there.
    std::array<double, 3> rowsEnd() const;

    // The one entry rule: a point stores what enteredPoints gives for its values, whether it
    // is typed, pasted, imported or given on the command line.
    //
    // "&neu": the view sorted by Nr and a point row appended and stored at once, the current
    // row now. It holds what a point of steps 0 appended after the rows stores: steps and
    // sketch offsets 0 and, in incremental entry, the absolutes where the rows end (in
    // absolute entry the user types the point itself). Its Nr stays empty for the user to
    // type. False when the row could not be added.
    bool addPointRow();
    // A number or a step typed into the current row: every row stores what the rule gives
    // for the rows as they stand (enteredPoints over them in Nr order, a row still without a
    // number last, from the origin), whatever order they were typed in: the absolutes in
    // incremental entry, and with `sketch` (its X field was left) the current row's sketch
    // offsets, that row then stored at once. Other rows whose absolutes move are stored in
    // one transaction and belong to the step of the typing on the undo stack. Also sets the
    // running position to the rows' end. Nothing in absolute entry.
    void enterTypedPoint(bool sketch) { applyEntryRule(sketch); }
    // The same for the rows as they stand after a change of their own (a row deleted),
    // without the sketch offsets.
    void followAbsolutes() { applyEntryRule(false); }
    // What a point appended after the rows would store (its Nr left to the rule): the fields
    // show it while no row holds them.
    EnteredPoint pointAfterRows(const PointLine& point) const;
    // Points pasted, imported or given on the command line, appended after the rows in one
    // transaction as the rule gives them: from where the rows end, numbered on from the
    // highest Nr (their own numbers only in a table without points). The view is read again
    // and sorted by Nr; when they were stored, the running position is where they end and the
    // table is stale, and the result is the Nr of the last. Nothing stored: none, with the
    // reason in `error`.
    std::optional<double> appendPoints(const std::vector<PointLine>& points, db::Error& error);
    // The highest Nr of the rows; none in a table without numbers.
    std::optional<double> highestPointNumber() const;
    // The row other than `exceptRow` whose Nr is `nr`, or -1.
    int rowNumbered(double nr, int exceptRow) const;
    JobValues jobValues() const;

    // The program's start: the working table emptied, the tube data "0", the display factor
    // and the running position at their start values; the job number "KESTRALUX" unless set.
    void start();
    // "neuer Auftrag": back to the working table, emptied; the tube data are kept.
    void newJob();
    // Every row of the working view deleted in one transaction, or none.
    void clear_working_table();

    // "&berechnen" on the coordinates and on the Y-B-C tab.
    RunOutcome compute_bending_table();
    RunOutcome compute_ybc_marks();

    using Route = TableRoute;
    // Whether the bending table no longer follows from what it is computed from: the tube
    // data, the direction options, "Absolutwerte", a row's Nr, points or typed length, twist
    // or bend changed since the last computation, or a row came or went. A table without rows
    // is never stale. A job opened from the store is not: its rows were computed with the tube
    // data stored in them.
    bool tableStale() const { return m_stale; }
    // The route the user works on: that of the last computation, or of the last field typed
    // that only one route reads. None while nothing tells (a job just opened, an edit of Nr);
    // computeIfStale then goes by the rows: coordinates other than 0 are the points' route.
    std::optional<Route> route() const { return m_route; }
    // Rows changed behind the views' backs (a paste, an import that wrote on the file).
    void markTableStale(std::optional<Route> route);
    // A job opened from the store: its rows stand as computed, and the display factor follows
    // from their longest straight as the computation sets it.
    void takeStoredTable();
    // What printing, showing and saving do first: a stale table computed on its route. Nothing
    // when the table is fresh afterwards; otherwise why it is not, in German.
    std::optional<QString> computeIfStale();

    // A tube's centre line from outside: its points replace every row in one transaction,
    // "Absolutwerte" is set, and the bend radius (when given) and the diameter go into the
    // tube data. Nothing changes unless the rows were stored.
    StoreResult takeCentreLine(const std::vector<Point3>& points, std::optional<double> radius,
                               double diameter);

    // How a save of the working table under `name` ended. The save stores the job's Rohrdaten
    // row and its table together on a connection of its own; when it did, the job view is read
    // afresh and that row (the newest, so the last) becomes its current row. The tube data and
    // notes stay as they are. `reason` says why nothing was saved; it is empty on success.
    void finishJobSave(const QString& name, bool saved, const QString& reason);
    // The working view over every row of `table` in the job store, read afresh.
    void openJobTable(const QString& table);
    // Tube data from biegeradius, rohrdurch and streckung of the working view's current row,
    // as the row holds them (empty for an empty value).
    void takeTubeDataFromCurrentRow();

  signals:
    void jobNumberChanged(const QString& job);
    void tubeDataChanged();
    void faktChanged();    // a computation set another display factor
    void tableComputed();  // "berechnen" (either route) has run over the working view
    void optionsChanged(); // the two direction options
    void materialChanged();
    void entryModeChanged(); // "Absolutwerte", also when the job view's row changes
    void jobTableOpened(const QString& table);
    // A pass over many rows reached the file or did not; a single field's store is told by
    // the views' own storeFinished.
    void storeFinished(bool stored, const db::Error& error);
    // "&berechnen" met rows that another station had changed: it read them again and stored
    // the table computed over them (told after storeFinished).
    void changesTakenUp();
    // A save of the job ended: stored whole, or not at all for `reason`.
    void jobSaveFinished(const QString& name, bool saved, const QString& reason);
    void staleChanged(bool stale); // the bending table went stale, or was computed afresh
    // Something the user is told on the main window's status line, e.g. that the job shown
    // was deleted.
    void statusNotice(const QString& text);

  private:
    void keep(const RunOutcome& outcome, Route route);
    void setStale(bool stale);
    void applyEntryRule(bool sketch);
    void rowValueChanged(int column);
    std::optional<Route> routeOfRows() const; // the route the rows were made on, as they tell
    // The job view's current row is the job's entry (else it is in the shared store).
    bool entryInJobView() const;
    void entryChanged(); // the job view's current row or its values changed
    void storeOption(const char* column, const QVariant& value);
    void setText(num::TypedNumber& field, const QString& text);
    void storeAbsolut(bool on); // setAbsolut without its step
    // Steps that go onto the stack by themselves: what the user types, "&neu", a computation.
    bool recording() const;
    void recordRowStore(qint64 rowid, const QStringList& columns, const QVariantList& before,
                        const QVariantList& after);
    void recordRowAdded(int position);
    void recordTubeData(const JobState& before, int field);
    RunOutcome recordComputation(const std::function<RunOutcome()>& run);

    std::unique_ptr<db::Database> m_ownDatabase; // stands in when none is given
    db::Database* m_database = nullptr;
    db::Database* m_jobStore = nullptr; // not owned; nullptr: the file
    db::Cursor* m_working = nullptr;
    db::Cursor* m_jobs = nullptr;
    QString m_jobNumber;
    num::TypedNumber m_radius;
    num::TypedNumber m_diameter;
    num::TypedNumber m_stretch;
    bool m_bendRight = false;
    bool m_twistCcw = false;
    QString m_material;
    bool m_absolutWithoutRow = false; // the flag while the job view has no row to hold it
    QString m_notesWithoutRow;        // the notes while the working view has no row
    double m_fakt = kDefaultFakt;
    double m_maxLength = 0;
    std::array<double, 3> m_runningAbs{0, 0, 0};
    bool m_stale = false;
    bool m_computing = false; // a computation writes the rows: that is no change of its input
    std::optional<Route> m_route;
    std::function<bool()> m_commitPendingEdit;
    // While the entry rule stores other rows: their stores, made part of the typing's step.
    QVector<db::RowValuesCommand::Row>* m_following = nullptr;
    undo::Stack m_undo;
    int m_quiet = 0;
    // The document as it was before the first edit of the row being typed in.
    std::optional<JobState> m_beforeEdit;
    bool m_keepSteps = true;
    int m_computations = 0; // stored computations, also those that are no step of their own
};

} // namespace bend
