// The bend stepper under the 3D view's picture: a bend number between two arrow buttons.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;

namespace simulation {

// Every change of the number's text, typed or set, runs the step (the tube rebuilt up to that
// bend); a text the step hands back is put into the field, which runs the step again. A text
// that is no number ("2x") runs no step: it stays, framed red, and fieldLineChanged names it.
class BendStepper : public QWidget {
    Q_OBJECT
  public:
    using Step = std::function<std::optional<QString>(const QString& bno)>;

    explicit BendStepper(QWidget* parent = nullptr);
    void setStep(Step step) { m_step = std::move(step); }

    QLineEdit* bno() const { return m_bno; }
    QPushButton* Command5() const { return m_command5; } // "->"
    QPushButton* Command6() const { return m_command6; } // "<-"
    // Back to "0" without a step: another job was loaded, whose bends the count is not of.
    void resetCount();

  signals:
    // The German line naming the field while its text is no number; empty once it is one.
    void fieldLineChanged(const QString& line);

  private:
    void bnoChanged(const QString& text);
    void stepBy(int delta); // the number plus delta, written in the user's locale

    Step m_step;
    QLineEdit* m_bno = nullptr;
    QPushButton* m_command5 = nullptr;
    QPushButton* m_command6 = nullptr;
};

} // namespace simulation
