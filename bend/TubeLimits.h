// Tube data no tube can have, told in German before anything is computed from them.
#pragma once

#include "platform/NumberText.h"

#include <QString>
#include <optional>

namespace bend {

// The stretch a material may show, in percent, either way.
inline constexpr double kStretchLimit = 50;

// The names the tube data go by in every message, as the tab "&Rohrdaten" labels them.
inline constexpr const char* kRadiusName = "Biegeradius";
inline constexpr const char* kDiameterName = "Rohrdurchmesser";
inline constexpr const char* kStretchName = "Materialstreckung";

// Why no tube can be bent with these data, or nothing: a bend radius or a diameter not above
// 0 mm, a radius below half the diameter (the inner wall would have to fold through itself),
// a stretch below -50 % or above 50 %. A value not given is not judged: an empty field
// keeps its meaning.
std::optional<QString> tubeDataProblem(std::optional<double> radius, std::optional<double> diameter,
                                       std::optional<double> stretch);

// The same for the tube data as typed: a text that is no number is named first.
std::optional<QString> tubeDataProblem(const num::TypedNumber& radius,
                                       const num::TypedNumber& diameter,
                                       const num::TypedNumber& stretch);

} // namespace bend
