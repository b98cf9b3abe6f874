// Perspective projection and drawing of one frame into the back buffer.
#include "engine/Renderer.h"

#include "platform/NumberText.h"
#include "platform/Raster.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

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

// The model through view_matrix and the perspective in one pass over the points, and with `pixels`
// each point's pixel too: a big scene is then read from memory once per frame instead of three
// times.
void projectModel(EngineState& s, std::vector<Pixel>* pixels) {
    const int n = std::max(s.num_points, 0);
    const int present = pointsPresent(s);
    s.screen_points.resize(static_cast<std::size_t>(n) + 1);
    s.screen_points[0] = Vertex{};
    const double scale = s.view_scale, offset = s.centre_offset;
    if (pixels) {
        pixels->resize(static_cast<std::size_t>(n) + 1);
        (*pixels)[0] = pixelOf(Vertex{}, scale, offset);
    }
    const PairTransform turn(s.view_matrix);
    const std::array<double, 3> eye = s.camera_pos;
    const Vertex* object = s.object_points.data();
    Vertex* world = s.world_points.data();
    Vertex* screen = s.screen_points.data();
    for (int i = 1; i <= n; ++i) {
        Vertex out;
        if (i <= present) {
            world[i] = turn(object[i]);
            out = projectPoint(world[i], eye);
        }
        screen[i] = out;
        if (pixels) (*pixels)[i] = pixelOf(out, scale, offset);
    }
}

// World points of an overlay: in object mode the model coordinates serve as screen offsets
// as they are; otherwise turned by view_matrix and projected wherever dz > 0.
void placeOverlay(const EngineState& s, const std::array<Vertex, kOverlaySlots>& model,
                  std::array<Vertex, kOverlaySlots>& world) {
    if (s.object_mode) {
        std::copy(model.begin() + 1, model.end(), world.begin() + 1);
        return;
    }
    for (int i = 1; i < kOverlaySlots; ++i)
        world[i] = transform_vertex(model[i], s.view_matrix);
    for (int i = 1; i < kOverlaySlots; ++i) // z and w stay as turned
        perspective(world[i], s.camera_pos, kOverlayNear, world[i].x, world[i].y);
}

void placeOverlays(EngineState& s) {
    placeOverlay(s, s.axis_points, s.axis_world_points);
    if (s.show_machine) placeOverlay(s, s.machine_points, s.machine_world_points);
}

void drawBetween(raster::Canvas& canvas, const Vertex& a, const Vertex& b, double scale,
                 double offset, QRgb pen) {
    canvas.line(pixel(scale, a.x, offset), pixel(scale, a.y, offset), pixel(scale, b.x, offset),
                pixel(scale, b.y, offset), pen);
}

void drawModelLines(const EngineState& s, const std::vector<Pixel>& pixels,
                    raster::Canvas& canvas) {
    // Points 0..num_points; a negative count has no points (and pixels holds only slot 0).
    const unsigned top = static_cast<unsigned>(std::max(s.num_points, 0));
    const int n = std::min<int>(s.num_lines, static_cast<int>(s.line_list.size()) - 1);
    const Line* lines = s.line_list.data();
    const Pixel* px = pixels.data();
    const Vertex* sp = s.screen_points.data();
    const QRgb pen = s.fore_pen;
    for (int i = 1; i <= n; ++i) {
        // A negative index turns huge here, so one test refuses both kinds of stray index.
        const unsigned a = static_cast<unsigned>(lines[i].a), b = static_cast<unsigned>(lines[i].b);
        if (a > top || b > top) continue;
        if (px[a].x != kFar && px[b].x != kFar)
            canvas.segment(px[a].x, px[a].y, px[b].x, px[b].y, pen);
        else
            drawBetween(canvas, sp[a], sp[b], s.view_scale, s.centre_offset, pen);
    }
}

// The lines that run into the machine, drawn over the model's own in their own pen.
void drawContactLines(const EngineState& s, const std::vector<Pixel>& pixels,
                      raster::Canvas& canvas) {
    const unsigned top = static_cast<unsigned>(std::max(s.num_points, 0));
    for (const Line& l : s.contact_lines) {
        const unsigned a = static_cast<unsigned>(l.a), b = static_cast<unsigned>(l.b);
        if (a > top || b > top) continue;
        if (pixels[a].x != kFar && pixels[b].x != kFar)
            canvas.segment(pixels[a].x, pixels[a].y, pixels[b].x, pixels[b].y, s.contact_pen);
        else
            drawBetween(canvas, s.screen_points[a], s.screen_points[b], s.view_scale,
                        s.centre_offset, s.contact_pen);
    }
}

void drawOverlayLine(const EngineState& s, raster::Canvas& canvas,
                     const std::array<Vertex, kOverlaySlots>& world, const Line& l, double scale,
                     QRgb pen) {
    const auto valid = [](int index) { return index >= 0 && index < kOverlaySlots; };
    if (!valid(l.a) || !valid(l.b)) return;
    drawBetween(canvas, world[l.a], world[l.b], scale, s.centre_offset, pen);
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
    if (s.num_lines != 0 && s.num_points != 0) projectModel(s, nullptr);
    placeOverlays(s);
}

void renderFrame(EngineState& s) {
    // The projection runs before the background is filled: that changes nothing in the
    // picture, but the freshly filled buffer is then still in the cache when the lines come.
    clear_avx_upper_state();
    const bool model = s.num_lines != 0 && s.num_points != 0;
    const bool lines = model && !s.suppress_lines;
    std::vector<Pixel>& pixels = s.linePixels; // scratch, reused from frame to frame
    if (model) projectModel(s, lines ? &pixels : nullptr);
    placeOverlays(s);

    const int w = s.back_buffer.width(), h = s.back_buffer.height();
    raster::fillRect(s.back_buffer, 0, 0, w, h, s.back_brush);
    raster::outlineRect(s.back_buffer, 0, 0, w, h, s.fore_pen);
    raster::Canvas canvas(s.back_buffer);
    if (lines) {
        drawModelLines(s, pixels, canvas);
        if (!s.contact_lines.empty()) drawContactLines(s, pixels, canvas);
    }
    // The axes keep their size at every scale; the machine outline grows with the model.
    for (int k = 1; k <= 3; ++k)
        drawOverlayLine(s, canvas, s.axis_world_points, s.axis_lines[k], 1.0, s.axis_pens[k - 1]);
    if (s.show_machine)
        for (int i = 1; i < kOverlaySlots; ++i)
            drawOverlayLine(s, canvas, s.machine_world_points, s.machine_lines[i], s.view_scale,
                            s.machine_pen);
}

void show_stats(EngineState& s) {
    s.figureX = figureText(s.disp_x, s.rotXY);
    s.figureY = figureText(s.disp_y, s.rotXY);
}

void reset_stats(EngineState& s) {
    s.figureX = QStringLiteral("0");
    s.figureY = QStringLiteral("0");
    s.view_matrix = Matrix{};
}

} // namespace engine
