// The application's Flash UI roots and the resources it keeps for the running level.

#include "game/app/tGameApp.hpp"
#include "game/app/tGameAppSessionData.hpp"
#include "game/level/data/tUnitTables.hpp"
#include "game/player/tPlayer.hpp"
#include "game/uidata/tUnlockRegistry.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/fx/tGameEffects.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/rtti/FixedClassIds.hpp"
#include "game/level/data/tLevelPreloads.hpp"

#include <utility>

namespace Gav
{
using namespace Ekr;

namespace
{
// These are source paths. The resource id made from one names the compiled file, so
// "gui\\flash\\loadingroot.swf" is kept as "gui\\flash\\loadingroot.swfb".
constexpr const char* cLoadingRoot = "gui\\flash\\loadingroot.swf";
constexpr const char* cSystemMenu = "gui\\flash\\systemmenu.swf";
constexpr const char* cFrontEnd = "gui\\flash\\frontend.swf";
constexpr const char* cInGameRoot = "gui\\flash\\ingameroot.swf";
constexpr const char* cInGameSplitScreenRoot = "gui\\flash\\ingamesplitscreenroot.swf";
constexpr const char* cInGameSplitScreenWideRoot = "gui\\flash\\ingamesplitscreenwideroot.swf";
// Kept for every level whichever in-game root is chosen, so a movie that does not depend on the
// screen split belongs here.
constexpr const char* cInGameMovies[] = {"gui\\flash\\endgameroot.swf", "gui\\flash\\ingameflyinroot.swf",
                                         "gui\\flash\\pausegameroot.swf"};

// Loading, or waiting in the depot's queues to load.
bool fIsPending(const tResource& resource)
{
    // A queued resource is not loading yet, so its own flag alone would report it as finished too
    // early. The depot is asked only if the resource has one.
    return resource.fIsLoading() || (resource.fDepot() != nullptr && resource.fDepot()->fIsQueued(resource));
}
} // namespace

// Takes a reference and then starts the load, with this application as the requester. Null is
// ignored, so callers can pass a depot query's result unchecked. Duplicates are not looked for: a
// resource kept twice has two entries.
void tGameApp::fKeepResource(const tResourcePtr& resource, u32 kind)
{
    if (!resource)
    {
        return;
    }
    mFlashRoots.fPushBack(tFlashRoot{resource, kind});
    resource->fLoadDefault(this);
}

// Returns false for an empty path, a path with no resource class (class id 0) and a file the depot
// does not find. True means that the resource is kept and its load requested, not that it has
// finished loading.
bool tGameApp::fAddFlashRoot(const tFilePathPtr& path, u32 kind)
{
    if (path.fEmpty())
    {
        return false;
    }
    const tResourceId id = fResourceIdFromPath(path);
    const tResourcePtr resource = id.mClassId != 0 ? fResourceDepot().fQuery(id) : tResourcePtr();
    if (!resource)
    {
        return false;
    }
    fKeepResource(resource, kind);
    return true;
}

// Drops null and resources whose load has already failed, so a failed file is not requested again.
// What is kept is the depot's answer for the offered id, not the offered pointer itself.
void tGameApp::fKeepOffered(const tResourcePtr& offered)
{
    if (!offered || offered->fLoadFailure() != tResource::eLoadFailure::cNone)
    {
        return;
    }
    fKeepResource(fResourceDepot().fQuery(offered->fId()), cFlashRootLevel);
}

// Meant for polling: it stops at the first pending resource and never waits. False means that no
// kept resource is loading or queued; it does not say that each load succeeded.
bool tGameApp::fFlashRootsLoading() const
{
    for (const tFlashRoot& root : mFlashRoots)
    {
        if (fIsPending(*root.mResource))
        {
            return true;
        }
    }
    return false;
}

// Both tests are needed. A table may hold data while another load of it is pending, and a table
// that is not pending may have no data.
bool tGameApp::fIsCurrentLevelLoaded() const
{
    const tResourcePtr& table = mDataTables[cCurrentLevelTable];
    return table && table->fHasData() && !fIsPending(*table);
}

// Only starts the load; fIsCurrentLevelLoaded tells when the table can be read. The slot is
// emptied first, so the previous level's table is never returned if the new path gives no
// resource. An empty wave list is a valid level without a table and logs no warning.
tResourcePtr tGameApp::fLoadLevelTable()
{
    mDataTables[cCurrentLevelTable].fRelease();
    const tResourceId id =
        fCompiledResourceId(Rtti::FixedId::tDataTableFile, mCurrentLevelLoadInfo.mWaveList);
    if (id.mClassId != 0)
    {
        mDataTables[cCurrentLevelTable] = fResourceDepot().fQuery(id);
        if (mDataTables[cCurrentLevelTable])
        {
            mDataTables[cCurrentLevelTable]->fLoadDefault(this);
        }
    }
    else if (!mCurrentLevelLoadInfo.mWaveList.fEmpty())
    {
        fLogRaw(0, "Warning: the level's table %s is no data table\n",
                mCurrentLevelLoadInfo.mWaveList.fCStr());
    }
    return mDataTables[cCurrentLevelTable];
}

// Rebuilds the whole list for the current load record. It should run once the level table has
// loaded, because the units of the wave lists are skipped while fIsCurrentLevelLoaded is false.
void tGameApp::fSetUpFlashRoots()
{
    mLevelPhases.fPushBack("SetUpFlashRoots");
    // The old references go only after the new ones are taken, so a movie kept again stays
    // loaded.
    tGrowableArray<tFlashRoot> old;
    // The swap leaves mFlashRoots empty for the code below. The old references live until the
    // function returns, which also covers the early return for the front end.
    std::swap(old, mFlashRoots);

    // These two come first in every mode, so the loading root has index 0 and the system menu
    // index 1.
    fAddFlashRoot(tFilePathPtr(cLoadingRoot), cFlashRootAlways);
    fAddFlashRoot(tFilePathPtr(cSystemMenu), cFlashRootAlways);
    // What the upgrade rows show: their scenes, icons and previews, and their effects' files.
    fCollectUpgradeResources(
        fUpgradesTable(),
        [this](const tFilePathPtr& path)
        {
            const tResourceId id = fResourceIdFromPath(path);
            if (id.mClassId != 0)
            {
                fKeepResource(fResourceDepot().fQuery(id), cFlashRootAlways);
            }
        },
        [](const tStringPtr& effect, const std::function<void(const tFilePathPtr&)>& add)
        { Ekr::tGameEffects::fInstance().fPreloadEffect(effect, add); });
    const tGameMode& mode = mCurrentLevelLoadInfo.mGameMode;
    if (mode.fIsFrontEnd())
    {
        fAddFlashRoot(tFilePathPtr(cFrontEnd), cFlashRootFrontEnd);
        return;
    }
    // Halves one above the other are wider than twice their height: their HUD has a layout of
    // its own.
    fAddFlashRoot(tFilePathPtr(!mode.fIsSplitScreen() ? cInGameRoot
                               : fSplitHorizontal()   ? cInGameSplitScreenWideRoot
                                                      : cInGameSplitScreenRoot),
                  cFlashRootLevel);
    // A movie that cannot be found is passed over: the result of fAddFlashRoot is not used, and
    // the others are still kept.
    for (const char* movie : cInGameMovies)
    {
        fAddFlashRoot(tFilePathPtr(movie), cFlashRootLevel);
    }

    // The units the level's wave lists send: their entity descriptions and wave icons.
    if (fIsCurrentLevelLoaded())
    {
        const tUnitTables& units = mSessionData->mUnitTables;
        // The unit id and its table lead to two path cells, each turned into a resource id. With
        // the test's tables "grunt" gives an entity and an icon, "jeep" has no icon cell and gives
        // only its entity, and "ghost" has no row and gives nothing.
        tLevelPreloads::fForEachUnit(fLevelTable(cCurrentLevelTable),
                                     [&](const tStringPtr& unitId, const tStringPtr& unitTable)
                                     {
                                         const tResourceId entity = fCompiledResourceId(
                                             Rtti::FixedId::tSceneGraphFile,
                                             units.fPath(unitId, unitTable, tUnitTables::cEntityColumn));
                                         const tResourceId icon = fCompiledResourceId(
                                             Rtti::FixedId::tTextureFile,
                                             units.fPath(unitId, unitTable, tUnitTables::cWaveIconColumn));
                                         for (const tResourceId& id : {entity, icon})
                                         {
                                             // Class id 0 marks a path that names no resource of
                                             // the wanted kind, such as an empty cell; it must not
                                             // reach the depot query.
                                             if (id.mClassId != 0)
                                             {
                                                 fKeepResource(fResourceDepot().fQuery(id), cFlashRootLevel);
                                             }
                                         }
                                     });
    }

    // What each player's barrages and perk effects spawn loads with the level.
    for (const tPlayerPtr& player : fPlayers())
    {
        // A player without a user is skipped, so its resources are collected only if the user is
        // there when the roots are set up.
        if (player && player->fUserPtr() != nullptr)
        {
            player->fCollectResources(
                [this](const tFilePathPtr& path)
                {
                    const tResourceId id = fResourceIdFromPath(path);
                    if (id.mClassId != 0)
                    {
                        // Goes through fKeepOffered, unlike the upgrade and unit resources above,
                        // so a file whose load has failed is left out.
                        fKeepOffered(fResourceDepot().fQuery(id));
                    }
                });
        }
    }
}
} // namespace Gav
