// The 3D view window: the picture with mouse turning and moving, scale, view angles, menus.
#pragma once

#include "engine/Engine.h"
#include "engine/ViewPort.h"

#include <QMainWindow>

class QAction;
class QLabel;
class QRadioButton;
class QSlider;

namespace widgets {
class Dialogs;
}

namespace engine {

class frm_Rotate;
class ModelFileCommands;

// The picture area: shows the last frame of the back buffer and reports the mouse.
// Event coordinates are not passed on: drags work on the cursor's screen position.
class PictureBox : public QWidget {
    Q_OBJECT
  public:
    PictureBox(const EngineState& state, QWidget* parent);

  signals:
    void mouse_down();
    void mouse_move();
    void mouse_up();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    const EngineState& m_state; // its back buffer is the picture
};

// Created once, on first use; afterwards only hidden and shown, so the scene, the view and
// the drawing resources persist for the whole run. It works on the program's one engine
// state, which its creator owns and which outlives it. Its file menu's dialogs and messages
// go through `dialogs`, which outlives it as well.
class Form1 : public QMainWindow, public ViewPort {
    Q_OBJECT
  public:
    Form1(EngineState& state, widgets::Dialogs& dialogs, QWidget* parent = nullptr);

    EngineState& state() const { return m_state; }

    // Drawing and view operations, also used by the tube builder and the model file.
    void engine_render() override; // draw a frame and put it on the screen at once
    void show_stats() override;    // the two figures from the current drag values
    void reapply_view() override;  // add the view-angle dialog's angles and draw
    void restore() override;       // "&Wiederherstellen": back to the identity view
    void reset_stats() override;   // figures "0" and an all-zero view matrix
    void show_notice(const QString& text) override; // a line over the top of the picture

    PictureBox* Picture1() const { return m_picture; }
    QRadioButton* Option1() const { return m_option1; } // "Objekt ändern"
    QRadioButton* Option2() const { return m_option2; } // "Perspektive ändern"
    QRadioButton* opt_rotXY() const { return m_optRotXy; }
    QRadioButton* opt_movXY() const { return m_optMovXy; }
    QRadioButton* opt_movXZ() const { return m_optMovXz; }
    QSlider* sld_Scale() const { return m_sldScale; }
    QLabel* scale_label() const { return m_scaleLabel; }
    QLabel* figure_x() const { return m_figureX; }
    QLabel* figure_y() const { return m_figureY; }
    QLabel* notice() const { return m_notice; }
    QWidget* stepper_area() const { return m_stepperArea; } // room for the bend stepper

    frm_Rotate* rotate_dialog(); // the view-angle dialog, created on first use
    ModelFileCommands* file_commands() const { return m_fileCommands; } // menu "&Datei"

    QAction* action_new() const { return m_actNew; }
    QAction* action_open() const { return m_actOpen; }
    QAction* action_save() const { return m_actSave; }
    QAction* action_export_picture() const { return m_actExport; }
    QAction* action_end() const { return m_actEnd; }
    QAction* action_restore() const { return m_actRestore; }
    QAction* action_view_angles() const { return m_actViewAngles; }
    QAction* action_show_machine() const { return m_actShowMachine; }
    QAction* action_edit_machine() const { return m_actEditMachine; }

    // View scale for a slider value: v above 0 magnifies v-fold, below 0 reduces to 1/|v|.
    static double scale_for(int sliderValue);

  signals:
    // The user closes the view with its close box; it is only hidden, and whoever shows the
    // main window brings it back to the front.
    void closing();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void build_controls();
    void build_menus();
    void start_up();

    void picture_mouse_down();
    void picture_mouse_move();
    void picture_mouse_up();
    void scale_changed(int value);
    void show_view_angles();

    EngineState& m_state;
    PictureBox* m_picture = nullptr;
    QRadioButton* m_option1 = nullptr;
    QRadioButton* m_option2 = nullptr;
    QRadioButton* m_optRotXy = nullptr;
    QRadioButton* m_optMovXy = nullptr;
    QRadioButton* m_optMovXz = nullptr;
    QSlider* m_sldScale = nullptr;
    QLabel* m_scaleLabel = nullptr;
    QLabel* m_figureX = nullptr;
    QLabel* m_figureY = nullptr;
    QLabel* m_notice = nullptr;
    QWidget* m_stepperArea = nullptr;
    frm_Rotate* m_rotate = nullptr;
    ModelFileCommands* m_fileCommands = nullptr;

    QAction* m_actNew = nullptr;
    QAction* m_actOpen = nullptr;
    QAction* m_actSave = nullptr;
    QAction* m_actExport = nullptr;
    QAction* m_actEnd = nullptr;
    QAction* m_actRestore = nullptr;
    QAction* m_actViewAngles = nullptr;
    QAction* m_actShowMachine = nullptr;
    QAction* m_actEditMachine = nullptr;
};

} // namespace engine
