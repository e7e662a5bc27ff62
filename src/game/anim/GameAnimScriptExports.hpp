#pragma once

// The script classes of the game's animation tracks, in namespace "Anim": one description class
// per track ("UnitPathTrack", "UnitInterpolatePathTrack", "UnitContextAlignTrack",
// "TurretOrientTrack", "PitchBlendTrack", "PitchBlendMuzzleTrack", "CharacterMoveTrackFPS",
// "CharacterAimTrack", "VelocityBlendTrack", "AirborneAnimTrack", "TankTreadAnimTrack",
// "VehiclePassengerTrack" with "SprungMassRef"), each
// with the settings of "AnimTrackDesc" (or "OrientTrack"), its animations and game object, and
// "Push" ("PushBeforeTag" for the move and passenger tracks). A push that lacks its skeleton, game object or
// an animation (or gets an object of another class, which reads as none) is a script error and
// pushes nothing. The game objects' classes must be bound first.

namespace Ekr
{
class tScriptVm;
} // namespace Ekr

namespace Gav::GameAnimScriptExports
{
void fExportUnitPathTrack(Ekr::tScriptVm& vm);
void fExportUnitInterpolatePathTrack(Ekr::tScriptVm& vm);
void fExportUnitContextAlignTrack(Ekr::tScriptVm& vm);
void fExportTurretOrientTrack(Ekr::tScriptVm& vm);
void fExportPitchBlendTrack(Ekr::tScriptVm& vm);
void fExportPitchBlendMuzzleTrack(Ekr::tScriptVm& vm);
void fExportCharacterMoveTrackFPS(Ekr::tScriptVm& vm);
void fExportCharacterAimTrack(Ekr::tScriptVm& vm);
void fExportVelocityBlendTrack(Ekr::tScriptVm& vm);
void fExportAirborneAnimTrack(Ekr::tScriptVm& vm);
void fExportTankTreadAnimTrack(Ekr::tScriptVm& vm);
void fExportVehiclePassengerTrack(Ekr::tScriptVm& vm);
} // namespace Gav::GameAnimScriptExports
