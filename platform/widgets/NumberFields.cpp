// Number fields that say at once when their text is no number: a red frame and a German line.
#include "platform/widgets/NumberFields.h"

#include "platform/NumberText.h"

#include <QLabel>
#include <QLineEdit>

namespace widgets {

namespace {
// A frame that stands out on every background the windows use; set on the field itself, so
// it wins over the window's own style sheet only while the text is wrong.
const QString kBadFrame = QStringLiteral("QLineEdit { border: 2px solid #d40000; }");
} // namespace

void NumberFields::add(QLineEdit* edit, const QString& name) {
    m_fields.append({edit, name});
    connect(edit, &QLineEdit::textChanged, this, [this, edit] { check(edit); });
    check(edit);
}

QLineEdit* NumberFields::firstBad() const {
    for (const Field& field : m_fields)
        if (field.edit && num::isNotANumber(field.edit->text())) return field.edit;
    return nullptr;
}

QString NumberFields::lineOf(const QLineEdit* edit) const {
    for (const Field& field : m_fields)
        if (field.edit == edit && num::isNotANumber(edit->text()))
            return num::notANumberText(field.name, edit->text());
    return {};
}

QString NumberFields::line() const {
    return lineOf(firstBad());
}

void NumberFields::check(QLineEdit* edit) {
    const bool bad = num::isNotANumber(edit->text());
    if (edit->property("notANumber").toBool() != bad) {
        edit->setProperty("notANumber", bad);
        edit->setStyleSheet(bad ? kBadFrame : QString());
    }
    const QString now = line();
    if (now == m_line) return;
    m_line = now;
    emit lineChanged(now);
}

QLabel* NumberFields::makeStatusLine(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("fieldStatus"));
    label->setStyleSheet(QStringLiteral("color: #8b0000; font-weight: bold;"));
    label->setWordWrap(true);
    label->hide();
    connect(this, &NumberFields::lineChanged, label, [label](const QString& line) {
        label->setText(line);
        label->setVisible(!line.isEmpty());
    });
    return label;
}

} // namespace widgets
