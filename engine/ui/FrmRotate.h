// The view-angle dialog of the 3D view: two angles that turn the view further on "OK".
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace engine {

class ViewPort;

// Modeless and only ever hidden, so the fields keep what the user typed for the whole run.
class frm_Rotate : public QDialog {
    Q_OBJECT
  public:
    frm_Rotate(ViewPort& view, QWidget* owner);

    QLineEdit* Rot_x() const { return m_rotX; }
    QLineEdit* Rot_y() const { return m_rotY; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

    // The angles as typed, read leniently: "12,5" is 12 and an empty field 0.
    double angleX() const;
    double angleY() const;

    // Whether a key press with this text may reach an angle field: digits, "-", "." and
    // backspace, plus keys that type nothing printable (arrows, Delete, Tab, Enter, Ctrl+...).
    static bool angleKeyPasses(const QString& keyText);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    ViewPort& m_view;
    QLineEdit* m_rotX;
    QLineEdit* m_rotY;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

} // namespace engine
