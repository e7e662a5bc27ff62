/*
 * Defines the two mesh agent tunables, the cache reach starting at 1 and drawing off.
 */
#include "engine/physics/agents/MeshAgentDevVars.hpp"

#include <limits>

namespace Ekr::MeshAgentDevVars
{
tDevVarFloat gTriCacheSize("Physics_Collision_TriCacheSize", 1.f, 0.f, std::numeric_limits<f32>::max(), 3);
tDevVarBool gRenderTris("Physics_Debug_RenderTris", false);
} // namespace Ekr::MeshAgentDevVars
