// Enter and Escape for windows that are not Qt dialogs: a default button and a close key.
#include "platform/widgets/WindowKeys.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace widgets {

EnterPresses::EnterPresses(QPushButton* button) : QObject(button), m_button(button) {}

void EnterPresses::install(const QList<QLineEdit*>& fields, QPushButton* button) {
    auto* presses = new EnterPresses(button);
    for (QLineEdit* field : fields)
        field->installEventFilter(presses);
}

bool EnterPresses::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (enter && mods == Qt::NoModifier) {
            if (m_button->isEnabled() && m_button->isVisible()) {
                m_button->setFocus(Qt::OtherFocusReason); // the field is left first
                m_button->click();
            }
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

namespace {

// Sees the Escape keys that no control of the window took for itself; a key press goes up
// from the focused control to its window, but never on into another window.
class EscapeCloses : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
            static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
            static_cast<QWidget*>(watched)->close();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void closeOnEscape(QWidget* window) {
    window->installEventFilter(new EscapeCloses(window));
}

} // namespace widgets
