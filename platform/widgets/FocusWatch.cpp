// Tells when the user's focus enters or leaves a field, and selects a field's text on entry.
#include "platform/widgets/FocusWatch.h"

#include <QFocusEvent>
#include <QLineEdit>

namespace widgets {

FocusWatch::FocusWatch(QWidget* widget) : QObject(widget), m_widget(widget) {
    widget->installEventFilter(this);
}

FocusWatch* FocusWatch::on(QWidget* widget) {
    if (auto* existing = widget->findChild<FocusWatch*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new FocusWatch(widget);
}

bool FocusWatch::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_widget ||
        (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut))
        return QObject::eventFilter(watched, event);
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return QObject::eventFilter(watched, event);

    if (event->type() == QEvent::FocusOut) {
        emit left(reason);
        return QObject::eventFilter(watched, event);
    }
    if (auto* edit = qobject_cast<QLineEdit*>(m_widget); edit && m_selectAll) {
        edit->selectAll();
        // A click places the text cursor after the focus has arrived: select once more then.
        if (reason == Qt::MouseFocusReason)
            QMetaObject::invokeMethod(
                edit, [edit] { edit->selectAll(); }, Qt::QueuedConnection);
    }
    emit entered(reason);
    return QObject::eventFilter(watched, event);
}

} // namespace widgets
