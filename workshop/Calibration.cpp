// Bend radius and material stretch from one 90-degree test bend: target legs, then correction.
#include "workshop/Calibration.h"

#include "platform/NumberText.h"
#include "platform/Pi.h"

#include <cmath>
#include <optional>

namespace workshop {
namespace {

using Value = std::optional<double>; // empty: not a number, or its step was skipped

Value read(const QString& text) {
    return num::fromText(text);
}

// Tangent length of a 90-degree bend; equals the radius up to the last bit.
Value tangent(double radius) {
    const double t = std::tan(num::kPi * 45 / 180);
    if (t == 0) return std::nullopt;
    return radius / t;
}

double arc(double radius) {
    return num::kPi * (radius * 90) / 180;
}

// The leg beyond the bend: the piece after the mark, less the arc, plus the tangent and half
// the tube. The arc is read back from its text, as the window shows it.
Value farLeg(const CalibrationTexts& t, Value tangentLength) {
    const Value am = read(t.am), sb = read(t.sb), s = read(t.s), d = read(t.d);
    if (!am || !sb || !s || !d) return std::nullopt;
    return (((*am - *sb) - *s) + tangentLength.value_or(0)) + *d / 2;
}

} // namespace

CalibrationTexts calibrationStart(const CalibrationTexts& in) {
    CalibrationTexts out = in;
    const Value r = read(in.r), sb = read(in.sb), d = read(in.d);

    const Value t = r ? tangent(*r) : std::nullopt;
    if (r) out.s = num::toText(arc(*r));
    if (sb && r && d) out.sm1 = num::toText((*sb + *r) + *d / 2);
    if (const Value leg = farLeg(out, t)) out.sm2 = num::toText(num::roundHalfEven(*leg, 1));
    out.im1 = QStringLiteral("0");
    out.im2 = QStringLiteral("0");
    return out;
}

CalibrationResult calibrationCorrect(const CalibrationTexts& in) {
    CalibrationResult result;
    CalibrationTexts& out = result.texts;
    out = in;

    // Leg 1 runs from the piece's start over the bend: any difference to its target is the
    // radius being larger or smaller than assumed.
    Value radius;
    const Value r = read(in.r), sm1 = read(in.sm1), im1 = read(in.im1);
    if (r && sm1 && im1) radius = (*r - *sm1) + *im1;

    const double rho = radius.value_or(0);
    const Value t = tangent(rho);
    out.s = num::toText(arc(rho));

    Value expected;
    if (const Value leg = farLeg(out, t)) expected = num::roundHalfEven(*leg, 0);

    // Whatever leg 2 is longer than expected is the material's stretch.
    double stretch = 0;
    const Value im2 = read(in.im2);
    if (im2 && expected && *expected != 0)
        stretch = num::roundHalfEven(100 * (*im2 / *expected) - 100, 2);

    result.radius = radius ? num::toText(*radius) : QString();
    result.stretch = num::toText(stretch);
    result.message = QStringLiteral("Biegeradius Ist = ") + result.radius +
                     QStringLiteral(" Materialstreckung = ") + result.stretch +
                     QStringLiteral(" %");
    return result;
}

std::optional<bend::SpringbackPoint> testBendSpringback(const QString& measured) {
    const std::optional<double> angle = num::fromText(measured);
    if (!angle || !(*angle > 0) || !(*angle < 180)) return std::nullopt;
    return bend::SpringbackPoint{90, 90 + (90 - *angle)};
}

} // namespace workshop
