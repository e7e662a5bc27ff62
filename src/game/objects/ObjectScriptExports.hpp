#pragma once

// The script classes of the gameplay objects that the game's animation tracks drive: "TurretLogic",
// "CharacterLogic" (its "UnitPath"), "UserControllableCharacterLogic" (its leg targets, "IKLegs",
// and "Sprinting"), "WheeledVehicleLogic" (its "UnitPath"),
// "AirborneLogic" and "UnitPath" ("DistanceTolerance"). Script cannot make them; the game hands its
// objects to script as instances of these classes, and the track descriptions take them back.

namespace Ekr
{
class tScriptVm;
} // namespace Ekr

namespace Gav::ObjectScriptExports
{
void fExportTurretLogic(Ekr::tScriptVm& vm);
void fExportMobileTurretLogic(Ekr::tScriptVm& vm);
// "CharacterLogic" before the soldier's class, which derives from it.
void fExportCharacterLogic(Ekr::tScriptVm& vm);
void fExportUserControllableCharacterLogic(Ekr::tScriptVm& vm);
// "WheeledVehicleLogic", "AirborneLogic" and "HoverLogic", after "UnitLogic".
void fExportVehicleLogic(Ekr::tScriptVm& vm);
void fExportVehiclePassengerLogic(Ekr::tScriptVm& vm);
void fExportWheeledVehicleLogic(Ekr::tScriptVm& vm);
void fExportAirborneLogic(Ekr::tScriptVm& vm);
void fExportHoverLogic(Ekr::tScriptVm& vm);
// "PathContext" and "UnitPath" with the PATH_MODE_ constants.
void fExportUnitPath(Ekr::tScriptVm& vm);
// "WaypointLogic" with the PATH_TYPE_ constants.
void fExportWaypointLogic(Ekr::tScriptVm& vm);
// "BreakableLogic" and "AnimatedBreakableLogic".
void fExportBreakableLogic(Ekr::tScriptVm& vm);
// "GeneratorLogic", after "UnitLogic".
void fExportGeneratorLogic(Ekr::tScriptVm& vm);
} // namespace Gav::ObjectScriptExports
