// An entry field bound to one column of a cursor's current row.
#include "platform/widgets/BoundField.h"

#include "platform/NumberText.h"
#include "platform/widgets/CursorTableModel.h"

#include <QCheckBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace widgets {

// Moves one value both ways between a widget and a column of the cursor's current row. Cursor
// signals lead through showCurrent or onRowChanged to textOf and show; the widget's own signal
// leads to putIntoRow, which turns the text into a value for Cursor::setValue. Three flags hold
// the directions apart: m_showing mutes the plain-text edit while show fills it, m_writing mutes
// onRowChanged while the row is written, and m_editing tells that m_before already holds the value
// from before the edit. The public constructors choose the kind that fits their widget, and the
// static casts elsewhere rely on that pairing.
BoundField::BoundField(QWidget* widget, Kind kind, db::Cursor* cursor, const QString& column)
    : QObject(widget), m_widget(widget), m_kind(kind), m_cursor(cursor), m_column(column) {
    widget->installEventFilter(this);
    connect(cursor, &db::Cursor::reset, this, &BoundField::showCurrent);
    connect(cursor, &db::Cursor::currentChanged, this, &BoundField::showCurrent);
    connect(cursor, &db::Cursor::rowInserted, this, &BoundField::showCurrent);
    connect(cursor, &db::Cursor::rowRemoved, this, &BoundField::showCurrent);
    connect(cursor, &db::Cursor::rowChanged, this, &BoundField::onRowChanged);
    if (cursor->hasCurrent()) showCurrent();
}

BoundField::BoundField(QLineEdit* edit, db::Cursor* cursor, const QString& column, Content content)
    : BoundField(edit, content == Content::Number ? Kind::Number : Kind::Line, cursor, column) {
    // textEdited comes only from the user's typing, not from setText, so show needs no guard here.
    connect(edit, &QLineEdit::textEdited, this, &BoundField::putIntoRow);
}

BoundField::BoundField(QPlainTextEdit* edit, db::Cursor* cursor, const QString& column)
    : BoundField(edit, Kind::Text, cursor, column) {
    connect(edit, &QPlainTextEdit::textChanged, this, [this, edit] {
        // textChanged also fires for setPlainText; without the flag, showing a row would write it
        // back.
        if (!m_showing) putIntoRow(edit->toPlainText());
    });
}

BoundField::BoundField(QCheckBox* box, db::Cursor* cursor, const QString& column)
    : BoundField(box, Kind::Flag, cursor, column) {
    connect(box, &QCheckBox::clicked, this,
            [this](bool checked) { putIntoRow(checked ? QStringLiteral("1") : QString()); });
}

QString BoundField::text() const {
    if (!m_widget) return {};
    switch (m_kind) {
    case Kind::Number:
    case Kind::Line:
        return static_cast<QLineEdit*>(m_widget.data())->text();
    case Kind::Text:
        return static_cast<QPlainTextEdit*>(m_widget.data())->toPlainText();
    case Kind::Flag:
        return isChecked() ? QStringLiteral("1") : QString();
    }
    return {};
}

// show goes first because it ends the running edit, so putIntoRow takes a fresh m_before. A number
// field given a text that does not parse thus leaves the row as it was just before this call.
void BoundField::setText(const QString& text) {
    show(text);
    putIntoRow(text);
}

bool BoundField::isChecked() const {
    return m_kind == Kind::Flag && m_widget &&
           static_cast<QCheckBox*>(m_widget.data())->isChecked();
}

void BoundField::setChecked(bool checked) {
    setText(checked ? QStringLiteral("1") : QString());
}

void BoundField::show(const QString& text) {
    m_editing = false;
    if (!m_widget) return;
    m_showing = true;
    switch (m_kind) {
    case Kind::Number:
    case Kind::Line: {
        auto* edit = static_cast<QLineEdit*>(m_widget.data());
        // Setting the same text again would still move the text cursor and clear the undo history.
        if (edit->text() != text) edit->setText(text);
        break;
    }
    case Kind::Text: {
        auto* edit = static_cast<QPlainTextEdit*>(m_widget.data());
        if (edit->toPlainText() != text) edit->setPlainText(text);
        break;
    }
    case Kind::Flag:
        static_cast<QCheckBox*>(m_widget.data())->setChecked(!text.isEmpty());
        break;
    }
    m_showing = false;
}

void BoundField::putIntoRow(const QString& text) {
    if (!m_cursor || !m_cursor->hasCurrent()) return;
    if (!m_editing) {
        // Taken once per edit, before its first write. With 7 in the row, typing 1 stores 1; if an
        // x follows, the text no longer parses and 7 goes back, not 1.
        m_editing = true;
        m_before = m_cursor->value(m_column);
    }
    QVariant value; // null: the field is empty
    switch (m_kind) {
    case Kind::Number:
        if (!text.trimmed().isEmpty()) {
            // Typing passes through texts like "1." on its way to "1.500"; a text that is
            // no number in the end must not leave such a prefix in the row.
            const std::optional<double> number = num::fromText(text);
            value = number ? QVariant(*number) : m_before;
        }
        break;
    case Kind::Line:
    case Kind::Text:
        if (!text.isEmpty()) value = text;
        break;
    case Kind::Flag:
        // An unticked box stores false, not null, unlike an emptied text.
        value = !text.isEmpty();
        break;
    }
    // QVariant finds an int 3 and a double 3.0 equal, so the types are compared too and a change
    // of type alone is still written.
    if (value == m_cursor->value(m_column) && value.typeId() == m_cursor->value(m_column).typeId())
        return;
    m_writing = true;
    m_cursor->setValue(m_column, value);
    m_writing = false;
}

QString BoundField::textOf(const QVariant& value) const {
    switch (m_kind) {
    case Kind::Number:
        return db::valueText(value);
    case Kind::Line:
    case Kind::Text:
        return value.isNull() ? QString() : value.toString();
    case Kind::Flag:
        return value.toBool() ? QStringLiteral("1") : QString();
    }
    return {};
}

// Whether the field already shows this value, perhaps in a form of the user's own
// ("0,50" for 0.5, or "100," while still typing).
bool BoundField::showsValue(const QVariant& value) const {
    const QString shown = text();
    if (shown == textOf(value)) return true;
    if (m_kind != Kind::Number) return false;
    const QString rowText = textOf(value);
    // Both sides are read back from text, so the row's value counts as it would be displayed; if
    // either does not parse, the caller redraws.
    const std::optional<double> a = num::fromText(shown);
    const std::optional<double> b = num::fromText(rowText);
    return a && b && *a == *b;
}

void BoundField::showCurrent() {
    if (!m_cursor) return;
    show(m_cursor->hasCurrent() ? textOf(m_cursor->value(m_column)) : QString());
}

void BoundField::onRowChanged(int row) {
    if (m_writing || !m_cursor || row != m_cursor->position()) return;
    const QVariant value = m_cursor->value(m_column);
    // Redrawing an equal value would replace the user's own spelling and end the edit.
    if (!showsValue(value)) show(textOf(value));
}

bool BoundField::eventFilter(QObject* watched, QEvent* event) {
    // Each visit to the field is an edit of its own.
    if (watched == m_widget && event->type() == QEvent::FocusIn) m_editing = false;
    return QObject::eventFilter(watched, event);
}

} // namespace widgets
