// Perspective projection and drawing of one frame into the back buffer.
#pragma once

#include "engine/Engine.h"

namespace engine {

// Draws one frame into s.picture.back_buffer: background and border, the model through
// view_matrix, the axes unscaled, the machine outline scaled while show_machine.
// Copying the frame to the screen is the view's part.
void renderFrame(EngineState& s);

// The non-drawing part of render_frame: world_points and their screen_points, where a point
// at or behind one unit before the eye stays at (0, 0) (unless a count is 0),
// and the overlays' world points. render_frame calls it; other painters may too.
void projectFrame(EngineState& s);

void show_stats(EngineState& s);  // figure texts from disp_x, disp_y
void reset_stats(EngineState& s); // figures "0", every entry of view_matrix 0

} // namespace engine
