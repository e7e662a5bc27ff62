/*
 * Keeps a player's point total, a reached level derived from it and a kill multiplier, and passes
 * changes to the HUD when there is one. fInit comes first: it binds the player and sets the
 * maximum, without which no points fit. Adding, spending and giving back clamp the total and then
 * recompute the reached level, which draining reads but leaves alone. Kill marks feed the
 * multiplier, and that touches points only in fAddPoints.
 */
#include "game/player/tActionMeter.hpp"

#include "game/level/tTutorialEvent.hpp"
#include "game/player/tInGameMenu.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"
#include "game/services/DevelopmentBuild.hpp"

#include "engine/base/devvars/tDevVar.hpp"

#include <algorithm>
#include <string_view>
#include <vector>

namespace Gav
{
namespace
{
Ekr::tDevVarS32 gUseMultiplier("Gameplay_ActionMenu_UseMultiplier", 0);
Ekr::tDevVarS32 gFullAction("AAACheats_FullAction", 0);

// The full-action cheat acts only in development builds.
bool fFullActionCheat() noexcept
{
    return fDevelopmentBuild() && gFullAction.mValue != 0;
}

// The tutorial's events of an action that became affordable.
constexpr Ekr::s32 cActionAvailableEvent = 12;

// Looked up on each use and not kept, so with no player or no HUD the display calls are simply
// skipped.
tInGameMenu* fHud(const tPlayer* player) noexcept
{
    return player != nullptr ? player->fInGameMenu() : nullptr;
}
} // namespace

const char* tActionMeter::fKillIcon(Ekr::u32 unitType) noexcept
{
    switch (unitType)
    {
        case 2:
            return "Gui\\Textures\\Cursor\\enemyIndicatorTank_g.png";
        case 3:
            return "Gui\\Textures\\Cursor\\enemyIndicatorInfantry_g.png";
        case 4:
            return "Gui\\Textures\\Cursor\\enemyIndicatorAir_g.png";
        default:
            return "Gui\\Textures\\Cursor\\upgrade_indicator_g.png";
    }
}

void tActionMeter::fInit(tPlayer* player, Ekr::u32 maximum, Ekr::u32 points, Ekr::u32 multiplier)
{
    mPlayer = player;
    mMaximum = maximum;
    mPoints = std::min(points, maximum);
    // Needs mPlayer set, to clear that player's HUD, and puts the multiplier back to 1, so the
    // caller's multiplier has to be stored after it.
    fReset();
    mMultiplier = std::max(multiplier, 1u);
    // The action levels and the HUD's items come from the player's bar: the hero (none in
    // versus play), its first vehicle and its barrage.
    const tPlayerAction* levels[3] = {nullptr, nullptr, nullptr};
    if (mPlayer != nullptr)
    {
        for (const tPlayerAction& action : mPlayer->fActions())
        {
            const std::string_view name = action.mName.fView();
            const int slot = name == tPlayer::cHeroActionName      ? 0
                             : name == tPlayer::cVehicleActionName ? 1
                             : name == tPlayer::cBarrageActionName ? 2
                                                                    : -1;
            // The first action of each name wins; later ones with the same name are ignored.
            if (slot >= 0 && levels[slot] == nullptr)
            {
                levels[slot] = &action;
            }
        }
    }
    const bool versus = fPlayerHost().fGameMode().fIsVersus();
    mHeroThreshold = levels[0] != nullptr && !versus ? levels[0]->mCost : 0u;
    mVehicleThreshold = levels[1] != nullptr ? levels[1]->mCost : 0u;
    mBarrageThreshold = levels[2] != nullptr ? levels[2]->mCost : 0u;
    if (tInGameMenu* const hud = fHud(mPlayer))
    {
        for (const tPlayerAction* action : levels)
        {
            if (action != nullptr)
            {
                // The item sits at its cost as a share of the maximum: cost 50 of 200 gives 0.25.
                // A maximum of 0 gives 0 instead of a division by zero.
                hud->fActionMeterAddItem(Ekr::tStringPtr(action->mIcon.fCStr()),
                                         mMaximum != 0 ? static_cast<Ekr::f32>(action->mCost) /
                                                             static_cast<Ekr::f32>(mMaximum)
                                                       : 0.0f);
            }
        }
        hud->fActionMeterUpdateMultiplier(static_cast<Ekr::s32>(mMultiplier));
    }
    fUpdateReachedLevel();
}

void tActionMeter::fReset()
{
    mSpecialKills = 0;
    mMultiplier = 1;
    std::fill(std::begin(mTypeMarks), std::end(mTypeMarks), 0u);
    if (tInGameMenu* const hud = fHud(mPlayer))
    {
        hud->fActionMeterClearAchievements();
        hud->fActionMeterUpdateMultiplier(1);
    }
}

void tActionMeter::fAddPoints(Ekr::u32 points)
{
    // The product is formed in 64 bits, so a large gain cannot wrap before it is clamped below.
    const Ekr::u64 gain = gUseMultiplier.mValue != 0 ? static_cast<Ekr::u64>(points) * mMultiplier : points;
    // Taken before the points change, so that only actions this gain makes affordable are
    // announced.
    const std::vector<const tPlayerAction*> before =
        mPlayer != nullptr ? mPlayer->fAffordableActions(mPoints) : std::vector<const tPlayerAction*>();
    // Only the room left is added: at 90 of 100, a gain of 25 adds 10.
    mPoints += static_cast<Ekr::u32>(std::min<Ekr::u64>(gain, mMaximum > mPoints ? mMaximum - mPoints : 0u));
    if (mPlayer != nullptr)
    {
        for (const tPlayerAction* action : mPlayer->fAffordableActions(mPoints))
        {
            if (std::find(before.begin(), before.end(), action) != before.end())
            {
                continue;
            }
            fPlayerHost().fFireTutorialEvent(tTutorialEvent::fConstruct(cActionAvailableEvent, 0));
            if (tInGameMenu* const hud = fHud(mPlayer))
            {
                hud->fNotifyActionAvailable(action->mName, Ekr::tStringPtr(action->mIcon.fCStr()));
            }
        }
    }
    fShowFill();
    fUpdateReachedLevel();
}

void tActionMeter::fSpend(Ekr::u32 points)
{
    // Clamped because the total is unsigned: spending 30 of 20 leaves 0 instead of wrapping round.
    mPoints -= std::min(points, mPoints);
    // Spending can lower the reached level, and with it the level that fDrain compares against.
    fUpdateReachedLevel();
    fShowFill();
}

void tActionMeter::fGiveBack(Ekr::u32 points)
{
    // Added directly and not through fAddPoints, so returned points also announce no action as
    // newly available.
    mPoints += std::min(points, mMaximum > mPoints ? mMaximum - mPoints : 0u);
    fUpdateReachedLevel();
    fShowFill();
}

void tActionMeter::fSetPoints(Ekr::u32 points)
{
    // Starting from 0 means actions that were affordable before count as newly affordable and are
    // announced again.
    fSpendAll();
    fAddPoints(points);
}

void tActionMeter::fDrain(Ekr::u32 points)
{
    if (mReachedLevel < mPoints)
    {
        mPoints -= std::min(points, mPoints);
    }
    else if (mPoints != mReachedLevel)
    {
        mPoints = mReachedLevel;
    }
    fShowFill();
}

Ekr::u32 tActionMeter::fUsablePoints() const noexcept
{
    // The cheat changes only what is reported; mPoints keeps its real value.
    return fFullActionCheat() ? mMaximum : mPoints;
}

Ekr::f32 tActionMeter::fFill() const noexcept
{
    if (mMaximum == 0)
    {
        return 0.0f;
    }
    if (fFullActionCheat())
    {
        return 1.0f;
    }
    return static_cast<Ekr::f32>(mPoints) / static_cast<Ekr::f32>(mMaximum);
}

void tActionMeter::fMarkKill(Ekr::u32 unitType)
{
    // Guards the mark array: a type of 15 or more has no slot and is ignored.
    if (unitType >= cUnitTypes)
    {
        return;
    }
    // Only the first kill of a type adds an icon; later ones just raise its mark.
    if (mTypeMarks[unitType]++ == 0)
    {
        if (tInGameMenu* const hud = fHud(mPlayer))
        {
            hud->fActionMeterAddAchievement(Ekr::tStringPtr(fKillIcon(unitType)));
        }
    }
    fUpdateMultiplier();
}

void tActionMeter::fMarkSpecialKill()
{
    ++mSpecialKills;
    if (tInGameMenu* const hud = fHud(mPlayer))
    {
        hud->fActionMeterAddAchievement(Ekr::tStringPtr(cSpecialKillIcon));
    }
    fUpdateMultiplier();
}

void tActionMeter::fUpdateReachedLevel() noexcept
{
    mReachedLevel = 0;
    // The first level met is taken, so the order matters: with barrage 100, vehicle 50 and hero
    // 20, 60 points reach 50. When none is met the level stays 0.
    for (const Ekr::u32 level : {mBarrageThreshold, mVehicleThreshold, mHeroThreshold})
    {
        if (mPoints >= level)
        {
            mReachedLevel = level;
            break;
        }
    }
}

void tActionMeter::fUpdateMultiplier()
{
    const Ekr::u32 types = static_cast<Ekr::u32>(
        std::count_if(std::begin(mTypeMarks), std::end(mTypeMarks), [](Ekr::u32 mark) { return mark != 0; }));
    // A type counts once however many kills it has, while each special kill counts: two types and
    // three special kills give 5. With neither it stays at 1, so points are never multiplied by 0.
    mMultiplier = std::max(mSpecialKills + types, 1u);
    if (tInGameMenu* const hud = fHud(mPlayer))
    {
        hud->fActionMeterUpdateMultiplier(static_cast<Ekr::s32>(mMultiplier));
    }
}

void tActionMeter::fShowFill() const
{
    if (tInGameMenu* const hud = fHud(mPlayer))
    {
        hud->fActionMeterUpdatePercent(fFill());
    }
}
} // namespace Gav
