// A headless 3D view for the builder's tests: draws every frame into the back buffer and counts.
#pragma once

#include "engine/Engine.h"
#include "engine/Renderer.h"
#include "engine/ViewPort.h"

#include <QString>
#include <bit>
#include <cstdint>

class CountingView : public engine::ViewPort {
  public:
    static constexpr int kWidth = 569, kHeight = 449; // the view's picture

    // Starts the engine as the view window does, with the view-angle dialog's defaults.
    explicit CountingView(engine::EngineState& s) : m_s(s) {
        engine::engine_start_view(m_s, kWidth, kHeight);
        reapply_view();
        frames = 0;
    }

    void engine_render() override {
        engine::renderFrame(m_s);
        ++frames;
    }
    void show_stats() override { engine::show_stats(m_s); }
    void reset_stats() override { engine::reset_stats(m_s); }
    void reapply_view() override {
        const bool bake = engine::engine_apply_view_angles(m_s, rotX, rotY);
        renderWithStats();
        if (bake) engine::copyWorldIntoObject(m_s);
    }
    void restore() override {
        engine::restore_world_points(m_s);
        engine::engine_reset_view(m_s);
        renderWithStats();
    }
    void showNotice(const QString& text) override { notice = text; }
    std::uint64_t settingsKey() const override { // the dialog's angles, as the window's
        std::uint64_t key = 0;
        const double angles[2] = {rotX, rotY};
        static_assert(sizeof angles == 2 * sizeof key);
        for (int i = 0; i < 2; ++i)
            key = key * 31 + std::bit_cast<std::uint64_t>(angles[i]);
        return key;
    }

    int frames = 0;
    QString notice;
    double rotX = 0, rotY = 180; // the view-angle dialog's fields

  private:
    engine::EngineState& m_s;
};
