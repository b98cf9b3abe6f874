// The 3D view window: the picture with mouse turning and moving, scale, view angles, menus.
#include "engine/Form1.h"

#include "engine/Engine.h"
#include "engine/FrmRotate.h"
#include "engine/Renderer.h"
#include "platform/NumberText.h"
#include "platform/PointerSource.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QPainter>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>

namespace engine {
namespace {

constexpr double kDragPi = 3.14159265358979; // the mouse rotation's own constant
constexpr int kPictureWidth = 569;
constexpr int kPictureHeight = 449;
constexpr int kPictureLeft = 10;

// object_points[i] = world_points[i] for i = 0..num_points: the view's move becomes the model.
void copy_world_into_object(EngineState& s) {
    const std::size_t top = std::min({static_cast<std::size_t>(std::max(s.num_points, 0)) + 1,
                                      s.world_points.size(), s.object_points.size()});
    std::copy_n(s.world_points.begin(), top, s.object_points.begin());
}

QLabel* figure_label(QWidget* parent) {
    auto* label = new QLabel(parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(255, 0, 0));
    label->setPalette(palette);
    label->setAutoFillBackground(false); // transparent: the window shows through
    return label;
}

} // namespace

// ---- picture ----

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
    // Every pixel comes from the back buffer, so Qt need not clear the area first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true); // moves reach the handler with or without a button held
}

void PictureBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QImage& frame = engine_state().back_buffer;
    if (frame.isNull())
        painter.fillRect(rect(), Qt::white); // no frame drawn yet
    else
        painter.drawImage(0, 0, frame); // the whole frame in one piece, never half drawn
}

void PictureBox::mousePressEvent(QMouseEvent*) {
    emit mouse_down();
}
void PictureBox::mouseMoveEvent(QMouseEvent*) {
    emit mouse_move();
}
void PictureBox::mouseReleaseEvent(QMouseEvent*) {
    emit mouse_up();
}

// ---- window ----

Form1::Form1(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle(QStringLiteral("Torvelin - Engine"));
    build_controls();
    build_menus();
    layout()->setSizeConstraint(QLayout::SetFixedSize); // fixed single border
    start_up();
}

void Form1::build_controls() {
    auto* central = new QWidget(this);
    central->setFixedSize(790, 550);
    setCentralWidget(central);

    picture_ = new PictureBox(central);
    picture_->setGeometry(0, 10, kPictureWidth, kPictureHeight); // moved into place at start-up
    connect(picture_, &PictureBox::mouse_down, this, &Form1::picture_mouse_down);
    connect(picture_, &PictureBox::mouse_move, this, &Form1::picture_mouse_move);
    connect(picture_, &PictureBox::mouse_up, this, &Form1::picture_mouse_up);

    // Column right of the picture. The options only take effect at the next mouse-down.
    auto* rotation = new QGroupBox(QStringLiteral("Rotation"), central);
    rotation->setGeometry(590, 10, 190, 80);
    option1_ = new QRadioButton(QStringLiteral("Objekt ändern"));
    option2_ = new QRadioButton(QStringLiteral("Perspektive ändern"));
    option2_->setChecked(true);
    auto* rotationLayout = new QVBoxLayout(rotation);
    rotationLayout->addWidget(option1_);
    rotationLayout->addWidget(option2_);

    auto* movement = new QGroupBox(QStringLiteral("Bewegung"), central);
    movement->setGeometry(590, 100, 190, 110);
    opt_rot_xy_ = new QRadioButton(QStringLiteral("Objekt drehen (XY)"));
    opt_mov_xy_ = new QRadioButton(QStringLiteral("Objekt verschieben (XY)"));
    opt_mov_xz_ = new QRadioButton(QStringLiteral("Objekt verschieben (XZ)"));
    opt_rot_xy_->setChecked(true);
    auto* movementLayout = new QVBoxLayout(movement);
    movementLayout->addWidget(opt_rot_xy_);
    movementLayout->addWidget(opt_mov_xy_);
    movementLayout->addWidget(opt_mov_xz_);

    // Row below the picture: the figures, the bend stepper, the scale.
    const int row = 10 + kPictureHeight + 10;
    auto* xCaption = new QLabel(QStringLiteral("X - Axis"), central);
    xCaption->setGeometry(kPictureLeft, row, 90, 18);
    figure_x_ = figure_label(central);
    figure_x_->setGeometry(kPictureLeft, row + 20, 90, 20);
    auto* yCaption = new QLabel(QStringLiteral("Y - Axis"), central);
    yCaption->setGeometry(kPictureLeft + 100, row, 90, 18);
    figure_y_ = figure_label(central);
    figure_y_->setGeometry(kPictureLeft + 100, row + 20, 90, 20);

    // The bend stepper (a number field between two arrow buttons) goes here.
    stepper_area_ = new QWidget(central);
    stepper_area_->setGeometry(kPictureLeft + 210, row, 150, 42);

    auto* scaleCaption = new QLabel(QStringLiteral("Maßstab"), central);
    scaleCaption->setGeometry(kPictureLeft + 380, row, 150, 18);
    sld_scale_ = new QSlider(Qt::Horizontal, central);
    sld_scale_->setGeometry(kPictureLeft + 380, row + 20, 150, 22);
    sld_scale_->setRange(-50, 8);
    sld_scale_->setValue(0);
    sld_scale_->setSingleStep(1);
    sld_scale_->setPageStep(2);
    scale_label_ = new QLabel(QStringLiteral("1:1"), central);
    scale_label_->setGeometry(kPictureLeft + 540, row + 20, 60, 20);
    // Every change of the value counts, whether dragged, clicked in the track or keyed.
    connect(sld_scale_, &QSlider::valueChanged, this, &Form1::scale_changed);

    auto* maker = new QLabel(QStringLiteral("Rohrbiegetechnik – 3D-Ansicht"), central);
    maker->setGeometry(kPictureLeft, 525, 400, 18);
    QPalette grey = maker->palette();
    grey.setColor(QPalette::WindowText, QColor(128, 128, 128));
    maker->setPalette(grey);
}

void Form1::build_menus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&Datei"));
    act_new_ = file->addAction(QStringLiteral("&Neu"));
    act_new_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    act_open_ = file->addAction(QStringLiteral("&Öffnen"));
    act_open_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    act_save_ = file->addAction(QStringLiteral("&Speichern"));
    act_save_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    act_export_ = file->addAction(QStringLiteral("Export &Bild"));
    file->addSeparator();
    act_end_ = file->addAction(QStringLiteral("Ende"));
    act_end_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    connect(act_end_, &QAction::triggered, this, &QWidget::hide); // the main window stays

    QMenu* tools = menuBar()->addMenu(QStringLiteral("&Werkzeuge"));
    act_restore_ = tools->addAction(QStringLiteral("&Wiederherstellen"));
    connect(act_restore_, &QAction::triggered, this, &Form1::restore);
    act_view_angles_ = tools->addAction(QStringLiteral("&Betrachtung"));
    connect(act_view_angles_, &QAction::triggered, this, &Form1::show_view_angles);

    QMenu* machine = menuBar()->addMenu(QStringLiteral("&Maschine"));
    act_show_machine_ = machine->addAction(QStringLiteral("zeige Maschine"));
    act_show_machine_->setCheckable(true);
    act_show_machine_->setChecked(true);
    act_edit_machine_ = machine->addAction(QStringLiteral("bearbeiten/auswählen"));
}

void Form1::start_up() {
    engine_start_view(engine_state(), picture_->width(), picture_->height());
    picture_->move(kPictureLeft, picture_->y());
    reapply_view();
}

frm_Rotate* Form1::rotate_dialog() {
    if (!rotate_) rotate_ = new frm_Rotate(*this, this);
    return rotate_;
}

double Form1::scale_for(int sliderValue) {
    if (sliderValue > 0) return sliderValue;
    if (sliderValue < 0) return std::abs(1.0 / sliderValue);
    return 1;
}

void Form1::engine_render() {
    render_frame(engine_state());
    // repaint, not update: the frame must reach the screen now, also in the middle of a
    // tube build that does not return to the event loop.
    picture_->repaint();
}

void Form1::show_stats() {
    EngineState& s = engine_state();
    engine::show_stats(s);
    figure_x_->setText(s.figure_x);
    figure_y_->setText(s.figure_y);
}

void Form1::reset_stats() {
    EngineState& s = engine_state();
    engine::reset_stats(s);
    figure_x_->setText(s.figure_x);
    figure_y_->setText(s.figure_y);
}

void Form1::reapply_view() {
    EngineState& s = engine_state();
    frm_Rotate* dialog = rotate_dialog();
    const double rx = dialog->angle_x();
    const double ry = dialog->angle_y();
    if (!s.object_mode) {
        // The angles turn the committed view further; they are not absolute.
        s.view_matrix = rotation_matrix(s.acc_x + rx, s.acc_y + ry);
        s.acc_x += rx;
        s.acc_y += ry;
        engine_render();
        show_stats();
    } else {
        // The model itself turns, and later steps work on the turned model.
        s.view_matrix = rotation_matrix(rx, ry);
        engine_render();
        show_stats();
        copy_world_into_object(s);
    }
}

void Form1::restore() {
    EngineState& s = engine_state();
    restore_world_points(s);
    engine_reset_view(s);
    engine_render();
    show_stats();
}

void Form1::show_view_angles() {
    frm_Rotate* dialog = rotate_dialog();
    dialog->show(); // modeless: the view stays usable while the dialog is open
    dialog->raise();
    dialog->activateWindow();
}

// A drag: mouse-down starts from the view at rest, each move shows the view turned or moved
// by the cursor's travel since mouse-down, mouse-up commits it. Only the cursor's screen
// position counts, so a drag goes on outside the picture while the picture gets the moves.
// The picture keeps no retained image to switch on or off around a drag: every repaint
// copies the back buffer.

void Form1::picture_mouse_down() {
    EngineState& s = engine_state();
    if (s.mouse_down) return;
    s.view_scale = scale_for(sld_scale_->value());
    s.object_mode = option1_->isChecked();
    s.rotXY = opt_rot_xy_->isChecked();
    s.movXY = opt_mov_xy_->isChecked();
    s.movXZ = opt_mov_xz_->isChecked();
    engine_refresh_view(s); // object mode starts from the identity, perspective from acc
    show_stats();
    engine_render();
    s.mouse_down = true;
    const QPoint p = pointer::position();
    s.down_pos = {p.x(), p.y()};
}

void Form1::picture_mouse_move() {
    EngineState& s = engine_state();
    if (!s.mouse_down || s.move_busy) return; // no drag, or the previous move is still drawing
    s.move_busy = true;
    const QPoint p = pointer::position();
    s.cur_pos = {p.x(), p.y()};
    const double dx = double(s.cur_pos.x) - s.down_pos.x;
    const double dy = double(s.cur_pos.y) - s.down_pos.y;
    const bool perspective = !s.object_mode;

    if (s.rotXY) {
        // About a fifth of a degree per pixel; moving up gives positive X angles.
        s.disp_y = dx / 30 * 2 * kDragPi;
        s.disp_x = -dy / 15 * kDragPi;
        if (perspective) {
            s.disp_y += s.acc_y;
            s.disp_x += s.acc_x;
        }
        s.view_matrix = rotation_matrix(s.disp_x, s.disp_y);
    }
    if (s.movXY) {
        s.disp_x = perspective ? dx + s.acc_x : dx;
        s.disp_y = perspective ? dy + s.acc_y : dy;
        s.view_matrix = translation_matrix(s.disp_x, s.disp_y, 0);
    }
    if (s.movXZ) {
        // Dragging down moves the model away in object mode, towards the eye in perspective.
        s.disp_x = perspective ? dx + s.acc_x : dx;
        s.disp_z = perspective ? -dy + s.acc_z : dy;
        s.view_matrix = translation_matrix(s.disp_x, 0, s.disp_z);
    }
    show_stats();
    engine_render();
    s.move_busy = false;
}

void Form1::picture_mouse_up() {
    EngineState& s = engine_state();
    s.mouse_down = false;
    s.acc_x = s.disp_x;
    s.acc_y = s.disp_y;
    s.acc_z = s.disp_z;
    if (s.object_mode) copy_world_into_object(s); // the dragged position becomes the model
    // No frame: the picture already shows the last move.
}

void Form1::scale_changed(int value) {
    EngineState& s = engine_state();
    if (value > 0)
        scale_label_->setText(QStringLiteral("1:") + num::toText(value));
    else if (value < 0)
        scale_label_->setText(num::toText(std::abs(value)) + QStringLiteral(":1"));
    else
        scale_label_->setText(QStringLiteral("1:1"));
    s.view_scale = scale_for(value);
    show_stats();
    engine_render();
}

} // namespace engine
