// The STEP import command between the main window, the file dialog and the STEP reader.
#include "app/StepImport.h"

#include "bend/ui/Erfass.h"
#include "exchange/StepTube.h"
#include "platform/NumberText.h"
#include "platform/ProgramTitle.h"

#include <QFileDialog>
#include <QMessageBox>

namespace app {

namespace {

QString mm(double value) {
    return num::toText(num::roundHalfEven(value, 3)) + QStringLiteral(" mm");
}

} // namespace

StepImportDialogs standard_step_dialogs() {
    StepImportDialogs d;
    d.choose_file = [](QWidget* parent) {
        return QFileDialog::getOpenFileName(
            parent, QStringLiteral("STEP-Modell importieren"), QString(),
            QStringLiteral("STEP-Modelle (*.step *.stp *.STEP *.STP)"));
    };
    d.confirm = [](QWidget* parent, const QString& question) {
        return QMessageBox::question(parent, kProgramTitle, question,
                                     QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    };
    d.tell = [](QWidget* parent, const QString& text) {
        QMessageBox::warning(parent, kProgramTitle, text);
    };
    return d;
}

bool import_step_model(bend::Erfass& window, const StepImportDialogs& dialogs) {
    const QString path = dialogs.choose_file(&window);
    if (path.isEmpty()) return false;

    const exchange::TubeImport read = exchange::import_step_tube(path);
    if (!read.tube) {
        dialogs.tell(
            &window,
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
    if (!dialogs.confirm(&window, question)) return false;

    if (!window.take_centre_line(tube.points, tube.bendRadius, tube.diameter)) {
        dialogs.tell(&window, QStringLiteral("Die Punkte konnten nicht gespeichert werden; die "
                                             "Koordinatentabelle ist unverändert."));
        return false;
    }
    return true;
}

} // namespace app
