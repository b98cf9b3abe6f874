// Walks of the working view that build the tube: the whole tube, or up to a chosen bend.
#include "simulation/TubeWalk.h"

#include "bend/Overlap.h"
#include "bend/RowColumns.h"
#include "bend/Schema.h"
#include "platform/NumberText.h"
#include "simulation/TubeBuilder.h"

namespace simulation {

namespace {

// Hands over the current row and counts what came of it.
HandOver handOverCounted(db::Cursor& view, const MainValues& main, BendInput& input,
                         engine::EngineState& s, engine::ViewPort& viewPort, WalkResult& walk) {
    const HandOver outcome = hand_over_row(view, main, input, s, viewPort);
    switch (outcome) {
    case HandOver::Built:
        ++walk.built;
        break;
    case HandOver::Unreadable:
        ++walk.unreadable;
        break;
    case HandOver::ModelFull:
        walk.modelFull = true;
        break;
    }
    return outcome;
}

void tell(const WalkResult& walk, engine::ViewPort& viewPort) {
    if (walk.built + walk.unreadable > 0 || walk.modelFull) viewPort.showNotice(walkNotice(walk));
}

} // namespace

QString walkNotice(const WalkResult& walk) {
    QString text;
    if (walk.modelFull)
        text = QStringLiteral("Es werden nur %1 von %2 Biegungen gezeigt: Das 3D-Modell fasst "
                              "höchstens %3 Biegungen.")
                   .arg(walk.built)
                   .arg(walk.rows)
                   .arg(kMaxRows);
    if (walk.unreadable > 0) {
        if (!text.isEmpty()) text += QLatin1Char(' ');
        text += walk.unreadable == 1
                    ? QStringLiteral("1 Zeile nicht gezeichnet: Nr, Rotation oder Biegung ist "
                                     "keine Zahl.")
                    : QStringLiteral("%1 Zeilen nicht gezeichnet: Nr, Rotation oder Biegung ist "
                                     "keine Zahl.")
                          .arg(walk.unreadable);
    }
    if (!walk.overlap.isEmpty()) {
        if (!text.isEmpty()) text += QLatin1Char(' ');
        text += walk.overlap;
    }
    return text;
}

WalkResult show_tube(db::Cursor& view, const MainValues& main, BendInput& input,
                     engine::EngineState& s, engine::ViewPort& viewPort) {
    WalkResult walk;
    walk.rows = view.count();
    if (view.moveFirst()) {
        while (!view.isEof()) {
            if (handOverCounted(view, main, input, s, viewPort, walk) == HandOver::ModelFull) break;
            if (!view.moveNext()) break; // a failing move ends the walk like the end of rows
        }
    }
    view.moveFirst();
    tell(walk, viewPort);
    return walk;
}

std::optional<QString> step_to_bend(const QString& bno, db::Cursor& view, const MainValues& main,
                                    BendInput& input, engine::EngineState& s,
                                    engine::ViewPort& viewPort) {
    const std::optional<double> wanted = num::fromText(bno);
    if (!wanted || *wanted < 0) return QStringLiteral("0"); // which runs the stepper again

    WalkResult walk;
    walk.rows = view.count();
    if (view.moveFirst() && !view.isEof()) {
        for (;;) {
            // Compared as text before anything is built: the bend already shown costs nothing.
            if (bno == input.zaehler) {
                tell(walk, viewPort);
                return std::nullopt;
            }
            const HandOver outcome = handOverCounted(view, main, input, s, viewPort, walk);
            if (outcome == HandOver::ModelFull) break;
            if (outcome == HandOver::Built)
                walk.overlap = bend::overlapNotice(
                    input.zaehler, bend::numberOf(view.value(QLatin1String(schema::col::mzb))));
            if (!view.moveNext() || view.isEof()) break;
        }
    }
    tell(walk, viewPort);
    if (bno == input.zaehler) return std::nullopt;
    return input.zaehler;
}

WalkResult show_tube(bend::JobDocument& job, BendInput& input, engine::EngineState& s,
                     engine::ViewPort& viewPort) {
    return show_tube(*job.workingView(), mainValues(job), input, s, viewPort);
}

std::optional<QString> step_to_bend(const QString& bno, bend::JobDocument& job, BendInput& input,
                                    engine::EngineState& s, engine::ViewPort& viewPort) {
    return step_to_bend(bno, *job.workingView(), mainValues(job), input, s, viewPort);
}

} // namespace simulation
