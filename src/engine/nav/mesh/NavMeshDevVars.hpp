#pragma once

// The navigation meshes' debug switches, read at every use.

#include "engine/base/devvars/tDevVar.hpp"

namespace Ekr::NavMeshDevVars
{
// 1 to 3 draws tier 0 to 2 of the loaded meshes; 0 draws nothing.
extern tDevVarU32 gRenderNavMesh;
// Each agent's crowd proxy, its target and its speed.
extern tDevVarBool gShowCrowdAgents;
} // namespace Ekr::NavMeshDevVars
