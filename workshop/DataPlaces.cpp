// The program's data folders: beside a writable program, the user's own ones otherwise.
#include "workshop/DataPlaces.h"

#include "bend/Schema.h"
#include "workshop/JobStore.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

#ifndef TORVELIN_INSTALLED_BINDIR
#define TORVELIN_INSTALLED_BINDIR "/usr/bin"
#endif

namespace workshop {

namespace {

QString clean(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The folder of an installed program is never a data folder, not even for root, who may write
// anywhere: files left there would outlive the package.
bool keepsDataBeside(const QString& programFolder) {
    if (programFolder.isEmpty()) return false;
    if (clean(programFolder) == clean(QLatin1String(TORVELIN_INSTALLED_BINDIR))) return false;
    return ::access(QFile::encodeName(programFolder).constData(), W_OK | X_OK) == 0;
}

QString userDataFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString userConfigFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

} // namespace

DataPlaces dataPlaces(const QString& programFolder) {
    DataPlaces places;
    places.besideProgram = keepsDataBeside(programFolder);
    const QDir data(places.besideProgram ? programFolder : userDataFolder());
    const QDir config(places.besideProgram ? programFolder : userConfigFolder());
    places.databaseFile = data.filePath(QLatin1String(schema::kDatabaseFile));
    places.settingsFile = config.filePath(QLatin1String(kSettingsFile));
    return places;
}

bool makeDataFolders(const DataPlaces& places) {
    QDir().mkpath(QFileInfo(places.settingsFile).absolutePath());
    return QDir().mkpath(QFileInfo(places.databaseFile).absolutePath());
}

QString settingsFileFor(const QString& databaseFile) {
    const QString folder = QFileInfo(databaseFile).absolutePath();
    if (clean(folder) == clean(userDataFolder()))
        return QDir(userConfigFolder()).filePath(QLatin1String(kSettingsFile));
    return QDir(folder).filePath(QLatin1String(kSettingsFile));
}

} // namespace workshop
