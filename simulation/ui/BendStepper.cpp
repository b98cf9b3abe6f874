// The bend stepper under the 3D view's picture: a bend number between two arrow buttons.
#include "simulation/ui/BendStepper.h"

#include "platform/NumberText.h"
#include "platform/widgets/FocusWatch.h"
#include "platform/widgets/NumberFields.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace simulation {

namespace {

QPushButton* arrowButton(const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    QFont font = button->font();
    font.setBold(true);
    font.setPointSize(12);
    button->setFont(font);
    button->setFixedWidth(44); // the number gets the rest of the row
    return button;
}

} // namespace

BendStepper::BendStepper(QWidget* parent) : QWidget(parent) {
    m_command6 = arrowButton(QStringLiteral("<-"), this);
    m_command6->setObjectName(QStringLiteral("Command6"));
    m_bno = new QLineEdit(QStringLiteral("0"), this);
    m_bno->setObjectName(QStringLiteral("bno"));
    m_bno->setAlignment(Qt::AlignCenter);
    m_command5 = arrowButton(QStringLiteral("->"), this);
    m_command5->setObjectName(QStringLiteral("Command5"));
    widgets::FocusWatch::on(m_bno)->setSelectAllOnEntry(true); // typing replaces the number

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_command6);
    row->addWidget(m_bno, 1);
    row->addWidget(m_command5);

    connect(m_bno, &QLineEdit::textChanged, this, &BendStepper::bnoChanged);
    auto* numbers = new widgets::NumberFields(this);
    numbers->add(m_bno, QStringLiteral("Biegung"));
    connect(numbers, &widgets::NumberFields::lineChanged, this, &BendStepper::fieldLineChanged);
    connect(m_command5, &QPushButton::clicked, this, [this] { stepBy(+1); });
    connect(m_command6, &QPushButton::clicked, this, [this] { stepBy(-1); });
}

void BendStepper::bnoChanged(const QString& text) {
    // A bend nobody asked for is worse than none: the picture stays until a number is typed.
    if (!m_step || num::isNotANumber(text)) return;
    const std::optional<QString> next = m_step(text);
    // Setting the text runs this handler again, for the new text, before setText returns.
    if (next && *next != m_bno->text()) m_bno->setText(*next);
}

void BendStepper::resetCount() {
    const QSignalBlocker quiet(m_bno);
    m_bno->setText(QStringLiteral("0"));
}

void BendStepper::stepBy(int delta) {
    const std::optional<double> number = num::fromText(m_bno->text());
    if (!number) return; // nothing to count from: the step is skipped
    m_bno->setText(num::toText(*number + delta));
}

} // namespace simulation
