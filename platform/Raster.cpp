// One-pixel raster drawing into the back buffer.
#include "platform/Raster.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace raster {
namespace {

using i64 = std::int64_t;

bool drawable(const QImage& image) {
    return !image.isNull() && image.depth() == 32;
}

i64 ceilDiv(i64 n, i64 d) { // d > 0
    const i64 q = n / d;
    return (n % d != 0 && n > 0) ? q + 1 : q;
}

constexpr double kQuarter = 0.25; // scale of the clip arithmetic: exact, and no sum overflows

// Both ends far (beyond any anchor with useful precision): the segment becomes the part of its
// line v = m u + c (u the major axis, |m| <= 1) that spans the box along u. The intercept form
// keeps a line through the image exact where a parameter along a 1e300-long segment would not.
bool shortenFarSegment(double& x0, double& y0, double& x1, double& y1, double xlo, double ylo,
                       double xhi, double yhi) {
    const double dx = x1 * kQuarter - x0 * kQuarter, dy = y1 * kQuarter - y0 * kQuarter;
    if (dx == 0 && dy == 0) return false; // a far dot
    const bool xMajor = std::fabs(dx) >= std::fabs(dy);
    const double u0 = xMajor ? x0 : y0, u1 = xMajor ? x1 : y1, v0 = xMajor ? y0 : x0;
    const double m = xMajor ? dy / dx : dx / dy;
    const double c4 = v0 * kQuarter - m * (u0 * kQuarter); // a quarter of the intercept
    if (!(std::fabs(c4) <= 0x1p900)) return false;         // passes nowhere near the image
    const double c = c4 / kQuarter;
    const double lo = std::max(xMajor ? xlo : ylo, std::min(u0, u1));
    const double hi = std::min(xMajor ? xhi : yhi, std::max(u0, u1));
    if (lo > hi) return false;
    const double va = m * lo + c, vb = m * hi + c;
    x0 = xMajor ? lo : va;
    y0 = xMajor ? va : lo;
    x1 = xMajor ? hi : vb;
    y1 = xMajor ? vb : hi;
    return true;
}

// Liang-Barsky clip of a segment with arbitrary finite or infinite ends (infinity counts as
// the largest double) to the box [xlo, xhi] x [ylo, yhi]. The parameter runs from the end
// nearer the image, so a far end (1e300) costs no precision where the line is visible.
bool clipToBox(double& x0, double& y0, double& x1, double& y1, double xlo, double ylo, double xhi,
               double yhi) {
    constexpr double kMax = std::numeric_limits<double>::max();
    for (double* v : {&x0, &y0, &x1, &y1})
        *v = std::clamp(*v, -kMax, kMax);
    const auto reach = [](double x, double y) { return std::max(std::fabs(x), std::fabs(y)); };
    if (std::min(reach(x0, y0), reach(x1, y1)) > 0x1p40 &&
        !shortenFarSegment(x0, y0, x1, y1, xlo, ylo, xhi, yhi))
        return false;
    if (reach(x1, y1) < reach(x0, y0)) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const double q = kQuarter;
    const double sx = x0 * q, sy = y0 * q;
    const double dx = x1 * q - sx, dy = y1 * q - sy;
    double t0 = 0, t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double r[4] = {sx - xlo * q, xhi * q - sx, sy - ylo * q, yhi * q - sy};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (r[i] < 0) return false; // parallel to this edge and outside it
            continue;
        }
        const double t = r[i] / p[i];
        if (p[i] < 0) {
            if (t > t1) return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0) return false;
            t1 = std::min(t1, t);
        }
    }
    x0 = (sx + t0 * dx) / q;
    y0 = (sy + t0 * dy) / q;
    x1 = (sx + t1 * dx) / q;
    y1 = (sy + t1 * dy) / q;
    return true;
}

// A frame fills half a megabyte or more of background; four pixels a store rather than one,
// and sixteen a round of the loop.
void fillRow(QRgb* row, int count, QRgb color) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i four = _mm_set1_epi32(static_cast<int>(color));
    const auto put = [&](int at) { _mm_storeu_si128(reinterpret_cast<__m128i*>(row + at), four); };
    for (; i + 16 <= count; i += 16) {
        put(i);
        put(i + 4);
        put(i + 8);
        put(i + 12);
    }
    for (; i + 4 <= count; i += 4)
        put(i);
#endif
    for (; i < count; ++i)
        row[i] = color;
}

bool withinReach(double v) {
    return std::fabs(v) <= Canvas::kReach;
} // false for NaN

} // namespace

// Line convention, the same for every path below: both end pixels are drawn, so a line of
// length 0 is one dot (each line is drawn on its own, and a left-out last pixel would leave
// a gap at every free end). The line steps along its major axis (x when both extents are
// equal) from the end with the smaller major coordinate; the minor coordinate is the exact one
// rounded to the nearest pixel, a half rounding away from that end. So a line and its reverse
// cover the same pixels, and the pixels a line shows do not depend on how much of it is visible.

Canvas::Canvas(QImage& image, SavedPixels* saving) : m_saving(saving) {
    if (!drawable(image)) return;
    m_bits = image.bits();
    m_bpl = static_cast<std::ptrdiff_t>(image.bytesPerLine());
    m_w = image.width();
    m_h = image.height();
    static constexpr ShortTable kSteps = shortLineSteps();
    for (int dy = -kShortReach; dy <= kShortReach; ++dy)
        for (int dx = -kShortReach; dx <= kShortReach; ++dx) {
            const int i = shortIndex(dx, dy);
            const auto offset = [this](int x, int y) { return y * m_bpl + std::ptrdiff_t(x) * 4; };
            m_short[i] = {offset(dx, dy), offset(kSteps[i].x[0], kSteps[i].y[0]),
                          offset(kSteps[i].x[1], kSteps[i].y[1])};
        }
}

// The general case of segment: ends anywhere within kReach; only the pixels inside the image
// are visited, found exactly with integer arithmetic (all products stay below 2^53).
void Canvas::clippedSegment(i64 ax, i64 ay, i64 bx, i64 by, QRgb color) {
    if (ax == bx && ay == by) return; // a dot outside the image
    const bool xMajor = std::llabs(bx - ax) >= std::llabs(by - ay);
    i64 ma = xMajor ? ax : ay, mb = xMajor ? bx : by; // major coordinates of the ends
    i64 na = xMajor ? ay : ax, nb = xMajor ? by : bx; // minor coordinates of the ends
    if (mb < ma) {
        std::swap(ma, mb);
        std::swap(na, nb);
    }
    const i64 majorSize = xMajor ? m_w : m_h;
    const i64 minorSize = xMajor ? m_h : m_w;
    const i64 d = mb - ma;              // > 0: steps along the major axis
    const i64 sign = nb >= na ? 1 : -1; // direction of the minor axis
    const i64 a = (nb - na) * sign;     // 0..d: minor extent
    // Step t (0..d) lands on major ma + t, minor na + sign * k(t), k(t) = floor((2at + d) / 2d).
    i64 tlo = std::max<i64>(0, -ma);
    i64 thi = std::min<i64>(d, majorSize - 1 - ma);
    const i64 klo = sign > 0 ? -na : na - (minorSize - 1); // the k that stay in the image
    const i64 khi = sign > 0 ? minorSize - 1 - na : na;
    if (klo > a || khi < 0) return;
    if (klo > 0) tlo = std::max(tlo, ceilDiv(2 * d * klo - d, 2 * a));           // k(t) >= klo
    if (khi < a) thi = std::min(thi, ceilDiv(2 * d * (khi + 1) - d, 2 * a) - 1); // k(t) <= khi
    if (tlo > thi) return;

    const i64 num = 2 * a * tlo + d;
    const i64 k = num / (2 * d);
    i64 rest = num - k * 2 * d; // 0 .. 2d-1
    const i64 major = ma + tlo, minor = na + sign * k;
    const i64 x = xMajor ? major : minor, y = xMajor ? minor : major;
    const std::ptrdiff_t majorStride = xMajor ? 4 : m_bpl;
    const std::ptrdiff_t minorStep = sign * (xMajor ? m_bpl : 4);
    std::ptrdiff_t offset = y * m_bpl + x * 4;
    for (i64 n = thi - tlo; n >= 0; --n) {
        QRgb& pixel = *reinterpret_cast<QRgb*>(m_bits + offset);
        if (m_saving) m_saving->under.emplace_back(offset, pixel);
        pixel = color;
        offset += majorStride;
        rest += 2 * a;
        if (rest >= 2 * d) {
            rest -= 2 * d;
            offset += minorStep;
        }
    }
}

// segment() for a canvas that notes what it draws over: the same pixels, each noted first.
void Canvas::savingSegment(int x0, int y0, int x1, int y1, QRgb color) {
    segmentWith(x0, y0, x1, y1, color, [this, color](std::ptrdiff_t offset) {
        QRgb& pixel = *reinterpret_cast<QRgb*>(m_bits + offset);
        m_saving->under.emplace_back(offset, pixel);
        pixel = color;
    });
}

void Canvas::restore(SavedPixels& saved) {
    if (m_bits)
        for (auto it = saved.under.rbegin(); it != saved.under.rend(); ++it)
            *reinterpret_cast<QRgb*>(m_bits + it->first) = it->second;
    saved.under.clear();
}

void Canvas::line(double x0, double y0, double x1, double y1, QRgb color) {
    if (std::isnan(x0) || std::isnan(y0) || std::isnan(x1) || std::isnan(y1)) return;
    if (!m_bits) return;
    x0 = roundPixel(x0);
    y0 = roundPixel(y0);
    x1 = roundPixel(x1);
    y1 = roundPixel(y1);
    if (withinReach(x0) && withinReach(y0) && withinReach(x1) && withinReach(y1)) {
        // Bounded whole numbers: the integer stage clips them exactly.
        segment(int(x0), int(y0), int(x1), int(y1), color);
        return;
    }
    // A far end: clip in floating point to a box reaching kMargin beyond the image, then let
    // the integer stage draw what is left. The margin keeps rounding the new ends from
    // bending the visible part (a 45 degree line to (1e300, 1e300) stays exactly diagonal).
    constexpr double kMargin = 0x1p20;
    const double right = std::min<double>(m_w - 1 + kMargin, kReach);
    const double bottom = std::min<double>(m_h - 1 + kMargin, kReach);
    if (!clipToBox(x0, y0, x1, y1, -kMargin, -kMargin, right, bottom)) return;
    // Both ends far means the clipped points carry the far ends' rounding error; keep them
    // on the box whatever it is.
    const auto fit = [](double v, double hi) {
        return int(std::clamp(roundPixel(v), -kMargin, hi));
    };
    segment(fit(x0, right), fit(y0, bottom), fit(x1, right), fit(y1, bottom), color);
}

void fillRect(QImage& image, int x0, int y0, int x1, int y1, QRgb color) {
    if (!drawable(image)) return;
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, image.width());
    y1 = std::min(y1, image.height());
    if (x0 >= x1) return;
    uchar* bits = image.bits();
    const std::ptrdiff_t bpl = image.bytesPerLine();
    for (int y = y0; y < y1; ++y)
        fillRow(reinterpret_cast<QRgb*>(bits + y * bpl) + x0, x1 - x0, color);
}

void outlineRect(QImage& image, int x0, int y0, int x1, int y1, QRgb color) {
    if (!drawable(image) || x0 >= x1 || y0 >= y1) return;
    // Edges beyond the image are moved to just outside it, where they stay invisible.
    const int left = std::clamp(x0, -1, image.width()),
              right = std::clamp(x1 - 1, -1, image.width());
    const int top = std::clamp(y0, -1, image.height()),
              bottom = std::clamp(y1 - 1, -1, image.height());
    Canvas canvas(image);
    canvas.segment(left, top, right, top, color);
    canvas.segment(left, bottom, right, bottom, color);
    canvas.segment(left, top, left, bottom, color);
    canvas.segment(right, top, right, bottom, color);
}

void drawLine(QImage& image, double x0, double y0, double x1, double y1, QRgb color) {
    Canvas(image).line(x0, y0, x1, y1, color);
}

} // namespace raster
