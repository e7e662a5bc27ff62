#pragma once

// The animation classes of script namespace "Anim" (rows 24 to 32 of the engine's registration):
// "KeyFrameAnim", "PackFile", "TrackInput", "AnimTrackDesc", "Skeleton" with "KeyFrameEvent"
// and "KeyFrameEventContext", "KeyFrameTrack" with the ANIM_TRACK_ constants, and the turning
// tracks "RotateTrack", "OrientTrack" and "OrientBasisTrack", the IK classes (rows 33 and 35),
// "MotionMap" (row 37) and "RagDollAnimTrack" (row 55); and the start-up
// registration that also installs the scene's bone-attach hook, skeleton maker and motion-map builder.

namespace Ekr
{
class tScriptVm;

namespace Anim
{
void fExportKeyFrameAnim(tScriptVm& vm);
void fExportPackFile(tScriptVm& vm);
void fExportTrackInput(tScriptVm& vm);
void fExportAnimTrackDesc(tScriptVm& vm);
void fExportSkeleton(tScriptVm& vm);
void fExportKeyFrameTrack(tScriptVm& vm);
void fExportRotateTrack(tScriptVm& vm);
void fExportOrientTrack(tScriptVm& vm);
void fExportOrientBasisTrack(tScriptVm& vm);
// Namespace "IK": "IKCallbackArgs", "IKCallback", "CharacterLegTargets" and the foot channels.
void fExportIK(tScriptVm& vm);
// "IKTrack" (its "Remove"), "IKAnimTrack" and the solver tracks "IKCCDTrack" and "IKLimbTrack".
void fExportIKTracks(tScriptVm& vm);
void fExportRagDollAnimTrack(tScriptVm& vm);
// "MotionMap", the base of the script classes whose methods are motion states, and the
// ANIM_REACHED_END_ONE_SHOT event type.
void fExportMotionMap(tScriptVm& vm);

// Fills the VM's rows of the animation classes and installs the scene's bone-attach hook.
// Start-up, main thread, before the VM registers.
void fRegisterAnimation() noexcept;
} // namespace Anim
} // namespace Ekr
