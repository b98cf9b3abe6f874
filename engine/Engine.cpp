// The one wireframe scene and view state of the 3D view, with its 4x4 transforms.
#include "engine/Engine.h"

#include "platform/NumberText.h"
#include "platform/Pi.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace engine {

double deg_to_rad(double degrees) {
    return num::kPi / 180.0 * degrees;
}

Matrix rotation_matrix(double a, double b) {
    // Every sine and cosine from a fresh conversion, every product as the table writes it, so
    // that (0, 0) gives exactly the identity and (0, 180) keeps sin 180° ~ 1.2e-16 as it is.
    Matrix m{};
    m[0][0] = std::cos(deg_to_rad(b));
    m[0][1] = std::sin(deg_to_rad(a)) * std::sin(deg_to_rad(b));
    m[0][2] = -std::cos(deg_to_rad(a)) * std::sin(deg_to_rad(b));
    m[1][1] = std::cos(deg_to_rad(a));
    m[1][2] = std::sin(deg_to_rad(a));
    m[2][0] = std::sin(deg_to_rad(b));
    m[2][1] = -std::sin(deg_to_rad(a)) * std::cos(deg_to_rad(b));
    m[2][2] = std::cos(deg_to_rad(a)) * std::cos(deg_to_rad(b));
    m[3][3] = 1.0;
    return m;
}

Matrix translation_matrix(double tx, double ty, double tz) {
    Matrix m = identityMatrix();
    m[0][3] = tx;
    m[1][3] = ty;
    m[2][3] = tz;
    return m;
}

namespace {

// rotation_matrix of the last angles engine_add_point saw, cached in the state.
const Matrix& addRotation(EngineState& s, double a, double b) {
    // Compared bit for bit, so the result is always exactly what rotation_matrix(a, b) gives.
    if (std::memcmp(&a, &s.view.addA, sizeof a) != 0 ||
        std::memcmp(&b, &s.view.addB, sizeof b) != 0) {
        s.view.addRotation = rotation_matrix(a, b);
        s.view.addA = a;
        s.view.addB = b;
    }
    return s.view.addRotation;
}

} // namespace

int pointsPresent(const EngineState& s) {
    const auto top = std::min(s.scene.object_points.size(), s.frame.world_points.size());
    return static_cast<int>(
        std::min<std::size_t>(std::max(s.scene.num_points, 0), top ? top - 1 : 0));
}

void engine_add_point(EngineState& s, double x, double y, double z) {
    s.scene.num_points += 1;
    // Exactly num_points + 2 slots; std::vector keeps its capacity, so growth stays amortised.
    const std::size_t slotCount = static_cast<std::size_t>(s.scene.num_points) + 2;
    s.scene.object_points.resize(slotCount);
    s.frame.world_points.resize(slotCount);
    s.view.add_matrix = addRotation(s, s.view.acc_x, s.view.acc_y);
    s.scene.object_points[s.scene.num_points] = Vertex{x, -y, z, 1.0};
    s.frame.world_points[s.scene.num_points] =
        transform_vertex(s.scene.object_points[s.scene.num_points], s.view.add_matrix);
    s.scene.lines_before_point.resize(static_cast<std::size_t>(s.scene.num_points) + 1, 0);
    s.scene.lines_before_point[static_cast<std::size_t>(s.scene.num_points)] = s.scene.num_lines;
}

void engine_add_line(EngineState& s, int a, int b) {
    // A line may name point 0 (the all-zero slot) up to the last point added.
    const int top = s.scene.num_points;
    if (a < 0 || a > top || b < 0 || b > top) return;
    s.scene.num_lines += 1;
    s.scene.line_list.resize(static_cast<std::size_t>(s.scene.num_lines) +
                             2); // with a spare, as the points
    s.scene.line_list[s.scene.num_lines] = Line{a, b};
    if (s.scene.point_used.size() <= static_cast<std::size_t>(std::max(a, b)))
        s.scene.point_used.resize(static_cast<std::size_t>(std::max(a, b)) + 1, 0);
    s.scene.point_used[static_cast<std::size_t>(a)] = 1;
    s.scene.point_used[static_cast<std::size_t>(b)] = 1;
    if (s.scene.num_points >= 1) {
        const auto run = static_cast<std::size_t>((s.scene.num_points - 1) / kPointRun);
        if (s.scene.line_reach.size() <= run)
            s.scene.line_reach.resize(run + 1, std::numeric_limits<std::int32_t>::max());
        s.scene.line_reach[run] = std::min<std::int32_t>(s.scene.line_reach[run], std::min(a, b));
    }
}

void restore_world_points(EngineState& s) {
    const int n = pointsPresent(s);
    for (int i = 1; i <= n; ++i)
        s.frame.world_points[i] = s.scene.object_points[i];
}

void moveModel(EngineState& s, const Matrix& m) {
    movePoints(s, m, 1, pointsPresent(s));
}

void movePoints(EngineState& s, const Matrix& m, int first, int last) {
    const int n = std::min(last, pointsPresent(s));
    Vertex* points = s.scene.object_points.data();
    first = std::max(first, 1);
#if defined(__GNUC__)
    // Two rows at a time in one register: lane r computes ((m[r][0]x + m[r][1]y) + m[r][2]z)
    // + m[r][3]w as transform_vertex does, so every result is the same to the last bit.
    using Pair = double __attribute__((vector_size(16)));
    Pair top[4], bottom[4];
    for (int c = 0; c < 4; ++c) {
        top[c] = Pair{m[0][c], m[1][c]};
        bottom[c] = Pair{m[2][c], m[3][c]};
    }
    for (int i = first; i <= n; ++i) {
        const Vertex v = points[i];
        const Pair xy = top[0] * v.x + top[1] * v.y + top[2] * v.z + top[3] * v.w;
        const Pair zw = bottom[0] * v.x + bottom[1] * v.y + bottom[2] * v.z + bottom[3] * v.w;
        points[i] = Vertex{xy[0], xy[1], zw[0], zw[1]};
    }
#else
    for (int i = first; i <= n; ++i)
        points[i] = transform_vertex(points[i], m);
#endif
}

void bake_world_points(EngineState& s) {
    const int n = pointsPresent(s);
    for (int i = 1; i <= n; ++i)
        s.scene.object_points[i] = s.frame.world_points[i];
}

void engine_reset_view(EngineState& s) {
    s.view.acc_x = 0;
    s.view.acc_y = 0;
    s.view.disp_x = 0;
    s.view.disp_y = 0;
    s.view.view_matrix = identityMatrix();
}

void engine_refresh_view(EngineState& s) {
    if (s.view.rotXY) {
        s.view.disp_x = s.view.object_mode ? 0.0 : s.view.acc_x;
        s.view.disp_y = s.view.object_mode ? 0.0 : s.view.acc_y;
        s.view.view_matrix = rotation_matrix(s.view.disp_x, s.view.disp_y);
    } else if (s.view.movXY) {
        s.view.disp_x = s.view.object_mode ? 0.0 : s.view.acc_x;
        s.view.disp_y = s.view.object_mode ? 0.0 : s.view.acc_y;
        s.view.view_matrix = translation_matrix(s.view.disp_x, s.view.disp_y, 0);
    } else if (s.view.movXZ) {
        s.view.disp_x = s.view.object_mode ? 0.0 : s.view.acc_x;
        s.view.disp_z = s.view.object_mode ? 0.0 : s.view.acc_z;
        s.view.view_matrix = translation_matrix(s.view.disp_x, 0, s.view.disp_z);
    }
}

void engine_clear_scene(EngineState& s) {
    // object_points keeps its slots: the next additions overwrite them from slot 1.
    s.scene.num_points = 0;
    s.scene.num_lines = 0;
    s.scene.line_list.assign(2, Line{});
    s.frame.world_points.assign(2, Vertex{});
    s.scene.contact_lines.clear(); // they were lines of the scene gone
    s.scene.point_used.clear();
    s.scene.lines_before_point.clear();
    s.scene.line_reach.clear();
}

void fillAxes(EngineState& s) {
    s.overlays.axis_points[1] = Vertex{0, 0, 0, 1};
    s.overlays.axis_points[2] = Vertex{250, 0, 0, 1};
    s.overlays.axis_points[3] =
        Vertex{0, -250, 0, 1}; // stored form: 250 above the origin on screen
    s.overlays.axis_points[4] = Vertex{0, 0, 250, 1};
    s.overlays.axis_lines[1] = Line{1, 2}; // X
    s.overlays.axis_lines[2] = Line{1, 3}; // Y
    s.overlays.axis_lines[3] = Line{1, 4}; // Z
}

void createDrawingResources(EngineState& s, int width, int height) {
    s.picture.back_buffer = QImage(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32);
    if (!s.picture.back_buffer.isNull())
        s.picture.back_buffer.fill(kBackBrush); // a fresh bitmap is black
    s.picture.axis_pens = kAxisPens;
    s.picture.machine_pen = kMachinePen;
    s.picture.fore_pen = kForePen;
    s.picture.back_brush = kBackBrush;
}

void engine_start_view(EngineState& s, int width, int height) {
    s.view.suppress_lines = false;
    fillAxes(s);
    s.view.rotXY = true;
    s.view.movXY = s.view.movXZ = false;
    s.view.show_machine = true;
    s.view.view_scale = 1;
    createDrawingResources(s, width, height);
    s.view.camera_pos = {0, 0, -700};
    s.view.centre_offset = static_cast<std::int32_t>(num::roundToWhole(width / 2.0));
    // Room for the first line; a scene that already has lines keeps them.
    s.scene.line_list.resize(
        std::max<std::size_t>(3, static_cast<std::size_t>(s.scene.num_lines) + 2));
}

void copyWorldIntoObject(EngineState& s) {
    const std::size_t top = std::min({static_cast<std::size_t>(std::max(s.scene.num_points, 0)) + 1,
                                      s.frame.world_points.size(), s.scene.object_points.size()});
    std::copy_n(s.frame.world_points.begin(), top, s.scene.object_points.begin());
}

bool engine_mouse_down(EngineState& s, const DragOptions& options) {
    if (s.drag.mouse_down) return false;
    s.view.view_scale = options.view_scale;
    s.view.object_mode = options.object_mode;
    s.view.rotXY = options.rotXY;
    s.view.movXY = options.movXY;
    s.view.movXZ = options.movXZ;
    engine_refresh_view(s); // object mode starts from the identity, perspective from acc
    return true;
}

void engine_drag_started(EngineState& s, ScreenPos down) {
    s.drag.mouse_down = true;
    s.drag.down_pos = down;
}

bool engine_mouse_move(EngineState& s, ScreenPos cursor) {
    if (!s.drag.mouse_down || s.drag.move_busy)
        return false; // no drag, or the last move still drawing
    s.drag.move_busy = true;
    s.drag.cur_pos = cursor;
    const double dx = double(s.drag.cur_pos.x) - s.drag.down_pos.x;
    const double dy = double(s.drag.cur_pos.y) - s.drag.down_pos.y;
    const bool perspective = !s.view.object_mode;

    if (s.view.rotXY) {
        // About a fifth of a degree per pixel; moving up gives positive X angles.
        s.view.disp_y = dx / 30 * 2 * num::kPiDecimal;
        s.view.disp_x = -dy / 15 * num::kPiDecimal;
        if (perspective) {
            s.view.disp_y += s.view.acc_y;
            s.view.disp_x += s.view.acc_x;
        }
        s.view.view_matrix = rotation_matrix(s.view.disp_x, s.view.disp_y);
    }
    if (s.view.movXY) {
        s.view.disp_x = perspective ? dx + s.view.acc_x : dx;
        s.view.disp_y = perspective ? dy + s.view.acc_y : dy;
        s.view.view_matrix = translation_matrix(s.view.disp_x, s.view.disp_y, 0);
    }
    if (s.view.movXZ) {
        // Dragging down moves the model away in object mode, towards the eye in perspective.
        s.view.disp_x = perspective ? dx + s.view.acc_x : dx;
        s.view.disp_z = perspective ? -dy + s.view.acc_z : dy;
        s.view.view_matrix = translation_matrix(s.view.disp_x, 0, s.view.disp_z);
    }
    return true;
}

void engine_move_done(EngineState& s) {
    s.drag.move_busy = false;
}

void engine_mouse_up(EngineState& s) {
    s.drag.mouse_down = false;
    s.view.acc_x = s.view.disp_x;
    s.view.acc_y = s.view.disp_y;
    s.view.acc_z = s.view.disp_z;
    if (s.view.object_mode) copyWorldIntoObject(s); // the dragged position becomes the model
}

bool engine_apply_view_angles(EngineState& s, double rx, double ry) {
    if (!s.view.object_mode) {
        // The angles turn the committed view further; they are not absolute.
        s.view.view_matrix = rotation_matrix(s.view.acc_x + rx, s.view.acc_y + ry);
        s.view.acc_x += rx;
        s.view.acc_y += ry;
        return false;
    }
    // The model itself turns once the frame is drawn; later steps work on the turned model.
    s.view.view_matrix = rotation_matrix(rx, ry);
    return true;
}

} // namespace engine
