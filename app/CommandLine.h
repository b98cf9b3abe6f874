// The program without a window: the bending table, the worksheet and the jobs from a script.
#pragma once

#include "bend/JobDocument.h"
#include "bend/MeasuredPart.h"
#include "bend/Springback.h"
#include "platform/Database.h"
#include "workshop/Machines.h"

#include <QHash>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class QIODevice;

namespace app {

// How a command ended; the process ends with this number.
enum ExitCode {
    kDone = 0,
    kBadInput = 1,   // the arguments, a points file, a STEP model or a job name; nothing written
    kNotWritten = 2, // the database or the output file could not be written; nothing half-written
    kNoModule = 3,   // a part of the program (the windows, the worksheet) is not installed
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

// The program's start with arguments: the application object, the locale, the command. The
// worksheet, which paints, runs in the worksheet module (its own start, with Qt Gui).
int commandLineMain(int argc, char** argv);

// The start of a command once the application object exists: standard output and error, the
// user's locale, the command's exit code.
int runCommands(const QStringList& arguments);
// Qt's notes for developers kept off standard error, the user's folders named; before the
// application object is made.
void prepareCommandLine();
// The arguments after the program's name.
QStringList commandArguments(int argc, char** argv);

// What "arbeitsblatt" hands to the painting once the job is open and computed.
struct WorksheetOrder {
    bend::JobDocument* job = nullptr;
    // The machine checked against and named on the sheet; without corners it is not checked.
    std::optional<QString> machine;
    std::optional<workshop::CornerTexts> corners;
    bool machineNamed = false; // by --maschine: a machine that bounds no body is refused
    std::vector<bend::SpringbackPoint> springback;
    std::vector<bend::RowCorrection> corrections; // the job's, from measured parts
    std::optional<bend::MachineLimits> limits;
    db::Location where;
    QString output; // the PDF file
    QString title;
    // Tells each bend that breaks a limit on standard error, once the machine is checked.
    std::function<void()> tellLimits;
};
struct WorksheetWritten {
    enum class Outcome { Written, NotChecked, Unreadable, NotWritten } outcome = Outcome::Written;
    QString why; // NotChecked: why the machine was not checked; NotWritten: why the file was not
};
// The painting of the worksheet (Qt Gui), set by the worksheet module before its command runs;
// without it "arbeitsblatt" says that the module is missing.
using WorksheetWriter = WorksheetWritten (*)(const WorksheetOrder& order);
void setWorksheetWriter(WorksheetWriter writer);

} // namespace app
