// Walks of the working view that build the tube: the whole tube, or up to a chosen bend.
#include "simulation/TubeWalk.h"

#include "bend/Overlap.h"
#include "bend/RowColumns.h"
#include "bend/Schema.h"
#include "platform/NumberText.h"
#include "simulation/TubeBuilder.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <vector>

namespace simulation {

namespace {

// Hands over the current row and counts what came of it.
HandOver handOverCounted(db::Cursor& view, const MainValues& main, BendInput& input,
                         engine::EngineState& s, engine::ViewPort& viewPort, WalkResult& walk) {
    const HandOver outcome = hand_over_row(view, main, input, s, viewPort);
    switch (outcome) {
    case HandOver::Built: {
        ++walk.built;
        const QString contact = contactNotice(input.zaehler, s.scene.row_contact, main.fakt);
        if (!contact.isEmpty() && ++walk.contacts == 1) walk.contact = contact;
        break;
    }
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

// Frames held back to the screen's pace while a walk builds; its last frame shown at its end.
class PacedBuild {
  public:
    explicit PacedBuild(engine::ViewPort& viewPort) : m_viewPort(viewPort) {
        m_viewPort.paceFrames(true);
    }
    ~PacedBuild() { m_viewPort.paceFrames(false); }
    PacedBuild(const PacedBuild&) = delete;
    PacedBuild& operator=(const PacedBuild&) = delete;

  private:
    engine::ViewPort& m_viewPort;
};

// What a walk will do with one row, worked out from the values alone, before anything is
// built.
struct RowPlan {
    std::optional<BendInput> input; // what the row hands over; nothing: unreadable
    HandOver outcome = HandOver::Unreadable;
    bool stopBefore = false; // a step ends before this row: the counter shows its number
    // The model after this row follows from the fingerprint alone: the first row built
    // started a new model, so nothing shown before the walk is in it.
    bool keepable = false;
    std::uint64_t fingerprint = 0; // the view's settings and every row's values up to here
};

std::vector<RowPlan> planWalk(const db::Cursor& view, const MainValues& main,
                              const BendInput& input, const engine::EngineState& s,
                              const engine::ViewPort& viewPort, const QString* bno) {
    std::vector<RowPlan> plan;
    std::uint64_t hash = mixViewSettings(fingerprintStart(), s);
    const std::uint64_t settings = viewPort.settingsKey();
    hash = mixBytes(hash, &settings, sizeof settings);
    BendInput previous = input;
    int points = std::max(s.scene.num_points, 0);
    bool started = false, fresh = false;
    for (int row = 0; row < view.count(); ++row) {
        RowPlan step;
        step.stopBefore = bno && *bno == previous.zaehler;
        step.input = bendInputFor(bend::tubeRowAt(view, row), main, previous);
        if (step.input) {
            // As the builder decides: a counter of at most 1 starts a new model.
            const std::optional<double> counter = num::fromText(step.input->zaehler);
            const bool newModel = counter && *counter <= 1;
            if ((newModel ? 0 : points) + kRowPoints > kMaxPoints) {
                step.outcome = HandOver::ModelFull;
            } else {
                step.outcome = HandOver::Built;
                points = newModel ? kRowPoints : points + kRowPoints;
                if (!started) fresh = newModel;
                started = true;
                previous = *step.input;
            }
        }
        hash = mixInput(hash, step.input);
        step.fingerprint = hash;
        step.keepable = started && fresh && step.outcome != HandOver::ModelFull;
        plan.push_back(step);
        if (step.outcome == HandOver::ModelFull) break; // the walk stops there
    }
    return plan;
}

// The row a step can start at: the one after the latest kept model the walk would pass
// through, when that row is built for sure (so its frames redraw the picture); 0 otherwise.
int resumeRow(const std::vector<RowPlan>& plan, const KeptBends& kept) {
    int resume = 0;
    for (int row = 0; row + 1 < static_cast<int>(plan.size()); ++row) {
        if (plan[row].stopBefore || !plan[row].keepable) break;
        const RowPlan& next = plan[row + 1];
        if (kept.has(row, plan[row].fingerprint) && !next.stopBefore &&
            next.outcome == HandOver::Built)
            resume = row + 1;
    }
    return resume;
}

WalkSoFar soFar(const BendInput& input, const WalkResult& walk) {
    return WalkSoFar{input, walk.built, walk.unreadable, walk.overlap, walk.contact, walk.contacts};
}

// Keeps the model after `row` when the plan says it can be found again.
void keepRow(KeptBends* kept, const std::vector<RowPlan>& plan, int row, engine::EngineState& s,
             const BendInput& input, const WalkResult& walk) {
    if (!kept || row >= static_cast<int>(plan.size()) || !plan[row].keepable) return;
    if (kept->has(row, plan[row].fingerprint)) return; // already there
    kept->keep(row, plan[row].fingerprint, s, soFar(input, walk));
}

} // namespace

QString contactNotice(const QString& nr, const engine::MachineContact& contact, double fakt) {
    using Step = engine::MachineContact::Step;
    if (contact.step == Step::None) return {};
    const double mm = fakt > 0 ? contact.depth / fakt : contact.depth;
    // Whole millimetres say enough, but a graze of less than one must not read "0 mm".
    const QString depth = num::toText(mm < 1 ? num::roundHalfEven(mm, 1) : std::round(mm));
    const QString degree = QString::number(std::lround(std::abs(contact.angle)));
    switch (contact.step) {
    case Step::Feed:
        return QStringLiteral(
                   "Kollision: Biegung %1 trifft die Maschine beim Vorschub (%2 mm tief).")
            .arg(nr, depth);
    case Step::Twist:
        return QStringLiteral("Kollision: Biegung %1 trifft die Maschine beim Verdrehen ab %2° (%3 "
                              "mm tief).")
            .arg(nr, degree, depth);
    case Step::Bend:
    case Step::None:
        break;
    }
    return QStringLiteral("Kollision: Biegung %1 trifft die Maschine ab %2° (%3 mm tief).")
        .arg(nr, degree, depth);
}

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
                     engine::EngineState& s, engine::ViewPort& viewPort, KeptBends* kept) {
    const PacedBuild paced(viewPort);
    WalkResult walk;
    walk.rows = view.count();
    std::vector<RowPlan> plan;
    if (kept) plan = planWalk(view, main, input, s, viewPort, nullptr);
    if (view.moveFirst()) {
        for (int row = 0; !view.isEof(); ++row) {
            if (handOverCounted(view, main, input, s, viewPort, walk) == HandOver::ModelFull) break;
            keepRow(kept, plan, row, s, input, walk);
            if (!view.moveNext()) break; // a failing move ends the walk like the end of rows
        }
    }
    view.moveFirst();
    tell(walk, viewPort);
    return walk;
}

std::optional<QString> step_to_bend(const QString& bno, db::Cursor& view, const MainValues& main,
                                    BendInput& input, engine::EngineState& s,
                                    engine::ViewPort& viewPort, KeptBends* kept) {
    const std::optional<double> wanted = num::fromText(bno);
    if (!wanted || *wanted < 0) return QStringLiteral("0"); // which runs the stepper again

    const PacedBuild paced(viewPort);
    WalkResult walk;
    walk.rows = view.count();
    std::vector<RowPlan> plan;
    int first = 0;
    if (kept && bno != input.zaehler) {
        plan = planWalk(view, main, input, s, viewPort, &bno);
        first = resumeRow(plan, *kept);
        if (first > 0) {
            const WalkSoFar before = kept->restore(first - 1, s);
            input = before.input;
            walk.built = before.built;
            walk.unreadable = before.unreadable;
            walk.overlap = before.overlap;
            walk.contact = before.contact;
            walk.contacts = before.contacts;
        }
    }
    if ((first > 0 ? view.moveTo(first) : view.moveFirst()) && !view.isEof()) {
        for (int row = first;; ++row) {
            // Compared as text before anything is built: the bend already shown costs nothing.
            if (bno == input.zaehler) {
                tell(walk, viewPort);
                return std::nullopt;
            }
            const HandOver outcome = handOverCounted(view, main, input, s, viewPort, walk);
            if (outcome == HandOver::ModelFull) break;
            if (outcome == HandOver::Built) {
                walk.overlap = bend::overlapNotice(
                    input.zaehler, bend::numberOf(view.value(QLatin1String(schema::col::mzb))));
                // The stepper speaks of the bend it shows, not of those on the way there.
                walk.contact = contactNotice(input.zaehler, s.scene.row_contact, main.fakt);
                walk.contacts = walk.contact.isEmpty() ? 0 : 1;
            }
            keepRow(kept, plan, row, s, input, walk);
            if (!view.moveNext() || view.isEof()) break;
        }
    }
    tell(walk, viewPort);
    if (bno == input.zaehler) return std::nullopt;
    return input.zaehler;
}

WalkResult show_tube(bend::JobDocument& job, BendInput& input, engine::EngineState& s,
                     engine::ViewPort& viewPort, KeptBends* kept) {
    return show_tube(*job.workingView(), mainValues(job), input, s, viewPort, kept);
}

std::optional<QString> step_to_bend(const QString& bno, bend::JobDocument& job, BendInput& input,
                                    engine::EngineState& s, engine::ViewPort& viewPort,
                                    KeptBends* kept) {
    return step_to_bend(bno, *job.workingView(), mainValues(job), input, s, viewPort, kept);
}

} // namespace simulation
