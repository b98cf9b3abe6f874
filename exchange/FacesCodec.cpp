// The faces of a STEP model as bytes through a pipe and back, every count checked on the way in.
#include "exchange/StepFaces.h"

#include <cmath>
#include <cstring>

namespace exchange {

namespace {

// Doubles per record: two points of three and a radius make 7, five vectors and three numbers make
// 18. The writing and the reading loops must both keep to these sizes.
constexpr size_t kStraightValues = 7; // start, end, radius
constexpr size_t kBendValues = 18;    // centre, normal, start, end, middle, sweep, radii

void put(std::vector<double>& out, const Vec3& v) {
    out.insert(out.end(), v.begin(), v.end());
}
// Moves the caller's pointer on by three and checks no bounds; decodeFaces has matched the total
// length before the first call.
Vec3 take3(const double*& p) {
    const Vec3 v{p[0], p[1], p[2]};
    p += 3;
    return v;
}

// A count sent as a double: whole, not negative, and not more than the bytes can hold.
std::optional<size_t> countOf(double value, size_t most) {
    // The range is tested before the cast, because converting a NaN or an out-of-range double to
    // an integer is undefined.
    if (!std::isfinite(value) || value < 0 || value > static_cast<double>(most) ||
        value != std::floor(value))
        return std::nullopt;
    return static_cast<size_t>(value);
}

} // namespace

// Four leading doubles, then the straights, then the bends: one straight and no bend give 4 + 7 =
// 11 doubles.
std::string encodeFaces(const ModelFaces& faces) {
    std::vector<double> v{faces.readable ? 1.0 : 0.0, static_cast<double>(faces.other),
                          static_cast<double>(faces.straights.size()),
                          static_cast<double>(faces.bends.size())};
    for (const StraightFace& s : faces.straights) {
        put(v, s.start);
        put(v, s.end);
        v.push_back(s.radius);
    }
    for (const BendFace& b : faces.bends) {
        for (const Vec3* p : {&b.centre, &b.normal, &b.start, &b.end, &b.middle})
            put(v, *p);
        v.insert(v.end(), {b.sweep, b.bendRadius, b.tubeRadius});
    }
    return std::string(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(double));
}

std::optional<ModelFaces> decodeFaces(const std::string& bytes) {
    if (bytes.size() % sizeof(double) != 0 || bytes.size() < 4 * sizeof(double))
        return std::nullopt;
    std::vector<double> v(bytes.size() / sizeof(double));
    // Copied rather than cast, since a string's bytes need not be aligned for double.
    std::memcpy(v.data(), bytes.data(), bytes.size());
    const size_t values = v.size() - 4;
    // Other faces send no records, so the byte count cannot bound this number; the limit is only a
    // loose ceiling.
    const auto other = countOf(v[1], values + 1000000);
    const auto straights = countOf(v[2], values / kStraightValues);
    const auto bends = countOf(v[3], values / kBendValues);
    // The records must fill the rest exactly: with 25 values, one straight and one bend fit (7 +
    // 18), while three and one pass their single limits but need 39.
    if (!other || !straights || !bends ||
        *straights * kStraightValues + *bends * kBendValues != values)
        return std::nullopt;
    ModelFaces faces;
    faces.readable = v[0] == 1.0;
    faces.other = static_cast<int>(*other);
    const double* p = v.data() + 4;
    for (size_t i = 0; i < *straights; ++i) {
        StraightFace s;
        s.start = take3(p);
        s.end = take3(p);
        s.radius = *p++;
        faces.straights.push_back(s);
    }
    for (size_t i = 0; i < *bends; ++i) {
        BendFace b;
        // Same order as in encodeFaces; a swap would go unnoticed, as the length still fits.
        for (Vec3* q : {&b.centre, &b.normal, &b.start, &b.end, &b.middle})
            *q = take3(p);
        b.sweep = *p++;
        b.bendRadius = *p++;
        b.tubeRadius = *p++;
        faces.bends.push_back(b);
    }
    return faces;
}

} // namespace exchange
