// Number fields that say at once when their text is no number: a red frame and a German line.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QLabel;
class QLineEdit;
class QWidget;

namespace widgets {

// The number fields of one window, each with the name its messages give it. A field whose
// text is not blank and no number (num::isNotANumber) gets a red frame and the property
// "notANumber" at the very change of its text; the window shows `line()` on its status line
// and its commands refuse while `firstBad()` names a field.
class NumberFields : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

    void add(QLineEdit* edit, const QString& name);

    // The first field, in the order added, whose text is no number; nullptr when none is.
    QLineEdit* firstBad() const;
    // The German line naming that field and its text; empty when every field holds a number
    // or nothing.
    QString line() const;
    // The line of one field; empty when it holds a number or nothing.
    QString lineOf(const QLineEdit* edit) const;
    // A line for a window without a status bar, shown in dark red while `line()` has a text and
    // hidden otherwise; the window may also put texts of its own there.
    QLabel* makeStatusLine(QWidget* parent);

  signals:
    void lineChanged(const QString& line);

  private:
    struct Field {
        QPointer<QLineEdit> edit;
        QString name;
    };
    void check(QLineEdit* edit);

    QList<Field> m_fields;
    QString m_line;
};

} // namespace widgets
