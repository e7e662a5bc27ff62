#pragma once

// The tunables of pins, rag dolls and the joints between their bones, read at each use.

#include "engine/base/devvars/tDevVar.hpp"

namespace Ekr::JointDevVars
{
// The pin's velocity drive on the separation of its two points, and the share of the
// separation the bodies are moved (or turned, with RotateAlso) out of at each solve.
extern tDevVarBool gPinRotateAlso;
extern tDevVarFloat gPinPositionMix;
extern tDevVarFloat gPinPositionDMix;
extern tDevVarFloat gPinPositionIMix;
extern tDevVarFloat gPinPositionPMix;

// Sub-steps of a rag doll per world step.
extern tDevVarU32 gRagdollSteps;
extern tDevVarBool gRagdollLogLimits;
// Read by the rag doll's animation track.
extern tDevVarFloat gRagdollAnimVelTime;

// The angular behaviours of the joints between bones.
extern tDevVarBool gRagdollEnable;
extern tDevVarFloat gRagdollChildInfluence;
extern tDevVarFloat gRagdollAnim;
extern tDevVarFloat gRagdollAnimDamp;
extern tDevVarBool gRagdollAnimDo;
extern tDevVarBool gRagdollRelaxDo;
extern tDevVarFloat gRagdollRelaxAngle;
extern tDevVarFloat gRagdollRelaxW;
extern tDevVarFloat gRagdollTorque;
extern tDevVarFloat gRagdollTorqueDamp;
extern tDevVarBool gRagdollTorqueDo;
extern tDevVarFloat gRagdollTestAngle;
extern tDevVarBool gRagdollTestAngleEnable;
} // namespace Ekr::JointDevVars
