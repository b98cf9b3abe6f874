// The windows' module: locale, German Qt texts, database beside the program or in the user's
// data folder, then the windows. The program loads it when started without arguments.
#include "app/Modules.h"
#include "app/StoreStart.h"
#include "app/Windows.h"
#include "platform/Database.h"
#include "platform/NumberText.h"
#include "platform/widgets/Dialogs.h"
#include "workshop/DataPlaces.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

extern "C" __attribute__((visibility("default"))) int torvelin_windows_main(int argc, char** argv) {
    // The user's folders of an installed program are named after it (~/.local/share/Torvelin).
    QCoreApplication::setApplicationName(QStringLiteral("Torvelin"));
    QApplication app(argc, argv);
    // Ties the windows to the menu entry (its icon and name in the task bar).
    QGuiApplication::setDesktopFileName(QStringLiteral("de.torvelin.Torvelin"));

    const QLocale locale = num::chooseUserLocale();
    QLocale::setDefault(locale);
    num::setUserLocale(locale);

    // Qt's own buttons and dialogs speak German like the rest of the program.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"),
                     QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtTexts);

    // The program works in the folder of its database: its own folder when the user may write
    // there, otherwise the user's data folder, made on the first start.
    const workshop::DataPlaces places =
        workshop::dataPlaces(QCoreApplication::applicationDirPath());
    workshop::makeDataFolders(places);
    const QString folder = QFileInfo(places.databaseFile).absolutePath();
    QDir::setCurrent(folder);
    db::Database database;
    // Another program on the same file, or a file that cannot be worked on, is said once
    // here; no window then takes work that it could not store.
    widgets::QtDialogs dialogs;
    app::StoreStart storeStart(database, dialogs);
    if (!storeStart.open(folder)) return 1;

    app::Windows windows(&database);
    windows.start();
    return app.exec();
}

// The entry's type must match what the program resolves.
static_assert(std::is_same_v<decltype(&torvelin_windows_main), app::ModuleMain>);
