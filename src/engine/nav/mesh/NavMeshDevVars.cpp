/*
 * Defines the navigation meshes' debug switches, both switched off at first.
 */
#include "engine/nav/mesh/NavMeshDevVars.hpp"

namespace Ekr::NavMeshDevVars
{
tDevVarU32 gRenderNavMesh("NavMesh_RenderNavMesh", 0, 0, 3);
tDevVarBool gShowCrowdAgents("NavMesh_ShowCrowdAgents", false);
} // namespace Ekr::NavMeshDevVars
