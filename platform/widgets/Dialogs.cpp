// Qt's file dialogs and message boxes behind the dialog door.
#include "platform/widgets/Dialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace widgets {

// Shows the program's file dialogs, messages and questions with Qt's own modal dialogs, each call
// returning once its dialog has closed. Fixed answers use QMessageBox's standard buttons; answers
// with their own wording become added buttons, and the result is found by comparing the clicked
// button. SettlingBox serves askUntilSettled alone, since it has to stay open after a refused
// answer and close without the user when its timer finds the matter settled. The boxes live on the
// stack, so nothing carries over from one call to the next.
QString QtDialogs::openFileName(QWidget* parent, const QString& caption, const QString& start,
                                const QString& filters) {
    return QFileDialog::getOpenFileName(parent, caption, start, filters);
}

QString QtDialogs::saveFileName(QWidget* parent, const QString& caption, const QString& start,
                                const QString& filters, Overwrite overwrite, FileDialogLook look) {
    QFileDialog::Options options;
    // Qt asks before replacing a file unless told not to, so Overwrite::Ask needs no option.
    if (overwrite == Overwrite::Replace) options |= QFileDialog::DontConfirmOverwrite;
    if (look == FileDialogLook::QtOwn) options |= QFileDialog::DontUseNativeDialog;
    return QFileDialog::getSaveFileName(parent, caption, start, filters, nullptr, options);
}

QString QtDialogs::saveFileNameAndFilter(QWidget* parent, const QString& caption,
                                         const QString& start, const QString& filters,
                                         QString& chosenFilter, Overwrite overwrite,
                                         FileDialogLook look) {
    QFileDialog::Options options;
    if (overwrite == Overwrite::Replace) options |= QFileDialog::DontConfirmOverwrite;
    if (look == FileDialogLook::QtOwn) options |= QFileDialog::DontUseNativeDialog;
    // Qt would preselect a filter passed in here, so whatever the caller's string held is cleared
    // first. Empty afterwards then means that the dialog reported none.
    chosenFilter.clear();
    const QString name =
        QFileDialog::getSaveFileName(parent, caption, start, filters, &chosenFilter, options);
    // Falls back to the first filter: "A (*.a);;B (*.b)" gives "A (*.a)".
    if (chosenFilter.isEmpty()) chosenFilter = filters.section(QStringLiteral(";;"), 0, 0);
    return name;
}

void QtDialogs::tell(QWidget* parent, const QString& caption, const QString& text,
                     MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Information:
        QMessageBox::information(parent, caption, text);
        return;
    case MessageIcon::Warning:
        QMessageBox::warning(parent, caption, text);
        return;
    case MessageIcon::None:
        break;
    }
    // Built by hand because the static functions above each bring their own picture.
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, parent);
    box.exec();
}

void QtDialogs::tellWithDetails(QWidget* parent, const QString& caption, const QString& text,
                                const QString& details, MessageIcon icon) {
    const QMessageBox::Icon shown = icon == MessageIcon::Information ? QMessageBox::Information
                                    : icon == MessageIcon::Warning   ? QMessageBox::Warning
                                                                     : QMessageBox::NoIcon;
    QMessageBox box(shown, caption, text, QMessageBox::Ok, parent);
    // Qt names the button that opens this part in the program's language ("Details einblenden...").
    if (!details.isEmpty()) box.setDetailedText(details);
    box.exec();
}

bool QtDialogs::ask(QWidget* parent, const QString& caption, const QString& text,
                    QuestionButtons buttons, DefaultAnswer defaultAnswer) {
    if (buttons == QuestionButtons::YesNo) {
        const auto preset =
            defaultAnswer == DefaultAnswer::Yes ? QMessageBox::Yes : QMessageBox::No;
        // Any result but Yes counts as no, including a dialog closed without an answer.
        return QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No,
                                     preset) == QMessageBox::Yes;
    }
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok | QMessageBox::Cancel,
                    parent);
    box.setDefaultButton(defaultAnswer == DefaultAnswer::Yes ? QMessageBox::Ok
                                                             : QMessageBox::Cancel);
    // With standard buttons exec() returns the button's own value, so it can be compared directly;
    // choose() and askNamed() cannot do this with their added buttons.
    return box.exec() == QMessageBox::Ok;
}

int QtDialogs::choose(QWidget* parent, const QString& caption, const QString& text,
                      const QStringList& answers) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, parent);
    // Kept in the order of `answers`, so a button's position here is the index to return.
    QList<QAbstractButton*> buttons;
    for (const QString& answer : answers)
        buttons << box.addButton(answer, QMessageBox::AcceptRole);
    QAbstractButton* cancel = box.addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
    // An empty answer list leaves only the cancel button, and then there is no first one to
    // preset.
    if (!buttons.isEmpty()) box.setDefaultButton(qobject_cast<QPushButton*>(buttons.first()));
    box.setEscapeButton(cancel);
    box.exec();
    // The cancel button is not in the list, so indexOf() gives -1 for it; the second of three
    // answers gives 1.
    return static_cast<int>(buttons.indexOf(box.clickedButton()));
}

bool QtDialogs::askNamed(QWidget* parent, const QString& caption, const QString& text,
                         const QString& first, const QString& second, DefaultAnswer defaultAnswer,
                         const QString& details) {
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::NoButton, parent);
    if (!details.isEmpty()) box.setDetailedText(details);
    QPushButton* yes = box.addButton(first, QMessageBox::AcceptRole);
    QPushButton* no = box.addButton(second, QMessageBox::RejectRole);
    // Only moves what Enter presses. The result still depends on which button was clicked, and
    // Escape means `second` even when `first` is the default.
    box.setDefaultButton(defaultAnswer == DefaultAnswer::Yes ? yes : no);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

namespace {

// A message box whose buttons need not close it: Qt's own closes on every button.
class SettlingBox final : public QDialog {
  public:
    // Keeps a reference to the question, not a copy, so the question must outlive the box.
    SettlingBox(QWidget* parent, const SelfSettlingQuestion& question)
        : QDialog(parent), m_question(question) {
        setWindowTitle(question.caption);
        setObjectName(QStringLiteral("settlingQuestion"));
        auto* icon = new QLabel(this);
        const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(side, side));
        icon->setAlignment(Qt::AlignTop);
        auto* text = new QLabel(question.text, this);
        text->setWordWrap(true);
        text->setMinimumWidth(460);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        auto* buttons = new QDialogButtonBox(this);
        for (int i = 0; i < question.answers.size(); ++i) {
            QPushButton* button =
                buttons->addButton(question.answers[i], QDialogButtonBox::ActionRole);
            // Push buttons in a dialog are auto-default, so one that has the focus would take over
            // Enter. Turning this off for the others keeps Enter on the first answer.
            button->setAutoDefault(i == 0);
            button->setDefault(i == 0);
            // A click goes to take() with the answer's index and does not close the box directly.
            connect(button, &QPushButton::clicked, this, [this, i] { take(i); });
        }
        auto* row = new QHBoxLayout;
        row->addWidget(icon);
        row->addWidget(text, 1);
        auto* column = new QVBoxLayout(this);
        column->addLayout(row);
        column->addWidget(buttons);

        // Runs in the event loop of exec(), so the check goes on while the user is deciding.
        // Without a `settled` function the box closes only through an answer.
        auto* poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [this] {
            if (m_question.settled && m_question.settled()) done(kSettledCode);
        });
        poll->start(question.pollMs);
    }

    // The answer that closed the box, or kSettledByItself.
    int answer() const { return result() == kSettledCode ? kSettledByItself : m_answer; }

    // Goes through take() instead of closing at once, so `answered` can refuse this answer too and
    // the box stays up.
    void reject() override { take(m_question.escapeAnswer); } // Escape and the close box

  private:
    // A result code of its own tells a box closed by the timer from one closed by an answer, which
    // ends with Accepted whichever answer it was.
    static constexpr int kSettledCode = 2; // beside Accepted (1) and Rejected (0)

    // Records the answer only once it is accepted. If `answered` returns false for answer 1, the
    // box stays open, m_answer is unchanged and the timer keeps polling; without an `answered`
    // function the first answer closes it.
    void take(int answer) {
        if (!m_question.answered || m_question.answered(answer)) {
            m_answer = answer;
            done(QDialog::Accepted);
        }
    }

    const SelfSettlingQuestion& m_question;
    int m_answer = -1;
};

} // namespace

// The caller's question lives until this returns, which covers the box's reference to it.
int QtDialogs::askUntilSettled(QWidget* parent, const SelfSettlingQuestion& question) {
    SettlingBox box(parent, question);
    box.exec();
    return box.answer();
}

} // namespace widgets
