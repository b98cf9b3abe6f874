// The STEP import command between the main window, the file dialog and the STEP reader.
#include "app/StepImport.h"

#include "bend/ui/Erfass.h"
#include "exchange/StepFaces.h"
#include "exchange/StepScan.h"
#include "exchange/StepTube.h"
#include "platform/NumberText.h"
#include "platform/ProgramTitle.h"
#include "platform/widgets/Dialogs.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <optional>

namespace app {

namespace {

QString mm(double value) {
    return num::toText(num::roundHalfEven(value, 3)) + QStringLiteral(" mm");
}

void tell(bend::Erfass& window, widgets::Dialogs& dialogs, const QString& text) {
    dialogs.tell(&window, kProgramTitle, text, widgets::MessageIcon::Warning);
}

} // namespace

std::optional<exchange::TubeImport> readWithProgress(QWidget* owner, const QString& path) {
    const QString problem = exchange::fileProblem(path);
    if (!problem.isEmpty()) return exchange::TubeImport{{}, problem};
    // Seconds of reading saved: a model that names no tube surface is refused at once.
    const QString noTube = exchange::refusedByScan(path);
    if (!noTube.isEmpty()) return exchange::TubeImport{{}, noTube};

    exchange::ChildRead read(path.toStdString(), exchange::kReadTimeoutMs);
    QProgressDialog progress(QStringLiteral("Das STEP-Modell wird gelesen …"),
                             QStringLiteral("Abbrechen"), 0, 0, owner);
    progress.setObjectName(QStringLiteral("stepProgress"));
    progress.setWindowTitle(QStringLiteral("STEP-Modell importieren"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    progress.setMinimumDuration(0);

    QEventLoop loop;
    bool cancelled = false;
    QObject::connect(&read, &exchange::ChildRead::finished, &loop, &QEventLoop::quit);
    QObject::connect(&progress, &QProgressDialog::canceled, &loop, [&] {
        cancelled = true;
        read.cancel();
        loop.quit();
    });
    progress.show();
    // `finished` only ever comes from the event loop, so it cannot have been missed here.
    loop.exec();
    progress.hide();
    if (cancelled) return std::nullopt;
    return exchange::tubeFromRead(read.result());
}

bool importStepModel(bend::Erfass& window, widgets::Dialogs& dialogs) {
    const QString path =
        dialogs.openFileName(&window, QStringLiteral("STEP-Modell importieren"), QString(),
                             QStringLiteral("STEP-Modelle (*.step *.stp *.STEP *.STP)"));
    if (path.isEmpty()) return false;

    const std::optional<exchange::TubeImport> result = readWithProgress(&window, path);
    if (!result) return false; // "Abbrechen": nothing changes, nothing more is said
    const exchange::TubeImport& read = *result;
    if (!read.tube) {
        tell(window, dialogs,
             QStringLiteral("Das STEP-Modell kann nicht übernommen werden:\n%1").arg(read.error));
        return false;
    }
    const exchange::TubeLine& tube = *read.tube;
    const QString radius =
        tube.bendRadius ? mm(*tube.bendRadius) : QStringLiteral("keiner (gerades Rohr)");
    // The free end the rows start from is not a row of its own.
    const size_t rows = tube.points.size() - 1;
    const QString count =
        rows == 1 ? QStringLiteral("1 Punkt") : QStringLiteral("%1 Punkte").arg(rows);
    const QString question =
        QStringLiteral("Das Modell ergibt %1, Biegeradius %2, Rohrdurchmesser %3.\n"
                       "Die Punkte ersetzen alle Zeilen der Koordinatentabelle. Fortfahren?")
            .arg(count, radius, mm(tube.diameter));
    // Over an empty table nothing is lost, so nothing is asked; otherwise "Ja" is the answer
    // of Enter, the user having just chosen this file.
    if (window.workingView()->count() > 0 &&
        !dialogs.ask(&window, kProgramTitle, question, widgets::QuestionButtons::YesNo,
                     widgets::DefaultAnswer::Yes))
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
