// Tube data no tube can have: one check for the main window, calibration and command line.
#include "bend/TubeLimits.h"

#include "platform/NumberText.h"

namespace bend {

// Reports only the first problem found. Radius and diameter are each checked before they are
// compared, so the comparison works on positive numbers.
std::optional<QString> tubeDataProblem(std::optional<double> radius, std::optional<double> diameter,
                                       std::optional<double> stretch) {
    // Written as a negated comparison so that NaN, for which every comparison is false, is refused
    // along with 0 and negative values.
    if (radius && !(*radius > 0))
        return QStringLiteral("Der Biegeradius muss größer als 0 mm sein (eingetragen: %1 mm).")
            .arg(num::toText(*radius));
    if (diameter && !(*diameter > 0))
        return QStringLiteral("Der Rohrdurchmesser muss größer als 0 mm sein (eingetragen: "
                              "%1 mm).")
            .arg(num::toText(*diameter));
    // Needs both values. A diameter of 30 refuses a radius of 14 but accepts exactly 15.
    if (radius && diameter && *radius < *diameter / 2)
        return QStringLiteral("Der Biegeradius %1 mm ist kleiner als der halbe "
                              "Rohrdurchmesser (%2 mm): so lässt sich kein Rohr biegen.")
            .arg(num::toText(*radius), num::toText(*diameter / 2));
    // Both limits themselves are allowed; NaN is refused here too.
    if (stretch && !(*stretch >= -kStretchLimit && *stretch <= kStretchLimit))
        return QStringLiteral("Die Materialstreckung muss zwischen −%1 % und %1 % liegen "
                              "(eingetragen: %2 %).")
            .arg(num::toText(kStretchLimit), num::toText(*stretch));
    return std::nullopt;
}

// All three texts are checked before any range, so an unreadable stretch is reported ahead of a
// radius of 0.
std::optional<QString> tubeDataProblem(const num::TypedNumber& radius,
                                       const num::TypedNumber& diameter,
                                       const num::TypedNumber& stretch) {
    const std::pair<const char*, const num::TypedNumber*> typed[] = {
        {kRadiusName, &radius}, {kDiameterName, &diameter}, {kStretchName, &stretch}};
    for (const auto& [name, number] : typed)
        if (number->isNotANumber()) return num::notANumberText(QLatin1String(name), number->text());
    return tubeDataProblem(radius.value(), diameter.value(), stretch.value());
}

} // namespace bend
