// The application's level records and level tables.

#include "game/app/tGameApp.hpp"

#include "engine/resource/depot/tResource.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "game/level/tResourceSwaps.hpp"

#include <algorithm>
#include <cmath>

namespace Gav
{
using namespace Ekr;

const lip::tDataTableFile* tGameApp::fLevelTable(u32 index) const
{
    if (index >= cDataTableCount || !mDataTables[index])
    {
        return nullptr;
    }
    tResource& resource = *mDataTables[index];
    if (resource.fIsLoading())
    {
        resource.fBlockUntilLoaded();
    }
    return resource.fFileAs<lip::tDataTableFile>(Rtti::FixedId::tDataTableFile);
}

void tGameApp::fSetDataTable(u32 index, const tResourcePtr& resource)
{
    if (index < cDataTableCount)
    {
        mDataTables[index] = resource;
    }
}

void tGameApp::fGetLevelLoadInfo(tLevelLoadInfo& record, s32 mapType, s32 row) const
{
    record = tLevelLoadInfo();
    record.fFillFromTable(fLevelTable(cLevelResourcesTable), mapType, row, mCurrentDifficulty);
}

void tGameApp::fFindLevelByPath(tLevelLoadInfo& record, const tFilePathPtr& mapPath,
                                s32 preferredMapType) const
{
    const tStringPtr country = mFrontEndPlayer ? mFrontEndPlayer->fCountry() : tStringPtr();
    fLevelTables().fFindLevelByPath(record, mapPath, preferredMapType, country, mCurrentDifficulty);
}

bool tGameApp::fIsFinalCampaignLevel() const
{
    return fLevelTables().fIsFinalCampaignLevel(mCurrentLevelLoadInfo.mMapType,
                                                mCurrentLevelLoadInfo.mLevelIndex);
}

tLocalizedString tGameApp::fCurrentLevelName() const
{
    const s32 mapType = mCurrentLevelLoadInfo.mMapType;
    if (mapType < 0 || static_cast<u32>(mapType) >= fLevelTables().fTableCount())
    {
        return tLocalizedString();
    }
    return mCurrentLevelLoadInfo.mMapDisplayName;
}

tLocalizedString tGameApp::fCurrentLevelLoadText() const
{
    return fLevelTables().fLevelLoadText(mCurrentLevelLoadInfo.mMapType, mCurrentLevelLoadInfo.mLevelIndex);
}

s32 tGameApp::fCurrentLevelLoadTextPosition() const
{
    return fLevelTables().fLevelLoadTextPosition(mCurrentLevelLoadInfo.mMapType,
                                                 mCurrentLevelLoadInfo.mLevelIndex);
}

s32 tGameApp::fPickRandomLevel(tRandom& random, s32 mapType) const
{
    return tLevelTables::fPickRandomRow(random, fNumLevelsInTable(mapType));
}
} // namespace Gav

namespace Gav
{
namespace
{
// The players of a team in the order of the player list.
Ekr::tGrowableArray<tPlayer*> fTeamPlayers(const Ekr::tGrowableArray<tPlayerPtr>& players, Ekr::s32 team)
{
    Ekr::tGrowableArray<tPlayer*> members;
    for (const tPlayerPtr& player : players)
    {
        if (player && player->fTeam() == team)
        {
            members.fPushBack(player.fGetRawPtr());
        }
    }
    return members;
}

tPlayer* fPick(const Ekr::tGrowableArray<tPlayer*>& members, Ekr::s32 pick)
{
    if (members.fCount() == 0)
    {
        return nullptr;
    }
    return members[static_cast<Ekr::u32>(pick < 0 ? -pick : pick) % members.fCount()];
}
} // namespace

Ekr::tStringPtr tGameApp::fLevelCountry() const
{
    return mNextLevelLoadInfo.mCountry.fEmpty() ? mCurrentLevelLoadInfo.mCountry
                                                : mNextLevelLoadInfo.mCountry;
}

tPlayer* tGameApp::fGetThemeControllingTeamPlayer(Ekr::s32 team) const
{
    if (team < 0 || static_cast<Ekr::u32>(team) >= cTeamCount)
    {
        return nullptr;
    }
    Ekr::tGrowableArray<tPlayer*> members = fTeamPlayers(mPlayers, team);
    if (mCurrentLevelLoadInfo.mGameMode.fIsNetworked())
    {
        std::stable_sort(members.begin(), members.end(),
                         [](const tPlayer* a, const tPlayer* b)
                         { return a->fNetSlotIndex() < b->fNetSlotIndex(); });
    }
    return fPick(members, mThemePlayerPicks[team]);
}

Ekr::tStringPtr tGameApp::fSwapCountry(bool hasDescription, Ekr::s32 team, Ekr::s32 playerId,
                                       Ekr::s32 behaviour) const
{
    Ekr::tStringPtr country;
    if (!hasDescription && behaviour != tResourceSwaps::cByMap)
    {
        return country;
    }
    switch (behaviour)
    {
        case tResourceSwaps::cByTeam:
            if (team >= 0 && static_cast<Ekr::u32>(team) < cTeamCount)
            {
                if (const tPlayer* player = fGetThemeControllingTeamPlayer(team))
                {
                    country = player->fCountry();
                }
                else
                {
                    country =
                        team == 0 ? mCurrentLevelLoadInfo.mCountry : mCurrentLevelLoadInfo.mEnemyCountry;
                }
            }
            break;
        case tResourceSwaps::cByHero:
            if (playerId >= 0 && playerId < 8)
            {
                for (const tPlayerPtr& player : mPlayers)
                {
                    if (player && player->fPlayerId() == playerId)
                    {
                        country = player->fCountry();
                        break;
                    }
                }
            }
            break;
        case tResourceSwaps::cByMap:
            country = fLevelCountry();
            break;
        default:
            break;
    }
    return tResourceSwaps::fIsCountry(country) ? country : Ekr::tStringPtr();
}

void tGameApp::fApplyLevelResourceOverrides()
{
    Ekr::tResourceDepot& depot = fResourceDepot();
    depot.fClearRedirects();
    const tResourceSwaps swaps(fLevelTable(cResourceOverridesTable));
    for (const tResourceSwaps::tOverride& entry :
         swaps.fLevelOverrides(fSwapCountry(false, -1, -1, tResourceSwaps::cByMap)))
    {
        depot.fAddRedirect(entry.mFrom, entry.mTo);
    }
}

bool tGameApp::fSwapEntityPath(const Ekr::tFilePathPtr& path, Ekr::s32 team, Ekr::s32 playerId,
                               Ekr::tFilePathPtr& swapped) const
{
    const tResourceSwaps swaps(fLevelTable(cResourceOverridesTable));
    return swaps.fSwapPath(
        path, [&](Ekr::s32 behaviour) { return fSwapCountry(true, team, playerId, behaviour); }, swapped);
}

Ekr::u32 tGameApp::fTeamOfDraw(Ekr::f32 r) noexcept
{
    // The product reaches 2^32 for draws near 1, so it is taken in 64 bits before the remainder.
    const Ekr::u64 scaled = static_cast<Ekr::u64>(std::floor(static_cast<Ekr::f64>(r) * 4294967296.0 + 0.5));
    return static_cast<Ekr::u32>(scaled % cTeamCount);
}

Ekr::tFilePathPtr tGameApp::fSwapEnvironmentPath(const Ekr::tFilePathPtr& path, Ekr::tRandom& random) const
{
    const Ekr::u32 team = fTeamOfDraw(random.fFloatZeroToOne());
    const tPlayer* player =
        fPick(fTeamPlayers(mPlayers, static_cast<Ekr::s32>(team)), mThemePlayerPicks[team]);
    if (player == nullptr)
    {
        return path;
    }
    return tResourceSwaps(fLevelTable(cResourceOverridesTable)).fSwapForCountry(path, player->fCountry());
}
} // namespace Gav
