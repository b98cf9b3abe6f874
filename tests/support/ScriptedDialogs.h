// A dialog door for tests: replies from queues the test fills, and a record of every dialog.
#pragma once

#include "platform/widgets/Dialogs.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QList>
#include <QPointer>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>

// Each dialog a window opens takes the next reply of its kind: a file name for the file
// dialogs (an empty name is a cancelled dialog), true or false for a question, the index of
// the answer for a choice (-1 for "Abbrechen"). A dialog that
// finds its queue empty was not expected: it is recorded with `scripted` false and answered
// as cancelled ("" or no), so a test fails on its checks instead of hanging on a modal box.
class ScriptedDialogs : public widgets::Dialogs {
  public:
    enum class Kind { Open, Save, Tell, Ask, Choose };

    struct Call {
        Kind kind = Kind::Tell;
        QPointer<QWidget> parent;
        QString caption;
        QString text;    // the message or question; for file dialogs the start folder or file
        QString filters; // file dialogs only
        widgets::Overwrite overwrite = widgets::Overwrite::Ask;
        widgets::FileDialogLook look = widgets::FileDialogLook::Native;
        widgets::MessageIcon icon = widgets::MessageIcon::None;
        widgets::QuestionButtons buttons = widgets::QuestionButtons::YesNo;
        widgets::DefaultAnswer defaultAnswer = widgets::DefaultAnswer::No;
        QStringList answers;     // a choice's answers, "Abbrechen" not counted
        bool scripted = true;    // false: the queue was empty
        QStringList buttonTexts; // a question with buttons of its own wording: theirs
        QString details;         // a message's details part, if it has one
        // A question that can settle by itself: the answers given while it was up, in order
        // (the last one closed it unless it settled), and whether it closed by itself.
        QList<int> given;
        bool settledByItself = false;
    };

    QQueue<QString> files; // replies of the open and save dialogs, in order
    QQueue<bool> answers;  // replies of the questions, in order
    QQueue<int> choices;   // replies of the choices, in order
    // The filter chosen with each saved file, for the saves that ask for it; the first of
    // the dialog's filters when none is queued.
    QQueue<QString> chosenFilters;
    QList<Call> calls; // every dialog, in order
    // Runs while a dialog is open, before it takes its reply: a test may look at the windows
    // then, or queue the reply.
    std::function<void(const Call&)> whileOpen;
    // How long a question that can settle by itself waits, once its replies are used up,
    // for settling before it counts as unexpected and takes its escape answer.
    int settleLimitMs = 20000;

    QString openFileName(QWidget* parent, const QString& caption, const QString& start,
                         const QString& filters) override {
        return fileReply(Kind::Open, parent, caption, start, filters, {}, {});
    }
    QString saveFileName(QWidget* parent, const QString& caption, const QString& start,
                         const QString& filters, widgets::Overwrite overwrite,
                         widgets::FileDialogLook look) override {
        return fileReply(Kind::Save, parent, caption, start, filters, overwrite, look);
    }
    QString saveFileNameAndFilter(QWidget* parent, const QString& caption, const QString& start,
                                  const QString& filters, QString& chosenFilter,
                                  widgets::Overwrite overwrite,
                                  widgets::FileDialogLook look) override {
        chosenFilter = chosenFilters.isEmpty() ? filters.section(QStringLiteral(";;"), 0, 0)
                                               : chosenFilters.dequeue();
        return fileReply(Kind::Save, parent, caption, start, filters, overwrite, look);
    }
    void tell(QWidget* parent, const QString& caption, const QString& text,
              widgets::MessageIcon icon) override {
        Call call = made(Kind::Tell, parent, caption, text);
        call.icon = icon;
        open(call);
    }
    void tellWithDetails(QWidget* parent, const QString& caption, const QString& text,
                         const QString& details, widgets::MessageIcon icon) override {
        Call call = made(Kind::Tell, parent, caption, text);
        call.icon = icon;
        call.details = details;
        open(call);
    }
    bool ask(QWidget* parent, const QString& caption, const QString& text,
             widgets::QuestionButtons buttons, widgets::DefaultAnswer defaultAnswer) override {
        Call call = made(Kind::Ask, parent, caption, text);
        call.buttons = buttons;
        call.defaultAnswer = defaultAnswer;
        const qsizetype index = open(call);
        calls[index].scripted = !answers.isEmpty();
        return !answers.isEmpty() && answers.dequeue();
    }
    int choose(QWidget* parent, const QString& caption, const QString& text,
               const QStringList& answers) override {
        Call call = made(Kind::Choose, parent, caption, text);
        call.answers = answers;
        const qsizetype index = open(call);
        calls[index].scripted = !choices.isEmpty();
        return choices.isEmpty() ? -1 : choices.dequeue();
    }

    // Recorded as a question (Kind::Ask) with its two button texts; answered from `answers`.
    bool askNamed(QWidget* parent, const QString& caption, const QString& text,
                  const QString& first, const QString& second, widgets::DefaultAnswer defaultAnswer,
                  const QString& details = {}) override {
        Call call = made(Kind::Ask, parent, caption, text);
        call.details = details;
        call.buttons = widgets::QuestionButtons::OkCancel;
        call.buttonTexts = {first, second};
        call.defaultAnswer = defaultAnswer;
        const qsizetype index = open(call);
        calls[index].scripted = !answers.isEmpty();
        return !answers.isEmpty() && answers.dequeue();
    }

    // Recorded as a question (Kind::Ask) with its answers as button texts. Replies come from
    // `choices`; one the question keeps up is followed by the next. With no reply left it
    // waits as the real one does, the event loop running and `settled` asked every pollMs.
    int askUntilSettled(QWidget* parent, const widgets::SelfSettlingQuestion& question) override {
        Call call = made(Kind::Ask, parent, question.caption, question.text);
        call.buttonTexts = question.answers;
        const qsizetype index = open(call);
        for (;;) {
            while (!choices.isEmpty()) {
                const int answer = choices.dequeue();
                calls[index].given << answer;
                if (question.answered(answer)) return answer;
            }
            QElapsedTimer waited;
            waited.start();
            while (choices.isEmpty()) {
                if (question.settled()) {
                    calls[index].settledByItself = true;
                    return widgets::kSettledByItself;
                }
                if (waited.elapsed() > settleLimitMs) {
                    calls[index].scripted = false;
                    question.answered(question.escapeAnswer);
                    return question.escapeAnswer;
                }
                QEventLoop pause;
                QTimer::singleShot(question.pollMs, &pause, &QEventLoop::quit);
                pause.exec();
            }
        }
    }

    // The calls of one kind, and their texts (messages, questions or start paths).
    QList<Call> callsOf(Kind kind) const {
        QList<Call> found;
        for (const Call& call : calls)
            if (call.kind == kind) found << call;
        return found;
    }
    QStringList textsOf(Kind kind) const {
        QStringList texts;
        for (const Call& call : callsOf(kind))
            texts << call.text;
        return texts;
    }
    QStringList told() const { return textsOf(Kind::Tell); }
    QStringList asked() const { return textsOf(Kind::Ask); }
    // Dialogs that found no reply waiting.
    int unexpected() const {
        int count = 0;
        for (const Call& call : calls)
            if (!call.scripted) ++count;
        return count;
    }

  private:
    static Call made(Kind kind, QWidget* parent, const QString& caption, const QString& text) {
        Call call;
        call.kind = kind;
        call.parent = parent;
        call.caption = caption;
        call.text = text;
        return call;
    }
    QString fileReply(Kind kind, QWidget* parent, const QString& caption, const QString& start,
                      const QString& filters, widgets::Overwrite overwrite,
                      widgets::FileDialogLook look) {
        Call call = made(kind, parent, caption, start);
        call.filters = filters;
        call.overwrite = overwrite;
        call.look = look;
        const qsizetype index = open(call);
        calls[index].scripted = !files.isEmpty();
        return files.isEmpty() ? QString() : files.dequeue();
    }
    qsizetype open(const Call& call) {
        calls << call;
        const qsizetype index = calls.size() - 1;
        if (whileOpen) whileOpen(call);
        return index;
    }
};
