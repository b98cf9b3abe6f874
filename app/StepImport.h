// "STEP-Modell importieren...": the file chosen, the tube read, the question asked, the rows
// replaced.
#pragma once

#include "exchange/TubePieces.h"

#include <QString>
#include <optional>

class QWidget;

namespace bend {
class Erfass;
}
namespace widgets {
class Dialogs;
}

namespace app {

// Runs the whole command on the main window: a file dialog, a progress window while the model
// is read (its "Abbrechen" stops the reading and changes nothing), a Ja/Nein question whose
// default is Nein, and a warning for a model that cannot be taken. The working table and the tube
// data change only after a readable tube and a "Ja"; the result says whether they did.
bool importStepModel(bend::Erfass& window, widgets::Dialogs& dialogs);

// The model read in a child process while a progress window with "Abbrechen" shows over
// `owner`: a large or damaged file can keep the library busy for many seconds, and the windows
// must go on answering meanwhile. Nothing when the user chose "Abbrechen" (the child is
// stopped then).
std::optional<exchange::TubeImport> readWithProgress(QWidget* owner, const QString& path);

} // namespace app
