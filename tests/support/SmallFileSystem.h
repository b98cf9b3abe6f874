// A small file system of its own (a tmpfs of a few kilobytes), for tests of writes into a full
// disk.
#pragma once

#include <QString>
#include <QTemporaryDir>

namespace support {

// Mounts a tmpfs of the given size on a fresh temporary folder and unmounts it when it goes.
// Mounting needs root (CI and this machine run as root); where it is refused, mounted() is
// false and why() says why, and the test skips with that reason.
class SmallFileSystem {
  public:
    explicit SmallFileSystem(int kilobytes = 64);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return m_mounted; }
    QString why() const { return m_why; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

    // Fills what is left with one ballast file, so the next write of any size fails with
    // "no space left". Returns false when the ballast could not be written at all.
    bool fill();
    // Removes the ballast again.
    void makeRoom();
    // Mounts it again read-only, so that not even the superuser may write into it.
    bool makeReadOnly();

  private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_why;
};

} // namespace support
