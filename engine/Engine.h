// The one wireframe scene and view state of the 3D view, with its 4x4 transforms.
#pragma once

#include "platform/Raster.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QtGlobal>
#include <array>
#include <cstdint>
#include <vector>

namespace engine {

struct Vertex {
    double x = 0, y = 0, z = 0, w = 0;
};

struct Line {
    std::int32_t a = 0, b = 0; // indices into the point arrays
};

// Row-major, acting on column vectors: result[r] = sum_c m[r][c] * v[c].
using Matrix = std::array<std::array<double, 4>, 4>;

constexpr Matrix identityMatrix() {
    return Matrix{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
}
double deg_to_rad(double degrees);          // pi / 180 * d
Matrix rotation_matrix(double a, double b); // turn about X by a, then about Y by b (degrees)
Matrix translation_matrix(double tx, double ty, double tz);
// All four components, each summed left to right. Inline: a frame turns every point with it.
inline Vertex transform_vertex(const Vertex& v, const Matrix& m) {
    return Vertex{m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z + m[0][3] * v.w,
                  m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z + m[1][3] * v.w,
                  m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z + m[2][3] * v.w,
                  m[3][0] * v.x + m[3][1] * v.y + m[3][2] * v.z + m[3][3] * v.w};
}

constexpr int kOverlaySlots = 100; // overlay arrays hold slots 0..99

// The perspective's focal length: a frame projects with it, and the eye is placed by it.
constexpr double kFocal = 500.0;

// The model's points in runs of this many from point 1 on (run k: points 64k + 1 to 64k + 64),
// as the machine check looks at them: a box round a run lets all of it go at once.
constexpr int kPointRun = 64;

struct ScreenPos {
    int x = 0, y = 0;
};

// The colours a fresh picture is drawn with.
inline constexpr QRgb kForePen = qRgb(255, 255, 255);
inline constexpr QRgb kBackBrush = qRgb(0, 0, 0);
inline constexpr std::array<QRgb, 3> kAxisPens{qRgb(0, 0, 255), qRgb(0, 240, 15), qRgb(255, 0, 0)};
inline constexpr QRgb kMachinePen = qRgb(255, 255, 0);
inline constexpr QRgb kContactPen = qRgb(255, 64, 64); // red, but not the Z axis

// What the tube builder's machine check found while the row built last was made.
struct MachineContact {
    enum class Step { None, Feed, Twist, Bend };
    Step step = Step::None; // the first move in which a point of the tube lay inside
    double angle = 0;       // the degree of that move's turn from which on it did (twist, bend)
    double depth = 0;       // the deepest a point lay inside in this row, in model units
};

// The tube model (or a model read from a file): the mesh in model coordinates, which the tube
// builder makes move by move and which the machine check, the kept bends, the stepper, the
// worksheet's picture and the model file read. Nothing in it depends on a frame.
struct Scene {
    // Points 1..num_points, lines 1..num_lines; slot 0 of the point array is the all-zero
    // vertex and the slot above the top is a spare.
    std::vector<Vertex> object_points = std::vector<Vertex>(2);
    std::vector<Line> line_list = std::vector<Line>(2);
    std::int32_t num_points = 0;
    std::int32_t num_lines = 0;
    // For each point 0..: whether a line uses it, kept up to date by engine_add_line (the
    // machine check asks after every move of a build); points beyond its end are unused.
    std::vector<char> point_used;
    // For each point 0..: how many lines the scene had when engine_add_point added it. A line
    // names only points that existed before it, so the lines of a point come after that.
    std::vector<std::int32_t> lines_before_point;
    // For each run of points (kPointRun): the lowest point named by a line added while the
    // newest point lay in that run; INT32_MAX while there is none. Such a line names no point
    // above the run's last, so the box round the runs from this point's to that one holds it.
    std::vector<std::int32_t> line_reach;
    // What the machine check found of the model as it lies: its lines with a point inside the
    // machine body (the renderer draws them once more in contact_pen over the model's lines),
    // and what the row built last met.
    std::vector<Line> contact_lines;
    MachineContact row_contact;
};

// A mouse drag on the picture as it goes: the window's events and the drag arithmetic own it.
struct DragState {
    bool mouse_down = false, move_busy = false;
    ScreenPos down_pos, cur_pos;
};

// What the last frame drew into back_buffer beneath the overlays. A build draws most
// pictures of the model twice (as a move is made and once it has been checked, with only the
// axes elsewhere): a frame whose model lines land on the same pixels takes the overlays
// away again and draws its own over the model already there.
struct DrawnFrame {
    qint64 bufferKey = 0;          // back_buffer.cacheKey() after drawing; 0: nothing kept
    std::vector<ScreenPos> pixels; // the model's pixels, slots 0..num_points
    std::vector<Line> lines;       // the model's lines as drawn (none when suppressed)
    QRgb forePen = 0, backBrush = 0;
    bool modelLines = false;
    QRect modelArea;                   // where the model's lines lie within the image
    raster::SavedPixels underOverlays; // what the overlays drew over
};

// The renderer's own: what each frame writes anew (the model's points turned by the view and
// projected; a drag in object mode takes the model from the turned ones) and what it keeps of
// the frame before. Nothing else depends on it but the view's picture.
struct FrameCache {
    std::vector<Vertex> world_points = std::vector<Vertex>(2);
    std::vector<Vertex> screen_points = std::vector<Vertex>(1); // slots 0..num_points
    std::vector<ScreenPos> linePixels;                          // per-frame pixel scratch
    DrawnFrame drawn;
};

// The axes and the machine outline, slots 0..99, never resized: start-up and the machine
// window build them, every frame turns and draws them over the model.
struct Overlays {
    std::array<Vertex, kOverlaySlots> axis_points{};
    std::array<Vertex, kOverlaySlots> axis_world_points{};
    std::array<Line, kOverlaySlots> axis_lines{};
    std::array<Vertex, kOverlaySlots> machine_points{};
    std::array<Vertex, kOverlaySlots> machine_world_points{};
    std::array<Line, kOverlaySlots> machine_lines{};
    // The machine outline has been built ("OK" in the machine window, or a check of its own):
    // until then its slots are all zero and there is no machine to check the tube against.
    bool outline_built = false;
};

// How the model is looked at, owned by the view's window and the view arithmetic (drag, view
// angles, fit); all zero and false until the 3D view starts up.
struct ViewState {
    Matrix view_matrix{};
    Matrix add_matrix{};
    double acc_x = 0, acc_y = 0, acc_z = 0; // committed: degrees when turning, pixels when moving
    double disp_x = 0, disp_y = 0, disp_z = 0; // current values of a drag
    std::array<double, 3> camera_pos{};
    double view_scale = 0;
    std::int32_t centre_offset = 0;
    bool object_mode = false;
    bool rotXY = false, movXY = false, movXZ = false;
    bool suppress_lines = false;
    bool show_machine = false;
    // The model's points already lie where view_matrix moves them (the tube builder moved the
    // model itself): a frame draws them as they are, and only the overlays through the matrix.
    bool model_moved = false;
    // Texts of the view's two figures, written by show_stats and reset_stats.
    QString figureX, figureY;
    // rotation_matrix(addA, addB), cached: a model build adds thousands of points at the same
    // committed angles, and the ten sines and cosines would dominate it.
    double addA = 0, addB = 0;
    Matrix addRotation = identityMatrix();
};

// What the user sees, owned by the renderer that draws it and the window that shows it: the
// back buffer of the picture's size and the pen colours.
struct Picture {
    QImage back_buffer;
    QRgb fore_pen = kForePen;
    QRgb back_brush = kBackBrush;
    std::array<QRgb, 3> axis_pens = kAxisPens;
    QRgb machine_pen = kMachinePen;
    QRgb contact_pen = kContactPen;
};

// Everything the 3D view works on, by owner: the scene, the overlays, the view state, the drag,
// the picture and its pens, and the renderer's frame cache.
struct EngineState {
    Scene scene;
    Overlays overlays;
    ViewState view;
    DragState drag;
    Picture picture;
    FrameCache frame;
};

void engine_add_point(EngineState& s, double x, double y, double z); // stores (x, -y, z, 1)
void engine_add_line(EngineState& s, int a, int b); // ignored unless 0 <= a, b <= num_points
// Slots 1..n of both point arrays that really exist, n at most num_points (a guard against a
// count set by hand).
int pointsPresent(const EngineState& s);
void restore_world_points(EngineState& s); // world = object, 1..num_points
// object = m * object, 1..num_points, each point as transform_vertex turns it (a frame's turn
// gives the very same bits): a move of the whole model, made without drawing.
void moveModel(EngineState& s, const Matrix& m);
// The same for the points first..last only (clamped to those present).
void movePoints(EngineState& s, const Matrix& m, int first, int last);
void bake_world_points(EngineState& s); // object = world, 1..num_points
void engine_reset_view(EngineState& s);
void engine_refresh_view(EngineState& s);
void engine_clear_scene(EngineState& s); // counts 0, line_list and world_points cut to 2 slots
// object_points[i] = world_points[i] for i = 0..num_points: the view's move becomes the model.
void copyWorldIntoObject(EngineState& s);

// A mouse drag on the picture. Only the cursor's screen position counts.
struct DragOptions {
    double view_scale = 1;
    bool object_mode = false;
    bool rotXY = true, movXY = false, movXZ = false;
};
// Takes the options and rebuilds the view from rest (object mode) or from the committed
// values (perspective). Returns false, changing nothing, while a drag is already on.
bool engine_mouse_down(EngineState& s, const DragOptions& options);
void engine_drag_started(EngineState& s, ScreenPos down); // after the first frame
// The view turned or moved by the cursor's travel since mouse-down. Returns false, changing
// nothing, without a drag or while the previous move is still drawing; otherwise the caller
// draws and then calls engine_move_done.
bool engine_mouse_move(EngineState& s, ScreenPos cursor);
void engine_move_done(EngineState& s);
// Commits the drag's values; in object mode the dragged position becomes the model.
void engine_mouse_up(EngineState& s);

// The view-angle dialog's angles added to the committed view (perspective), or the view
// turned by them (object mode, where the caller bakes the drawn frame with
// copy_world_into_object after drawing). Returns whether that bake is due.
bool engine_apply_view_angles(EngineState& s, double rx, double ry);

// Start-up pieces of the view: the axes overlay, and the back buffer of width x height.
void fillAxes(EngineState& s);
void createDrawingResources(EngineState& s, int width, int height);

// The view's start-up as far as the engine goes, for a picture of width x height pixels:
// lines shown, axes, rotation mode, machine shown, scale 1, drawing resources, the eye at
// (0, 0, -700), centre_offset half the width, and room for the first line. The window then
// places its picture and applies the view-angle dialog's angles.
void engine_start_view(EngineState& s, int width, int height);

} // namespace engine
