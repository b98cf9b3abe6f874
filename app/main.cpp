// Program start: locale, German Qt texts, database in the program's folder, main window.
#include "bend/Erfass.h"
#include "bend/Store.h"
#include "engine/Form1.h"
#include "platform/Database.h"
#include "platform/NumberText.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

int main(int argc, char** argv) {
    QApplication app(argc, argv);

    const QLocale locale = num::chooseUserLocale();
    QLocale::setDefault(locale);
    num::setUserLocale(locale);

    // Qt's own buttons and dialogs speak German like the rest of the program.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"),
                     QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtTexts);

    // The program works in its own folder, where its database lies.
    const QString folder = QCoreApplication::applicationDirPath();
    QDir::setCurrent(folder);
    db::Database database;
    store::open_program_database(database, folder); // on failure the views stay empty

    bend::Erfass window(&database);

    // The 3D view is made on first use and afterwards only hidden and shown again.
    std::unique_ptr<engine::Form1> view;
    QObject::connect(&window, &bend::Erfass::viewRequested, [&view] {
        if (!view) view = std::make_unique<engine::Form1>();
        view->show();
        view->raise();
        view->activateWindow();
    });

    window.show();
    const int rc = app.exec();
    view.reset();
    return rc;
}
