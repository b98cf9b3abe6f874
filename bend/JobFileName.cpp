// A job number made into a file name that every file system takes.
#include "bend/JobFileName.h"

namespace bend {

QString jobFileName(const QString& job, const QString& fallback) {
    QString name = job.trimmed();
    for (QChar& c : name)
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c)) c = QLatin1Char('_');
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    return name.isEmpty() ? fallback : name;
}

} // namespace bend
