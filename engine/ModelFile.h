// Wireframe model files: the one-line text of a scene, and reading such a text into the scene.
#pragma once

#include "engine/Engine.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace engine {

// What a model file holds of the scene. The text is built from a copy, so the window system
// may run (the abort question) while it is built without the scene changing under it.
struct ModelSnapshot {
    bool suppress_lines = false;
    std::vector<Vertex> points; // points 1..n in stored form, without slot 0
    std::vector<Line> lines;    // lines 1..n
};

ModelSnapshot snapshotModel(const EngineState& s);

// Told after every record how many records are written and how many there are in all
// (points first, then lines); returning false stops the text.
using SaveProgress = std::function<bool(qint64 written, qint64 total)>;

// "3DFILEMODEL<S>0</S>NUM_POINTS = n NUM_LINES = m <P> x, y, z, w</P>... <L> a, b</L>...",
// every number in invariant text; the caller adds CR LF when writing. Nothing when the
// progress callback stopped it.
std::optional<QByteArray> buildModelText(const ModelSnapshot& model,
                                         const SaveProgress& progress = {});

// Files larger than this are refused rather than read: a real model of the largest tube is a
// few megabytes, and the reader needs the whole text in memory.
constexpr qint64 kMaxModelFileBytes = qint64(256) * 1024 * 1024;

enum class ReadFailure { None, CannotOpen, TooLarge };

// The whole content of a file, byte for byte; nothing, and the reason, when it cannot be read.
// Read a few megabytes at a time, with `letInputThrough` called between them.
std::optional<QByteArray> read_file_text(const QString& path, ReadFailure* failure = nullptr,
                                         const std::function<void()>& letInputThrough = {});

struct LoadOptions {
    // Lets pending input through; called between records, at least once per interval of
    // reading. The scene is consistent at every call.
    std::function<void()> letInputThrough;
    std::chrono::milliseconds interval{10};
};

enum class LoadResult { Loaded, NotAModel };

// Reads a model text into the scene, replacing it: the committed and current X and Y values
// go to 0 first; a text not starting with "3DFILEMODEL" changes nothing else. Records are
// read in file order and each search starts behind the previous record; reading stops at the
// first record that is missing or incomplete, so counts in the text never decide how much is
// allocated or how long it runs. Ends with the view at identity; drawing is the caller's.
LoadResult load_model_text(EngineState& s, QByteArrayView text, const LoadOptions& options = {});

} // namespace engine
