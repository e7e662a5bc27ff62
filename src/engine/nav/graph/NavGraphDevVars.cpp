/*
 * Defines the debug variables of both navigation graphs, each with its registered name and
 * default. tBuiltNavGraph looks at its switches while it runs, so a change to one it reads takes
 * effect on the next call.
 */
#include "engine/nav/graph/NavGraphDevVars.hpp"

namespace Ekr::NavGraphDevVars
{
tDevVarBool gBuiltUseKdTree("Debug_BuiltNavGraph_UseKDTree", true);
// Multiplies the distance estimate in the search: 0 would order nodes by travelled cost alone,
// while values above 1 favour reaching the goal quickly over the shortest route.
tDevVarFloat gBuiltHeuristicWeight("Debug_BuiltNavGraph_HeuristicWeight", 3.f);
tDevVarBool gBuiltPullNodes("Debug_BuiltNavGraph_PullNodes", false);
tDevVarBool gBuiltRunTests("Debug_BuiltNavGraph_RunTests", false);
// Has to be on before the connection, node and walkable switches below show anything.
tDevVarBool gBuiltRenderGraph("Debug_BuiltNavGraph_RenderGraph", false);
tDevVarBool gBuiltRenderConnections("Debug_BuiltNavGraph_Render_Connections", false);
tDevVarBool gBuiltRenderNodes("Debug_BuiltNavGraph_Render_Nodes", false);
tDevVarBool gBuiltRenderWalkable("Debug_BuiltNavGraph_Render_Walkable", false);
tDevVarBool gBuiltDrawCrapEdges("Debug_BuiltNavGraph_DrawCrapEdges", false);
// Works in two places: fSnap collects the positions and fDebugRender draws them.
tDevVarBool gBuiltLogBadPositions("Debug_BuiltNavGraph_LogBadPositions", false);
tDevVarBool gBuiltDrawKdTree("Debug_BuiltNavGraph_DrawKdTree", false);
tDevVarBool gBuiltDrawEdgeKdTree("Debug_BuiltNavGraph_DrawEdgeKdTree", false);
tDevVarS32 gBuiltKdTreeRenderLevel("Debug_BuiltNavGraph_KdTreeRenderLevel", 0);
tDevVarBool gBuiltAssertOnBadPos("Debug_BuiltNavGraph_AssertOnBadPos", false);
tDevVarFloat gBuiltInWalkableEpsilon("Debug_BuiltNavGraph_InWalkableEpsilon", 0.001f);

tDevVarBool gGenerate("Debug_NavGraph_Generate", true);
tDevVarBool gRunTests("Debug_NavGraph_RunTests", false);
tDevVarFloat gHeuristicWeight("Debug_NavGraph_HeuristicWeight", 3.f);
tDevVarFloat gInWalkableEpsilon("Debug_NavGraph_InWalkableEpsilon", 0.001f);
tDevVarBool gLogBadPositions("Debug_Navgraph_LogBadPositions", false);
tDevVarBool gRenderGraph("Debug_NavGraph_RenderGraph", false);
tDevVarBool gRenderConnections("Debug_NavGraph_Render_Connections", false);
tDevVarBool gRenderNodes("Debug_NavGraph_Render_Nodes", true);
tDevVarBool gRenderWalkable("Debug_NavGraph_Render_Walkable", true);
tDevVarBool gRenderHalfSpaces("Debug_NavGraph_Render_HalfSpaces", false);
tDevVarBool gDrawCrapEdges("Debug_NavGraph_DrawCrapEdges", false);
tDevVarBool gAssertOnBadPos("Debug_NavGraph_AssertOnBadPos", false);
} // namespace Ekr::NavGraphDevVars
