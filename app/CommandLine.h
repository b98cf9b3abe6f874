// The program without a window: the bending table, the worksheet and the jobs from a script.
#pragma once

#include <QStringList>

class QIODevice;

namespace app {

// How a command ended; the process ends with this number.
enum ExitCode {
    kDone = 0,
    kBadInput = 1,   // the arguments, a points file, a STEP model or a job name; nothing written
    kNotWritten = 2, // the database or the output file could not be written; nothing half-written
};

// True when the arguments (the program's name left out) ask for the worksheet, which lays
// out text and so needs a font system: the caller then starts a graphical application on the
// offscreen platform instead of a plain one.
bool commandNeedsFonts(const QStringList& arguments);

// Runs one command. Results go to `out` (the CSV, the job list, the help); messages in
// German to `err`. The user's locale must be set before (num::setUserLocale), and an
// application object must exist. `programFolder` is where the database lies when no
// --datenbank is given.
int runCommandLine(const QStringList& arguments, const QString& programFolder, QIODevice& out,
                   QIODevice& err);

// The program's start with arguments: the application object, the locale, the command.
int commandLineMain(int argc, char** argv);

} // namespace app
