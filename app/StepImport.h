// "STEP-Modell importieren...": the file chosen, the tube read, the question asked, the rows
// replaced.
#pragma once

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

} // namespace app
