// A tmpfs of a few kilobytes on a temporary folder, for writes that must fail on a full disk.
#include "support/SmallFileSystem.h"

#include <QByteArray>
#include <QFile>

#include <sys/mount.h>

#include <cerrno>
#include <cstring>

namespace support {

namespace {
const char* const kBallast = ".ballast";
}

SmallFileSystem::SmallFileSystem(int kilobytes) {
    if (!m_dir.isValid()) {
        m_why = QStringLiteral("no temporary folder");
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0777";
    if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0,
                options.constData()) != 0) {
        m_why = QStringLiteral("tmpfs not mounted: %1")
                    .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_mounted = true;
}

SmallFileSystem::~SmallFileSystem() {
    if (m_mounted) ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

bool SmallFileSystem::fill() {
    if (!m_mounted) return false;
    QFile ballast(m_dir.filePath(QLatin1String(kBallast)));
    if (!ballast.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return false;
    const QByteArray block(4096, 'x');
    qint64 written = 0;
    // tmpfs hands out whole pages; write pages, then single bytes, until nothing goes in.
    while (ballast.write(block) == block.size())
        written += block.size();
    while (ballast.write("x", 1) == 1)
        ++written;
    return written > 0 || ballast.size() > 0;
}

void SmallFileSystem::makeRoom() {
    QFile::remove(m_dir.filePath(QLatin1String(kBallast)));
}

bool SmallFileSystem::makeReadOnly() {
    return m_mounted && ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs",
                                MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

} // namespace support
