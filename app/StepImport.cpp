// The STEP import command between the main window, the file dialog and the STEP reader.
#include "app/StepImport.h"

#include "bend/ui/Erfass.h"
#include "exchange/StepTube.h"
#include "platform/NumberText.h"
#include "platform/ProgramTitle.h"
#include "platform/widgets/Dialogs.h"

namespace app {

namespace {

QString mm(double value) {
    return num::toText(num::roundHalfEven(value, 3)) + QStringLiteral(" mm");
}

void tell(bend::Erfass& window, widgets::Dialogs& dialogs, const QString& text) {
    dialogs.tell(&window, kProgramTitle, text, widgets::MessageIcon::Warning);
}

} // namespace

bool importStepModel(bend::Erfass& window, widgets::Dialogs& dialogs) {
    const QString path =
        dialogs.openFileName(&window, QStringLiteral("STEP-Modell importieren"), QString(),
                             QStringLiteral("STEP-Modelle (*.step *.stp *.STEP *.STP)"));
    if (path.isEmpty()) return false;

    const exchange::TubeImport read = exchange::importStepTube(path);
    if (!read.tube) {
        tell(window, dialogs,
             QStringLiteral("Das STEP-Modell kann nicht übernommen werden:\n%1").arg(read.error));
        return false;
    }
    const exchange::TubeLine& tube = *read.tube;
    const QString radius =
        tube.bendRadius ? mm(*tube.bendRadius) : QStringLiteral("keiner (gerades Rohr)");
    const QString question =
        QStringLiteral("Das Modell ergibt %1 Punkte, Biegeradius %2, Rohrdurchmesser %3.\n"
                       "Die Punkte ersetzen alle Zeilen der Koordinatentabelle. Fortfahren?")
            .arg(tube.points.size() - 1)
            .arg(radius, mm(tube.diameter));
    if (!dialogs.ask(&window, kProgramTitle, question, widgets::QuestionButtons::YesNo,
                     widgets::DefaultAnswer::No))
        return false;

    if (!window.takeCentreLine(tube.points, tube.bendRadius, tube.diameter)) {
        tell(window, dialogs,
             QStringLiteral("Die Punkte konnten nicht gespeichert werden; die "
                            "Koordinatentabelle ist unverändert."));
        return false;
    }
    return true;
}

} // namespace app
