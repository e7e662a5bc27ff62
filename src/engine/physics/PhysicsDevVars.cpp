/*
 * Defines the physics switches and numbers as namespace-scope objects, each tied to the string
 * name it is registered under. Objects in one source file are initialised from top to bottom, so
 * moving a definition changes the registration order.
 */
#include "engine/physics/PhysicsDevVars.hpp"

#include <limits>

namespace Ekr::PhysicsDevVars
{
// Registered in this order.
tDevVarBool gRenderSOT("Physics_Debug_RenderSOT", false);
tDevVarBool gRenderBodies("Physics_Debug_RenderBodies", false);
tDevVarBool gRenderStatic("Physics_Debug_RenderStatic", false);
tDevVarBool gRenderConstraints("Physics_Debug_RenderConstraints", false);
tDevVarBool gRenderIslands("Physics_Debug_RenderIslands", false);
tDevVarBool gStep("Physics_Step", true);
tDevVarFloat gDebugSpeed("Physics_Debug_Speed", 1.f, 0.f, std::numeric_limits<f32>::max(), 3);
tDevVarBool gCollisionDoMT("Physics_Collision_DoMT", true);
tDevVarFloat gTestTunnelSpeed("Physics_Test_TunnelSpeed", 0.f, 0.f, std::numeric_limits<f32>::max(), 3);
tDevVarBool gStatsRenderPhysicsWorld("Debug_Stats_RenderPhysicsWorld", false);
} // namespace Ekr::PhysicsDevVars
