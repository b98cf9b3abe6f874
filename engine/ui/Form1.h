// The 3D view window: the picture with mouse turning and moving, scale, view angles, menus.
#pragma once

#include "engine/Engine.h"
#include "engine/ViewPort.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <array>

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

    // Frames drawn into the back buffer, and the one of them the picture painted last.
    void frameDrawn() { ++m_drawn; }
    quint64 framesDrawn() const { return m_drawn; }
    quint64 frameShown() const { return m_shown; }

  signals:
    void mouse_down();
    void mouseMove();
    void mouseUp();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    const EngineState& m_state; // its back buffer is the picture
    quint64 m_drawn = 0;
    quint64 m_shown = 0;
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
    // Draws a frame; puts it on the screen at once, or during a build at the screen's pace.
    void engine_render() override;
    void paceFrames(bool on) override;
    std::uint64_t settingsKey() const override; // the view-angle dialog's angles
    void show_stats() override;                 // the two figures from the current drag values
    void reapply_view() override;               // add the view-angle dialog's angles and draw
    void restore() override;                    // "&Wiederherstellen": back to the identity view
    void reset_stats() override;                // figures "0" and an all-zero view matrix
    // The line over the top of the picture has two parts: what the last build or step says
    // (rows left out, an overlap), and what the machine check says about the tube shown.
    // Each is replaced on its own; the line wraps onto as many lines as it needs.
    void showNotice(const QString& text) override;
    // The machine check's part, and the whole list behind it as the line's tooltip.
    void showContactNotice(const QString& text, const QString& details = QString());
    // Says that the picture no longer shows the job's tube (a new scene, a model file): both
    // parts go and sceneReplaced() is told.
    void dropTubeNotices();

    PictureBox* Picture1() const { return m_picture; }
    QRadioButton* Option1() const { return m_option1; } // "Objekt ändern"
    QRadioButton* Option2() const { return m_option2; } // "Perspektive ändern"
    QRadioButton* opt_rotXY() const { return m_optRotXy; }
    QRadioButton* opt_movXY() const { return m_optMovXy; }
    QRadioButton* opt_movXZ() const { return m_optMovXz; }
    QSlider* sld_Scale() const { return m_sldScale; }
    QLabel* scaleLabel() const { return m_scaleLabel; }
    QLabel* figureX() const { return m_figureX; }
    QLabel* figureY() const { return m_figureY; }
    QLabel* notice() const { return m_notice; }
    QWidget* stepperArea() const { return m_stepperArea; } // room for the bend stepper
    // The line under the stepper: what is done at the machine for the bend shown.
    QLabel* stepLine() const { return m_stepLine; }

    frm_Rotate* rotateDialog(); // the view-angle dialog, created on first use
    ModelFileCommands* fileCommands() const { return m_fileCommands; } // menu "&Datei"

    QAction* actionNew() const { return m_actNew; }
    QAction* actionOpen() const { return m_actOpen; }
    QAction* actionSave() const { return m_actSave; }
    QAction* actionExportPicture() const { return m_actExport; }
    QAction* actionEnd() const { return m_actEnd; }
    QAction* actionRestore() const { return m_actRestore; }
    QAction* actionViewAngles() const { return m_actViewAngles; }
    QAction* actionFit() const { return m_actFit; }
    // "&Draufsicht", "&Vorderansicht", "&Seitenansicht", "&Isometrie", in that order.
    const std::array<QAction*, 4>& actionsStandardViews() const { return m_actViews; }
    QAction* actionShowMachine() const { return m_actShowMachine; }
    QAction* actionEditMachine() const { return m_actEditMachine; }

    // With pacing (the default) a frame of a build drawn less than one screen refresh after
    // the last one shown is not put on the screen at once: a tube build draws hundreds of
    // frames faster than any screen shows them. The picture shows the latest frame at the
    // window's next paint, or when the build ends.
    void setScreenPacing(bool on) { m_pacing = on; }
    quint64 framesPresented() const { return m_presented; }

    // View scale for a slider value: v above 0 magnifies v-fold, below 0 reduces to 1/|v|.
    static double scaleFor(int sliderValue);

  signals:
    // The user closes the view with its close box; it is only hidden, and whoever shows the
    // main window brings it back to the front.
    void closing();
    // "Neu" or "Öffnen" of the file menu put another scene in place of the job's tube.
    void sceneReplaced();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildControls();
    void buildMenus();
    void startUp();
    void presentFrame();

    void pictureMouseDown();
    void pictureMouseMove();
    void pictureMouseUp();
    void scaleChanged(int value);
    void showViewAngles();
    void fitToPicture();              // "&Einpassen"
    void showStandardView(int which); // one of the four standard views, fitted

    EngineState& m_state;
    bool m_pacing = true;
    bool m_building = false;            // a walk is building: frames may wait for the screen's pace
    qint64 m_refreshNanos = 16'666'667; // one refresh of the view's screen
    QElapsedTimer m_sincePresent;
    quint64 m_presented = 0;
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
    QString m_buildNotice;   // the build's or step's part of the notice line
    QString m_contactNotice; // the machine check's part
    void layOutNotice();
    QWidget* m_stepperArea = nullptr;
    QLabel* m_stepLine = nullptr;
    frm_Rotate* m_rotate = nullptr;
    ModelFileCommands* m_fileCommands = nullptr;

    QAction* m_actNew = nullptr;
    QAction* m_actOpen = nullptr;
    QAction* m_actSave = nullptr;
    QAction* m_actExport = nullptr;
    QAction* m_actEnd = nullptr;
    QAction* m_actRestore = nullptr;
    QAction* m_actViewAngles = nullptr;
    QAction* m_actFit = nullptr;
    std::array<QAction*, 4> m_actViews{};
    QAction* m_actShowMachine = nullptr;
    QAction* m_actEditMachine = nullptr;
};

} // namespace engine
