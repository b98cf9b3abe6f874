// Access keys that act like a click: the field being typed in is left before the control acts.
#pragma once

#include <QObject>

class QWidget;

namespace widgets {

// Qt runs a button's access key while the focus stays in the field being typed in, and
// clicks a moment later; the field's leave step would then run only after the button has
// acted, on whatever row the button moved to. Installed on a window, every button and tab
// bar in it first takes the focus, as a mouse click gives it, and a button then clicks at
// once, so that keys typed right after it go where the button sent the focus.
class AccessKeys : public QObject {
    Q_OBJECT
  public:
    // Call once the window's controls are built; it covers the buttons and tab bars there are.
    static void install(QWidget* window);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    using QObject::QObject;
};

} // namespace widgets
