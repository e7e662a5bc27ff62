// The application's preloads: what must be at hand before the front end or any level, loaded
// once at start-up and kept for the application's life.

#include "game/app/tGameApp.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"

namespace Gav
{
using namespace Ekr;

namespace
{
// The folders whose files stay loaded, each behind its switch.
struct tPermanentFolder
{
    tDevVarBool mSwitch;
    const char* mFolder;
};
tPermanentFolder gPermanentFolders[] = {
    {{"Resources_Perma_Gamepad", true}, "gui\\textures\\gamepad\\xbone"},
    {{"Resources_Perma_Misc", false}, "gui\\textures\\misc"},
    {{"Resources_Perma_Radial", false}, "gui\\textures\\radialmenus"},
    {{"Resources_Perma_Weapons", false}, "gui\\textures\\weapons"},
    {{"Resources_Perma_PauseMenu", false}, "gui\\textures\\pausemenu"},
    {{"Resources_Perma_DialogBox", false}, "gui\\textures\\dialogbox"},
    {{"Resources_Perma_Minimap", false}, "gui\\textures\\minimap"},
    {{"Resources_Perma_HudCompass", false}, "gui\\textures\\hud\\compass"},
    {{"Resources_Perma_Score", false}, "gui\\textures\\score"},
    {{"Resources_Perma_Combos", false}, "gui\\textures\\combos"},
    {{"Resources_Perma_Cursor", false}, "gui\\textures\\cursor"},
    {{"Resources_Perma_LenseFlares", false}, "gui\\textures\\lenseflares"},
    {{"Resources_Perma_Medals", false}, "gui\\textures\\endgamescreens\\medals"},
    {{"Resources_Perma_UnitGui", true}, "gui\\textures\\units"},
    {{"Resources_Perma_WeaponScripts", false}, "gui\\scripts\\weapons"},
    {{"Resources_Perma_WeaponExtraScripts", false}, "extra\\gui\\scripts\\weapons"},
    {{"Resources_Perma_Effects", false}, "effects"},
    {{"Resources_Perma_Projectiles", false}, "gameplay\\projectiles"},
};
} // namespace

void tGameApp::fPreload()
{
    tGameAppBase::fPreload();
    const auto fTableId = [](const char* path) { return fResourceIdFromPath(tFilePathPtr(path)); };
    // Waited for: the requests and phases read them at once.
    mDataTables[cLevelResourcesTable] =
        fResourceDepot().fQueryLoadBlock(fTableId("datatables\\levelresources.tab"), this);
    fAddResource(mDataTables[cContextAnimsTable], fTableId("datatables\\contextanims.tab"), false);
    mDataTables[cResourceOverridesTable] =
        fResourceDepot().fQueryLoadBlock(fTableId("datatables\\resourceoverrides.tab"), this);
    mDataTables[cUpgradesTable] =
        fResourceDepot().fQueryLoadBlock(fTableId("datatables\\upgrades.tab"), this);

    fLoadPermanentFolders();
}

void tGameApp::fPermanentFolders(tPathArray& out)
{
    for (const tPermanentFolder& folder : gPermanentFolders)
    {
        if (folder.mSwitch)
        {
            out.fPushBack(tFilePathPtr(folder.mFolder));
        }
    }
}

void tGameApp::fLoadPermanentFolders()
{
    tPathArray folders;
    fPermanentFolders(folders);
    if (folders.fCount() == 0)
    {
        return;
    }
    fResourceDepot().fGatherResources(
        true,
        [this](const tResourceId& id)
        {
            // The application's list holds it; the reference
            // handed back is not kept.
            tResourcePtr added;
            fAddResource(added, id, false);
        },
        folders);
}
} // namespace Gav
