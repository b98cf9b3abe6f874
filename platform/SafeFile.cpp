// Writes a file beside its final name and renames it into place, telling why when it fails.
#include "platform/SafeFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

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

} // namespace files
