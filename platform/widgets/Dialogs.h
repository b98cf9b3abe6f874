// The one door to the user's dialogs: a file to open or save, a message, a yes/no question,
// a choice among named answers.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

class QWidget;

namespace widgets {

// What a message shows beside its text; it always has one OK button.
enum class MessageIcon { None, Information, Warning };

// The two pairs of buttons a question offers. "Ja"/"Nein" comes with the question mark,
// "OK"/"Abbrechen" without a picture.
enum class QuestionButtons { YesNo, OkCancel };

// The button Enter presses: "Ja" or "OK" (Yes), "Nein" or "Abbrechen" (No).
enum class DefaultAnswer { Yes, No };

// Whether the save dialog asks before a chosen file is replaced.
enum class Overwrite { Ask, Replace };

// Whether the save dialog may be the desktop's own or is always Qt's own widget dialog.
enum class FileDialogLook { Native, QtOwn };

// A question that can answer itself while it is up, for a wait the program can watch (a file
// that another program holds locked). Every `pollMs` the door asks `settled`; when it says
// true, the question closes by itself. An answer the user gives goes to `answered`, which
// says whether the question closes (true) or stays up as it is (false: "Erneut versuchen"
// that found nothing changed). Enter presses the first answer; Escape and the close box give
// `escapeAnswer`.
struct SelfSettlingQuestion {
    QString caption;
    QString text;
    QStringList answers;
    int escapeAnswer = 0;
    int pollMs = 500;
    std::function<bool()> settled;
    std::function<bool(int)> answered;
};

// What askUntilSettled returns when the question closed by itself.
inline constexpr int kSettledByItself = -2;

// Every window reaches its dialogs through one object of this kind, which `app/` hands out.
// The program uses Qt's dialogs (QtDialogs); a test gives its windows a double that answers
// from prepared replies and records what the windows said and asked.
class Dialogs {
  public:
    virtual ~Dialogs() = default;

    // An existing file to open; `start` is the folder or file the dialog opens on, `filters`
    // Qt's filter text ("Name (*.ext);;..."). Empty when cancelled.
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& start,
                                 const QString& filters) = 0;
    // A file to write, as chosen; empty when cancelled.
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& start,
                                 const QString& filters, Overwrite overwrite = Overwrite::Ask,
                                 FileDialogLook look = FileDialogLook::Native) = 0;
    // The same, with the filter that was chosen with the file (one of `filters`, as written
    // there), so that a name typed without extension can take the filter's. A door that
    // knows no chosen filter gives the first.
    virtual QString saveFileNameAndFilter(QWidget* parent, const QString& caption,
                                          const QString& start, const QString& filters,
                                          QString& chosenFilter,
                                          Overwrite overwrite = Overwrite::Ask,
                                          FileDialogLook look = FileDialogLook::Native) {
        chosenFilter = filters.section(QStringLiteral(";;"), 0, 0);
        return saveFileName(parent, caption, start, filters, overwrite, look);
    }
    // A message with one OK button; returns when it is closed.
    virtual void tell(QWidget* parent, const QString& caption, const QString& text,
                      MessageIcon icon) = 0;
    // The same with a details part the user may open: the database's own words, say, which
    // belong in no message text. A door without such a part shows the text alone.
    virtual void tellWithDetails(QWidget* parent, const QString& caption, const QString& text,
                                 const QString& details, MessageIcon icon) {
        Q_UNUSED(details);
        tell(parent, caption, text, icon);
    }
    // A question; true for "Ja" or "OK", false for the other button or a closed dialog.
    virtual bool ask(QWidget* parent, const QString& caption, const QString& text,
                     QuestionButtons buttons, DefaultAnswer defaultAnswer) = 0;
    // A question whose answers say what they do ("1500 mm", "1,5 mm"), each a button in the
    // order given, followed by "Abbrechen"; Enter presses the first. The index of the answer
    // chosen, or -1 for "Abbrechen", Escape or a closed dialog.
    virtual int choose(QWidget* parent, const QString& caption, const QString& text,
                       const QStringList& answers) = 0;
    // A question with two buttons that say what they do ("Beenden", "Mit neuer Datei
    // beginnen"); true for the first, false for the second or a closed dialog. A door that
    // has no such buttons asks with OK and Abbrechen. `details`, when given, is a part the
    // user may open, as in tellWithDetails.
    virtual bool askNamed(QWidget* parent, const QString& caption, const QString& text,
                          const QString& first, const QString& second, DefaultAnswer defaultAnswer,
                          const QString& details = {}) {
        Q_UNUSED(first);
        Q_UNUSED(second);
        Q_UNUSED(details);
        return ask(parent, caption, text, QuestionButtons::OkCancel, defaultAnswer);
    }
    // The index of the answer that closed `question`, or kSettledByItself. A door that
    // cannot watch while it asks offers the answers as a choice until one closes it.
    virtual int askUntilSettled(QWidget* parent, const SelfSettlingQuestion& question) {
        for (;;) {
            int answer = choose(parent, question.caption, question.text, question.answers);
            if (answer < 0) answer = question.escapeAnswer;
            if (question.answered(answer)) return answer;
        }
    }
};

// Qt's modal dialogs, exactly as the windows have always shown them.
class QtDialogs final : public Dialogs {
  public:
    QString openFileName(QWidget* parent, const QString& caption, const QString& start,
                         const QString& filters) override;
    QString saveFileName(QWidget* parent, const QString& caption, const QString& start,
                         const QString& filters, Overwrite overwrite, FileDialogLook look) override;
    QString saveFileNameAndFilter(QWidget* parent, const QString& caption, const QString& start,
                                  const QString& filters, QString& chosenFilter,
                                  Overwrite overwrite, FileDialogLook look) override;
    void tell(QWidget* parent, const QString& caption, const QString& text,
              MessageIcon icon) override;
    void tellWithDetails(QWidget* parent, const QString& caption, const QString& text,
                         const QString& details, MessageIcon icon) override;
    bool ask(QWidget* parent, const QString& caption, const QString& text, QuestionButtons buttons,
             DefaultAnswer defaultAnswer) override;
    int choose(QWidget* parent, const QString& caption, const QString& text,
               const QStringList& answers) override;
    bool askNamed(QWidget* parent, const QString& caption, const QString& text,
                  const QString& first, const QString& second, DefaultAnswer defaultAnswer,
                  const QString& details = {}) override;
    int askUntilSettled(QWidget* parent, const SelfSettlingQuestion& question) override;
};

} // namespace widgets
