// One-pixel drawing into a QImage back buffer (Format_RGB32), clipped in floating point.
#pragma once

#include <QImage>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace raster {

// Nearest whole number, halves to even, kept in double so that huge, infinite and NaN
// coordinates pass through unharmed (the same as std::nearbyint in the default rounding mode).
inline double roundPixel(double v) {
    constexpr double kShift = 0x1.8p52; // adding it leaves no fraction bits below 2^51
    if (std::fabs(v) < 0x1p51) return (v + kShift) - kShift;
    return std::nearbyint(v);
}

// Fills the rectangle of pixels x0..x1-1, y0..y1-1 (clipped to the image).
void fillRect(QImage& image, int x0, int y0, int x1, int y1, QRgb color);
// One-pixel outline of that rectangle.
void outlineRect(QImage& image, int x0, int y0, int x1, int y1, QRgb color);
// A one-pixel line between two pixel centres, rounded with roundPixel. Both end pixels are
// drawn, so a line of length 0 is one dot. Coordinates may be huge, infinite or NaN: NaN draws
// nothing, and ends beyond Canvas::kReach are clipped in floating point before anything is
// converted to an integer; the rest is clipped exactly by the integer stage.
void drawLine(QImage& image, double x0, double y0, double x1, double y1, QRgb color);

// The pixels some lines drew over, each with its colour before, in the order they were drawn.
// Put back last first, they leave the image exactly as it was before those lines.
struct SavedPixels {
    std::vector<std::pair<std::ptrdiff_t, QRgb>> under; // byte offset in the image, colour
};

// The inner pixels of the short lines (at most two: both extents within kShortReach),
// as steps from the line's first end, by the line convention (see Raster.cpp). A line with fewer
// inner pixels has the end pixel in their place.
struct ShortSteps {
    signed char x[2], y[2];
};
constexpr int kShortReach = 3;
constexpr int kShortSide = 2 * kShortReach + 1;
using ShortTable = std::array<ShortSteps, kShortSide * kShortSide>;
constexpr int shortIndex(int dx, int dy) { // the place of the line with extents dx, dy
    return (dy + kShortReach) * kShortSide + dx + kShortReach;
}

constexpr ShortTable shortLineSteps() {
    ShortTable table{};
    for (int dy = -kShortReach; dy <= kShortReach; ++dy)
        for (int dx = -kShortReach; dx <= kShortReach; ++dx) {
            const bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
            const int major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
            const bool reverse = major < 0; // start at the smaller major coordinate
            const int d = reverse ? -major : major;
            const int rise = reverse ? -minor : minor; // minor extent seen from the start
            const int a = rise < 0 ? -rise : rise, sign = rise < 0 ? -1 : 1;
            const int startX = reverse ? dx : 0, startY = reverse ? dy : 0;
            ShortSteps& steps = table[shortIndex(dx, dy)];
            for (int t = 1; t <= 2; ++t) {
                int x = dx, y = dy;
                if (t < d) {
                    const int k = (2 * a * t + d) / (2 * d); // a half rounds away from the start
                    x = xMajor ? startX + t : startX + sign * k;
                    y = xMajor ? startY + sign * k : startY + t;
                }
                steps.x[t - 1] = static_cast<signed char>(x);
                steps.y[t - 1] = static_cast<signed char>(y);
            }
        }
    return table;
}

// A 32-bit image opened once for many lines (a frame draws tens of thousands): the scanlines
// are looked up when it is made. Nothing else may resize or share the image meanwhile.
class Canvas {
  public:
    // Largest |coordinate| that segment() takes; its integer arithmetic stays exact below it.
    static constexpr int kReach = 1 << 24;

    // An image that is null or not 32-bit draws nothing. With `saving`, every pixel drawn is
    // noted there with its colour before (for a few lines drawn over a picture and taken away
    // again; the many lines of a model are drawn without).
    explicit Canvas(QImage& image, SavedPixels* saving = nullptr);
    // Puts the pixels noted in `saved` back, last first, and empties it. The image must be the
    // one they were drawn on, unchanged since but for those lines.
    void restore(SavedPixels& saved);
    // As drawLine.
    void line(double x0, double y0, double x1, double y1, QRgb color);
    // The same line for whole-number ends with |coordinate| <= kReach (checked by the caller).
    // Inline, with the shortest lines looked up and a plain Bresenham for the others when both
    // ends are inside: a frame's lines are mostly a pixel or two long, so the cost of a call
    // matters more than that of a pixel.
    Q_ALWAYS_INLINE void segment(int x0, int y0, int x1, int y1, QRgb color) {
        if (m_saving)
            savingSegment(x0, y0, x1, y1, color);
        else
            segmentWith(x0, y0, x1, y1, color, Writer{m_bits, color});
    }
    // segment() when both ends lie inside the image (any int ends; an end outside is all that is
    // looked at), and true; false, drawing nothing, otherwise. For a loop over many lines that
    // mostly lie inside: the few others can then be told apart after this one test.
    Q_ALWAYS_INLINE bool segmentIfInside(int x0, int y0, int x1, int y1, QRgb color) {
        if (!m_saving) return plainSegmentIfInside(x0, y0, x1, y1, color);
        if (!(inside(x0, m_w) && inside(x1, m_w) && inside(y0, m_h) && inside(y1, m_h)))
            return false;
        savingSegment(x0, y0, x1, y1, color);
        return true;
    }
    // segmentIfInside() for a canvas that notes nothing (saving() false). Drawn through a copy of
    // the canvas that nothing else reaches, the loop keeps the canvas's fields in registers.
    Q_ALWAYS_INLINE bool plainSegmentIfInside(int x0, int y0, int x1, int y1, QRgb color) {
        if (!(inside(x0, m_w) && inside(x1, m_w) && inside(y0, m_h) && inside(y1, m_h)))
            return false;
        insideBoth(x0, y0, x1, y1, Writer{m_bits, color});
        return true;
    }
    bool saving() const { return m_saving != nullptr; }
    // segment() for ends that do not both lie inside the image (segmentIfInside() said false).
    Q_ALWAYS_INLINE void segmentNotInside(int x0, int y0, int x1, int y1, QRgb color) {
        if (m_bits && !((x0 < 0 && x1 < 0) || (x0 >= m_w && x1 >= m_w) || (y0 < 0 && y1 < 0) ||
                        (y0 >= m_h && y1 >= m_h))) // wholly beside the image: nothing to do
            clippedSegment(x0, y0, x1, y1, color);
    }

  private:
    static bool inside(int v, int size) { return static_cast<unsigned>(v) < unsigned(size); }
    struct Writer { // puts every pixel in one colour
        uchar* bits;
        QRgb color;
        void operator()(std::ptrdiff_t offset) const {
            *reinterpret_cast<QRgb*>(bits + offset) = color;
        }
    };

    // segment() with `put` writing each pixel inside the image (given its byte offset).
    // Always inline: a frame draws tens of thousands of lines, each a few pixels long, and the
    // compiler's own judgement keeps the line in a call of its own once its caller grows.
    template <typename Put>
    Q_ALWAYS_INLINE void segmentWith(int x0, int y0, int x1, int y1, QRgb color, Put put) {
        if (inside(x0, m_w) && inside(x1, m_w) && inside(y0, m_h) && inside(y1, m_h))
            insideBoth(x0, y0, x1, y1, put);
        else
            segmentNotInside(x0, y0, x1, y1, color);
    }
    // Both ends inside: short lines from the table, the others stepped.
    template <typename Put>
    Q_ALWAYS_INLINE void insideBoth(int x0, int y0, int x1, int y1, Put put) {
        const int dx = x1 - x0, dy = y1 - y0;
        const auto small = [](int v) {
            return static_cast<unsigned>(v + kShortReach) < kShortSide;
        };
        if (small(dx) && small(dy))
            shortSegment(x0, y0, dx, dy, put);
        else
            insideSegment(x0, y0, x1, y1, put);
    }
    template <typename Put>
    Q_ALWAYS_INLINE void insideSegment(int x0, int y0, int x1, int y1, Put put);
    template <typename Put>
    Q_ALWAYS_INLINE void shortSegment(int x0, int y0, int dx, int dy, Put put);
    void clippedSegment(std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by,
                        QRgb color);
    void savingSegment(int x0, int y0, int x1, int y1, QRgb color);

    SavedPixels* m_saving = nullptr;
    uchar* m_bits = nullptr;
    std::ptrdiff_t m_bpl = 0; // bytes per line
    int m_w = 0, m_h = 0;
    // shortLineSteps() as byte offsets in this image: {end, inner pixel 1, inner pixel 2}.
    std::array<std::array<std::ptrdiff_t, 3>, kShortSide * kShortSide> m_short{};
};

// A line of at most two inner pixels, both ends inside the image: its pixels looked up. Most
// lines of a frame are this short, and the lookup costs a fraction of setting up the stepping.
template <typename Put>
Q_ALWAYS_INLINE void Canvas::shortSegment(int x0, int y0, int dx, int dy, Put put) {
    const std::ptrdiff_t p0 = y0 * m_bpl + std::ptrdiff_t(x0) * 4;
    const auto& steps = m_short[shortIndex(dx, dy)];
    put(p0);
    put(p0 + steps[0]);
    put(p0 + steps[1]);
    put(p0 + steps[2]);
}

// Bresenham between two pixels inside the image, without a check per pixel (any length; the
// segments drawn here are the longer ones). The lines of a frame point every way, so branches
// on direction and carry would mispredict often; masks (all ones or zero) choose instead.
template <typename Put>
Q_ALWAYS_INLINE void Canvas::insideSegment(int x0, int y0, int x1, int y1, Put put) {
    using Offset = std::ptrdiff_t;
    const auto pick = [](Offset mask, Offset yes, Offset no) { return no ^ ((yes ^ no) & mask); };
    int dx = x1 - x0, dy = y1 - y0;
    const Offset xMajor = -Offset(std::abs(dx) >= std::abs(dy));
    const int reverse = int(pick(xMajor, dx, dy)) >> 31; // start at the smaller major coordinate
    const Offset p0 = y0 * m_bpl + Offset(x0) * 4, p1 = y1 * m_bpl + Offset(x1) * 4;
    const Offset start = pick(reverse, p1, p0), end = pick(reverse, p0, p1);
    dx = (dx ^ reverse) - reverse;
    dy = (dy ^ reverse) - reverse;
    const int d = int(pick(xMajor, dx, dy));     // steps along the major axis, >= 0
    const int minor = int(pick(xMajor, dy, dx)); // signed minor extent, |minor| <= d
    const int a2 = 2 * std::abs(minor);
    const Offset majorStride = pick(xMajor, 4, m_bpl);
    const Offset minorSign = minor >> 31;
    const Offset minorStep = (pick(xMajor, m_bpl, 4) ^ minorSign) - minorSign;
    Offset offset = start;
    // 2d - 1 less (2d times the fraction of the minor offset, plus d to round to nearest): it
    // drops below 0 just where the minor coordinate moves on, so its sign is the mask for that.
    int rest = d - 1;
    put(start);
    put(end);
    for (int n = d - 2; n >= 0; --n) { // the inner pixels 1..d-1
        rest -= a2;
        const Offset carry = rest >> 31;
        rest += 2 * d & int(carry);
        offset += majorStride + (minorStep & carry);
        put(offset);
    }
}

} // namespace raster
