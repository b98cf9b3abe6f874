// Tells when the user's focus enters or leaves a field, and selects a field's text on entry.
#pragma once

#include <QObject>

class QWidget;

namespace widgets {

// Focus moving between windows or into a popup menu counts as neither entering nor leaving:
// the user is still "in" the field when coming back.
class FocusWatch : public QObject {
    Q_OBJECT
  public:
    // The watch lives as long as the widget; one watch per widget.
    static FocusWatch* on(QWidget* widget);

    // Entering a line edit selects its whole text, so that typing replaces it.
    void setSelectAllOnEntry(bool on) { m_selectAll = on; }

    // A command chosen while the field still has the focus (a menu, the close box, another
    // window) takes what was typed first: when the field was edited since it was entered,
    // `left` is emitted now, with Qt::OtherFocusReason, as if the focus had left. The focus
    // stays; the next real leave runs the step again only when the field was entered or
    // edited since. A field entered and not edited keeps its leave step for the real leave.
    void leaveNow();

  signals:
    void entered(Qt::FocusReason reason);
    void left(Qt::FocusReason reason);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    explicit FocusWatch(QWidget* widget);
    QWidget* m_widget;
    bool m_selectAll = false;
    bool m_edited = false;        // typed in since it was entered or last left
    bool m_leftByCommand = false; // leaveNow ran, and the field was not entered or edited since
};

} // namespace widgets
