// The model as it stood after each row of the last walks, so a step need not rebuild the tube.
#pragma once

#include "engine/Engine.h"
#include "simulation/BendInput.h"

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace bend {
class JobDocument;
}
namespace db {
class Cursor;
}

namespace simulation {

// The most the kept states may take: the 200 bends of a long coil fit with their last 50 or so.
constexpr std::size_t kKeptBytes = std::size_t(192) << 20;

// What a walk had done after one row, besides the model.
struct WalkSoFar {
    BendInput input;
    int built = 0;
    int unreadable = 0;
    QString overlap;
    QString contact;
    int contacts = 0;
};

// One kept state per row of the working view, each stamped with a fingerprint of everything
// its model was built from (the view's settings and the values of every row up to it). A
// state is handed back only for the same fingerprint, so a change that no signal announced
// still cannot bring back a wrong tube. The frames' own scratch (world and screen points,
// the back buffer) is not kept: the next frame drawn writes all of it anew.
//
// A build only adds lines at the end, so the states of one tube share one list of lines, each
// taking its first lines. The points move with every row and are kept whole: the states of a
// long coil would grow with the square of its bends, so they are kept within kKeptBytes, the
// states of the first rows (the cheapest to build again) going first.
class KeptBends : public QObject {
    Q_OBJECT
  public:
    explicit KeptBends(QObject* parent = nullptr);

    // Throws every state away on any change of the job's tube data, options, entry mode,
    // opened table, and of its working view's rows.
    void watch(bend::JobDocument& job);
    // The same for a bare working view (which must outlive the watch or be unwatched first).
    void watch(db::Cursor& view);

    void clear();
    int count() const; // states kept
    // Bytes the kept states take (the model arrays and the states themselves).
    std::size_t bytes() const;

    bool has(int row, std::uint64_t fingerprint) const;
    void keep(int row, std::uint64_t fingerprint, engine::EngineState& s, const WalkSoFar& walk);
    // Puts the state after `row` into `s` (its frame scratch stays) and returns the walk then.
    WalkSoFar restore(int row, engine::EngineState& s) const;

  private:
    struct State {
        std::uint64_t fingerprint = 0;
        engine::EngineState scalars; // every field but the big arrays and the back buffer
        std::vector<engine::Vertex> objectPoints;
        std::shared_ptr<std::vector<engine::Line>> lines; // shared; this state's are the first
        std::size_t lineSlots = 0;                        // slots of line_list, slot 0 included
        engine::Line spare;                               // its top slot, beyond the last line
        WalkSoFar walk;
    };
    void watchView(db::Cursor* view);
    // The shared list whose first slots are `lines`, made longer or anew as needed.
    std::shared_ptr<std::vector<engine::Line>> sharedLines(const std::vector<engine::Line>& lines);
    void keepWithinBudget(int keptRow);

    std::shared_ptr<std::vector<engine::Line>> m_lines; // the list the latest state shares

    std::vector<std::optional<State>> m_states;
    std::vector<QMetaObject::Connection> m_viewConnections;
};

// The parts of a fingerprint: a start, then mixed with each value in turn.
std::uint64_t fingerprintStart();
std::uint64_t mixBytes(std::uint64_t hash, const void* data, std::size_t size);
std::uint64_t mixInput(std::uint64_t hash, const std::optional<BendInput>& input);
// The engine's fields that a build reads but never sets: scale, eye, overlays, pens, the
// picture's size and modes. A model built under other settings is drawn differently.
std::uint64_t mixViewSettings(std::uint64_t hash, const engine::EngineState& s);

} // namespace simulation
