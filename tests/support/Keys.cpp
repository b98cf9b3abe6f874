// The keyboard and mouse as a user works them: keys go where the focus is.
#include "support/Keys.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace support {

QWidget* focus() {
    return QApplication::focusWidget();
}

void type(const QString& text) {
    QTest::keyClicks(focus(), text);
}

void tab() {
    QTest::keyClick(focus(), Qt::Key_Tab);
}

void altKey(Qt::Key key) {
    QTest::keyClick(focus(), key, Qt::AltModifier);
}

void click(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton);
    QCoreApplication::processEvents();
}

void typeInto(QLineEdit* field, const QString& text) {
    field->setFocus(Qt::MouseFocusReason);
    field->selectAll();
    QTest::keyClicks(field, text);
}

void typeAndLeave(QLineEdit* field, const QString& text) {
    typeInto(field, text);
    QTest::keyClick(field, Qt::Key_Tab);
}

} // namespace support
