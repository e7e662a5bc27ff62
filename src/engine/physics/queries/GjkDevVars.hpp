#pragma once

// The tunables of the convex distance query and the convex ray cast, read at each use.

#include "engine/base/devvars/tDevVar.hpp"

namespace Ekr::GjkDevVars
{
// Keep a history of simplex snapshots.
extern tDevVarBool gDebug;
// Normalise the search direction before each support step.
extern tDevVarBool gNormalizeSearch;
// Support steps per distance query.
extern tDevVarU32 gMaxIterations;
// Stop when the closest feature no longer holds the newest simplex vertex.
extern tDevVarBool gDegenerateTerm;
// Progress test: stop when the squared distance falls by less than the tolerance squared.
extern tDevVarBool gToleranceDo;
extern tDevVarFloat gTolerance;
// Gain test: stop when a new support point gains less than this along the search direction.
extern tDevVarBool gChristerToleranceDo;
extern tDevVarFloat gChristerTolerance;
// Draw each ray-cast advancement step.
extern tDevVarBool gRaycastDraw;
// A cast hits once the gap is shorter than this.
extern tDevVarFloat gRaycastTolerance;
// A cast misses when the segment does not approach the shape by more than this.
extern tDevVarFloat gRaycastDotTolerance;
} // namespace Ekr::GjkDevVars
