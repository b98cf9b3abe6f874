// The faces of a STEP model as plain records, read in a process of their own.
#pragma once

#include "exchange/TubePieces.h"

#include <QObject>

#include <optional>
#include <string>
#include <vector>

class QSocketNotifier;
class QTimer;

namespace exchange {

struct ModelFaces {
    bool readable = false; // false: the library could not read the file as a STEP model
    std::vector<StraightFace> straights;
    std::vector<BendFace> bends;
    int other = 0; // faces that are neither planes (ends, walls) nor tube faces
};

// Reads the file through the exchange library in this process. A damaged file can make the
// library itself fail hard, so the import runs this only in a child process. Lives in the STEP
// module (StepModule.h), not in the program.
ModelFaces readModelFaces(const std::string& path);

// The records as bytes and back; decoding checks every count against the bytes it has.
std::string encodeFaces(const ModelFaces& faces);
std::optional<ModelFaces> decodeFaces(const std::string& bytes);

enum class ChildEnd {
    Done,     // the faces came back
    Failed,   // the reading process died or gave nothing usable
    TimedOut, // it was still reading when the time was up, and was stopped
    NoModule, // the STEP module is missing or unusable; no child was started
};

struct IsolatedRead {
    ChildEnd end = ChildEnd::Failed;
    ModelFaces faces;
    QString problem; // with NoModule: why, in German
};

// `readModelFaces` in a child process that is stopped after `timeoutMs`: whatever the file
// does to the library, the caller gets an answer and goes on. Waits for the child.
IsolatedRead readFacesIsolated(const std::string& path, int timeoutMs);

// Time after which a read is stopped: far beyond any tube model; a stuck read ends there.
constexpr int kReadTimeoutMs = 30000;

// Why the file at `path` cannot be read at all (missing, not readable, empty), or nothing.
QString fileProblem(const QString& path);

// The tube put together from what the reading process gave back, or why there is none.
TubeImport tubeFromRead(const IsolatedRead& read);

// The same read without waiting: the child reads while the caller's event loop runs on, and
// `finished` comes once its answer is in (or it died, or its time was up). `cancel` stops
// the child at once; then nothing comes back and `finished` is not sent.
class ChildRead : public QObject {
    Q_OBJECT
  public:
    ChildRead(const std::string& path, int timeoutMs, QObject* parent = nullptr);
    ~ChildRead() override; // a child still reading is stopped

    bool running() const { return m_child > 0; }
    int childId() const { return m_lastChild; } // the process that read (or reads)
    void cancel();
    const IsolatedRead& result() const { return m_result; }

  signals:
    void finished();

  private:
    void readSome();
    void end(bool timedOut);

    int m_child = -1;
    int m_lastChild = -1;
    int m_pipe = -1;
    std::string m_bytes;
    IsolatedRead m_result;
    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_deadline = nullptr;
};

} // namespace exchange
