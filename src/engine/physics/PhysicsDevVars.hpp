#pragma once

// The tunables of the physics world's step and its debug drawing, read at each use.

#include "engine/base/devvars/tDevVar.hpp"

namespace Ekr::PhysicsDevVars
{
// Draw the broad phase's proxies and buckets, the bodies, the static shapes, the constraints
// and the islands after each update.
extern tDevVarBool gRenderSOT;
extern tDevVarBool gRenderBodies;
extern tDevVarBool gRenderStatic;
extern tDevVarBool gRenderConstraints;
extern tDevVarBool gRenderIslands;
// The world steps at all.
extern tDevVarBool gStep;
// Registered; nothing reads it.
extern tDevVarFloat gDebugSpeed;
// The narrow phase runs on the run-list workers.
extern tDevVarBool gCollisionDoMT;
// The downward start speed of bodies made by the script's tunnelling test.
extern tDevVarFloat gTestTunnelSpeed;
// The world's lines in the statistics text.
extern tDevVarBool gStatsRenderPhysicsWorld;
} // namespace Ekr::PhysicsDevVars
