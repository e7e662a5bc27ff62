#pragma once

// The script classes of the shots: "ProjectileLogic", "BulletLogic", "ShellPhysics" and
// "ShellLogic", "LandMineLogic" with the MINE_TYPE constants, "RocketLogic" with the
// GUIDANCE_MODE constants and "HallwayRocket", "ScudMissile", "SubMissile", "AreaDamageLogic"
// and "InstaKillAreaDamageLogic", one function per row of the game's script exports (a class
// after its base). Each is made from script as a counted logic.

namespace Ekr
{
class tScriptVm;
}

namespace Gav::ProjectileScriptExports
{
void fExportProjectiles(Ekr::tScriptVm& vm);
void fExportBullets(Ekr::tScriptVm& vm);
void fExportShells(Ekr::tScriptVm& vm);
void fExportLandMines(Ekr::tScriptVm& vm);
void fExportRockets(Ekr::tScriptVm& vm);
void fExportScudMissile(Ekr::tScriptVm& vm);
void fExportSubMissile(Ekr::tScriptVm& vm);
void fExportAreaDamage(Ekr::tScriptVm& vm);
} // namespace Gav::ProjectileScriptExports
