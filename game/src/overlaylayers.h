// Layers of the boxes laid over a running mode (the scene's message line,
// dialogues and pop-ups): above every layer a scene's sprites and particles
// can take, whatever layer a script or an emitter file gives them (each such
// number is bounded by ContentLimits::MAX_LAYER, so the scene stays far
// below).
#pragma once

namespace OverlayLayers {

constexpr int BASE = 1 << 30;
constexpr int MESSAGE_BACK = BASE;
constexpr int MESSAGE_TEXT = BASE + 1;
constexpr int DIALOG_BOX = BASE + 2;
constexpr int DIALOG_TEXT = BASE + 3;
constexpr int DIALOG_PICTURE = BASE + 4;

}  // namespace OverlayLayers
