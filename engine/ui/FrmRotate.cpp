// The view-angle dialog of the 3D view: two angles that turn the view further on "OK".
#include "engine/ui/FrmRotate.h"

#include "engine/ViewPort.h"
#include "platform/NumberText.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace engine {

frm_Rotate::frm_Rotate(ViewPort& view, QWidget* owner)
    // A tool window stays out of the task bar; without min/max hints only the close box is left.
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_view(view), m_rotX(new QLineEdit(QStringLiteral("0"), this)),
      m_rotY(new QLineEdit(QStringLiteral("180"), this)),
      m_ok(new QPushButton(QStringLiteral("OK"), this)),
      m_cancel(new QPushButton(QStringLiteral("Cancel"), this)) {
    setWindowTitle(QStringLiteral("Betrachtungswinkel"));
    setObjectName(QStringLiteral("frm_Rotate"));
    m_rotX->setObjectName(QStringLiteral("Rot_x"));
    m_rotY->setObjectName(QStringLiteral("Rot_y"));
    m_ok->setObjectName(QStringLiteral("OK"));
    m_cancel->setObjectName(QStringLiteral("Cancel"));
    setModal(false);

    auto* prompt = new QLabel(
        QStringLiteral("Geben Sie die Winkel für die Ansicht ein. (Standard 35 / -150)"));
    prompt->setWordWrap(true);

    auto* grid = new QGridLayout(this);
    grid->addWidget(prompt, 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("X axis:")), 1, 0);
    grid->addWidget(m_rotX, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Y axis:")), 2, 0);
    grid->addWidget(m_rotY, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    grid->addLayout(buttons, 3, 0, 1, 2);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    m_ok->setDefault(true);          // Enter in a field confirms, as in any dialog
    m_cancel->setAutoDefault(false); // Escape is "Cancel": QDialog's reject() hides the dialog

    m_rotX->installEventFilter(this);
    m_rotY->installEventFilter(this);

    connect(m_ok, &QPushButton::clicked, this, [this] {
        m_view.reapply_view();
        hide();
    });
    connect(m_cancel, &QPushButton::clicked, this, &QWidget::hide);
}

double frm_Rotate::angleX() const {
    return num::readNumber(m_rotX->text());
}
double frm_Rotate::angleY() const {
    return num::readNumber(m_rotY->text());
}

bool frm_Rotate::angleKeyPasses(const QString& keyText) {
    for (const QChar c : keyText) {
        const char16_t code = c.unicode();
        const bool control = code < 32 || code == 127; // editing and navigation, no character
        if (!control && code != u'-' && code != u'.' && !(code >= u'0' && code <= u'9'))
            return false;
    }
    return true;
}

bool frm_Rotate::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == m_rotX || watched == m_rotY) && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!angleKeyPasses(key->text())) return true; // swallowed: the field never sees it
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace engine
