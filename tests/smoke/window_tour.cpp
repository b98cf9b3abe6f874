// Opens every window of the program with a small job in it, as a user would, and looks at each.
// Usage: window_tour [folder for PNG pictures]. Every window must lie wholly on the screen's
// available area, and a window opened from another must open over it; one line per window
// says where it is, and the exit code is 1 when one is not where it belongs.
#include "app/Windows.h"
#include "bend/Schema.h"
#include "bend/Store.h"
#include "bend/TableExport.h"
#include "bend/ui/Erfass.h"
#include "engine/ui/Form1.h"
#include "engine/ui/FrmProgress.h"
#include "engine/ui/FrmRotate.h"
#include "engine/ui/ModelFileCommands.h"
#include "platform/Cursor.h"
#include "platform/Database.h"
#include "platform/NumberText.h"
#include "platform/widgets/Placement.h"
#include "workshop/ui/Auftrag.h"
#include "workshop/ui/Einstellung.h"
#include "workshop/ui/Maschine.h"
#include "workshop/ui/Messung.h"
#include "workshop/ui/WorksheetPreview.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QWindow>
#include <cstdio>

namespace {

QString g_folder; // where the pictures go; none are kept when empty
int g_failures = 0;

void settle() {
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
}

// One window: its place on the screen, and over whom it opened.
void lookAt(const char* name, QWidget* window, const QWidget* owner = nullptr) {
    settle();
    const QScreen* screen = window->screen();
    const QRect area = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    QStringList faults;
    if (!window->isVisible()) faults << QStringLiteral("not shown");
    if (!area.contains(frame)) faults << QStringLiteral("not wholly on the screen");
    // Over the owner: its centre in the middle half of the owner, unless the screen's edge
    // pushed it aside; then it still covers the owner's centre.
    if (owner) {
        const QRect of = owner->frameGeometry();
        const QRect middle =
            of.adjusted(of.width() / 4, of.height() / 4, -of.width() / 4, -of.height() / 4);
        const bool atEdge = frame.left() == area.left() || frame.right() == area.right() ||
                            frame.top() == area.top() || frame.bottom() == area.bottom();
        if (!middle.contains(frame.center()) && !(atEdge && frame.contains(of.center())))
            faults << QStringLiteral("not over the window it was opened from");
    }
    // Every number a field shows is shown whole, at this scale and with this font.
    for (const QLineEdit* edit : window->findChildren<QLineEdit*>()) {
        if (!edit->isVisible() || !num::fromText(edit->text())) continue;
        QStyleOptionFrame option;
        option.initFrom(edit);
        option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
        const QRect room =
            edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
        if (room.width() - 2 * 2 < edit->fontMetrics().horizontalAdvance(edit->text()))
            faults << QStringLiteral("field %1 cuts \"%2\"").arg(edit->objectName(), edit->text());
    }
    std::printf("%-22s %4dx%-4d at %5d,%-5d on %dx%d: %s\n", name, frame.width(), frame.height(),
                frame.x(), frame.y(), area.width(), area.height(),
                faults.isEmpty() ? "ok" : qPrintable(faults.join(QStringLiteral(", "))));
    g_failures += !faults.isEmpty();
    if (!g_folder.isEmpty())
        window->grab().save(QDir(g_folder).filePath(name + QStringLiteral(".png")));
}

void fillJob(bend::Erfass& main) {
    namespace col = schema::col;
    main.document().setTubeData(QStringLiteral("50"), QStringLiteral("20"), QStringLiteral("1,5"));
    const double points[][4] = {
        {1, 0, 0, 0}, {2, 300, 0, 0}, {3, 0, 250, 0}, {4, 0, 0, -180}, {5, -1234.56, 0, 0}};
    db::Cursor& view = *main.workingView();
    for (const auto& p : points) {
        main.new_point_row();
        view.setValue(QLatin1String(col::Nr), p[0]);
        view.setValue(QLatin1String(col::X), p[1]);
        view.setValue(QLatin1String(col::Y), p[2]);
        view.setValue(QLatin1String(col::Z), p[3]);
        view.update();
    }
    main.compute_bending_table();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QLocale german(QLocale::German, QLocale::Germany);
    QLocale::setDefault(german);
    num::setUserLocale(german);
    if (argc > 1) {
        g_folder = QString::fromLocal8Bit(argv[1]);
        QDir().mkpath(g_folder);
    }

    QTemporaryDir dir;
    db::Database database;
    if (!dir.isValid() || !store::openProgramDatabase(database, dir.path())) return 2;
    QDir::setCurrent(dir.path());

    app::Windows windows(&database);
    windows.start();
    bend::Erfass& main = windows.mainWindow();
    fillJob(main);
    const char* tabs[] = {"erfass-koordinaten", "erfass-rohrdaten", "erfass-biegedaten",
                          "erfass-ybc"};
    for (int i = 0; i < 4; ++i) {
        main.tabs()->setCurrentIndex(i);
        lookAt(tabs[i], &main);
    }

    windows.show_tube();
    engine::Form1& view = *windows.view();
    lookAt("form1", &view, &main);
    view.actionViewAngles()->trigger();
    lookAt("frm_rotate", view.rotateDialog(), &view);
    view.rotateDialog()->hide();
    engine::frm_Progress* progress = view.fileCommands()->progressWindow();
    progress->start();
    progress->setProgress(40);
    lookAt("frm_progress", progress, &view);
    progress->hide();

    workshop::maschine& machine = windows.showMachineWindow();
    machine.neu();
    machine.masch()->setText(QStringLiteral("Biegemaschine 1"));
    for (int k = 1; k <= 8; ++k)
        for (int axis = 0; axis < 3; ++axis)
            machine.cornerField(k, axis)->setText(num::toText(k % 2 ? -1234.56 : 800));
    lookAt("maschine", &machine, &view);
    machine.ok();

    main.tabs()->setCurrentIndex(1);
    main.raise();
    workshop::Auftrag& jobs = windows.showJobs();
    lookAt("auftrag", &jobs, &main);
    jobs.close();

    workshop::Einstellung& calibration = windows.showCalibration();
    calibration.am()->setText(QStringLiteral("1000"));
    calibration.sb()->setText(QStringLiteral("300"));
    calibration.start();
    calibration.im1()->setText(QStringLiteral("-1234,56")); // the widest measure a field holds
    lookAt("einstellung", &calibration, &main);
    calibration.close();

    // The comparison of a measured part: the job's own corners, each a little off.
    {
        namespace col = schema::col;
        std::vector<std::array<double, 3>> measured{{0.3, -0.2, 0.1}};
        db::Cursor& rows = *main.workingView();
        for (int r = 0; r < rows.count(); ++r) {
            std::array<double, 3> p{};
            for (int a = 0; a < 3; ++a)
                p[a] = rows.valueAt(r, rows.columnIndex(
                                           QLatin1String(std::array{col::XA, col::YA, col::ZA}[a])))
                           .toDouble() +
                       (r % 2 ? 0.4 : -0.3);
            measured.push_back(p);
        }
        workshop::Messung comparison(&main);
        comparison.showComparison(bend::compareMeasuredPart(bend::readTableRows(rows), measured,
                                                            main.document().jobValues()),
                                  QStringLiteral("teil1.csv"));
        comparison.adjustSize();
        widgets::placeOver(&comparison, &main);
        comparison.show();
        lookAt("messung", &comparison, &main);
    }

    if (workshop::WorksheetPreview* preview = windows.showWorksheet())
        lookAt("arbeitsblatt", preview, &main);
    else {
        std::printf("arbeitsblatt: not shown\n");
        ++g_failures;
    }
    settle();
    return g_failures ? 1 : 0;
}
