// Finding the program's modules beside it or in its installed library folder, and starting one.
#include "app/Modules.h"

#include "app/CommandLine.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <cstdio>

#if !defined(TORVELIN_MODULE_DIR) || !defined(TORVELIN_INSTALLED_BINDIR)
#error "the build names the modules' folders (CMakeLists.txt)"
#endif

namespace app {

namespace {

// The program's own folder, before any application object exists to tell it.
QString programFolder() {
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath())
        .absolutePath();
}

void tell(const QString& text) {
    std::fprintf(stderr, "torvelin: %s\n", text.toLocal8Bit().constData());
}

} // namespace

QStringList modulePlaces(const ModuleKind& module) {
    const QString folder = programFolder();
    const QString file = QLatin1String(module.file);
    if (QDir::cleanPath(folder) == QDir::cleanPath(QStringLiteral(TORVELIN_INSTALLED_BINDIR)))
        return {QDir(QStringLiteral(TORVELIN_MODULE_DIR)).filePath(file)};
    return {QDir(folder).filePath(file)};
}

QString moduleMissingText(const ModuleKind& module) {
    return QStringLiteral("%1 (%2) ist nicht installiert; gesucht wurde: %3. %4")
        .arg(QString::fromUtf8(module.what), QLatin1String(module.file),
             modulePlaces(module).join(QStringLiteral(", ")), QString::fromUtf8(module.without));
}

int runModule(const ModuleKind& module, int argc, char** argv) {
    QString found;
    for (const QString& place : modulePlaces(module))
        if (QFileInfo(place).isFile()) {
            found = place;
            break;
        }
    if (found.isEmpty()) {
        tell(moduleMissingText(module));
        return kNoModule;
    }
    // Stays loaded until the program ends: its code is the rest of the run.
    QLibrary library(found);
    const auto start = reinterpret_cast<ModuleMain>(library.resolve(module.entry));
    if (!start) {
        tell(QStringLiteral("%1 %2 lässt sich nicht laden (%3). %4")
                 .arg(QString::fromUtf8(module.what), found, library.errorString(),
                      QString::fromUtf8(module.without)));
        return kNoModule;
    }
    return start(argc, argv);
}

} // namespace app
