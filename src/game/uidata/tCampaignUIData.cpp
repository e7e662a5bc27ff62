/*
 * Builds a campaign's sorted list of levels from the progress tracker and exposes it to the UI
 * through the data store. The build fills mLevels, which the level lookup, the selection and the
 * progress figure all read, so it has to come first. Choosing a level records its index and, while
 * the session is in the game lobby state, also passes the level's medal and finished decorations
 * to the lobby's level data.
 */
#include "game/uidata/tCampaignUIData.hpp"

#include "game/uidata/tLevelData.hpp"
#include "game/uidata/tLobbyServices.hpp"

#include "engine/ui/tFuiDataStore.hpp"

#include <algorithm>

namespace Gav
{
using namespace Ekr;

namespace
{
// A level without scores counts as medal progress 0, so callers need no null check.
u32 fOverallMedal(const tLevelUIData& level, u32 difficulty)
{
    const tLevelScores* scores = level.fScores();
    return scores != nullptr ? scores->fMedalProgress(difficulty, tLevelScores::cMedalOverall) : 0u;
}
} // namespace

// With a null tracker or an unknown table the previous list stays as it was, since it is cleared
// only once the entry is found. The current level index is not touched, although the same index
// may name another level after a rebuild.
void tCampaignUIData::fBuild(const tLevelProgressPtr& tracker, const tStringPtr& table)
{
    tLevelProgress::tTableEntry* entry = tracker ? tracker->fFindTable(table) : nullptr;
    if (entry == nullptr)
    {
        return;
    }
    mLevels.fSetCount(0);
    mLevels.fReserve(static_cast<u32>(entry->size()));
    for (const auto& [level, scores] : *entry)
    {
        tLevelUIData data;
        data.fInit(table, level, tracker);
        mLevels.fPushBack(data);
    }
    // Keys compared unsigned: a level the tracker cannot place (-1) comes last.
    std::sort(mLevels.begin(), mLevels.end(),
              [](const tLevelUIData& a, const tLevelUIData& b)
              { return static_cast<u32>(a.fSortKey()) < static_cast<u32>(b.fSortKey()); });
}

void tCampaignUIData::fSetCurrentLevelIndex(s32 index)
{
    // Stored before the checks below, so the UI reads the new index back even when nothing reaches
    // the lobby.
    mCurrentLevelIndex = index;
    tLobbyServices& services = tLobbyServices::fGet();
    if (services.fSessionState() != cGameLobbyState)
    {
        return;
    }
    const tLevelUIData* level = fLevel(index);
    tLevelData* lobby = services.fCurrentLobbyLevelData();
    if (level == nullptr || lobby == nullptr)
    {
        // Without the level there are no decorations and medal to hand on.
        return;
    }
    // Bit n stands for decoration n: with decorations 0 and 2 complete the mask is 1 | 4 = 5.
    u8 mask = 0;
    for (u32 n = 0; n < level->mDecorationCount && n < tLevelUIData::cMaxDecorations; ++n)
    {
        if (level->mDecorations[n].mIsComplete != 0)
        {
            mask = static_cast<u8>(mask | (1u << n));
        }
    }
    // The lobby gets the medal for normal difficulty, whichever difficulty is being played.
    const s32 medal = static_cast<s32>(fOverallMedal(*level, cDifficultyNormal));
    lobby->fSetLevel(index, services.fPrimaryHeroCampaignTableIndex(), medal, mask);
}

// Returns a fraction, not a value out of 100. Each counted level adds its overall medal to the sum
// and 4 to the divisor: two levels with medals 4 and 1 give 5 / 8 = 0.625.
f32 tCampaignUIData::fProgressPercent(u32 difficulty) const
{
    static const tStringPtr cSideMission("SideMission");
    static const tStringPtr cTutorial("Tutorial");
    static const tStringPtr cShownInLevelTab("ShowInLevelTab");
    u32 sum = 0;
    u32 weight = 0;
    for (const tLevelUIData& level : mLevels)
    {
        if (level.fHasTag(cSideMission) || level.fHasTag(cTutorial) || !level.fHasTag(cShownInLevelTab))
        {
            continue;
        }
        sum += fOverallMedal(level, difficulty);
        weight += 4;
    }
    // An empty list, or one with every level filtered out, gives 0 instead of a division by zero.
    return weight != 0 ? static_cast<f32>(sum) / static_cast<f32>(weight) : 0.0f;
}

void tCampaignUIData::fExportFuiInterface()
{
    using tFunction = tDataStoreFunction;
    tFuiDataStore::fInstance()
        .fRegisterClass(cDataStoreName)
        .fAddFunction({"currentLevelIndex", tFunction::tIntFunction(
                                                [](void* instance, tFuiFunctionArgs& args)
                                                {
                                                    tCampaignUIData& campaign =
                                                        *static_cast<tCampaignUIData*>(instance);
                                                    // One name serves as getter and setter: an argument
                                                    // selects a level first, and the stored index is
                                                    // returned either way.
                                                    if (args.fHasNext())
                                                    {
                                                        campaign.fSetCurrentLevelIndex(args.fNextInt());
                                                    }
                                                    return campaign.mCurrentLevelIndex;
                                                })})
        .fAddFunction({"level", tFunction::tObjectFunction(
                                    [](void* instance, tFuiFunctionArgs& args)
                                    {
                                        const tLevelUIData* level =
                                            static_cast<tCampaignUIData*>(instance)->fLevel(args.fNextInt());
                                        return tFuiDataStore::fInstance().fObject(
                                            const_cast<tLevelUIData*>(level), tLevelUIData::cDataStoreName);
                                    })})
        .fAddFunction({"progressPercent", tFunction::tFloatFunction(
                                              [](void* instance, tFuiFunctionArgs& args)
                                              {
                                                  return static_cast<tCampaignUIData*>(instance)->fProgressPercent(
                                                      static_cast<u32>(args.fNextInt()));
                                              })});
}
} // namespace Gav
