#pragma once

// The switches and tolerances of the two navigation graphs, read at every use.

#include "engine/base/devvars/tDevVar.hpp"

namespace Ekr::NavGraphDevVars
{
// The built navigation graph (levels' stored graphs).
extern tDevVarBool gBuiltUseKdTree;
extern tDevVarFloat gBuiltHeuristicWeight;
extern tDevVarBool gBuiltPullNodes;
extern tDevVarBool gBuiltRunTests;
extern tDevVarBool gBuiltRenderGraph;
extern tDevVarBool gBuiltRenderConnections;
extern tDevVarBool gBuiltRenderNodes;
extern tDevVarBool gBuiltRenderWalkable;
extern tDevVarBool gBuiltDrawCrapEdges;
extern tDevVarBool gBuiltLogBadPositions;
extern tDevVarBool gBuiltDrawKdTree;
extern tDevVarBool gBuiltDrawEdgeKdTree;
extern tDevVarS32 gBuiltKdTreeRenderLevel;
// Registered; the graph does not read them.
extern tDevVarBool gBuiltAssertOnBadPos;
extern tDevVarFloat gBuiltInWalkableEpsilon;

// The navigation graph generated from path entities.
extern tDevVarBool gGenerate;
extern tDevVarBool gRunTests;
extern tDevVarFloat gHeuristicWeight;
extern tDevVarFloat gInWalkableEpsilon;
extern tDevVarBool gLogBadPositions;
extern tDevVarBool gRenderGraph;
extern tDevVarBool gRenderConnections;
extern tDevVarBool gRenderNodes;
extern tDevVarBool gRenderWalkable;
extern tDevVarBool gRenderHalfSpaces;
extern tDevVarBool gDrawCrapEdges;
// Registered; the graph does not read it.
extern tDevVarBool gAssertOnBadPos;
} // namespace Ekr::NavGraphDevVars
