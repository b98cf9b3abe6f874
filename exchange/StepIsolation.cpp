// The STEP reading in a child process: the faces come back through a pipe, a crash or a hang
// of the library stays in the child.
#include "exchange/StepFaces.h"
#include "exchange/StepModule.h"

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

void writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

void sendToPipe(void* context, const char* bytes, size_t size) {
    writeAll(*static_cast<int*>(context), std::string(bytes, size));
}

struct Child {
    pid_t id = -1;
    int pipe = -1; // the reading end
};

Child startChild(const std::string& path, ReadFacesEntry read) {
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
        read(path.c_str(), sendToPipe, &fds[1]);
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
    if (timedOut) return {ChildEnd::TimedOut, {}, {}};
    if (stop || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    std::optional<ModelFaces> faces = decodeFaces(bytes);
    if (!faces) return {};
    return {ChildEnd::Done, std::move(*faces), {}};
}

} // namespace

IsolatedRead readFacesIsolated(const std::string& path, int timeoutMs) {
    // The module is loaded here in the parent, before the fork: a child of a program with
    // threads must not load libraries.
    const StepModule& module = stepModule();
    if (!module.read) return {ChildEnd::NoModule, {}, module.problem};
    const Child child = startChild(path, module.read);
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
    const StepModule& module = stepModule();
    if (!module.read) {
        m_result = {ChildEnd::NoModule, {}, module.problem};
        QTimer::singleShot(0, this, &ChildRead::finished);
        return;
    }
    const Child child = startChild(path, module.read);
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
