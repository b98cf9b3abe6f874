// The springback window: the points of every machine and material, each row edited in fields.
#pragma once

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

// Lists the rows of Rueckfederung (machine, material, wanted angle, angle to set) and edits
// the current one through bound fields. "neu" starts a point for the machine and material
// given by setDefaults. Points added, changed and deleted go onto `undo`.
class Rueckfederung : public QWidget {
    Q_OBJECT
  public:
    explicit Rueckfederung(db::Database* database, undo::Stack* undo = nullptr,
                           QWidget* parent = nullptr);
    ~Rueckfederung() override;

    db::Cursor* view() const { return m_view; }
    QTableView* grid() const { return m_grid; }
    QLineEdit* field(int column) const { return m_fields.at(column); } // 0..3 as the grid
    QPushButton* neuButton() const { return m_neu; }
    QPushButton* loeschenButton() const { return m_loeschen; }

    // What "neu" fills in: the machine of the machine window, the job's material.
    void setDefaults(const QString& machine, const QString& material);
    void neu();
    void loeschen(); // without a question; Strg+Z brings it back
    // The points read again after another hand changed the table (a step taken back or done
    // again included): an edit still pending is stored first, and the current point stays
    // current while it is there.
    void reread();

  signals:
    void pointsChanged(); // a point came, went or was stored otherwise

  private:
    db::Cursor* m_view = nullptr;
    undo::Stack* m_undo = nullptr;
    QTableView* m_grid = nullptr;
    std::array<QLineEdit*, 4> m_fields{};
    QPushButton* m_neu = nullptr;
    QPushButton* m_loeschen = nullptr;
    QLabel* m_fieldStatus = nullptr;
    widgets::NumberFields* m_numberFields = nullptr;
    QString m_machine;
    QString m_material;
};

} // namespace workshop
