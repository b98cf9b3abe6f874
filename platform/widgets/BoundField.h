// An entry field bound to one column of a cursor's current row.
#pragma once

#include "platform/Cursor.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

namespace widgets {

// Shows the current row's value of its column and puts the user's edits into that row
// through db::Cursor::setValue; the cursor stores them when it leaves the row or on update().
// A line edit holds a number (locale text, empty for no value; a text that is not a
// number leaves the row with the value it had when the field was entered) or a line of text,
// a plain-text edit holds text, a check box a yes/no.
// When bound while the cursor has no row, the field keeps the text it was given; later,
// a view without a current row shows an empty field.
class BoundField : public QObject {
    Q_OBJECT
  public:
    // What a line edit holds: a number in locale text, or free text (a name).
    enum class Content { Number, Text };

    BoundField(QLineEdit* edit, db::Cursor* cursor, const QString& column,
               Content content = Content::Number);
    BoundField(QPlainTextEdit* edit, db::Cursor* cursor, const QString& column);
    BoundField(QCheckBox* box, db::Cursor* cursor, const QString& column);

    QWidget* widget() const { return m_widget; }
    db::Cursor* cursor() const { return m_cursor; }
    QString column() const { return m_column; }

    QString text() const;
    // Shows the text and puts its value into the current row, as a user's edit would.
    void setText(const QString& text);
    bool isChecked() const;
    void setChecked(bool checked);

    // Shows the current row's value again, dropping an edit the row did not take.
    void showCurrent();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    enum class Kind { Number, Line, Text, Flag };
    BoundField(QWidget* widget, Kind kind, db::Cursor* cursor, const QString& column);

    void show(const QString& text);
    void putIntoRow(const QString& text);
    void onRowChanged(int row);
    QString textOf(const QVariant& value) const;
    bool showsValue(const QVariant& value) const;

    QPointer<QWidget> m_widget;
    Kind m_kind;
    QPointer<db::Cursor> m_cursor;
    QString m_column;
    bool m_showing = false; // the field's text is being set from the row
    bool m_writing = false; // the row is being set from the field
    bool m_editing = false; // the text changed since it was last shown or entered
    QVariant m_before;      // the row's value when that edit began
};

} // namespace widgets
