// The 3D view window: the picture with mouse turning and moving, scale, view angles, menus.
#pragma once

#include "engine/ViewPort.h"

#include <QMainWindow>

class QAction;
class QLabel;
class QRadioButton;
class QSlider;

namespace engine {

class frm_Rotate;

// The picture area: shows the last frame of the back buffer and reports the mouse.
// Event coordinates are not passed on: drags work on the cursor's screen position.
class PictureBox : public QWidget {
    Q_OBJECT
  public:
    explicit PictureBox(QWidget* parent);

  signals:
    void mouse_down();
    void mouse_move();
    void mouse_up();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// Created once, on first use; afterwards only hidden and shown, so the scene, the view and
// the drawing resources persist for the whole run.
class Form1 : public QMainWindow, public ViewPort {
    Q_OBJECT
  public:
    explicit Form1(QWidget* parent = nullptr);

    // Drawing and view operations, also used by the tube builder and the model file.
    void engine_render() override; // draw a frame and put it on the screen at once
    void show_stats() override;    // the two figures from the current drag values
    void reapply_view() override;  // add the view-angle dialog's angles and draw
    void restore() override;       // "&Wiederherstellen": back to the identity view
    void reset_stats();            // figures "0" and an all-zero view matrix

    PictureBox* Picture1() const { return picture_; }
    QRadioButton* Option1() const { return option1_; } // "Objekt ändern"
    QRadioButton* Option2() const { return option2_; } // "Perspektive ändern"
    QRadioButton* opt_rotXY() const { return opt_rot_xy_; }
    QRadioButton* opt_movXY() const { return opt_mov_xy_; }
    QRadioButton* opt_movXZ() const { return opt_mov_xz_; }
    QSlider* sld_Scale() const { return sld_scale_; }
    QLabel* scale_label() const { return scale_label_; }
    QLabel* figure_x() const { return figure_x_; }
    QLabel* figure_y() const { return figure_y_; }
    QWidget* stepper_area() const { return stepper_area_; } // room for the bend stepper

    frm_Rotate* rotate_dialog(); // the view-angle dialog, created on first use

    QAction* action_new() const { return act_new_; }
    QAction* action_open() const { return act_open_; }
    QAction* action_save() const { return act_save_; }
    QAction* action_export_picture() const { return act_export_; }
    QAction* action_end() const { return act_end_; }
    QAction* action_restore() const { return act_restore_; }
    QAction* action_view_angles() const { return act_view_angles_; }
    QAction* action_show_machine() const { return act_show_machine_; }
    QAction* action_edit_machine() const { return act_edit_machine_; }

    // View scale for a slider value: v above 0 magnifies v-fold, below 0 reduces to 1/|v|.
    static double scale_for(int sliderValue);

  private:
    void build_controls();
    void build_menus();
    void start_up();

    void picture_mouse_down();
    void picture_mouse_move();
    void picture_mouse_up();
    void scale_changed(int value);
    void show_view_angles();

    PictureBox* picture_ = nullptr;
    QRadioButton* option1_ = nullptr;
    QRadioButton* option2_ = nullptr;
    QRadioButton* opt_rot_xy_ = nullptr;
    QRadioButton* opt_mov_xy_ = nullptr;
    QRadioButton* opt_mov_xz_ = nullptr;
    QSlider* sld_scale_ = nullptr;
    QLabel* scale_label_ = nullptr;
    QLabel* figure_x_ = nullptr;
    QLabel* figure_y_ = nullptr;
    QWidget* stepper_area_ = nullptr;
    frm_Rotate* rotate_ = nullptr;

    QAction* act_new_ = nullptr;
    QAction* act_open_ = nullptr;
    QAction* act_save_ = nullptr;
    QAction* act_export_ = nullptr;
    QAction* act_end_ = nullptr;
    QAction* act_restore_ = nullptr;
    QAction* act_view_angles_ = nullptr;
    QAction* act_show_machine_ = nullptr;
    QAction* act_edit_machine_ = nullptr;
};

} // namespace engine
