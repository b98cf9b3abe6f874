// The machine window: the list of machines, their eight corners, and "OK" for the outline.
#pragma once

#include "workshop/MachineOutline.h"

#include <QWidget>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace undo {
class Stack;
}

namespace widgets {
class NumberFields;
}

namespace db {
class Cursor;
class Database;
} // namespace db

namespace workshop {

// Lists the rows of the machine table and edits the current one through bound fields. "OK"
// announces that the outline is wanted and hides the window; whoever made the window builds
// the outline and shows the 3D view. Closing through the title bar discards the window.
class maschine : public QWidget {
    Q_OBJECT
  public:
    // A machine deleted goes onto `undo`, where Strg+Z in this window or the others takes it
    // back; without a stack it is gone for good.
    explicit maschine(db::Database* database, undo::Stack* undo = nullptr,
                      QWidget* parent = nullptr);
    ~maschine() override;

    db::Cursor* view() const { return m_view; }
    QTableView* grid() const { return m_grid; }
    QLineEdit* masch() const { return m_masch; }
    QLineEdit* cornerField(int corner, int axis) const; // corner 1..8, axis 0..2 = X, Y, Z
    // The limits: 0 the shortest straight before a bend, 1 the largest bend, 2 the longest tube.
    QLineEdit* limitField(int limit) const { return m_limits.at(limit); }
    QPushButton* neuButton() const { return m_neu; }
    QPushButton* loeschenButton() const { return m_loeschen; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* springbackButton() const { return m_springback; }

    CornerTexts cornerTexts() const; // the fields of the rows P1..P8 as they stand

    void neu();      // a new, empty machine; the focus goes to its name
    void loeschen(); // deletes the current machine without a question; Strg+Z brings it back
    void ok();

  signals:
    void okPressed(); // before the window hides
    // "Rückfederung...": the springback points of the machine shown, in a window of their own.
    void springbackRequested(const QString& machine);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    QWidget* buildCornerRows();
    QWidget* buildButtons();
    QWidget* buildLimits();

    db::Cursor* m_view = nullptr;
    undo::Stack* m_undo = nullptr;
    QTableView* m_grid = nullptr;
    QLineEdit* m_masch = nullptr;
    std::array<std::array<QLineEdit*, 3>, kMachineCorners> m_corners{};
    std::array<QLineEdit*, 3> m_limits{};
    QPushButton* m_neu = nullptr;
    QPushButton* m_loeschen = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_springback = nullptr;
    QLabel* m_fieldStatus = nullptr; // names a corner field whose text is no number
    widgets::NumberFields* m_numberFields = nullptr;
    QLabel* m_axesPicture = nullptr;
    QLabel* m_boxPicture = nullptr;
};

} // namespace workshop
