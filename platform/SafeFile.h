// Files written whole or not at all: beside the old file, and renamed over it only when complete.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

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

} // namespace files
