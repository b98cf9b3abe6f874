// What the tube builder and the model file need of the 3D view window.
#pragma once

#include <QString>
#include <cstdint>

namespace engine {

class ViewPort {
  public:
    virtual ~ViewPort() = default;
    virtual void engine_render() = 0; // draw a frame and put it on the screen
    virtual void show_stats() = 0;    // show the two figures
    virtual void reset_stats() = 0;   // figures "0" and an all-zero view matrix
    virtual void reapply_view() = 0;  // add the view-angle dialog's angles and draw
    virtual void restore() = 0;       // "&Wiederherstellen"
    // One line of text in the view about what it shows (empty: no line), e.g. why a tube is
    // shown only in part.
    virtual void showNotice(const QString& text) = 0;
    // On while a walk builds the tube: the view may then hold frames back to keep to the
    // screen's pace. Off again: the last frame drawn reaches the screen, and every later one
    // at once.
    virtual void paceFrames(bool on) { Q_UNUSED(on); }
    // A fingerprint of the view's own settings that its frames depend on beyond the engine
    // state (e.g. the view-angle dialog's angles); a kept model is reused only under the same.
    virtual std::uint64_t settingsKey() const { return 0; }

    // A frame on the screen and the two figures beside it, as every step that moves the view
    // shows them (the figures do not depend on the frame, nor the frame on them).
    void renderWithStats() {
        engine_render();
        show_stats();
    }
};

} // namespace engine
