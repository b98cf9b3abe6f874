// The keyboard and mouse as a user works them: keys go where the focus is.
#pragma once

#include <QString>
#include <Qt>

class QLineEdit;
class QWidget;

namespace support {

QWidget* focus(); // where the next key goes

void type(const QString& text); // into the focused control
void tab();                     // leaves the focused control forwards
// An access key pressed while a field has the focus, with nothing else in between.
void altKey(Qt::Key key);

// A left click, and what it posted handled.
void click(QWidget* widget);

// Into a field, its old text selected and typed over; the field keeps the focus.
void typeInto(QLineEdit* field, const QString& text);
// The same, then left with Tab, so that its leave step runs.
void typeAndLeave(QLineEdit* field, const QString& text);

} // namespace support
