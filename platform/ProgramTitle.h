// The program's name: the title of its messages and the creator of the files it writes.
#pragma once

#include <QLatin1StringView>

inline constexpr QLatin1StringView kProgramTitle{"Torvelin"};
