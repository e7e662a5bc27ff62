// The player's side of a kill: wave kills, combos and the meter, the kill's value, rewards
// and statistics.

#include "game/flags/GameFlags.hpp"
#include "game/player/match/tBarrage.hpp"
#include "game/player/stats/SessionStatIds.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"

#include "engine/base/core/NumberConversion.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/localisation/tLocalizedString.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/scene/world/tEntity.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace Gav
{
namespace
{
// Turns one kill into its consequences: statistics, combo, value, action points, rewards, money,
// texts and events. fOnKill does this in a fixed order, because the combo result sets the kill's
// value, and that value feeds the speed bonus, money and text. The other methods keep the state
// around it: the combo count and overcharge, the action meter's slow drain after a pause, wave
// bonuses and lost units. The player host shows texts and receives events, while the session
// statistics hold the combos. Speed bonuses, wave bonuses and bombing runs can be copied out and
// put back as a set.
Ekr::tDevVarFloat gTinyBatteryValue("Gameplay_Vehicle_TinyBatteryValue", 0.005f);
Ekr::tDevVarFloat gMoreTimeValue("Gameplay_Player_MoreTimeValue", 5.0f);
Ekr::tDevVarFloat gLessTimeValue("Gameplay_Player_LessTimeValue", 10.0f);
Ekr::tDevVarFloat gMoneyTextScale("Player_MoneyText_Scale", 0.2f);
Ekr::tDevVarFloat gSpawnTextRaise("Player_SpawnText_Raise", 2.0f);
Ekr::tDevVarFloat gActionMeterDepletionDelay("Gameplay_ActionMeterDepletionDelay", 8.0f);
Ekr::tDevVarFloat gActionMeterDepletionPerSecond("Gameplay_ActionMeterDepletionPerSecond", 5.0f);

// The combo counts that have a statistic of their own.
struct tComboMilestone
{
    Ekr::u32 mCount;
    const char* mId;
};
constexpr tComboMilestone cComboMilestones[] = {
    {5, "SESSION_STATS_5X_COMBOS"},     {10, "SESSION_STATS_10X_COMBOS"},
    {20, "SESSION_STATS_20X_COMBOS"},   {40, "SESSION_STATS_40X_COMBOS"},
    {80, "SESSION_STATS_80X_COMBOS"},   {100, "SESSION_STATS_100X_COMBOS"},
    {150, "SESSION_STATS_150X_COMBOS"}, {200, "SESSION_STATS_200X_COMBOS"},
    {250, "SESSION_STATS_250X_COMBOS"}, {300, "SESSION_STATS_300X_COMBOS"}};

// The kill reward of a special character.
constexpr Ekr::s32 cSpecialKillReward = 3;

// Units that count as kills: not nothing and not props.
bool fIsRealUnit(Ekr::s32 type) noexcept
{
    return type != UNIT_TYPE_NONE && type != UNIT_TYPE_LIGHT_PROP && type != UNIT_TYPE_HEAVY_PROP;
}
} // namespace

// A world text starts Player_SpawnText_Raise above its point; a statistic's bonus text (styled)
// takes heights of its own.
Ekr::tEntity* tPlayer::fSpawnText(const tFloatingText& text)
{
    ++mTextsSpawned;
    if (!text.mStyle.fEmpty())
    {
        fPlayerHost().fShowFloatingText(*this, text);
        return nullptr;
    }
    tFloatingText raised = text;
    raised.mPosition.y += gSpawnTextRaise;
    fPlayerHost().fShowFloatingText(*this, raised);
    return nullptr;
}

void tPlayer::fOnKill(const tKillContext& context, Ekr::s32, tKillVictim& victim, bool silent,
                      Ekr::u32 playerCount)
{
    const tPlayerHost& host = fPlayerHost();
    const bool killer = context.mKiller == this;
    const bool byCurrentUnit = context.mKillerUnit != nullptr && context.mKillerUnit == mCurrentUnit;
    // The current unit's kill while no barrage runs counts as the barrage's only while one
    // runs that the player uses.
    const Ekr::s32 barrageState = mBarrageController->fState();
    bool byBarrage = context.mByBarrage;
    if (byBarrage && byCurrentUnit && barrageState != tBarrageController::cActive)
    {
        byBarrage = barrageState == tBarrageController::cActiveUsable;
    }

    if (killer && victim.mInPlayerWaves)
    {
        mSessionStats->fIncStat(SessionStatIds::fWaveUnitsDestroyed(), 1.0f);
    }

    const bool counts = killer && !byBarrage;
    // Called for every kill, whoever made it, because its result sets the multiplier below; counts
    // is false for another player's kills and for a barrage's.
    const tComboKillResult combo = mSessionStats->fOnComboKill(victim, counts);
    if (counts && combo.mHandled)
    {
        mSessionStats->fMaxStat(SessionStatIds::fHighestCombo(), static_cast<Ekr::f32>(combo.mCount));
        for (const tComboMilestone& milestone : cComboMilestones)
        {
            // Only an exact match counts, so a combo going from 9 to 10 raises the 10X statistic
            // once, and a count that jumps past a milestone raises nothing for it.
            if (combo.mCount == milestone.mCount)
            {
                mSessionStats->fIncStat(Ekr::tStringPtr(milestone.mId), 1.0f);
            }
        }
        mOverchargeMeterCount = combo.mCount;
    }

    // A combo that is shown multiplies the victim's value: 50 at a count of 4 gives 200, and stays
    // 50 when it is not shown. The product is made in 64 bits and clamped, since a large value
    // times a long combo could overflow 32 bits.
    const Ekr::s64 value = static_cast<Ekr::s64>(victim.mDestroyValue) * (combo.mShown ? combo.mCount : 1u);
    const Ekr::s32 killValue = static_cast<Ekr::s32>(std::clamp<Ekr::s64>(value, INT32_MIN, INT32_MAX));
    mLastKillValue = killValue;
    fHeroProgress().fAddHeroXPForKill(UNIT_TYPEEnumToValueString(static_cast<Ekr::u32>(victim.mType)));

    if (byCurrentUnit && !context.mKillerDelivered)
    {
        tActionMeter& meter = mActionMeter;
        if (victim.mKillReward == cSpecialKillReward)
        {
            meter.fMarkSpecialKill();
        }
        if (victim.mType >= 0)
        {
            meter.fMarkKill(static_cast<Ekr::u32>(victim.mType));
        }
        // Table values may be anything: negative and not-a-number values earn nothing.
        const Ekr::f32 points = victim.mActionValue > 0.0f ? std::min(victim.mActionValue, 1.0e9f) : 0.0f;
        // The cap of 1e9 keeps the conversion to unsigned in range, where it would otherwise be
        // undefined. Fractions are cut, so 2.7 adds 2 points. A kill that gets here restarts the
        // depletion delay, even one worth nothing.
        meter.fAddPoints(static_cast<Ekr::u32>(points));
        fResetActionMeterDepletion();
    }

    bool speedBonus = false;
    if (context.mKillCount > 0 && killValue != 0)
    {
        Ekr::s32 bonus = 0;
        if (victim.mType == UNIT_TYPE_TARGET)
        {
            // A target's bonus is four times the context's value plus one: with mValue 2 it is 9,
            // and a kill value of 100 shows 900. Turret to boss types use mValue itself, so 0
            // there shows 0.
            bonus = context.mValue * 4 + 1;
        }
        else if (victim.mType >= UNIT_TYPE_TURRET && victim.mType <= UNIT_TYPE_BOSS)
        {
            bonus = context.mValue;
        }
        if (victim.mType == UNIT_TYPE_TARGET ||
            (victim.mType >= UNIT_TYPE_TURRET && victim.mType <= UNIT_TYPE_BOSS))
        {
            speedBonus = true;
            mSpeedBonuses.fPushBack({killValue, bonus});
            const Ekr::s64 shown = static_cast<Ekr::s64>(killValue) * bonus;
            tFloatingText text;
            text.mText = " " + std::to_string(shown);
            text.mPosition = victim.mPosition;
            text.mStyle = SessionStatIds::fSpeedBonus();
            host.fShowFloatingText(*this, text);
            host.fAddToScoreDisplay(static_cast<Ekr::s32>(std::clamp<Ekr::s64>(shown, INT32_MIN, INT32_MAX)));
            mSessionStats->fMaxStat(SessionStatIds::fSpeedBonus(), static_cast<Ekr::f32>(shown));
        }
    }

    if (byCurrentUnit && victim.mKillReward >= 0)
    {
        const Ekr::s32 reward = victim.mKillReward;
        // Cleared before the reward is handed out, so a victim passed in again gives no second
        // one. The victim is the caller's object, so the caller sees the change.
        victim.mKillReward = -1;
        switch (reward)
        {
            case 0:
                host.fAddVehicleBattery(*this, 0.5f);
                break;
            case 1:
                host.fAddVehicleBattery(*this, 1.0f);
                break;
            case 4:
                host.fAddVehicleBattery(*this, gTinyBatteryValue.mValue);
                break;
            case 2:
                fGiveOverCharge();
                break;
            case 3:
            {
                tPlayerEvent event;
                event.mId = 29;
                host.fOnPlayerEvent(*this, event);
                break;
            }
            case 6:
                host.fAddLevelTime(gMoreTimeValue.mValue);
                break;
            case 7:
                host.fAddLevelTime(-gLessTimeValue.mValue);
                break;
            default:
                break;
        }
    }

    const bool realUnit = fIsRealUnit(victim.mType);
    if (byBarrage && realUnit &&
        (barrageState == tBarrageController::cActive || barrageState == tBarrageController::cActiveUsable))
    {
        mSessionStats->fIncStat(SessionStatIds::fKillsWithBarrages(), 1.0f);
        if (const tBarrage* const barrage = mBarrageController->fCurrent().fNative())
        {
            barrage->fCreditKill(*this);
            if (barrage->fIsBombingRun())
            {
                fOnBombingRunKill(victim.mPosition);
            }
        }
    }
    // Ends the kill before money, kill statistics, money text, event and follow-up. The combo,
    // action points, speed bonus and reward above have been dealt with by then.
    if (!byBarrage && !realUnit && host.fSuppressNonUnitKills())
    {
        return;
    }
    // The kill's value is shared by the number of players and cut to a whole number: 100 among 3
    // pays 33. A count of 0 is taken as 1, which avoids a division by zero.
    fAddInGameMoney(Ekr::fTruncateSaturated<Ekr::s32>(
        static_cast<Ekr::f64>(killValue) * (1.0 / static_cast<Ekr::f64>(std::max(playerCount, 1u)))));
    tKillStatFlags flags;
    if (killer && realUnit)
    {
        flags = mStatsRecorder->fOnKill(context, victim, context.mDamage, byCurrentUnit);
    }
    if (!silent && !host.fSuppressNonUnitKills())
    {
        fSpawnMoneyText(killValue, victim.mPosition);
    }
    tPlayerEvent event;
    event.mId = 2;
    event.mUnitType = victim.mType;
    event.mName = victim.mName;
    event.mPosition = victim.mPosition;
    // One bit for each fact: a payback kill with a speed bonus sends 1 + 8 = 9. The recorder's
    // flags keep their initial values unless this player killed a real unit.
    event.mFlags = (flags.mPayback ? 1u : 0u) | (flags.mCloseCall ? 2u : 0u) | (byBarrage ? 4u : 0u) |
                   (speedBonus ? 8u : 0u) | (context.mOwnFlag ? 16u : 0u) | (flags.mAssist ? 32u : 0u);
    event.mValue = context.mValue;
    host.fOnPlayerEvent(*this, event);
    if (victim.fIsCharacter() && context.mKillerUnit != nullptr)
    {
        host.fQueueKillFollowUp(victim);
    }
}

void tPlayer::fOnComboEnded()
{
    tPlayerEvent event;
    event.mId = 25;
    fPlayerHost().fOnPlayerEvent(*this, event);
    ++mOverchargeMeterResets;
}

// Lifts the first combo to the count the host names for the current unit, but never lowers it: a
// combo of 12 stays 12 when the host says 8. Needs a current unit and at least one combo,
// otherwise nothing changes.
void tPlayer::fGiveOverCharge()
{
    std::vector<tComboCounter>& combos = mSessionStats->fCombos();
    if (mCurrentUnit == nullptr || combos.empty())
    {
        return;
    }
    tComboCounter& first = combos.front();
    first.mCount = std::max(first.mCount, fPlayerHost().fOverchargeCount(mCurrentUnit, mCountry));
    first.mTimer = 10.0f;
    mSessionStats->fSetComboMeter(1.0f);
}

void tPlayer::fCancelOverCharge()
{
    std::vector<tComboCounter>& combos = mSessionStats->fCombos();
    if (combos.empty())
    {
        return;
    }
    combos.front().mCount = 1;
    combos.front().mTimer = 0.0f;
    mSessionStats->fSetComboMeter(0.0f);
}

// Gives the barrage in slot 0 in any case. With fillMeter, the first combo also rises to two meter
// levels' worth of kills, never falling: 7.6 kills per level gives 15.2, cut to 15. The combo
// meter is then set to 2 to agree.
void tPlayer::fGiveBarrage(bool fillMeter)
{
    mBarrageController->fGiveBarrage(0, fillMeter);
    std::vector<tComboCounter>& combos = mSessionStats->fCombos();
    if (combos.empty() || !fillMeter)
    {
        return;
    }
    tComboCounter& first = combos.front();
    const Ekr::f32 twice = std::trunc(2.0f * mSessionStats->fKillsPerMeterLevel());
    first.mCount = std::max(first.mCount, Ekr::fTruncateSaturated<Ekr::u32>(twice));
    first.mTimer = 10.0f;
    mSessionStats->fSetComboMeter(2.0f);
    mOverchargeMeterCount = first.mCount;
}
void tPlayer::fResetActionMeterDepletion() noexcept
{
    mActionMeterAccumulator = 0.0f;
    mActionMeterDepletion = gActionMeterDepletionDelay.mValue;
}

// Waits out the delay first; the call that brings it to 0 or below drains nothing yet. After that
// points gather by fraction: at the default 5 per second and steps of 0.1, each call adds 0.5 and
// every second one takes a point. A call takes at most one and keeps the rest for later ones.
void tPlayer::fDepleteActionMeter(Ekr::f32 dt) noexcept
{
    if (mActionMeterDepletion > 0.0f)
    {
        mActionMeterDepletion -= dt;
        return;
    }
    mActionMeterAccumulator += gActionMeterDepletionPerSecond.mValue * dt;
    if (mActionMeterAccumulator >= 1.0f)
    {
        mActionMeterAccumulator -= 1.0f;
        mActionMeter.fDrain(1);
    }
}
namespace
{
// The two lists must be different ones, as the target is emptied before the source is read.
template <typename t>
void fCopyList(Ekr::tGrowableArray<t>& to, const Ekr::tGrowableArray<t>& from)
{
    to.fDeleteArray();
    for (Ekr::u32 i = 0; i < from.fCount(); ++i)
    {
        to.fPushBack(from[i]);
    }
}
} // namespace

tPlayer::tRewindLists tPlayer::fRewindLists() const
{
    tRewindLists lists;
    fCopyList(lists.mWaveBonuses, mWaveBonuses);
    fCopyList(lists.mSpeedBonuses, mSpeedBonuses);
    fCopyList(lists.mBombingRuns, mBombingRuns);
    return lists;
}

void tPlayer::fSetRewindLists(const tRewindLists& lists)
{
    fCopyList(mWaveBonuses, lists.mWaveBonuses);
    fCopyList(mSpeedBonuses, lists.mSpeedBonuses);
    fCopyList(mBombingRuns, lists.mBombingRuns);
}

std::string tPlayer::fWholeNumberText(Ekr::f32 value)
{
    // Unit and script data may hold any float: the text shows its whole part, kept in range.
    const Ekr::f64 whole = std::trunc(static_cast<Ekr::f64>(value));
    // Cuts towards zero: 12.9 gives 12, -3.7 gives -3, and not-a-number gives 0. The clamp to 1e18
    // also takes in infinity and stays within 64 bits, where the conversion would otherwise be
    // undefined.
    return std::to_string(std::isnan(whole) ? 0 : static_cast<Ekr::s64>(std::clamp(whole, -1e18, 1e18)));
}

void tPlayer::fOnWaveBonus(const Ekr::tEntity& unit, Ekr::f32 value)
{
    mSessionStats->fIncStat(SessionStatIds::fWaveBonus(), 1.0f);
    // Raised before it is stored and shown, so the first bonus is link 1 and has no suffix. For a
    // second one of 250 the text reads 250 x2, while the score gets the product, 500.
    ++mWaveChain;
    mSessionStats->fMaxStat(SessionStatIds::fWaveChain(), static_cast<Ekr::f32>(mWaveChain));
    mWaveBonuses.fPushBack({value, mWaveChain});
    const tPlayerHost& host = fPlayerHost();
    tFloatingText text;
    text.mText = fWholeNumberText(value);
    if (mWaveChain > 1)
    {
        text.mText += " x" + std::to_string(mWaveChain);
    }
    text.mPosition = unit.fGetMatrix().fTranslation();
    text.mStyle = SessionStatIds::fWaveBonus();
    host.fShowFloatingText(*this, text);
    const Ekr::f64 shown = std::isnan(value) ? 0.0 : static_cast<Ekr::f64>(value) * mWaveChain;
    host.fAddToScoreDisplay(static_cast<Ekr::s32>(std::clamp(shown, -2147483648.0, 2147483647.0)));
}

} // namespace Gav

namespace Gav
{
void tPlayer::fOnUnitLost(const tLostUnit& unit, tPlayer*)
{
    if (unit.mInPlayerWaves)
    {
        mSessionStats->fIncStat(SessionStatIds::fWaveUnitsLost(), 1.0f);
    }
    if (unit.mIsTurret)
    {
        // The owner matters only in state 1; any other state gives the turret-lost message,
        // whoever owns it.
        const Ekr::s32 message = unit.mState != 1            ? cMessageTurretLost
                                 : unit.mTurretOwner == this ? cMessageOwnTurretDestroyed
                                                             : cMessageOtherTurretDestroyed;
        fPlayerHost().fShowInGameMessage(*this, message);
    }
}
// Every call makes one random draw, so skipping or adding a text shifts the later draws of that
// generator; fOnKill's silent kills make none here.
void tPlayer::fSpawnMoneyText(Ekr::s32 amount, const Ekr::Math::tVec3f& position)
{
    const tPlayerHost& host = fPlayerHost();
    const std::string digits = std::to_string(amount);
    tFloatingText money;
    money.mText =
        host.fPlainMoneyNumbers()
            ? digits
            : std::string(Ekr::tLocalizedString::fConstructMoneyString(digits.c_str()).fToCString());
    money.mPosition = position;
    money.mScale = gMoneyTextScale;
    // A drawn lifetime: the draw counts towards the sync checks.
    money.mDuration = Ekr::tRandom::fObjectiveRand().fFloat(0.9f, 1.15f);
    host.fShowFloatingText(*this, money);
}
} // namespace Gav
