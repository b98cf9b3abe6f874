// Bringing the model back into the picture: the eye placed to fit it, and the standard views.
#pragma once

#include "engine/Engine.h"

namespace engine {

// The four views a workshop knows, as committed angles of the view (degrees about X, then Y).
enum class StandardView { Top, Front, Side, Isometric };
struct ViewAngles {
    double x = 0, y = 0;
};
ViewAngles standardViewAngles(StandardView view);

// The committed view set to these angles as they stand (not added to it), as if a drag had
// ended there: acc and disp take them and view_matrix turns by them.
void engine_set_view_angles(EngineState& s, double ax, double ay);

// Places the eye (camera_pos) so that the model's lines, and the machine outline while it is
// shown, fill a picture of width x height pixels with a small margin, seen in the direction
// the view has now: the angles, view_scale and the model stay as they are, so every later
// drag, view angle and build goes on from the picture fitted. False, changing nothing, when
// there is nothing to fit.
bool engine_fit_view(EngineState& s, int width, int height);

} // namespace engine
