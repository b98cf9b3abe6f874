// Access keys that act like a click: the field being typed in is left before the control acts.
#include "platform/widgets/AccessKeys.h"

#include <QAbstractButton>
#include <QShortcutEvent>
#include <QTabBar>
#include <QWidget>

namespace widgets {

void AccessKeys::install(QWidget* window) {
    auto* keys = new AccessKeys(window);
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        button->installEventFilter(keys);
    for (QTabBar* bar : window->findChildren<QTabBar*>())
        bar->installEventFilter(keys);
}

bool AccessKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Shortcut) return QObject::eventFilter(watched, event);
    // Two controls sharing a key: Qt moves the focus between them and neither acts.
    if (static_cast<QShortcutEvent*>(event)->isAmbiguous())
        return QObject::eventFilter(watched, event);
    auto* widget = static_cast<QWidget*>(watched);

    // Taking the focus runs the leave step of the field that had it, on its own row.
    if ((widget->focusPolicy() & Qt::ClickFocus) && !widget->hasFocus())
        widget->setFocus(Qt::ShortcutFocusReason);

    auto* button = qobject_cast<QAbstractButton*>(widget);
    if (!button) return QObject::eventFilter(watched, event); // a tab bar switches by itself
    // Leaving the field may have disabled the button; it then ignores the click, as it would
    // ignore the mouse.
    button->click();
    return true;
}

} // namespace widgets
