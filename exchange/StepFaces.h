// The faces of a STEP model as plain records, read in a process of their own.
#pragma once

#include "exchange/TubePieces.h"

#include <optional>
#include <string>
#include <vector>

namespace exchange {

struct ModelFaces {
    bool readable = false; // false: the library could not read the file as a STEP model
    std::vector<StraightFace> straights;
    std::vector<BendFace> bends;
    int other = 0; // faces that are neither planes (ends, walls) nor tube faces
};

// Reads the file through the exchange library in this process. A damaged file can make the
// library itself fail hard, so the import runs this only in a child process.
ModelFaces readModelFaces(const std::string& path);

// The records as bytes and back; decoding checks every count against the bytes it has.
std::string encodeFaces(const ModelFaces& faces);
std::optional<ModelFaces> decodeFaces(const std::string& bytes);

enum class ChildEnd {
    Done,     // the faces came back
    Failed,   // the reading process died or gave nothing usable
    TimedOut, // it was still reading when the time was up, and was stopped
};

struct IsolatedRead {
    ChildEnd end = ChildEnd::Failed;
    ModelFaces faces;
};

// `readModelFaces` in a child process that is stopped after `timeoutMs`: whatever the file
// does to the library, the caller gets an answer and goes on.
IsolatedRead readFacesIsolated(const std::string& path, int timeoutMs);

} // namespace exchange
