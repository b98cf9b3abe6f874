// Fuzzing entry of the STEP import: any bytes as a model file must give a tube or an error text.
#include "exchange/StepTube.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("input.step"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    file.close();
    const exchange::TubeImport read = exchange::importStepTube(path);
    // Exactly one of the two, whatever the bytes were.
    if (read.tube.has_value() == !read.error.isEmpty()) __builtin_trap();
    return 0;
}
