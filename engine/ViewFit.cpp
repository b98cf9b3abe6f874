// Fitting the model into the picture by moving the eye, whose distance sizes the perspective.
#include "engine/ViewFit.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

namespace {

constexpr double kMargin = 0.05;   // of the picture's smaller side, on each side
constexpr int kMostSampled = 4000; // points the search works with; all are checked after
constexpr double kNearest = 1.0;   // the renderer draws nothing nearer the eye than this
constexpr int kHalvings = 48;      // bisection steps: far below a pixel

// The points the next frame draws, as the renderer turns them: the model's points that a line
// uses, and the machine outline's while it is shown in perspective.
std::vector<Vertex> drawnPoints(const EngineState& s) {
    std::vector<Vertex> points;
    const int n = pointsPresent(s);
    for (int i = 1; i <= n; ++i) {
        const bool used = static_cast<std::size_t>(i) < s.scene.point_used.size()
                              ? s.scene.point_used[static_cast<std::size_t>(i)] != 0
                              : true;
        if (used) points.push_back(transform_vertex(s.scene.object_points[i], s.view.view_matrix));
    }
    if (s.view.show_machine && !s.view.object_mode)
        for (int i = 1; i < kOverlaySlots; ++i) {
            const Line& l = s.overlays.machine_lines[i];
            if (l.a == 0 && l.b == 0) continue;
            for (int k : {int(l.a), int(l.b)})
                if (k > 0 && k < kOverlaySlots)
                    points.push_back(
                        transform_vertex(s.overlays.machine_points[k], s.view.view_matrix));
        }
    return points;
}

// The eye's position across (x or y) that centres the points' projection on `target` (screen
// units) for an eye at depth ez: the sum of the smallest and largest projection falls as the
// eye moves along, so bisection finds it.
double centred(const std::vector<Vertex>& points, double Vertex::*across, double ez, double target,
               double& span) {
    auto extremes = [&](double e, double& low, double& high) {
        low = INFINITY;
        high = -INFINITY;
        for (const Vertex& p : points) {
            const double v = kFocal * (p.*across - e) / (p.z - ez);
            low = std::min(low, v);
            high = std::max(high, v);
        }
    };
    double lo = INFINITY, hi = -INFINITY;
    for (const Vertex& p : points) {
        lo = std::min(lo, p.*across);
        hi = std::max(hi, p.*across);
    }
    double low = 0, high = 0;
    double reach = hi - lo + 1;
    for (int i = 0; i < 60; ++i) { // widen until the centre lies between
        extremes(lo, low, high);
        if (low + high >= 2 * target) break;
        lo -= reach;
        reach *= 2;
    }
    reach = hi - lo + 1;
    for (int i = 0; i < 60; ++i) {
        extremes(hi, low, high);
        if (low + high <= 2 * target) break;
        hi += reach;
        reach *= 2;
    }
    for (int i = 0; i < kHalvings; ++i) {
        const double mid = 0.5 * (lo + hi);
        extremes(mid, low, high);
        (low + high > 2 * target ? lo : hi) = mid;
    }
    const double e = 0.5 * (lo + hi);
    extremes(e, low, high);
    span = high - low;
    return e;
}

struct Eye {
    double x = 0, y = 0, z = 0;
    bool fits = false;
};

// The eye at distance d before the nearest point, centred, and whether the picture holds all.
Eye eyeAt(const std::vector<Vertex>& points, double zNearest, double d, double targetX,
          double targetY, double roomX, double roomY) {
    Eye eye;
    eye.z = zNearest - d;
    double spanX = 0, spanY = 0;
    eye.x = centred(points, &Vertex::x, eye.z, targetX, spanX);
    eye.y = centred(points, &Vertex::y, eye.z, targetY, spanY);
    eye.fits = spanX <= roomX && spanY <= roomY;
    return eye;
}

} // namespace

ViewAngles standardViewAngles(StandardView view) {
    switch (view) {
    case StandardView::Top: // from above, as the view starts
        return {0, 180};
    case StandardView::Front: // from the front (-Y), Z up
        return {-90, 180};
    case StandardView::Side: // from the left (-X), Z up
        return {-90, 90};
    case StandardView::Isometric: // from the front, the left and above, each axis alike
        return {-45, 180 - std::asin(1 / std::sqrt(3.0)) * 180 / M_PI};
    }
    return {};
}

void engine_set_view_angles(EngineState& s, double ax, double ay) {
    s.view.acc_x = s.view.disp_x = ax;
    s.view.acc_y = s.view.disp_y = ay;
    s.view.view_matrix = rotation_matrix(ax, ay);
}

bool engine_fit_view(EngineState& s, int width, int height) {
    const std::vector<Vertex> all = drawnPoints(s);
    if (all.empty() || width <= 0 || height <= 0) return false;
    for (const Vertex& p : all)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    std::vector<Vertex> sample;
    const std::size_t step = all.size() / kMostSampled + 1;
    for (std::size_t i = 0; i < all.size(); i += step)
        sample.push_back(all[i]);

    // Pixel = view_scale * screen + centre_offset, on both axes: the picture's middle and its
    // room in screen units.
    const double scale = s.view.view_scale > 0 ? s.view.view_scale : 1;
    const double margin = kMargin * std::min(width, height);
    const double targetX = (width / 2.0 - s.view.centre_offset) / scale;
    const double targetY = (height / 2.0 - s.view.centre_offset) / scale;
    const double roomX = (width - 2 * margin) / scale, roomY = (height - 2 * margin) / scale;

    double zNearest = INFINITY, size = 0;
    {
        double lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
        for (const Vertex& p : all) {
            const double c[3] = {p.x, p.y, p.z};
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], c[k]);
                hi[k] = std::max(hi[k], c[k]);
            }
        }
        zNearest = lo[2];
        for (int k = 0; k < 3; ++k)
            size = std::max(size, hi[k] - lo[k]);
    }

    auto at = [&](const std::vector<Vertex>& points, double d) {
        return eyeAt(points, zNearest, d, targetX, targetY, roomX, roomY);
    };
    // The nearest distance at which the sample fits: widen, then halve the gap.
    double nearD = kNearest * 1.001, farD = size + 1;
    if (at(sample, nearD).fits) {
        farD = nearD; // even as near as may be, the model is small: no closer eye
    } else {
        for (int i = 0; i < 80 && !at(sample, farD).fits; ++i) {
            nearD = farD;
            farD *= 2;
        }
        for (int i = 0; i < kHalvings; ++i) {
            const double mid = 0.5 * (nearD + farD);
            (at(sample, mid).fits ? farD : nearD) = mid;
        }
    }
    // Every point, not only the sample, must be in the picture: step back until they are.
    Eye eye = at(all, farD);
    for (int i = 0; i < 200 && !eye.fits; ++i) {
        farD *= 1.02;
        eye = at(all, farD);
    }
    if (!eye.fits) return false;
    s.view.camera_pos = {eye.x, eye.y, eye.z};
    return true;
}

} // namespace engine
