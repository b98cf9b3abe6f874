// "STEP-Modell importieren...": the file chosen, the tube read, the question asked, the rows
// replaced.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace bend {
class Erfass;
}

namespace app {

// The three places where the import talks to the user; tests put their own answers in.
struct StepImportDialogs {
    std::function<QString(QWidget*)> choose_file;          // the model's path; empty when cancelled
    std::function<bool(QWidget*, const QString&)> confirm; // true for "Ja"
    std::function<void(QWidget*, const QString&)> tell;    // one message with OK
};

// A file dialog, a Ja/Nein question whose default is Nein, and a warning box.
StepImportDialogs standard_step_dialogs();

// Runs the whole command on the main window. The working table and the tube data change
// only after a readable tube and a "Ja"; the result says whether they did.
bool import_step_model(bend::Erfass& window, const StepImportDialogs& dialogs);

} // namespace app
