// Draws the job store's settings dialog with a workshop's server filled in, as the user guide
// shows it. Usage: speicherort_picture <file.png>
#include "workshop/ui/Speicherort.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPixmap>
#include <QRadioButton>
#include <QSpinBox>

#include <cstdio>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: speicherort_picture <file.png>\n");
        return 2;
    }
    workshop::JobStoreSetting setting;
    setting.server = true;
    setting.where = {QStringLiteral("werkstatt-server"), 5432, QStringLiteral("auftraege"),
                     QStringLiteral("biegerei")};
    // As an installed program shows it: its files in the user's folders.
    workshop::Speicherort dialog(
        setting, nullptr, QStringLiteral("/home/werkstatt/.local/share/Torvelin/Torvelin.mdb"),
        QStringLiteral("/home/werkstatt/.config/Torvelin/Torvelin.ini"));
    dialog.show();
    QApplication::processEvents();
    // The dialog must show what the guide says it shows: a picture of an empty or "lokal"
    // dialog would mislead the reader.
    if (!dialog.serverChoice()->isChecked() || !dialog.hostField()->isEnabled() ||
        dialog.hostField()->text() != setting.where.host ||
        dialog.databaseField()->text() != setting.where.database ||
        dialog.userField()->text() != setting.where.user ||
        dialog.portField()->value() != setting.where.port ||
        !dialog.placesText().contains(QStringLiteral("Torvelin.ini"))) {
        std::fprintf(stderr, "the dialog does not show the server filled in\n");
        return 1;
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(QFileInfo(file).absolutePath());
    // The strongest compression keeps the guide's pictures small.
    if (!dialog.grab().save(file, "PNG", 0)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("%s\n", argv[1]);
    return 0;
}
