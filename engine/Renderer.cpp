// Perspective projection and drawing of one frame into the back buffer.
#include "engine/Renderer.h"

#include "platform/NumberText.h"
#include "platform/Raster.h"

#include <QRect>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace engine {
namespace {

// How far before the eye a point must lie to be projected: a model point at or behind one
// unit before it stays at (0, 0); an overlay point is projected wherever it lies before it.
constexpr double kModelNear = 1.0;
constexpr double kOverlayNear = 0.0;

// The perspective of a world point: x and y on the picture when it lies more than `nearest`
// before the eye (false, and x and y untouched, otherwise). x and y may be the point's own.
inline bool perspective(const Vertex& w, const std::array<double, 3>& eye, double nearest,
                        double& x, double& y) {
    const double dx = w.x - eye[0];
    const double dy = w.y - eye[1];
    const double dz = w.z - eye[2];
    if (!(dz > nearest)) return false;
    y = kFocal / dz * dy;
    x = kFocal / dz * dx;
    return true;
}

inline Vertex projectPoint(const Vertex& w, const std::array<double, 3>& eye) {
    Vertex out;
    perspective(w, eye, kModelNear, out.x, out.y);
    return out;
}

// A frame draws tens of thousands of lines over far fewer points, so each point's pixel is
// rounded once: scale * coordinate + centre_offset to the nearest whole number, in double
// (halves to even). A pixel that is NaN or beyond the integer reach is marked kFar, and its
// lines take the floating-point way, so nothing huge or NaN is ever made an int.
using Pixel = ScreenPos;
constexpr int kFar = std::numeric_limits<int>::min();

inline double pixel(double scale, double v, double offset) {
    return raster::roundPixel(scale * v + offset);
}

inline Pixel pixelOf(const Vertex& sp, double scale, double offset) {
    const double x = pixel(scale, sp.x, offset), y = pixel(scale, sp.y, offset);
    constexpr double reach = raster::Canvas::kReach;
    if (std::fabs(x) <= reach && std::fabs(y) <= reach) return Pixel{int(x), int(y)};
    return Pixel{kFar, 0};
}

// transform_vertex for a whole array, two rows at a time: lane r of each pair computes
// ((m[r][0]x + m[r][1]y) + m[r][2]z) + m[r][3]w exactly as transform_vertex does, so the
// results are the same to the last bit; the eight column pairs stay in registers.
class PairTransform {
  public:
#if defined(__GNUC__)
    using Pair = double __attribute__((vector_size(16)));
#else
    struct Pair {
        double v[2];
        Pair operator*(double s) const { return {{v[0] * s, v[1] * s}}; }
        Pair operator+(const Pair& o) const { return {{v[0] + o.v[0], v[1] + o.v[1]}}; }
        double operator[](int i) const { return v[i]; }
    };
#endif
    explicit PairTransform(const Matrix& m) {
        for (int c = 0; c < 4; ++c) {
            top_[c] = Pair{m[0][c], m[1][c]};
            bottom_[c] = Pair{m[2][c], m[3][c]};
        }
    }
    Vertex operator()(const Vertex& v) const {
        const Pair xy = top_[0] * v.x + top_[1] * v.y + top_[2] * v.z + top_[3] * v.w;
        const Pair zw = bottom_[0] * v.x + bottom_[1] * v.y + bottom_[2] * v.z + bottom_[3] * v.w;
        return Vertex{xy[0], xy[1], zw[0], zw[1]};
    }

  private:
    Pair top_[4], bottom_[4];
};

#if defined(__x86_64__) && defined(__GNUC__)
#define TORVELIN_AVX2_PROJECTION 1
// projectModel's loop for points first..last (all present), four points at a time in AVX2
// registers, with the very operations of the loop below in the same order: the turn summed left
// to right, 500 / dz times dx and dy where dz > 1 (else 0), each pixel rounded to nearest, halves
// to even, and kFar beyond kReach or NaN. Without FMA nothing is fused, so every result is the
// same to the last bit. Returns the first point not done (the last few are left to the loop).
// Moved: the points are taken as they are, not turned (a model the builder has moved itself).
template <bool Moved>
__attribute__((target("avx2"))) int
projectFourAtATime(const Matrix& m, const std::array<double, 3>& eye, const Vertex* object,
                   Vertex* world, Vertex* screen, Pixel* pixels, int first, int last, double scale,
                   double offset) {
    __m256d row[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            row[r][c] = _mm256_set1_pd(m[r][c]);
    const __m256d eyeX = _mm256_set1_pd(eye[0]), eyeY = _mm256_set1_pd(eye[1]),
                  eyeZ = _mm256_set1_pd(eye[2]);
    const __m256d focal = _mm256_set1_pd(kFocal), nearest = _mm256_set1_pd(kModelNear);
    const __m256d scaleV = _mm256_set1_pd(scale), offsetV = _mm256_set1_pd(offset);
    const __m256d reach = _mm256_set1_pd(raster::Canvas::kReach);
    const __m256d signBit = _mm256_set1_pd(-0.0);
    const __m256i far = _mm256_set1_epi64x(static_cast<std::uint32_t>(kFar)); // {kFar, 0}
    const __m256d zero = _mm256_setzero_pd();
    int i = first;
    for (; i + 3 <= last; i += 4) {
        // Four points, transposed into their x, y, z and w.
        const __m256d p0 = _mm256_loadu_pd(&object[i].x), p1 = _mm256_loadu_pd(&object[i + 1].x),
                      p2 = _mm256_loadu_pd(&object[i + 2].x),
                      p3 = _mm256_loadu_pd(&object[i + 3].x);
        const __m256d a = _mm256_unpacklo_pd(p0, p1), b = _mm256_unpackhi_pd(p0, p1);
        const __m256d c = _mm256_unpacklo_pd(p2, p3), d = _mm256_unpackhi_pd(p2, p3);
        const __m256d x = _mm256_permute2f128_pd(a, c, 0x20),
                      z = _mm256_permute2f128_pd(a, c, 0x31);
        const __m256d y = _mm256_permute2f128_pd(b, d, 0x20),
                      w = _mm256_permute2f128_pd(b, d, 0x31);
        __m256d turned[4] = {x, y, z, w};
        // Unrolled, the four rows stay in registers; as a loop they went through memory.
#pragma GCC unroll 4
        for (int r = 0; r < 4 && !Moved; ++r)
            turned[r] = _mm256_add_pd(_mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(row[r][0], x),
                                                                  _mm256_mul_pd(row[r][1], y)),
                                                    _mm256_mul_pd(row[r][2], z)),
                                      _mm256_mul_pd(row[r][3], w));
        // Back to four points.
        const __m256d xy02 = _mm256_unpacklo_pd(turned[0], turned[1]),
                      xy13 = _mm256_unpackhi_pd(turned[0], turned[1]);
        const __m256d zw02 = _mm256_unpacklo_pd(turned[2], turned[3]),
                      zw13 = _mm256_unpackhi_pd(turned[2], turned[3]);
        _mm256_storeu_pd(&world[i].x, _mm256_permute2f128_pd(xy02, zw02, 0x20));
        _mm256_storeu_pd(&world[i + 1].x, _mm256_permute2f128_pd(xy13, zw13, 0x20));
        _mm256_storeu_pd(&world[i + 2].x, _mm256_permute2f128_pd(xy02, zw02, 0x31));
        _mm256_storeu_pd(&world[i + 3].x, _mm256_permute2f128_pd(xy13, zw13, 0x31));

        const __m256d dz = _mm256_sub_pd(turned[2], eyeZ);
        const __m256d before = _mm256_cmp_pd(dz, nearest, _CMP_GT_OQ); // false for NaN
        const __m256d ratio = _mm256_div_pd(focal, dz);
        const __m256d sx =
            _mm256_and_pd(_mm256_mul_pd(ratio, _mm256_sub_pd(turned[0], eyeX)), before);
        const __m256d sy =
            _mm256_and_pd(_mm256_mul_pd(ratio, _mm256_sub_pd(turned[1], eyeY)), before);
        const __m256d sxy02 = _mm256_unpacklo_pd(sx, sy), sxy13 = _mm256_unpackhi_pd(sx, sy);
        _mm256_storeu_pd(&screen[i].x, _mm256_permute2f128_pd(sxy02, zero, 0x20));
        _mm256_storeu_pd(&screen[i + 1].x, _mm256_permute2f128_pd(sxy13, zero, 0x20));
        _mm256_storeu_pd(&screen[i + 2].x, _mm256_permute2f128_pd(sxy02, zero, 0x31));
        _mm256_storeu_pd(&screen[i + 3].x, _mm256_permute2f128_pd(sxy13, zero, 0x31));
        if (!pixels) continue;

        constexpr int kNearest = _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC;
        const __m256d px =
            _mm256_round_pd(_mm256_add_pd(_mm256_mul_pd(scaleV, sx), offsetV), kNearest);
        const __m256d py =
            _mm256_round_pd(_mm256_add_pd(_mm256_mul_pd(scaleV, sy), offsetV), kNearest);
        const __m256d inReach =
            _mm256_and_pd(_mm256_cmp_pd(_mm256_andnot_pd(signBit, px), reach, _CMP_LE_OQ),
                          _mm256_cmp_pd(_mm256_andnot_pd(signBit, py), reach, _CMP_LE_OQ));
        const __m128i ix = _mm256_cvtpd_epi32(px), iy = _mm256_cvtpd_epi32(py);
        const __m256i both =
            _mm256_set_m128i(_mm_unpackhi_epi32(ix, iy), _mm_unpacklo_epi32(ix, iy));
        const __m256d chosen =
            _mm256_blendv_pd(_mm256_castsi256_pd(far), _mm256_castsi256_pd(both), inReach);
        _mm256_storeu_pd(reinterpret_cast<double*>(pixels + i), chosen);
    }
    return i;
}

bool avx2Present() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}

// lineArea's bounds of the first pixels, four pixels at a time (the x in the even lanes, the y in
// the odd ones); taken into left..bottom. Returns the first pixel not done.
__attribute__((target("avx2"))) std::size_t boundsFourAtATime(const Pixel* pixels,
                                                              std::size_t count, int& left,
                                                              int& top, int& right, int& bottom) {
    static_assert(sizeof(Pixel) == 2 * sizeof(int));
    __m256i low = _mm256_set1_epi32(std::numeric_limits<int>::max());
    __m256i high = _mm256_set1_epi32(std::numeric_limits<int>::min());
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m256i four = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + i));
        low = _mm256_min_epi32(low, four);
        high = _mm256_max_epi32(high, four);
    }
    alignas(32) int lows[8], highs[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lows), low);
    _mm256_store_si256(reinterpret_cast<__m256i*>(highs), high);
    for (int k = 0; k < 8; k += 2) {
        left = std::min(left, lows[k]);
        top = std::min(top, lows[k + 1]);
        right = std::max(right, highs[k]);
        bottom = std::max(bottom, highs[k + 1]);
    }
    return i;
}
#endif

// projectModel for the points first..last.
void projectRange(EngineState& s, Pixel* pixels, int first, int last) {
    const int present = pointsPresent(s);
    const double scale = s.view.view_scale, offset = s.view.centre_offset;
    const PairTransform turn(s.view.view_matrix);
    const std::array<double, 3> eye = s.view.camera_pos;
    const Vertex* object = s.scene.object_points.data();
    Vertex* world = s.frame.world_points.data();
    Vertex* screen = s.frame.screen_points.data();
    const bool moved = s.view.model_moved;
    int i = first;
#ifdef TORVELIN_AVX2_PROJECTION
    if (avx2Present())
        i = (moved ? projectFourAtATime<true>
                   : projectFourAtATime<false>)(s.view.view_matrix, eye, object, world, screen,
                                                pixels, first, std::min(last, present), scale,
                                                offset);
#endif
    for (; i <= last; ++i) {
        Vertex out;
        if (i <= present) {
            world[i] = moved ? object[i] : turn(object[i]);
            out = projectPoint(world[i], eye);
        }
        screen[i] = out;
        if (pixels) pixels[i] = pixelOf(out, scale, offset);
    }
}

// The model through view_matrix and the perspective in one pass over the points, and with `pixels`
// each point's pixel too: a big scene is then read from memory once per frame instead of three
// times.
void projectModel(EngineState& s, std::vector<Pixel>* pixels) {
    const int n = std::max(s.scene.num_points, 0);
    s.frame.screen_points.resize(static_cast<std::size_t>(n) + 1);
    s.frame.screen_points[0] = Vertex{};
    Pixel* px = nullptr;
    if (pixels) {
        pixels->resize(static_cast<std::size_t>(n) + 1);
        (*pixels)[0] = pixelOf(Vertex{}, s.view.view_scale, s.view.centre_offset);
        px = pixels->data();
    }
    projectRange(s, px, 1, n);
}

// World points of an overlay: in object mode the model coordinates serve as screen offsets
// as they are; otherwise turned by view_matrix and projected wherever dz > 0.
void placeOverlay(const EngineState& s, const std::array<Vertex, kOverlaySlots>& model,
                  std::array<Vertex, kOverlaySlots>& world) {
    if (s.view.object_mode) {
        std::copy(model.begin() + 1, model.end(), world.begin() + 1);
        return;
    }
    for (int i = 1; i < kOverlaySlots; ++i)
        world[i] = transform_vertex(model[i], s.view.view_matrix);
    for (int i = 1; i < kOverlaySlots; ++i) // z and w stay as turned
        perspective(world[i], s.view.camera_pos, kOverlayNear, world[i].x, world[i].y);
}

void placeOverlays(EngineState& s) {
    placeOverlay(s, s.overlays.axis_points, s.overlays.axis_world_points);
    if (s.view.show_machine)
        placeOverlay(s, s.overlays.machine_points, s.overlays.machine_world_points);
}

void drawBetween(raster::Canvas& canvas, const Vertex& a, const Vertex& b, double scale,
                 double offset, QRgb pen) {
    canvas.line(pixel(scale, a.x, offset), pixel(scale, a.y, offset), pixel(scale, b.x, offset),
                pixel(scale, b.y, offset), pen);
}

// Draws `count` lines between the frame's points in `pen` (those inside the picture by
// `inside`, the others by `canvas`); false when a line had a far end and took the
// floating-point way.
template <bool Plain>
bool drawLinesWith(const EngineState& s, const std::vector<Pixel>& pixels, raster::Canvas& inside,
                   raster::Canvas& canvas, const Line* lines, int count, QRgb pen) {
    // Points 0..scene.num_points; a negative count has no points (and pixels holds only slot 0).
    const unsigned top = static_cast<unsigned>(std::max(s.scene.num_points, 0));
    const Pixel* px = pixels.data();
    const Vertex* sp = s.frame.screen_points.data();
    bool near = true;
    for (int i = 0; i < count; ++i) {
        // A negative index turns huge here, so one test refuses both kinds of stray index.
        const unsigned a = static_cast<unsigned>(lines[i].a), b = static_cast<unsigned>(lines[i].b);
        if (a > top || b > top) continue;
        const Pixel pa = px[a], pb = px[b];
        // Most lines lie inside the picture, and a far pixel never does (kFar is below any x).
        if (Plain ? inside.plainSegmentIfInside(pa.x, pa.y, pb.x, pb.y, pen)
                  : inside.segmentIfInside(pa.x, pa.y, pb.x, pb.y, pen))
            continue;
        if (pa.x != kFar && pb.x != kFar) {
            canvas.segmentNotInside(pa.x, pa.y, pb.x, pb.y, pen);
        } else {
            drawBetween(canvas, sp[a], sp[b], s.view.view_scale, s.view.centre_offset, pen);
            near = false;
        }
    }
    return near;
}

bool drawLines(const EngineState& s, const std::vector<Pixel>& pixels, raster::Canvas& canvas,
               const Line* lines, int count, QRgb pen) {
    if (canvas.saving()) return drawLinesWith<false>(s, pixels, canvas, canvas, lines, count, pen);
    // A copy that nothing else can reach, so that its fields stay in registers over the lines.
    raster::Canvas inside = canvas;
    return drawLinesWith<true>(s, pixels, inside, canvas, lines, count, pen);
}

// The model's lines from `first` on.
bool drawModelLines(const EngineState& s, const std::vector<Pixel>& pixels, raster::Canvas& canvas,
                    int first = 1) {
    const int n = std::min<int>(s.scene.num_lines, static_cast<int>(s.scene.line_list.size()) - 1);
    return drawLines(s, pixels, canvas, s.scene.line_list.data() + first, n - first + 1,
                     s.picture.fore_pen);
}

// The smallest rectangle of the image holding every pixel a line between two of `pixels` can
// touch (a segment stays within the box of its ends; none of them is kFar).
QRect lineArea(const std::vector<Pixel>& pixels, const QImage& image) {
    int left = std::numeric_limits<int>::max(), top = left;
    int right = std::numeric_limits<int>::min(), bottom = right;
    std::size_t i = 0;
#ifdef TORVELIN_AVX2_PROJECTION
    if (avx2Present())
        i = boundsFourAtATime(pixels.data(), pixels.size(), left, top, right, bottom);
#endif
    for (; i < pixels.size(); ++i) {
        const Pixel& p = pixels[i];
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    if (left > right) return QRect();
    return QRect(QPoint(left, top), QPoint(right, bottom)).intersected(image.rect());
}

// The lines 1..scene.num_lines a frame draws (num_lines may be set beyond the list by hand).
std::pair<const Line*, std::size_t> modelLineRange(const EngineState& s) {
    const int n = std::min<int>(s.scene.num_lines, static_cast<int>(s.scene.line_list.size()) - 1);
    return {s.scene.line_list.data() + 1, static_cast<std::size_t>(std::max(n, 0))};
}

template <typename T> bool sameBytes(const T* a, const T* b, std::size_t count) {
    return count == 0 || std::memcmp(a, b, count * sizeof(T)) == 0;
}

// Whether back_buffer still holds what the last frame drew (nothing has written into it since:
// any write changes its cache key) on the same background.
bool bufferAsDrawn(const EngineState& s) {
    const DrawnFrame& d = s.frame.drawn;
    return d.bufferKey != 0 && s.picture.back_buffer.cacheKey() == d.bufferKey &&
           d.backBrush == s.picture.back_brush;
}

// How many of the model's lines the buffer holds beneath the last frame's overlays, exactly as
// this frame draws them: the same pen, and the lines drawn then are the first ones now, with
// the same pixels at their ends (a build adds lines and points at the end). -1: none.
int linesAlreadyDrawn(const EngineState& s, bool lines, const std::vector<Pixel>& pixels) {
    const DrawnFrame& d = s.frame.drawn;
    if (d.modelLines != lines || d.forePen != s.picture.fore_pen) return -1;
    if (!lines) return 0;
    const auto [first, count] = modelLineRange(s);
    if (d.pixels.size() > pixels.size() || d.lines.size() > count ||
        !sameBytes(d.pixels.data(), pixels.data(), d.pixels.size()) ||
        !sameBytes(d.lines.data(), first, d.lines.size()))
        return -1;
    return static_cast<int>(d.lines.size());
}

// Notes what the model drawn beneath the overlays was made of.
void rememberModel(EngineState& s, bool lines) {
    DrawnFrame& d = s.frame.drawn;
    d.modelLines = lines;
    d.forePen = s.picture.fore_pen;
    d.backBrush = s.picture.back_brush;
    if (lines) {
        std::swap(d.pixels, s.frame.linePixels); // the scratch is written anew by the next frame
        const auto [first, count] = modelLineRange(s);
        d.lines.assign(first, first + count);
    } else {
        d.pixels.clear();
        d.lines.clear();
    }
}

// The lines that run into the machine, drawn over the model's own in their own pen.
void drawContactLines(const EngineState& s, const std::vector<Pixel>& pixels,
                      raster::Canvas& canvas) {
    drawLines(s, pixels, canvas, s.scene.contact_lines.data(),
              static_cast<int>(s.scene.contact_lines.size()), s.picture.contact_pen);
}

void drawOverlayLine(const EngineState& s, raster::Canvas& canvas,
                     const std::array<Vertex, kOverlaySlots>& world, const Line& l, double scale,
                     QRgb pen) {
    const auto valid = [](int index) { return index >= 0 && index < kOverlaySlots; };
    if (!valid(l.a) || !valid(l.b)) return;
    drawBetween(canvas, world[l.a], world[l.b], scale, s.view.centre_offset, pen);
}

// Library code that leaves the upper halves of the AVX registers in use makes every SSE
// instruction after it wait on them; the frame's arithmetic then runs about half as fast until
// something clears them. One VZEROUPPER (where the processor has AVX) clears them.
void clear_avx_upper_state() {
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx) asm volatile("vzeroupper");
#endif
}

QString figureText(double value, bool degrees) {
    const double t = std::floor(value * 1000) / 1000; // towards minus infinity: -1e-9 -> -.001
    QString text = num::invariantText(t);
    if (degrees) text += QChar(0x00B0); // degree sign
    return text;
}

} // namespace

void projectFrame(EngineState& s) {
    if (s.scene.num_lines != 0 && s.scene.num_points != 0) projectModel(s, nullptr);
    placeOverlays(s);
}

void renderFrame(EngineState& s) {
    // The projection runs before the background is filled: that changes nothing in the
    // picture, but the freshly filled buffer is then still in the cache when the lines come.
    clear_avx_upper_state();
    const bool model = s.scene.num_lines != 0 && s.scene.num_points != 0;
    const bool lines = model && !s.view.suppress_lines;
    std::vector<Pixel>& pixels = s.frame.linePixels; // scratch, reused from frame to frame
    if (model) projectModel(s, lines ? &pixels : nullptr);
    placeOverlays(s);

    // Most frames of a build redraw a picture whose background and outline are already in
    // the buffer: the overlays are taken away again, and the model either stays (the same
    // lines on the same pixels, perhaps with new lines to add) or is cleared where it was.
    DrawnFrame& drawn = s.frame.drawn;
    const bool asDrawn = bufferAsDrawn(s);
    if (asDrawn)
        raster::Canvas(s.picture.back_buffer).restore(drawn.underOverlays);
    else
        drawn.underOverlays.under.clear();
    bool reusable = true, remembered = false;
    const int already = asDrawn ? linesAlreadyDrawn(s, lines, pixels) : -1;
    const bool grown = lines && already >= 0 &&
                       (already < static_cast<int>(modelLineRange(s).second) ||
                        pixels.size() != drawn.pixels.size());
    if (already < 0 || grown) {
        if (already < 0) {
            const QRect all = s.picture.back_buffer.rect();
            const QRect clear = asDrawn ? drawn.modelArea : all;
            if (!clear.isEmpty())
                raster::fillRect(s.picture.back_buffer, clear.left(), clear.top(),
                                 clear.right() + 1, clear.bottom() + 1, s.picture.back_brush);
            raster::outlineRect(s.picture.back_buffer, 0, 0, all.width(), all.height(),
                                s.picture.fore_pen);
        }
        raster::Canvas canvas(s.picture.back_buffer);
        // A line with a far end is drawn from its floating-point ends, which neither the
        // pixels compared above nor the area below tell.
        reusable = !lines || drawModelLines(s, pixels, canvas, std::max(already, 0) + 1);
        if (reusable) {
            // The lines already there lie within the area of the points they had then.
            drawn.modelArea = lines ? lineArea(pixels, s.picture.back_buffer) : QRect();
            rememberModel(s, lines);
            remembered = lines;
        }
    }
    // The frame's pixels (kept with what was drawn when the model was just remembered).
    const std::vector<Pixel>& framePixels = remembered ? drawn.pixels : pixels;
    raster::Canvas canvas(s.picture.back_buffer, &drawn.underOverlays);
    // The lines that run into the machine come and go from frame to frame, so they are drawn
    // over the model like the overlays, before the axes.
    if (lines && !s.scene.contact_lines.empty()) drawContactLines(s, framePixels, canvas);
    // The axes keep their size at every scale; the machine outline grows with the model.
    for (int k = 1; k <= 3; ++k)
        drawOverlayLine(s, canvas, s.overlays.axis_world_points, s.overlays.axis_lines[k], 1.0,
                        s.picture.axis_pens[k - 1]);
    if (s.view.show_machine)
        for (int i = 1; i < kOverlaySlots; ++i)
            drawOverlayLine(s, canvas, s.overlays.machine_world_points, s.overlays.machine_lines[i],
                            s.view.view_scale, s.picture.machine_pen);
    drawn.bufferKey = reusable ? s.picture.back_buffer.cacheKey() : 0;
}

void show_stats(EngineState& s) {
    s.view.figureX = figureText(s.view.disp_x, s.view.rotXY);
    s.view.figureY = figureText(s.view.disp_y, s.view.rotXY);
}

void reset_stats(EngineState& s) {
    s.view.figureX = QStringLiteral("0");
    s.view.figureY = QStringLiteral("0");
    s.view.view_matrix = Matrix{};
}

} // namespace engine
