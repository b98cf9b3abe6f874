// The worksheet module: the job's tube checked against the machine, the sheet laid out and
// painted into a PDF (Qt Gui), and the module's start that runs the command on the offscreen
// platform.
#include "app/CommandLine.h"
#include "app/Modules.h"
#include "platform/report/Painter.h"
#include "workshop/MachineOutline.h"
#include "workshop/Worksheet.h"

#include <QGuiApplication>

namespace app {

WorksheetWritten writeWorksheet(const WorksheetOrder& order) {
    const bend::JobDocument& job = *order.job;
    simulation::ContactReport contacts;
    if (order.corners) {
        contacts = workshop::checkJobAgainst(job, *order.corners);
        if (order.machineNamed && !contacts.refused.isEmpty())
            return {WorksheetWritten::Outcome::NotChecked, contacts.refused};
    }
    workshop::WorksheetJob sheet =
        workshop::worksheetJob(job, contacts, order.machine.value_or(QString()));
    sheet.springback = order.springback;
    sheet.corrections = order.corrections;
    if (order.limits) {
        sheet.limitLines = workshop::limitLines(*order.job->workingView(), *order.limits);
        if (order.tellLimits) order.tellLimits();
    }
    const std::optional<report::Layout> layout = workshop::prepareWorksheet(order.where, sheet);
    if (!layout) return {WorksheetWritten::Outcome::Unreadable, {}};
    QString why;
    if (!report::writePdf(*layout, order.output, order.title, why))
        return {WorksheetWritten::Outcome::NotWritten, why};
    return {};
}

} // namespace app

// The module's start, in place of the program's command line for "arbeitsblatt".
extern "C" __attribute__((visibility("default"))) int torvelin_worksheet_main(int argc,
                                                                              char** argv) {
    app::setWorksheetWriter(&app::writeWorksheet);
    app::prepareCommandLine();
    // Fonts but never a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    return app::runCommands(app::commandArguments(argc, argv));
}

// The entry's type must match what the program resolves.
static_assert(std::is_same_v<decltype(&torvelin_worksheet_main), app::ModuleMain>);
