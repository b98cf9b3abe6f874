// The STEP reading in a child process: the faces come back through a pipe, a crash or a hang
// of the library stays in the child.
#include "exchange/StepFaces.h"

#include <QSocketNotifier>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace exchange {

namespace {

constexpr size_t kStraightValues = 7; // start, end, radius
constexpr size_t kBendValues = 18;    // centre, normal, start, end, middle, sweep, radii

void put(std::vector<double>& out, const Vec3& v) {
    out.insert(out.end(), v.begin(), v.end());
}
Vec3 take3(const double*& p) {
    const Vec3 v{p[0], p[1], p[2]};
    p += 3;
    return v;
}

// A count sent as a double: whole, not negative, and not more than the bytes can hold.
std::optional<size_t> countOf(double value, size_t most) {
    if (!std::isfinite(value) || value < 0 || value > static_cast<double>(most) ||
        value != std::floor(value))
        return std::nullopt;
    return static_cast<size_t>(value);
}

void writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

} // namespace

std::string encodeFaces(const ModelFaces& faces) {
    std::vector<double> v{faces.readable ? 1.0 : 0.0, static_cast<double>(faces.other),
                          static_cast<double>(faces.straights.size()),
                          static_cast<double>(faces.bends.size())};
    for (const StraightFace& s : faces.straights) {
        put(v, s.start);
        put(v, s.end);
        v.push_back(s.radius);
    }
    for (const BendFace& b : faces.bends) {
        for (const Vec3* p : {&b.centre, &b.normal, &b.start, &b.end, &b.middle})
            put(v, *p);
        v.insert(v.end(), {b.sweep, b.bendRadius, b.tubeRadius});
    }
    return std::string(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(double));
}

std::optional<ModelFaces> decodeFaces(const std::string& bytes) {
    if (bytes.size() % sizeof(double) != 0 || bytes.size() < 4 * sizeof(double))
        return std::nullopt;
    std::vector<double> v(bytes.size() / sizeof(double));
    std::memcpy(v.data(), bytes.data(), bytes.size());
    const size_t values = v.size() - 4;
    const auto other = countOf(v[1], values + 1000000);
    const auto straights = countOf(v[2], values / kStraightValues);
    const auto bends = countOf(v[3], values / kBendValues);
    if (!other || !straights || !bends ||
        *straights * kStraightValues + *bends * kBendValues != values)
        return std::nullopt;
    ModelFaces faces;
    faces.readable = v[0] == 1.0;
    faces.other = static_cast<int>(*other);
    const double* p = v.data() + 4;
    for (size_t i = 0; i < *straights; ++i) {
        StraightFace s;
        s.start = take3(p);
        s.end = take3(p);
        s.radius = *p++;
        faces.straights.push_back(s);
    }
    for (size_t i = 0; i < *bends; ++i) {
        BendFace b;
        for (Vec3* q : {&b.centre, &b.normal, &b.start, &b.end, &b.middle})
            *q = take3(p);
        b.sweep = *p++;
        b.bendRadius = *p++;
        b.tubeRadius = *p++;
        faces.bends.push_back(b);
    }
    return faces;
}

namespace {

struct Child {
    pid_t id = -1;
    int pipe = -1; // the reading end
};

Child startChild(const std::string& path) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return {};
    }
    if (child == 0) {
        // The child: read, send, and leave at once, without running anything of the parent's;
        // a fault in the library ends it quietly, not through the parent's crash handlers.
        for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
            std::signal(sig, SIG_DFL);
        ::close(fds[0]);
        writeAll(fds[1], encodeFaces(readModelFaces(path)));
        ::close(fds[1]);
        ::_exit(0);
    }
    ::close(fds[1]);
    return {child, fds[0]};
}

// Closes the pipe, stops the child if asked, waits for its end and judges what it sent.
IsolatedRead finishChild(const Child& child, const std::string& bytes, bool stop, bool timedOut) {
    ::close(child.pipe);
    if (stop) ::kill(child.id, SIGKILL);
    int status = 0;
    while (::waitpid(child.id, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut) return {ChildEnd::TimedOut, {}};
    if (stop || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    std::optional<ModelFaces> faces = decodeFaces(bytes);
    if (!faces) return {};
    return {ChildEnd::Done, std::move(*faces)};
}

} // namespace

IsolatedRead readFacesIsolated(const std::string& path, int timeoutMs) {
    const Child child = startChild(path);
    if (child.id < 0) return {};

    std::string bytes;
    bool timedOut = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char buffer[65536];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd wait{child.pipe, POLLIN, 0};
        const int ready = ::poll(&wait, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue; // the deadline is checked above
        const ssize_t n = ::read(child.pipe, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break; // the child closed its end (done, or dead)
        bytes.append(buffer, static_cast<size_t>(n));
    }
    return finishChild(child, bytes, timedOut, timedOut);
}

ChildRead::ChildRead(const std::string& path, int timeoutMs, QObject* parent) : QObject(parent) {
    const Child child = startChild(path);
    m_child = m_lastChild = child.id;
    m_pipe = child.pipe;
    if (m_child < 0) {
        // Nothing to wait for: the answer (a failed read) comes from the event loop.
        QTimer::singleShot(0, this, &ChildRead::finished);
        return;
    }
    m_notifier = new QSocketNotifier(m_pipe, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ChildRead::readSome);
    m_deadline = new QTimer(this);
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, [this] { end(true); });
    m_deadline->start(timeoutMs);
}

ChildRead::~ChildRead() {
    cancel();
}

void ChildRead::cancel() {
    if (m_child < 0) return;
    m_notifier->setEnabled(false);
    m_deadline->stop();
    finishChild({m_child, m_pipe}, {}, true, false);
    m_child = -1;
}

void ChildRead::readSome() {
    char buffer[65536];
    const ssize_t n = ::read(m_pipe, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n > 0) {
        m_bytes.append(buffer, static_cast<size_t>(n));
        return;
    }
    end(false); // the child closed its end (done, or dead)
}

void ChildRead::end(bool timedOut) {
    if (m_child < 0) return;
    m_notifier->setEnabled(false);
    m_deadline->stop();
    m_result = finishChild({m_child, m_pipe}, m_bytes, timedOut, timedOut);
    m_child = -1;
    emit finished();
}

} // namespace exchange
