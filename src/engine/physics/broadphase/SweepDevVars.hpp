#pragma once

// The tunables of the broad phase, read at each use.

#include "engine/base/devvars/tDevVar.hpp"

namespace Ekr::SweepDevVars
{
// Pair every two proxies that are not both inactive, whatever their boxes, at every update.
extern tDevVarBool gTestAll;
// Registered; nothing reads it.
extern tDevVarBool gDebug;
// Where the buckets of each axis lie; read when a broad phase is made.
extern tDevVarFloat gWorldExtents;
} // namespace Ekr::SweepDevVars
