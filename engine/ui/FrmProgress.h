// The progress window of a model save, from which the user may abort it.
#pragma once

#include <QWidget>

class QProgressBar;

namespace widgets {
class Dialogs;
}

namespace engine {

// A small tool window over its owner. A click into it or its bar asks whether to abort; the
// answer stays in save_cancelled() until the next save clears it. The question goes through
// `dialogs`.
class frm_Progress : public QWidget {
    Q_OBJECT
  public:
    frm_Progress(QWidget* owner, widgets::Dialogs& dialogs);

    QProgressBar* ProgressBar1() const { return m_progressBar; }

    // Shows the window centred on its owner without blocking, the bar at 0 and the flag clear.
    void start();

    // Percent done. The bar and the window are repainted only when the shown whole percent
    // changes; returns whether it did.
    bool setProgress(float percent);

    bool save_cancelled() const { return m_save_cancelled; }

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void askAbort();

    widgets::Dialogs& m_dialogs;
    QProgressBar* m_progressBar;
    bool m_save_cancelled = false;
    bool m_asking = false;
};

} // namespace engine
