/*
 * Defines the shared threshold, 1 by default, bounded below by zero.
 */
#include "engine/gfxscene/LodDevVars.hpp"

#include <limits>

namespace Ekr::LodDevVars
{
tDevVarFloat gDistanceChangedThresh("Lod_DistanceChangedThresh", 1.0f, 0.0f, std::numeric_limits<f32>::max(),
                                    1);
} // namespace Ekr::LodDevVars
