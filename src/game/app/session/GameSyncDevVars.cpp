// The game's switches for sync checks: a verbose mode, skipping the asserts on a mismatch, and
// one switch per category of sync event. Nothing reads them yet (the recorder logs every
// category); they are in the debug menu and take option-file values like any other.

#include "engine/base/devvars/tDevVar.hpp"

namespace Gav::GameSyncDevVars
{
namespace
{
Ekr::tDevVarBool gVerbose("Game_Sync_Verbose", false);
Ekr::tDevVarBool gSkipAssert("Game_Sync_SkipAssert", true);

Ekr::tDevVarBool gAllowedCategories[] = {
    Ekr::tDevVarBool("Game_Sync_AllowedCategory_Random", true),
    Ekr::tDevVarBool("Game_Sync_AllowedCategory_Input", true),
    Ekr::tDevVarBool("Game_Sync_AllowedCategory_SceneGraph", true),
    Ekr::tDevVarBool("Game_Sync_AllowedCategory_Physics", true),
    Ekr::tDevVarBool("Game_Sync_AllowedCategory_AI", true),
    Ekr::tDevVarBool("Game_Sync_AllowedCategory_Player", true),
    Ekr::tDevVarBool("Game_Sync_AllowedCategory_NPC", true),
    Ekr::tDevVarBool("Game_Sync_AllowedCategory_Unit", true),
    Ekr::tDevVarBool("Game_Sync_AllowedCategory_Vehicle", true),
    Ekr::tDevVarBool("Game_Sync_AllowedCategory_Projectile", true),
    Ekr::tDevVarBool("Game_Sync_AllowedCategory_Proximity", true),
    Ekr::tDevVarBool("Game_Sync_AllowedCategory_Logic", true),
    Ekr::tDevVarBool("Game_Sync_AllowedCategory_Stats", true),
    Ekr::tDevVarBool("Game_Sync_AllowedCategory_Level", true),
    Ekr::tDevVarBool("Game_Sync_AllowedCategory_User", true),
    Ekr::tDevVarBool("Game_Sync_AllowedCategory_Debris", true),
    Ekr::tDevVarBool("Game_Sync_AllowedCategory_Camera", true),
    Ekr::tDevVarBool("Game_Sync_AllowedCategory_Raycast", true),
    Ekr::tDevVarBool("Game_Sync_AllowedCategory_Thread", true),
    Ekr::tDevVarBool("Game_Sync_AllowedCategory_Spatial", true),
    Ekr::tDevVarBool("Game_Sync_AllowedCategory_Particles", true),
};
} // namespace
} // namespace Gav::GameSyncDevVars
