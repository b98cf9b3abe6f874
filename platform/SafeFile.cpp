// Writes a file beside its final name and renames it into place, telling why when it fails.
#include "platform/SafeFile.h"

#include "platform/Parallel.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace files {

namespace {

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// The German reason for a failed write; `error` is the system's errno right after the failing
// call, when it names one.
QString reasonFor(const QString& path, const QSaveFile& file, int error) {
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    if (!info.absoluteDir().exists())
        return QStringLiteral("Den Ordner \u201E%1\u201C gibt es nicht.").arg(shown(folder));
    if (info.isDir()) return QStringLiteral("\u201E%1\u201C ist ein Ordner.").arg(shown(path));
    if (file.error() == QFileDevice::ResourceError || error == ENOSPC || error == EDQUOT)
        return QStringLiteral("Kein Platz mehr auf dem Datenträger.");
    if (error == EFBIG) return QStringLiteral("Die Datei ist zu groß für den Datenträger.");
    // A folder on a disk mounted read-only refuses even the superuser.
    const QString noRights =
        QStringLiteral("Keine Schreibrechte im Ordner \u201E%1\u201C.").arg(shown(folder));
    if (error == EROFS) return noRights;
    if (info.exists() && !info.isWritable())
        return QStringLiteral("Die Datei \u201E%1\u201C ist schreibgeschützt.").arg(shown(path));
    if (error == EACCES || error == EPERM || !QFileInfo(folder).isWritable()) return noRights;
    return QStringLiteral("Die Datei \u201E%1\u201C konnte nicht geschrieben werden (%2).")
        .arg(shown(path), file.errorString());
}

mode_t umaskNow() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

} // namespace

bool writeWhole(const QString& path, const std::function<bool(QIODevice&)>& fill, QString& why) {
    why.clear();
    QSaveFile file(path);
    // Never written straight into the real name: a kill in the middle would tear it.
    file.setDirectWriteFallback(false);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        why = reasonFor(path, file, errno);
        return false;
    }
    errno = 0;
    const bool filled = fill(file);
    int error = errno;
    // commit() alone does not see bytes still in the buffer fail to reach the disk: it would
    // rename an empty or cut file over the old one. So the buffer goes out first, and any error
    // a write left on the device stops the rename.
    if (filled) {
        errno = 0;
        if (!file.flush() && errno) error = errno;
    }
    if (!filled || file.error() != QFileDevice::NoError) {
        // A fill that gave up on its own, with the disk taking every byte, has nothing to say.
        if (file.error() != QFileDevice::NoError) why = reasonFor(path, file, error);
        file.cancelWriting(); // the file beside goes with `file`
        return false;
    }
    errno = 0;
    if (!file.commit()) {
        why = reasonFor(path, file, errno);
        return false;
    }
    return true;
}

bool writeWhole(const QString& path, const QByteArray& bytes, QString& why) {
    return writeWhole(
        path, [&bytes](QIODevice& device) { return device.write(bytes) == bytes.size(); }, why);
}

WholeFiles::~WholeFiles() {
    for (const Pending& p : m_pending)
        if (p.fd >= 0) ::close(p.fd);
}

bool WholeFiles::add(const QString& path, const QByteArray& bytes, QString& why) {
    why.clear();
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666 & ~umaskNow());
    bool written = fd >= 0;
    for (qsizetype done = 0; written && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            written = false;
        else
            done += n;
    }
    if (written) {
        m_pending.push_back({path, fd, {}});
        return true;
    }
    if (fd >= 0) ::close(fd);
    // No unnamed files here, or the write failed: the file on its own, with its reason.
    if (!writeWhole(path, bytes, why)) return false;
    m_pending.push_back({path, -1, {}});
    return true;
}

std::vector<WholeFiles::Outcome> WholeFiles::commit() {
    // Every unnamed file's bytes onto the disk first, and only then does any file get its name.
    // That keeps the promise a sync of each file before its own rename keeps: a name that
    // reaches the disk always comes after its file's bytes, so it stands for the whole file. A
    // crash before the renames leaves the older files as they were (a file without a name does
    // not outlast it); one among the renames leaves some names on the new files and the rest
    // on the older ones, each of them whole. Only the waits for the disk differ: the writeback
    // of every file is started at once, and a few threads wait for the files, so the file
    // system's journal takes many of them in one commit. Each file is waited for on its own
    // rather than the whole disk synced, which would wait for every other program's writes
    // too (on a busy disk, many times as long), and a file that fails says so with its reason.
    for (const Pending& p : m_pending)
        if (p.fd >= 0) ::sync_file_range(p.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    par::forEachIndex(
        m_pending.size(),
        [this](size_t i) {
            Pending& p = m_pending[i];
            if (p.fd < 0 || ::fdatasync(p.fd) == 0) return;
            const int error = errno;
            QSaveFile probe(p.path);
            p.why = reasonFor(p.path, probe, error);
        },
        16);
    // An older file of the name is replaced in one step: the new one gets a name of its own
    // beside it first and is renamed over it. A new name takes the file at once.
    const auto giveName = [](Pending& p, size_t n) {
        if (p.fd < 0) return;
        if (p.why.isEmpty()) {
            const QByteArray target = QFile::encodeName(p.path);
            const QByteArray beside =
                target + "." + QByteArray::number(::getpid()) + "." + QByteArray::number(n);
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(p.fd);
            const bool fresh = ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, target.constData(),
                                        AT_SYMLINK_FOLLOW) == 0;
            if (!fresh && (errno != EEXIST ||
                           ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, beside.constData(),
                                    AT_SYMLINK_FOLLOW) != 0 ||
                           ::rename(beside.constData(), target.constData()) != 0)) {
                const int error = errno; // before the clean-up sets its own
                ::unlink(beside.constData());
                QSaveFile probe(p.path);
                p.why = reasonFor(p.path, probe, error);
            }
        }
        ::close(p.fd);
    };
    // Replacing a file frees the older one's blocks, for which the file system may wait on the
    // disk (a discard, on a disk that takes them): a few threads give the names, so that those
    // waits overlap.
    const size_t count = m_pending.size();
    par::forEachIndex(
        count, [&](size_t i) { giveName(m_pending[i], i); }, 64);
    std::vector<Outcome> outcomes;
    outcomes.reserve(count);
    for (const Pending& p : m_pending)
        outcomes.push_back({p.path, p.why});
    m_pending.clear();
    return outcomes;
}

} // namespace files
