// The progress window of a model save, from which the user may abort it.
#include "engine/ui/FrmProgress.h"

#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Placement.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QProgressBar>
#include <QVBoxLayout>
#include <cmath>

namespace engine {

frm_Progress::frm_Progress(QWidget* owner, widgets::Dialogs& dialogs)
    // A tool window: small fixed border, no minimise or maximise box, not in the task bar.
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::MSWindowsFixedSizeDialogHint),
      m_dialogs(dialogs), m_progressBar(new QProgressBar(this)) {
    setWindowTitle(QStringLiteral("speichern..."));
    setObjectName(QStringLiteral("frm_Progress"));
    m_progressBar->setObjectName(QStringLiteral("ProgressBar1"));
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_progressBar->installEventFilter(this); // a click on the bar asks as well
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_progressBar);
    setFixedSize(320, 60);
}

void frm_Progress::start() {
    m_save_cancelled = false;
    m_progressBar->setValue(0);
    widgets::placeOver(this, parentWidget());
    show();
    raise();
}

bool frm_Progress::setProgress(float percent) {
    // The bar shows whole percent; anything finer would only cost repaints.
    const int shown = static_cast<int>(std::floor(std::clamp(percent, 0.0f, 100.0f)));
    if (shown == m_progressBar->value()) return false;
    // setValue repaints the bar at once when what it shows changes: the save does not return
    // to the event loop between records.
    m_progressBar->setValue(shown);
    return true;
}

void frm_Progress::mousePressEvent(QMouseEvent*) {
    askAbort();
}

void frm_Progress::keyPressEvent(QKeyEvent* event) {
    // Escape asks the same question as a click: the window has no close box to abort with.
    if (event->key() == Qt::Key_Escape)
        askAbort();
    else
        QWidget::keyPressEvent(event);
}

bool frm_Progress::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_progressBar && event->type() == QEvent::MouseButtonPress) {
        askAbort();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frm_Progress::askAbort() {
    if (m_asking) return; // one question at a time
    m_asking = true;
    if (m_dialogs.ask(this, QStringLiteral("Abort Process"), QStringLiteral("Abort File Save?"),
                      widgets::QuestionButtons::OkCancel, widgets::DefaultAnswer::Yes))
        m_save_cancelled = true;
    m_asking = false;
}

} // namespace engine
