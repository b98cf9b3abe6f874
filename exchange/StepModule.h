// The STEP reader as a module loaded at run time: a program that never reads a STEP model never
// loads the CAD library, and one installed without the module still starts.
#pragma once

#include <QString>

#include <cstddef>

namespace exchange {

// What the module gives: the faces of the model at `path`, as encodeFaces() bytes, handed to
// `sink` (possibly in several pieces). Plain C across the module's edge.
using FacesSink = void (*)(void* context, const char* bytes, size_t size);
using ReadFacesEntry = void (*)(const char* path, FacesSink sink, void* context);
inline constexpr const char* kStepModuleEntry = "torvelin_read_step_faces";
inline constexpr const char* kStepModuleFile = "libtorvelin-step.so";

struct StepModule {
    ReadFacesEntry read = nullptr; // null: no usable module, see `problem`
    QString problem;               // German, names the places looked at
};

// Loads the module on the first call and keeps it; later calls give the same answer. Looked
// for: the file TORVELIN_STEP_MODULE names, else beside the program, in the build folder, and
// where the package installs it.
const StepModule& stepModule();

} // namespace exchange
