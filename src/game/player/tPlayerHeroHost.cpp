/*
 * Forwards calls from hero progress to the owning player's statistics, profile and save, and asks
 * the installed player host what medals are worth. Token income goes both to the statistics and to
 * the event log. The toy-set recount alone computes its result: it walks the profile's hero
 * records, then the whole hero table, and hands over all totals in one call.
 */
#include "game/player/tPlayerHeroHost.hpp"

#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"
#include "game/uidata/tHeroTable.hpp"

#include "engine/base/localisation/tLocMgr.hpp"
#include "engine/base/localisation/tLocalizedString.hpp"

#include <cmath>

namespace Gav
{
tUserProfile* tPlayerHeroHost::fProfile()
{
    return mPlayer.fGetUserProfile();
}

void tPlayerHeroHost::fIncStat(const char* id, Ekr::f32 amount)
{
    mPlayer.fStats().fIncStat(Ekr::tStringPtr(id), amount);
}

// The statistics get the unrounded amount, the log whole tokens with halves rounded away from
// zero: 2.5 is logged as 3, -2.5 as -3.
void tPlayerHeroHost::fOnTokens(Ekr::f32 amount, bool purchased)
{
    mPlayer.fStats().fOnTokens(amount, purchased);
    // Token income counts towards the wallet transaction open at the time, if any.
    mEvents.fAddSoftCurrency(static_cast<Ekr::s32>(std::lround(amount)));
}

void tPlayerHeroHost::fShowLevelUp(const std::string& heroName, Ekr::u32 level)
{
    // Recorded before the menu check, so the message is kept even when the player has no in-game
    // menu.
    mLevelUpMessages.push_back({heroName, level});
    if (tInGameMenu* const menu = mPlayer.fInGameMenu())
    {
        const Ekr::tLocMgr& loc = Ekr::tLocMgr::fInstance();
        Ekr::tLocalizedString title = loc.fLocString(Ekr::tStringPtr("Level_Up_Message"));
        title.fReplaceCString("name", heroName);
        Ekr::tLocalizedString levelHero = loc.fLocString(Ekr::tStringPtr("Level_Up_Message_LevelHero"));
        levelHero.fReplaceCString("number", level).fReplaceCString("name", heroName);
        const Ekr::tLocalizedString reward = loc.fLocString(Ekr::tStringPtr("Reward_BlindBox"));
        menu->fLevelUpMessage(title.fView(), levelHero.fView(), reward.fView());
    }
}

Ekr::f32 tPlayerHeroHost::fSessionTime()
{
    return mPlayer.fSessionTotalTime();
}

void tPlayerHeroHost::fSaveProfile()
{
    mPlayer.fSaveProfile();
}

Ekr::u32 tPlayerHeroHost::fMedalXP(Ekr::s32 medal)
{
    return fPlayerHost().fMedalXP(medal);
}

Ekr::s32 tPlayerHeroHost::fMedalTokens(Ekr::s32 medal)
{
    return fPlayerHost().fMedalTokens(medal);
}

void tPlayerHeroHost::fRecountToySets()
{
    // Counts requests, so it rises even when a missing profile leaves the statistics untouched.
    ++mToySetRecounts;
    tUserProfile* const profile = mPlayer.fGetUserProfile();
    if (profile == nullptr)
    {
        return;
    }
    const tPlayerHost& host = fPlayerHost();
    tHeroTable& heroes = tHeroTable::fInstance();
    tToySetCounts counts;
    for (const auto& [key, record] : profile->fHeroRecords())
    {
        if (!record)
        {
            continue;
        }
        const Ekr::s32 row = record->fConfig().fRow();
        const Ekr::lip::tDataTableFile* const file = host.fHeroDataFileOfRow(row);
        const Ekr::u32 core = heroes.fUnlockedByDefault(row) ? 1u : 0u;
        // Full is tested first, so a hero adds to at most one of the two counts; a core hero with
        // everything unlocked raises mFull and mCoreFull by 1 and leaves both partial counts
        // alone.
        if (record->fIsFullyUnlocked(file))
        {
            ++counts.mFull;
            counts.mCoreFull += core;
        }
        else if (record->fIsPartiallyUnlocked(file))
        {
            ++counts.mPartial;
            counts.mCorePartial += core;
        }
        counts.mItems += record->fUnlockedItemCount(file);
    }
    // Counted over the table, not the records, so core heroes the profile has no record of are
    // included.
    Ekr::u32 coreHeroes = 0;
    for (Ekr::u32 row = 0; row < heroes.fRowCount(); ++row)
    {
        coreHeroes += heroes.fUnlockedByDefault(static_cast<Ekr::s32>(row)) ? 1u : 0u;
    }
    mPlayer.fStats().fRecountToySets(counts, heroes.fRowCount(), coreHeroes);
}
} // namespace Gav
