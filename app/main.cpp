// Program start: with arguments one command without any window (Qt Core and Sql only); without,
// the windows, from their module, which alone brings in Qt's graphics libraries.
#include "app/CommandLine.h"
#include "app/Modules.h"

int main(int argc, char** argv) {
    // Scripts on machines without a screen: no window, no display, an exit code.
    if (argc > 1) return app::commandLineMain(argc, argv);
    return app::runModule(app::kWindowsModule, argc, argv);
}
