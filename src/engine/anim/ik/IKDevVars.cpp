/*
 * Defines the tunables with their registration names and starting values, plus ranges for the step
 * counts and ray tweaks.
 */
#include "engine/anim/ik/IKDevVars.hpp"

namespace Ekr::IK::DevVars
{
// With these defaults the solver makes up to ten passes, and the first five also correct
// orientation.
tDevVarU32 gTotalSteps("Debug_IK_TotalSteps", 10, 1, 30, 0);
tDevVarU32 gRotationSteps("Debug_IK_RotationSteps", 5, 1, 30, 0);
tDevVarBool gTryOrientation("Debug_IK_TryOrientation", true);
tDevVarBool gTryPosition("Debug_IK_TryPosition", true);
// At zero, the solver stops early only when the end's position matches the target exactly.
tDevVarFloat gErrorTolerance("Debug_IK_ErrorTolerance", 0.0f);
tDevVarFloat gBlendOrientation("Debug_IK_BlendOrientation", 0.5f);
tDevVarFloat gBlendPosition("Debug_IK_BlendPosition", 0.5f);
tDevVarBool gDoHinge("Debug_IK_DoHinge", true);
tDevVarBool gRender("Debug_IK_Render", false);
tDevVarFloat gRayLengthTweak("Debug_IK_RayLengthTweak", 0.0f, -1e10f, 1e10f, 2);
tDevVarFloat gExtraRayTweak("Debug_IK_ExtraRayTweak", 0.0f, -1e10f, 1e10f, 2);
tDevVarFloat gFootHeightTweak("Debug_IK_FootHeightTweak", 0.0f, -1e10f, 1e10f, 2);
tDevVarBool gFreeAfterLostContact("Debug_IK_FreeAfterLostContact", false);
tDevVarBool gOverride("Debug_IK_Override", false);
// The order in which axis limits apply; the solver takes each bone's own order.
tDevVarU32 gConstraintOrder("Debug_IK_ConstraintOrder", 3, 0, 11, 0);
} // namespace Ekr::IK::DevVars
