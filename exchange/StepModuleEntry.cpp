// The STEP reader module's one entry: the model's faces read through Open CASCADE, as bytes.
#include "exchange/StepFaces.h"
#include "exchange/StepModule.h"

extern "C" __attribute__((visibility("default"))) void
torvelin_read_step_faces(const char* path, exchange::FacesSink sink, void* context) {
    const std::string bytes = exchange::encodeFaces(exchange::readModelFaces(path));
    sink(context, bytes.data(), bytes.size());
}

// The entry's type must match what the program resolves.
static_assert(std::is_same_v<decltype(&torvelin_read_step_faces), exchange::ReadFacesEntry>);
