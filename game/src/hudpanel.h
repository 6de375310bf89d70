// The HUD's task panel at the foot of the screen, and the box its lines are
// written in: the panel less the margin the scene's task list keeps from
// its rim, the same for every line the panel shows (scene or puzzle).
#pragma once

#include "graphics/rect.h"

namespace hudpanel {

// The panel, its rim included.
constexpr int LEFT = 140, TOP = 688, RIGHT = 884, BOTTOM = 764;
// Where its lines go, in rows of the task list's height.
constexpr int TEXT_LEFT = 147, TEXT_TOP = 698, TEXT_RIGHT = 877, TEXT_BOTTOM = 758;
constexpr int ROW = 20;

inline Rect textBox() { return Rect(TEXT_LEFT, TEXT_TOP, TEXT_RIGHT, TEXT_BOTTOM); }

}  // namespace hudpanel
