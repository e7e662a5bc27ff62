#pragma once

// The 2D canvas's switches that code above the engine reads.

#include "engine/base/devvars/tDevVar.hpp"

namespace Ekr::CanvasDevVars
{
// Texts placed on screen at world positions are drawn.
extern tDevVarBool gWorldToScreenSpaceTextShow;
} // namespace Ekr::CanvasDevVars
