#pragma once

// The tunables of the mesh collision agents, read at each use.

#include "engine/base/devvars/tDevVar.hpp"

namespace Ekr::MeshAgentDevVars
{
// How far a refilled triangle cache's box reaches beyond the box it was asked for.
extern tDevVarFloat gTriCacheSize;
// Draw the cached triangles of every mesh agent as it updates its cache.
extern tDevVarBool gRenderTris;
} // namespace Ekr::MeshAgentDevVars
