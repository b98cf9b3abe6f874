// The main window: point entry, tube data, bending data and Y-B-C entry on four tabs.
#pragma once

#include "bend/JobDocument.h"
#include "bend/MeasuredPart.h"
#include "bend/Springback.h"
#include "platform/Cursor.h"
#include "platform/widgets/BoundField.h"
#include "platform/widgets/CursorTableModel.h"

#include <QHash>
#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPoint;
class QPushButton;
class QTabWidget;
class QTableView;

namespace widgets {
class Dialogs;
class NumberFields;
} // namespace widgets

namespace bend {

struct PointsRead;
enum class NumberStyle;

class Erfass : public QMainWindow {
    Q_OBJECT
  public:
    // Works on the job document, which outlives it; its fields are bound to the document.
    // Every file dialog and message goes through `dialogs`.
    Erfass(JobDocument& document, widgets::Dialogs& dialogs, QWidget* parent = nullptr);
    ~Erfass() override;

    JobDocument& document() const { return m_document; }
    db::Cursor* workingView() const { return m_document.workingView(); }
    db::Cursor* jobView() const { return m_document.jobView(); }
    QTabWidget* tabs() const { return m_tabs; }
    // The line that says a change or a job's save could not be stored, and why; empty while
    // every store succeeds.
    QString storeStatus() const;
    // The line that names a number field whose text is no number; empty while there is none.
    QString fieldStatus() const;

    // The field being typed in (the window's focus field, also while a menu or another window
    // has the focus) is taken as leaving it would take it: its leave step runs and the row it
    // edits is stored (a store the file refuses is told on the status line, as every one is).
    // Every command of the window runs this first. False when the edit did not hold (a field
    // holds no number): a message has said which, and a command that reads the job refuses.
    bool commitPendingEdit();
    // Whether a row chosen in a grid may become current: not while a field of the row holds
    // no number, which the row's values would otherwise overwrite. The status line says so.
    bool rowMayChange();

    // Commands of the window, also reachable through its buttons and menus.
    void newJob();
    void new_point_row();
    void delete_point_row();
    void new_ybc_row();
    void compute_bending_table();
    void compute_ybc_marks();
    void apply_entry_mode();

    // Points from the clipboard or a point file, appended after the last row as typing them
    // would store them, all in one go or none (ErfassPoints.cpp).
    void pastePoints();
    void importPoints();
    // A cancelled file dialog ends the import; a bad table is told and nothing is stored.

    // "Biegetabelle exportieren..." in the bending grid's context menu: the working view's
    // table as a CSV file under a name suggested from the job. A cancelled file dialog ends
    // the command; a failed write is told.
    void exportBendingTable();

    // A tube's centre line from outside (a CAD model) taken into the job document as if
    // typed: "&?" then follows the new radius. When the rows cannot be stored, nothing
    // changes and the status line says why; the result is then false.
    bool takeCentreLine(const std::vector<std::array<double, 3>>& points,
                        std::optional<double> radius, double diameter);

    // Bends that run into the machine, by their Nr as the grid shows it, each with the text of
    // its mark: the bending grid marks their Nr in red with the text as its tooltip. Empty: no
    // marks (ErfassExport.cpp).
    void setContactMarks(const QHash<QString, QString>& byNr);
    QString contactMark(const QString& nr) const { return m_contactMarks.value(nr); }
    // Bends that break a limit of the chosen machine, by Nr, with the reasons: their Nr shows
    // in red with the reasons as its tooltip, after a collision's text. Empty: no marks.
    void setLimitMarks(const QHash<QString, QString>& byNr);
    // The springback points of the chosen machine for the job's material: with points, the
    // bending grid shows the angle to set in a column "Maschine" after "Biegung", and the
    // export writes it; without, neither (ErfassExport.cpp).
    void setSpringback(std::vector<SpringbackPoint> points);
    const std::vector<SpringbackPoint>& springback() const { return m_springback; }
    // The job's measured corrections: with any, the bending grid shows the feed and twist to
    // set on the machine ("Vorschub" over "Maschine" after "Vorschub", the same of "Rotation" after
    // "Rotation"), the table's own with each row's correction added.
    void setCorrections(std::vector<RowCorrection> corrections);
    const std::vector<RowCorrection>& corrections() const { return m_corrections; }
    // A points table read in the number style it shows, or the user names when its numbers
    // read two ways (asked once); none when the user cancels.
    using PointsReader = std::function<PointsRead(std::optional<NumberStyle>)>;
    std::optional<PointsRead> readDecided(const PointsReader& read);
    QLabel* staleNote() const { return m_staleNote; }

  signals:
    void fileRequested();        // "Datei": the job window
    void printRequested();       // "Druck": the worksheet
    void viewRequested();        // "3-D Ansicht": the tube in the 3D view
    void calibrationRequested(); // "&?": the calibration window
    // "Messung vergleichen..." on Rohrdaten: a measured part compared with the job
    void measurementRequested();
    void stepImportRequested(); // "STEP-Modell importieren...": a tube from a CAD model

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    // Building the controls (ErfassLayout.cpp).
    void buildMenus();
    QWidget* buildCoordinatesTab();
    QWidget* buildTubeDataTab();
    QWidget* buildBendingDataTab();
    QWidget* buildYbcTab();
    QWidget* buildJobLine();
    void buildStatusLine();
    // Export menu, overlap and collision marks, the stale table's grey (ErfassExport.cpp).
    void buildBendingGridExtras();
    void showStale(bool stale);
    void refreshBendingGrid();
    static void refreshGrid(QTableView* grid); // every cell drawn again
    QString runExportDialog(const QString& suggested);
    void buildPointsActions();
    void bindFields();
    void styleWindow();

    // Behaviour (Erfass.cpp).
    void startUp();
    void bindDocument();
    void leaveIncremental(int axis);
    // Leaving a point's number: a number another row has already is refused (the field goes
    // back to what it held when entered, and a message names the number); otherwise the
    // absolute columns follow the new order.
    void leaveNumber(widgets::BoundField* field);
    void leaveAbsolute(int axis);
    void followRadius(); // "&?" enabled for a radius above 0
    void enterNotes();
    void leaveNotes();
    // What commitPendingEdit does, without a message: the reason the edit did not hold.
    std::optional<QString> commitField();
    void commitQuietly() { commitField(); } // for commands that read nothing of the job
    // The tube data checked before a computation; false: a message has said what is wrong.
    bool tubeDataHold();
    bool endProgram();
    void showStoreResult(bool stored, const db::Error& error);
    void setStoreStatus(const QString& text); // empty: the line goes away
    void setFieldStatus(const QString& text); // the same for the line of a field with no number
    void followStatusLines();
    // The working view's own store of one row: a conflict is kept (see m_conflict).
    void rowStoreFinished(bool stored);
    // The line shows the conflict kept, then the latest outcome.
    void showStoreLine();
    void showPointsMenu(const QPoint& position);
    void takePoints(const PointsReader& read);
    void rebuildBendingColumns();

    JobDocument& m_document;
    bool m_ending = false;
    widgets::Dialogs& m_dialogs;
    QHash<QString, QString> m_contactMarks;
    QHash<QString, QString> m_limitMarks;
    std::vector<SpringbackPoint> m_springback;
    std::vector<RowCorrection> m_corrections;
    QString m_exportFolder; // where the last export went, offered again

    QTabWidget* m_tabs = nullptr;
    QLineEdit* m_jobNumber = nullptr;
    QLabel* m_storeStatus = nullptr; // in the status bar, which shows only while it has a text
    QLabel* m_fieldStatus = nullptr; // there too: the first number field that holds no number
    widgets::NumberFields* m_numberFields = nullptr;
    // A change lost to another station's is told until that row is stored again (or another
    // table is shown): a later success elsewhere, a computation's say, must not wipe it.
    struct KeptConflict {
        QString text;
        qint64 row = 0;
        QString table;
        const db::Database* store = nullptr;
    };
    std::optional<KeptConflict> m_conflict;
    QString m_latestStore; // the latest outcome of a store, empty when it went well

    // "Koordinaten"
    QLineEdit* m_nr = nullptr;
    std::array<QLineEdit*, 3> m_inc{};
    std::array<QLineEdit*, 3> m_abs{};
    QCheckBox* m_absolut = nullptr;
    QPushButton* m_newButton = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QPushButton* m_computeButton = nullptr;
    QPushButton* m_stepImportButton = nullptr;
    QTableView* m_coordinatesGrid = nullptr;
    QAction* m_pastePoints = nullptr;  // "Punkte einfügen", also Ctrl+V in the grid
    QAction* m_importPoints = nullptr; // "Punkte importieren..."

    // "Rohrdaten"
    QLineEdit* m_r = nullptr;
    QLineEdit* m_d = nullptr;
    QLineEdit* m_msp = nullptr;
    QPushButton* m_calibrate = nullptr;
    QPushButton* m_measure = nullptr; // "Messung vergleichen..."
    QCheckBox* m_check1 = nullptr;
    QCheckBox* m_check2 = nullptr;
    QLineEdit* m_material = nullptr; // "Werkstoff"

    // "Biegedaten"
    QPlainTextEdit* m_info = nullptr;
    QTableView* m_bendingGrid = nullptr;
    QLabel* m_staleNote = nullptr; // over the grid while its table is not computed afresh

    // "Y-B-C"
    QLineEdit* m_nrYbc = nullptr;
    QLineEdit* m_lYbc = nullptr;
    QLineEdit* m_vwYbc = nullptr;
    QLineEdit* m_bwYbc = nullptr;
    QPushButton* m_newYbcButton = nullptr;
    QPushButton* m_deleteYbcButton = nullptr;
    QPushButton* m_computeYbcButton = nullptr;
    QTableView* m_ybcGrid = nullptr;

    // Bindings of the fields to the working view's current row.
    widgets::BoundField* m_nrField = nullptr;
    std::array<widgets::BoundField*, 3> m_incField{};
    std::array<widgets::BoundField*, 3> m_absField{};
    widgets::BoundField* m_infoField = nullptr;
    widgets::BoundField* m_nrYbcField = nullptr;
    QVariant m_numberOnEntry;  // the row's Nr when nr or nr_ybc was entered
    bool m_pointTyped = false; // a number or step was typed since its field was entered
    widgets::BoundField* m_lYbcField = nullptr;
    widgets::BoundField* m_vwYbcField = nullptr;
    widgets::BoundField* m_bwYbcField = nullptr;
};

} // namespace bend
