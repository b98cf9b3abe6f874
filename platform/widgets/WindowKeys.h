// Enter and Escape for windows that are not Qt dialogs: a default button and a close key.
#pragma once

#include <QList>
#include <QObject>

class QLineEdit;
class QPushButton;
class QWidget;

namespace widgets {

// Enter (either key) in one of the fields presses the button as a click does: the button
// takes the focus first, so the field's leave step runs before the button acts. A disabled
// button ignores it.
class EnterPresses : public QObject {
    Q_OBJECT
  public:
    static void install(const QList<QLineEdit*>& fields, QPushButton* button);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    EnterPresses(QPushButton* button);
    QPushButton* m_button;
};

// Escape anywhere in the window closes it as its close box would, through close() and so
// through the window's own closeEvent with its checks.
void closeOnEscape(QWidget* window);

} // namespace widgets
