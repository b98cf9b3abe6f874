// Finding and loading the STEP reader module once, on the first STEP model.
#include "exchange/StepModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>

#if !defined(TORVELIN_STEP_MODULE_DIR) || !defined(TORVELIN_STEP_MODULE_BUILT) ||                  \
    !defined(TORVELIN_INSTALLED_BINDIR)
#error "the build names the module's folders (exchange/CMakeLists.txt)"
#endif

namespace exchange {

namespace {

QStringList placesToLook() {
    const QString named = qEnvironmentVariable("TORVELIN_STEP_MODULE");
    if (!named.isEmpty()) return {named};
    const QString programFolder =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    const QString installed =
        QDir(QStringLiteral(TORVELIN_STEP_MODULE_DIR)).filePath(QLatin1String(kStepModuleFile));
    // The installed program takes only the installed module, never one of a build folder.
    if (QDir::cleanPath(programFolder) ==
        QDir::cleanPath(QStringLiteral(TORVELIN_INSTALLED_BINDIR)))
        return {installed};
    QStringList places;
    if (!programFolder.isEmpty())
        places << QDir(programFolder).filePath(QLatin1String(kStepModuleFile));
    places << QStringLiteral(TORVELIN_STEP_MODULE_BUILT) << installed;
    return places;
}

StepModule load() {
    StepModule module;
    const QStringList places = placesToLook();
    QString found;
    for (const QString& place : places) {
        if (!QFileInfo(place).isFile()) continue;
        found = place;
        break;
    }
    if (found.isEmpty()) {
        module.problem =
            QStringLiteral("Das Modul für STEP-Modelle (%1) ist nicht installiert; gesucht "
                           "wurde: %2. Ohne es liest das Programm keine STEP-Modelle, "
                           "Punkttabellen (.csv, .txt) gehen weiter.")
                .arg(QLatin1String(kStepModuleFile), places.join(QStringLiteral(", ")));
        return module;
    }
    // Kept loaded for the rest of the run (the object's end does not unload it): its code runs
    // in every later read. load() runs once.
    static QLibrary library;
    library.setFileName(found);
    library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    module.read = reinterpret_cast<ReadFacesEntry>(library.resolve(kStepModuleEntry));
    if (!module.read)
        module.problem = QStringLiteral("Das Modul für STEP-Modelle %1 lässt sich nicht laden "
                                        "(%2). Ohne es liest das Programm keine STEP-Modelle, "
                                        "Punkttabellen (.csv, .txt) gehen weiter.")
                             .arg(found, library.errorString());
    return module;
}

} // namespace

const StepModule& stepModule() {
    static const StepModule module = load();
    return module;
}

} // namespace exchange
