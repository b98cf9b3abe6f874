// Tells when the user's focus enters or leaves a field, and selects a field's text on entry.
#include "platform/widgets/FocusWatch.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace widgets {

FocusWatch::FocusWatch(QWidget* widget) : QObject(widget), m_widget(widget) {
    widget->installEventFilter(this);
    // Typing after a command is an edit of its own, which the next leave takes.
    const auto edited = [this] {
        m_edited = true;
        m_leftByCommand = false;
    };
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        connect(edit, &QLineEdit::textEdited, this, edited);
    if (auto* edit = qobject_cast<QPlainTextEdit*>(widget))
        connect(edit, &QPlainTextEdit::textChanged, this, edited);
}

void FocusWatch::leaveNow() {
    if (m_leftByCommand || !m_edited) return;
    m_leftByCommand = true;
    m_edited = false;
    emit left(Qt::OtherFocusReason);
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
        // Left already by a command: the step ran, and nothing changed since.
        if (!m_leftByCommand) emit left(reason);
        m_leftByCommand = false;
        m_edited = false;
        return QObject::eventFilter(watched, event);
    }
    m_leftByCommand = false;
    m_edited = false;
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
