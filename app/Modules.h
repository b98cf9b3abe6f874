// The parts of the program that bring in Qt's graphics libraries, loaded at run time: the
// windows and the worksheet. A command without them starts on Qt Core and Sql alone, and a
// missing module is told, not a failed start.
#pragma once

#include <QString>
#include <QStringList>

namespace app {

struct ModuleKind {
    const char* file;    // in the program's folder, or installed in its library folder
    const char* entry;   // int entry(int argc, char** argv): the module's start, its exit code
    const char* what;    // German, for the message when it is missing
    const char* without; // German: what still works without it
};

inline constexpr ModuleKind kWindowsModule{
    "libtorvelin-windows.so", "torvelin_windows_main", "Das Modul der Fenster",
    "Ohne es zeigt das Programm keine Fenster; die Befehle ohne Fenster gehen weiter "
    "(torvelin --help)."};
inline constexpr ModuleKind kWorksheetModule{
    "libtorvelin-worksheet.so", "torvelin_worksheet_main", "Das Modul für das Arbeitsblatt",
    "Ohne es schreibt das Programm kein Arbeitsblatt; die anderen Befehle gehen weiter."};

using ModuleMain = int (*)(int argc, char** argv);

// Where the module is looked for: the installed program takes only the installed module,
// every other copy (the build folder, a portable copy) only the one beside it.
QStringList modulePlaces(const ModuleKind& module);

// The German message of a module that is not where it is looked for.
QString moduleMissingText(const ModuleKind& module);

// Loads the module and runs its start with the program's arguments; a module that is missing
// or cannot be loaded is told in German on standard error and ends the program with kNoModule.
int runModule(const ModuleKind& module, int argc, char** argv);

} // namespace app
