#pragma once

// The level-of-detail tunable that mesh and height-field entities share.

#include "engine/base/devvars/tDevVar.hpp"

namespace Ekr::LodDevVars
{
// How far an entity's distance to the camera must change before its level of detail is chosen
// again.
extern tDevVarFloat gDistanceChangedThresh;
} // namespace Ekr::LodDevVars
