/*
 * Defines the switches and numbers that steer the distance query and the ray cast, with their
 * names and starting values. Variables of one source file are constructed from top to bottom, so
 * moving a line changes the order of registration.
 */
#include "engine/physics/queries/GjkDevVars.hpp"

namespace Ekr::GjkDevVars
{
// Registered in this order.
tDevVarBool gDebug("Physics_Collision_GJK_Debug", false);
tDevVarBool gNormalizeSearch("Physics_Collision_GJK_NormalizeSearch", true);
tDevVarU32 gMaxIterations("Physics_Collision_GJK_MaxIterations", 100, 0, 100, 0);
tDevVarBool gDegenerateTerm("Physics_Collision_GJK_DegenerateTerm", false);
tDevVarBool gToleranceDo("Physics_Collision_GJK_ToleranceDo", true);
// The query squares this: 0.001 asks for a fall of 0.000001, and the sign drops out.
tDevVarFloat gTolerance("Physics_Collision_GJK_Tolerance", 0.001f, -1.f, 1.f, 6);
tDevVarBool gChristerToleranceDo("Physics_Collision_GJK_ChristerToleranceDo", true);
tDevVarFloat gChristerTolerance("Physics_Collision_GJK_ChristerTolerance", 0.001f, -1.f, 1.f, 3);
tDevVarBool gRaycastDraw("Physics_Collision_GJK_RaycastDraw", false);
tDevVarFloat gRaycastTolerance("Physics_Collision_GJK_RaycastTolerance", 0.001f, -1.f, 1.f, 5);
tDevVarFloat gRaycastDotTolerance("Physics_Collision_GJK_RaycastDotTolerance", -0.00001f, -1.f, 1.f, 5);
} // namespace Ekr::GjkDevVars
