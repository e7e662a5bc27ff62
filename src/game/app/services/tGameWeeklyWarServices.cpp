// What the weekly war reaches of the application.

#include "game/app/tGameAppServices.hpp"

#include "game/app/tGameApp.hpp"
#include "game/app/tGameFuiDataStore.hpp"
#include "game/level/data/tLevelLoadInfo.hpp"
#include "game/multiplayer/tOZMNetwork.hpp"
#include "game/player/tPlayer.hpp"
#include "game/uidata/tHeroTable.hpp"
#include "game/uidata/tLevelData.hpp"
#include "game/uidata/tLevelProgress.hpp"
#include "game/uidata/tLobbyInfo.hpp"
#include "game/uidata/tStore.hpp"

#include "engine/ui/tFuiPlayer.hpp"

namespace Gav
{
namespace
{
// The weekly-war missions' level table (MAP_TYPE_WAR).
constexpr Ekr::s32 cWarMapType = 6;
} // namespace

tLevelProgress* tGameWeeklyWarServices::fWarTracker(const Ekr::tStringPtr& war)
{
    // The front end's player decides whose progress is read. Null covers three cases: no such
    // player, no profile, or no item for the war.
    tPlayer* const player = mApp.fFrontEndPlayer();
    const tUserProfile* const profile = player != nullptr ? player->fGetUserProfile() : nullptr;
    // The raw pointer carries no reference, so the caller must not keep it beyond the life of the
    // profile's item.
    return profile != nullptr ? profile->fItem(war).fGetRawPtr() : nullptr;
}

tStoreOfferPtr tGameWeeklyWarServices::fFindStoreOffer(const Ekr::tStringPtr& key)
{
    tPlayer* const player = mApp.fFrontEndPlayer();
    tStore* const store = player != nullptr ? player->fStore() : nullptr;
    // An empty result does not tell a missing player or store from an offer that was not found.
    return tStoreOfferPtr(store != nullptr ? store->fFindStoreOffer(key) : nullptr);
}

Ekr::tFilePathPtr tGameWeeklyWarServices::fPlayerHeroBackgroundPath()
{
    tPlayer* const player = mApp.fFrontEndPlayer();
    const tUserProfile* const profile = player != nullptr ? player->fGetUserProfile() : nullptr;
    // Without a profile there is no selected hero to look up, and the caller gets an empty path.
    if (profile == nullptr)
    {
        return {};
    }
    tHeroTable& heroes = tHeroTable::fInstance();
    // Cells are addressed by column and row, so the selected hero's key is turned into a row index
    // first.
    return heroes.fPathCell(tHeroTable::cTabIcon, heroes.fRowIndex(profile->fSelectedHeroKey()));
}

tLevelTablePtr tGameWeeklyWarServices::fWarLevels()
{
    // The level-resources file the application hands the campaign trackers.
    return tLevelTable::fFindOrCreateByIndex(tCampaignProgress::fLevelTablesFile(), cWarMapType);
}

void tGameWeeklyWarServices::fCallMovieFunction(const std::string& name)
{
    // With no front-end movie the call is dropped. The name is the only field set, so the function
    // is called without arguments from here.
    if (Ekr::tFuiPlayer* const movie = tGameFuiDataStore::fInstance().fFrontEndMovie())
    {
        Ekr::tFuiCallDesc call;
        call.mName = Ekr::tStringPtr(name.c_str());
        movie->fCallFunction(call);
    }
}

bool tGameWeeklyWarServices::fIsOnlineCoopLobby()
{
    return mApp.fSecondLobbyInfo().fLevelData().fIsOnlineCoopMode();
}

void tGameWeeklyWarServices::fStartCoopMatch()
{
    // Without a network object nothing starts, and the caller is not told.
    if (const tOZMNetworkPtr& network = mApp.fNetwork())
    {
        network->fStartGame();
    }
}

bool tGameWeeklyWarServices::fIsInLobby()
{
    const tOZMNetworkPtr& network = mApp.fNetwork();
    // An exact match: states before and after the game lobby both give false, as does having no
    // network object.
    return network && network->fState() == static_cast<Ekr::u32>(tOZMNetwork::cStateGameLobby);
}

void tGameWeeklyWarServices::fLoadMission(const tLevelRowRef& level, const Ekr::tStringPtr& war,
                                          const Ekr::tStringPtr& week, const Ekr::tStringPtr& mission)
{
    tLevelLoadInfo record;
    // Fills the record for the level's row first; the three keys below are set afterwards so that
    // this call cannot overwrite them.
    mApp.fGetLevelLoadInfo(record, cWarMapType, level.mRow);
    // The field names differ from the parameters: the week goes in as the table name, the mission
    // as the row name and the war as the mission id. Swapping two of them would still compile, as
    // all three are string pointers.
    record.mTableName = week;
    record.mRowName = mission;
    record.mMissionId = war;
    mApp.fRequestLevelLoad(record);
}

void tGameWeeklyWarServices::fPublishLobbyLevel(const tLevelRowRef& level, Ekr::u32 decorationBits,
                                                const Ekr::tStringPtr& war, const Ekr::tStringPtr& week)
{
    // The row comes before the map type here, the reverse of fGetLevelLoadInfo. Only the low 8
    // decoration bits are kept, so 0x1FF arrives as 0xFF.
    mApp.fLobbyInfo().fLevelData().fSetLevelWithKeys(level.mRow, cWarMapType, static_cast<Ekr::u8>(decorationBits),
                                                     war, week);
}
} // namespace Gav
