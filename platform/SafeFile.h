// Files written whole or not at all: beside the old file, and renamed over it only when complete.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

class QIODevice;

namespace files {

// Writes what `fill` puts into the device into a file beside `path` and renames it into place
// only when every byte reached the disk. A write that fails, or a `fill` that returns false,
// leaves no file behind and an older file of that name byte for byte as it was; a process
// killed meanwhile leaves the older file too. On failure `why` gets a German sentence with
// the reason (empty when `fill` gave up on its own).
bool writeWhole(const QString& path, const std::function<bool(QIODevice&)>& fill, QString& why);

// The same for bytes already at hand.
bool writeWhole(const QString& path, const QByteArray& bytes, QString& why);

// Many files written whole, the disk waited for by the group instead of file after file: each
// is written unnamed in its folder, and commit() brings all of them onto the disk together and
// then gives every file its name. Until then, and if the process is killed, no file of the group
// exists under its name and older files of those names are as they were. Where the folder
// cannot hold an unnamed file, a file is written through writeWhole() at once.
class WholeFiles {
  public:
    WholeFiles() = default;
    WholeFiles(const WholeFiles&) = delete;
    WholeFiles& operator=(const WholeFiles&) = delete;
    ~WholeFiles(); // files not committed are dropped

    // False with the German reason when the file could not be written at all.
    bool add(const QString& path, const QByteArray& bytes, QString& why);

    struct Outcome {
        QString path;
        QString why; // empty: the file is in place
    };
    // Every file added since the last commit, in the order added.
    std::vector<Outcome> commit();
    size_t pending() const { return m_pending.size(); }

  private:
    struct Pending {
        QString path;
        int fd = -1; // -1: already written by writeWhole()
        QString why;
    };
    std::vector<Pending> m_pending;
};

} // namespace files
