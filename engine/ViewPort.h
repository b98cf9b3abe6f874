// What the tube builder and the model file need of the 3D view window.
#pragma once

#include <QString>

namespace engine {

class ViewPort {
  public:
    virtual ~ViewPort() = default;
    virtual void engine_render() = 0; // draw a frame and put it on the screen at once
    virtual void show_stats() = 0;    // show the two figures
    virtual void reset_stats() = 0;   // figures "0" and an all-zero view matrix
    virtual void reapply_view() = 0;  // add the view-angle dialog's angles and draw
    virtual void restore() = 0;       // "&Wiederherstellen"
    // One line of text in the view about what it shows (empty: no line), e.g. why a tube is
    // shown only in part.
    virtual void showNotice(const QString& text) = 0;

    // A frame on the screen and the two figures beside it, as every step that moves the view
    // shows them (the figures do not depend on the frame, nor the frame on them).
    void renderWithStats() {
        engine_render();
        show_stats();
    }
};

} // namespace engine
