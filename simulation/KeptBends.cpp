// The model as it stood after each row of the last walks, so a step need not rebuild the tube.
#include "simulation/KeptBends.h"

#include "bend/JobDocument.h"
#include "platform/Cursor.h"

#include <cstring>
#include <utility>

namespace simulation {

using engine::EngineState;

namespace {

// The big arrays of a state, moved out while the rest is copied or replaced: the model's
// points and lines, the picture, and the renderer's frame cache, which stays with the picture.
struct BigArrays {
    std::vector<engine::Vertex> object;
    std::vector<engine::Line> lines;
    QImage buffer;
    engine::FrameCache frame;

    // Leaves `s` without its arrays, so giveTo must follow on the same state before anyone uses
    // it. In between, `s` can be copied or assigned without copying the points, lines and frame
    // cache.
    void takeFrom(EngineState& s) {
        object = std::move(s.scene.object_points);
        lines = std::move(s.scene.line_list);
        buffer = std::move(s.picture.back_buffer);
        frame = std::move(s.frame);
    }
    void giveTo(EngineState& s) {
        s.scene.object_points = std::move(object);
        s.scene.line_list = std::move(lines);
        s.picture.back_buffer = std::move(buffer);
        s.frame = std::move(frame);
    }
};

// Hashes the bytes of the object itself, so T must hold its whole value in place. A QString passed
// here would hash its pointer instead of its text, hence mixText.
template <typename T> std::uint64_t mixValue(std::uint64_t hash, const T& value) {
    return mixBytes(hash, &value, sizeof value);
}

std::uint64_t mixText(std::uint64_t hash, const QString& text) {
    hash = mixValue(hash, text.size()); // "1" + "2" differs from "12" + ""
    return mixBytes(hash, text.constData(), sizeof(QChar) * static_cast<std::size_t>(text.size()));
}

} // namespace

std::uint64_t fingerprintStart() {
    return 14695981039346656037ull; // FNV-1a offset basis
}

std::uint64_t mixBytes(std::uint64_t hash, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        // FNV-1a takes the byte in before it multiplies; swapping the two steps gives another
        // hash. The product wraps modulo 2^64, which is well defined for unsigned numbers.
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

std::uint64_t mixInput(std::uint64_t hash, const std::optional<BendInput>& input) {
    // The flag goes in even for a row without input, so such a row still changes the hash and the
    // rows after it do not match a walk that lacked it.
    hash = mixValue(hash, input.has_value());
    if (!input) return hash;
    for (const double v :
         {input->radius, input->Durchm, input->laenge, input->rotation, input->Biegung})
        hash = mixValue(hash, v);
    return mixText(hash, input->zaehler);
}

std::uint64_t mixViewSettings(std::uint64_t hash, const EngineState& s) {
    hash = mixValue(hash, s.view.view_scale);
    hash = mixValue(hash, s.view.object_mode);
    hash = mixValue(hash, s.view.suppress_lines);
    hash = mixValue(hash, s.view.show_machine);
    hash = mixValue(hash, s.view.acc_z);
    hash = mixValue(hash, s.view.disp_z);
    hash = mixValue(hash, s.view.camera_pos);
    hash = mixValue(hash, s.view.centre_offset);
    hash = mixValue(hash, s.overlays.axis_points);
    hash = mixValue(hash, s.overlays.axis_lines);
    hash = mixValue(hash, s.overlays.machine_points);
    hash = mixValue(hash, s.overlays.outline_built);
    hash = mixValue(hash, s.overlays.machine_lines);
    hash = mixValue(hash, s.picture.fore_pen);
    hash = mixValue(hash, s.picture.back_brush);
    hash = mixValue(hash, s.picture.axis_pens);
    hash = mixValue(hash, s.picture.machine_pen);
    hash = mixValue(hash, s.picture.back_buffer.width());
    hash = mixValue(hash, s.picture.back_buffer.height());
    return hash;
}

KeptBends::KeptBends(QObject* parent) : QObject(parent) {}

// The connections to the job are not recorded and last until either object is gone; those to the
// view are replaced whenever a table is opened.
void KeptBends::watch(bend::JobDocument& job) {
    using bend::JobDocument;
    connect(&job, &JobDocument::tubeDataChanged, this, &KeptBends::clear);
    connect(&job, &JobDocument::optionsChanged, this, &KeptBends::clear);
    connect(&job, &JobDocument::entryModeChanged, this, &KeptBends::clear);
    // Another table may come with another view: watch the one the job works on now.
    connect(&job, &JobDocument::jobTableOpened, this, [this, &job] {
        clear();
        watchView(job.workingView());
    });
    watchView(job.workingView());
}

void KeptBends::watch(db::Cursor& view) {
    watchView(&view);
}

// Drops the connections to the former view before making new ones, so one view at a time is
// followed. A null view only ends the watch; the kept states are left as they are.
void KeptBends::watchView(db::Cursor* view) {
    for (const QMetaObject::Connection& c : m_viewConnections)
        disconnect(c);
    m_viewConnections.clear();
    if (!view) return;
    m_viewConnections = {connect(view, &db::Cursor::reset, this, &KeptBends::clear),
                         connect(view, &db::Cursor::rowChanged, this, &KeptBends::clear),
                         connect(view, &db::Cursor::rowInserted, this, &KeptBends::clear),
                         connect(view, &db::Cursor::rowRemoved, this, &KeptBends::clear),
                         connect(view, &QObject::destroyed, this, [this] {
                             clear();
                             // Qt ends the connections of a destroyed sender itself, so only the
                             // stale handles are dropped here.
                             m_viewConnections.clear();
                         })};
}

void KeptBends::clear() {
    m_states.clear();
    // Without this the next keep would compare its lines with a list that no state uses any more.
    m_lines.reset();
}

int KeptBends::count() const {
    int n = 0;
    for (const auto& state : m_states)
        n += state.has_value();
    return n;
}

std::size_t KeptBends::bytes() const {
    std::size_t total = m_states.capacity() * sizeof(std::optional<State>);
    const std::vector<engine::Line>* counted = nullptr; // states of one tube share one list
    for (const auto& state : m_states)
        if (state) {
            // The list is counted when it differs from the one counted last: three neighbouring
            // states sharing one list add its size once.
            if (state->lines.get() != counted) {
                counted = state->lines.get();
                total += counted->capacity() * sizeof(engine::Line);
            }
            total += state->objectPoints.capacity() * sizeof(engine::Vertex) +
                     state->scalars.scene.object_points.capacity() * sizeof(engine::Vertex) +
                     state->scalars.frame.world_points.capacity() * sizeof(engine::Vertex) +
                     state->scalars.frame.screen_points.capacity() * sizeof(engine::Vertex) +
                     state->scalars.scene.line_list.capacity() * sizeof(engine::Line) +
                     state->scalars.scene.contact_lines.capacity() * sizeof(engine::Line) +
                     state->scalars.scene.point_used.capacity() * sizeof(char) +
                     state->scalars.scene.lines_before_point.capacity() * sizeof(std::int32_t) +
                     state->scalars.scene.line_reach.capacity() * sizeof(std::int32_t);
        }
    return total;
}

// Must be true for a row before restore is called for it; a row out of range or with an empty slot
// gives false.
bool KeptBends::has(int row, std::uint64_t fingerprint) const {
    return row >= 0 && row < static_cast<int>(m_states.size()) && m_states[row] &&
           m_states[row]->fingerprint == fingerprint;
}

void KeptBends::keep(int row, std::uint64_t fingerprint, EngineState& s, const WalkSoFar& walk) {
    if (row < 0) return;
    // Rows passed over get empty slots: keeping row 5 first makes six slots, with 0 to 4 empty. A
    // longer table is never shortened here.
    if (row >= static_cast<int>(m_states.size())) m_states.resize(row + 1);
    State state;
    state.fingerprint = fingerprint;
    BigArrays big;
    big.takeFrom(s);
    state.scalars = s; // the small vectors of a default state, nothing else of size
    big.giveTo(s);
    state.objectPoints = s.scene.object_points; // exactly num_points + 2 slots after a row
    state.lines = sharedLines(s.scene.line_list);
    state.lineSlots = s.scene.line_list.size();
    if (!s.scene.line_list.empty()) state.spare = s.scene.line_list.back();
    state.walk = walk;
    m_states[row] = std::move(state);
    keepWithinBudget(row);
}

std::shared_ptr<std::vector<engine::Line>>
KeptBends::sharedLines(const std::vector<engine::Line>& lines) {
    // The spare slot at the top holds no line (each state keeps its own): the next lines are
    // written over it.
    const auto sameStart = [](const std::vector<engine::Line>& a,
                              const std::vector<engine::Line>& b, std::size_t count) {
        // An empty range counts as equal without asking memcmp, since the pointers of empty
        // vectors may be null.
        return count == 0 || std::memcmp(a.data(), b.data(), count * sizeof(engine::Line)) == 0;
    };
    if (m_lines && !m_lines->empty()) {
        const std::size_t have = m_lines->size();
        // Say the shared list has 5 slots and the new one 8: slots 0 to 3 are compared, slot 4 is
        // dropped as the spare, and slots 4 to 7 are appended. A state kept with 5 slots still
        // reads its first 4 from the list and the fifth from its own spare.
        if (have <= lines.size() && sameStart(*m_lines, lines, have - 1)) {
            m_lines->resize(have - 1);
            m_lines->insert(m_lines->end(), lines.begin() + static_cast<std::ptrdiff_t>(have - 1),
                            lines.end());
            return m_lines;
        }
        // After a step back the model has fewer lines than the list. If they agree up to the
        // spare, the longer list serves unchanged, because lineSlots tells the state where to
        // stop.
        if (have > lines.size() && !lines.empty() && sameStart(*m_lines, lines, lines.size() - 1))
            return m_lines;
    }
    // The tubes differ, so a new list starts. Older states hold the former one through their own
    // pointers and stay valid.
    m_lines = std::make_shared<std::vector<engine::Line>>(lines);
    return m_lines;
}

// Empties slots from row 0 upwards until the total fits, but stops before the row just kept, so
// that state remains even if it exceeds the budget alone. The total is taken anew each time, as a
// shared list is freed only with its last holder.
void KeptBends::keepWithinBudget(int keptRow) {
    for (int row = 0; row < keptRow && bytes() > kKeptBytes; ++row)
        m_states[row].reset();
}

WalkSoFar KeptBends::restore(int row, EngineState& s) const {
    // at() checks the row number only; an empty slot must be ruled out beforehand with has().
    const State& state = *m_states.at(row);
    BigArrays big;
    // Set aside first, because the assignment below would replace these arrays with the small ones
    // in `scalars`. Filling the arrays of `s` again also lets them reuse their memory, and its
    // back buffer and frame cache survive.
    big.takeFrom(s);
    s = state.scalars;
    big.object.assign(state.objectPoints.begin(), state.objectPoints.end());
    if (state.lineSlots > 0) {
        // With lineSlots 5 this takes 4 entries from the shared list; the fifth comes from the
        // state's spare, as later builds may have written a line into that slot of the list.
        big.lines.assign(state.lines->begin(),
                         state.lines->begin() + static_cast<std::ptrdiff_t>(state.lineSlots - 1));
        big.lines.push_back(state.spare);
    } else {
        big.lines.clear();
    }
    // The next frame turns every model point into its world point; only the count must fit.
    big.frame.world_points.resize(big.object.size());
    big.giveTo(s);
    return state.walk;
}

} // namespace simulation
