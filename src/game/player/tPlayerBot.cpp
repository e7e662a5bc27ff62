#include "game/player/tPlayerBot.hpp"

#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"
#include "game/camera/tCameraControllerStack.hpp"
#include "game/camera/tRTSCamera.hpp"
#include "game/services/DevelopmentBuild.hpp"
#include "game/level/net/tNetActionRecord.hpp"

#include "engine/base/debug/Log.hpp"

#include "engine/base/devvars/tDevVar.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace Gav
{
Ekr::tDevVarBool gPlayerBotDontBuildTurrets("Gameplay_PlayerBot_DontBuildTurrets", false);
Ekr::tDevVarBool gPlayerBotUpgradeTurrets("Debug_PlayerBot_UpgradeTurrets", false);
Ekr::tDevVarBool gPlayerBotUpgradeUnpaid("Debug_PlayerBot_UpgradeUnpaid", false);
Ekr::tDevVarBool gPlayerBotTakeOverTurrets("Debug_PlayerBot_TakeOverTurrets", false);
Ekr::tDevVarBool gPlayerBotTakeOverHeld("Debug_PlayerBot_TakeOverHeld", false);
Ekr::tDevVarBool gPlayerBotTellUnmadeBuilds("Debug_PlayerBot_TellUnmadeBuilds", false);
Ekr::tDevVarBool gPlayerBotCallBarrage("Debug_PlayerBot_CallBarrage", false);
Ekr::tDevVarBool gPlayerBotTellUnpaidBarrage("Debug_PlayerBot_TellUnpaidBarrage", false);

namespace
{
using Ekr::f32;
using Ekr::s32;
using Ekr::u32;

// Kept for the bot's cursor; nothing reads them.
Ekr::tDevVarFloat gCursorSpeed("Gameplay_PlayerBot_CursorSpeed", 70.0f);
Ekr::tDevVarFloat gPosTolerance("Gameplay_PlayerBot_PosTolerance", 0.5f);

constexpr s32 cTeams = 3;
constexpr s32 cLoadoutSlots = 4;

// The record's fields.
constexpr u32 cStickBytes = 16;
constexpr u32 cFlagsAt = 16;
constexpr u32 cCountAt = 17;
constexpr u32 cPurchasesAt = 18;
constexpr u32 cPurchaseBytes = 3;
constexpr Ekr::u8 cSticksGiven = 1;

void fPutF32(tPlayerBot::tRecord& record, u32 at, f32 value) noexcept
{
    u32 bits = 0;
    std::memcpy(&bits, &value, 4);
    for (u32 i = 0; i < 4; ++i)
    {
        record[at + i] = static_cast<Ekr::u8>((bits >> (8 * i)) & 0xFF);
    }
}

f32 fGetF32(const tPlayerBot::tRecord& record, u32 at) noexcept
{
    u32 bits = 0;
    for (u32 i = 0; i < 4; ++i)
    {
        bits |= u32(record[at + i]) << (8 * i);
    }
    f32 value = 0.0f;
    std::memcpy(&value, &bits, 4);
    return value;
}
} // namespace

tPlayerBot::tRecord tPlayerBot::fEncode(const tFrame& frame)
{
    static_assert(cPurchasesAt + cMaxPurchasesPerFrame * cPurchaseBytes <= cRecordBytes);
    tRecord record{};
    const f32 sticks[] = {frame.mMove.x, frame.mMove.y, frame.mLook.x, frame.mLook.y};
    for (u32 i = 0; i < cStickBytes / 4; ++i)
    {
        fPutF32(record, 4 * i, sticks[i]);
    }
    record[cFlagsAt] = frame.mSticks ? cSticksGiven : 0;
    const u32 count = std::min<u32>(static_cast<u32>(frame.mPurchases.size()), cMaxPurchasesPerFrame);
    record[cCountAt] = static_cast<Ekr::u8>(count);
    for (u32 i = 0; i < count; ++i)
    {
        const u32 at = cPurchasesAt + i * cPurchaseBytes;
        record[at] = static_cast<Ekr::u8>(frame.mPurchases[i].mSite & 0xFF);
        record[at + 1] = static_cast<Ekr::u8>(frame.mPurchases[i].mSite >> 8);
        record[at + 2] = frame.mPurchases[i].mOption;
    }
    return record;
}

tPlayerBot::tFrame tPlayerBot::fDecode(const tRecord& record)
{
    tFrame frame;
    frame.mMove = Ekr::Math::tVec2f(fGetF32(record, 0), fGetF32(record, 4));
    frame.mLook = Ekr::Math::tVec2f(fGetF32(record, 8), fGetF32(record, 12));
    frame.mSticks = (record[cFlagsAt] & cSticksGiven) != 0;
    const u32 count = std::min<u32>(record[cCountAt], cMaxPurchasesPerFrame);
    for (u32 i = 0; i < count; ++i)
    {
        const u32 at = cPurchasesAt + i * cPurchaseBytes;
        frame.mPurchases.push_back(
            {static_cast<Ekr::u16>(record[at] | (record[at + 1] << 8)), record[at + 2]});
    }
    return frame;
}

tPlayerBot::tRecord tPlayerBot::fTakeRecord()
{
    const tRecord record = fEncode(mFrame);
    mFrame = tFrame();
    return record;
}

void tPlayerBot::fPlayRecord(const tRecord& record)
{
    mPlaysRecording = true;
    mPlayed = fDecode(record);
}

s32 tPlayerBot::fRecordedPurchase(u32 site) const noexcept
{
    for (const tPurchase& purchase : mPlayed.mPurchases)
    {
        if (purchase.mSite == site)
        {
            return purchase.mOption;
        }
    }
    return -1;
}

void tPlayerBot::fNotePurchase(u32 site, u32 option)
{
    ++mPurchasesThisTick;
    // Kept to the record's room also when nobody takes the records.
    if (mFrame.mPurchases.size() < cMaxPurchasesPerFrame)
    {
        mFrame.mPurchases.push_back({static_cast<Ekr::u16>(site), static_cast<Ekr::u8>(option)});
    }
}

void tPlayerBot::fPassHeroSticks(Ekr::Math::tVec2f& move, Ekr::Math::tVec2f& look)
{
    if (mPlaysRecording)
    {
        // Sticks the recording's frame did not give leave the hero at rest.
        move = mPlayed.mSticks ? mPlayed.mMove : Ekr::Math::tVec2f(0.0f, 0.0f);
        look = mPlayed.mSticks ? mPlayed.mLook : Ekr::Math::tVec2f(0.0f, 0.0f);
        return;
    }
    mFrame.mMove = move;
    mFrame.mLook = look;
    mFrame.mSticks = true;
}

s32 tPlayerBotWeapon::fAddTargetType(u32 type)
{
    for (u32 i = 0; i < mTargetCount; ++i)
    {
        if (mTargetTypes[i] == type)
        {
            return static_cast<s32>(i);
        }
    }
    if (mTargetCount >= cMaxTargetTypes)
    {
        return -1;
    }
    mTargetTypes[mTargetCount] = type;
    return static_cast<s32>(mTargetCount++);
}

tPlayerBot::tPlayerBot(tPlayer& player) : mPlayer(player)
{
    fBuildOptions();
    fReadSites();
}

void tPlayerBot::fReadSites()
{
    const std::vector<tPlayerBotWorld::tSite> sites = fWorld().fSites(mPlayer.fTeam());
    // Commands keep the address of their site: the list never changes once a command is queued.
    mSites.reserve(sites.size());
    for (const tPlayerBotWorld::tSite& site : sites)
    {
        if (site.mEntity != nullptr)
        {
            fAddSiteOptions(mSites.emplace_back(*site.mEntity), site.mLarge);
        }
    }
}

tPlayerBot::~tPlayerBot()
{
    // The hero bot goes with the level; the queue goes before the sites its commands point at.
    mHeroBot.fRelease();
    mQueue.clear();
    for (u32 kind = cOptionKinds; kind-- > 0;)
    {
        mOptionLists[kind].clear();
    }
    mSites.clear();
}

const tPlayerBotWorld& tPlayerBot::fWorld() const noexcept
{
    return fPlayerHost().fBotWorld();
}

tRTSCameraCursor* tPlayerBot::fRtsCursor(tPlayer& player) noexcept
{
    const tCameraControllerStack& stack = player.fCameraStack();
    for (u32 i = 0; i < stack.fCount(); ++i)
    {
        if (tRTSCamera* const camera = stack[i] != nullptr ? stack[i]->fCast<tRTSCamera>() : nullptr)
        {
            return camera->fCursor();
        }
    }
    return nullptr;
}

void tPlayerBot::fBuildOptions()
{
    mOptionLists[1].push_back(tPlayerBotOptionPtr(new tPlayerBotOption(1, 0)));
    for (s32 slot = 0; slot < cLoadoutSlots; ++slot)
    {
        mOptionLists[0].push_back(tPlayerBotOptionPtr(new tPlayerBotOption(0, slot)));
    }
    for (const std::vector<tPlayerBotOptionPtr>& list : mOptionLists)
    {
        for (const tPlayerBotOptionPtr& option : list)
        {
            if (!fWorld().fReadOption(mPlayer, *option))
            {
                // Nothing spawned: no weapons, no price, never bought.
                option->mWeaponCount = 0;
                option->mLarge = false;
                option->mCost = 0;
            }
        }
    }
}

void tPlayerBot::fAddSiteOptions(tPlayerBotSite& site, bool largeSite)
{
    for (const tPlayerBotOptionPtr& option : mOptionLists[0])
    {
        if (largeSite || !option->mLarge)
        {
            site.mOptions.push_back({option, 0});
        }
    }
}

void tPlayerBot::fTick(f32 dt)
{
    if (fWorld().fMatchDecided())
    {
        // A plan the end cut short never builds: what its purchase took goes back, as a refused
        // placement's does, so that the seat's money is what its turrets cost on every machine
        // (the other machines never heard of the purchase, which only its placement tells).
        mQueue.clear();
        for (tPlayerBotSite& site : mSites)
        {
            mPlayer.fRefundPurchase(std::exchange(site.mPaidUnbuilt, 0));
        }
        return;
    }
    // A level's script registers its build sites after the level's spawn, which made the bot:
    // a bot that found none reads them again before its first step.
    if (mTicks == 0 && mSites.empty() && mQueue.empty())
    {
        fReadSites();
    }
    ++mTicks;
    mPurchasesThisTick = 0;
    s32 place = 0;
    s32 count = 1;
    fWorld().fSiteShare(mPlayer, place, count);
    for (u32 i = 0; i < mSites.size(); ++i)
    {
        if (count > 0 && static_cast<s32>(i % static_cast<u32>(count)) == place)
        {
            mSites[i].fUpdate(dt, *this);
        }
    }
    fTickCommands(dt);
    for (u32 i = 0;
         fDevelopmentBuild() && gPlayerBotTakeOverHeld && !mToldTakeOverOfHeld && i < mSites.size(); ++i)
    {
        mToldTakeOverOfHeld = fWorld().fTellTakeOverOfHeld(mPlayer, *mSites[i].mSite);
    }
    if (fDevelopmentBuild() && gPlayerBotTellUnmadeBuilds && !mToldUnmadeBuilds && !fPlaysRecording())
    {
        std::vector<Ekr::tEntity*> sites;
        for (const tPlayerBotSite& site : mSites)
        {
            sites.push_back(site.mSite.fGetRawPtr());
        }
        mToldUnmadeBuilds = fWorld().fTellUnmadeBuilds(mPlayer, sites);
    }
    if (fDevelopmentBuild() && !fPlaysRecording())
    {
        fTickBarrageCalls();
    }
}

void tPlayerBot::fTickBarrageCalls()
{
    const auto barrage = std::find_if(mPlayer.fActions().begin(), mPlayer.fActions().end(),
                                      [](const tPlayerAction& action)
                                      { return action.mName.fView() == tPlayer::cBarrageActionName; });
    tPlayerActionNode* const node = mPlayer.fActionNode();
    if (barrage == mPlayer.fActions().end())
    {
        return;
    }
    const u32 points = mPlayer.fActionMeter().fUsablePoints();
    if (gPlayerBotCallBarrage && !mCalledBarrage && points >= barrage->mCost)
    {
        mCalledBarrage = true;
        Ekr::fLogPrint(Ekr::LOG_GROUP_NONE, "Player %d's bot calls in its barrage (meter %u, cost %u).\n",
                       static_cast<int>(mPlayer.fNetSlotIndex()), static_cast<unsigned>(points),
                       static_cast<unsigned>(barrage->mCost));
        mPlayer.fGetAction(barrage->mIndex).fUse();
    }
    if (gPlayerBotTellUnpaidBarrage && !mToldUnpaidBarrage && node != nullptr && points < barrage->mCost)
    {
        mToldUnpaidBarrage = true;
        tBarragePurchaseAction* const record = new tBarragePurchaseAction;
        const tNetActionRecordPtr told(record);
        if (const tBarrageController* const barrages = mPlayer.fBarrageControllerPtr();
            barrages != nullptr && !barrages->fBarrageKeys().empty())
        {
            record->mBarrageName = barrages->fBarrageKeys().front();
        }
        node->fQueue(told);
        Ekr::fLogPrint(Ekr::LOG_GROUP_NONE,
                       "Player %d's bot tells of a barrage it neither paid nor got (meter %u, cost %u).\n",
                       static_cast<int>(mPlayer.fNetSlotIndex()), static_cast<unsigned>(points),
                       static_cast<unsigned>(barrage->mCost));
    }
}

void tPlayerBot::fOnHeroSpawned(Ekr::tEntity& hero)
{
    if (mHeroBot)
    {
        mHeroBot->fDelete();
    }
    mHeroBot = fWorld().fSpawnHeroBot(mPlayer, hero);
}

void tPlayerBot::fOnTeamUnitKilled(Ekr::tEntity* dead, Ekr::tEntity* killer)
{
    if (mHeroBot)
    {
        fWorld().fOnTeamUnitKilled(*mHeroBot, dead, killer);
    }
}

void tPlayerBot::fQueueCommand(const tPlayerBotCommandPtr& command)
{
    if (!command)
    {
        return;
    }
    mQueue.push_back(command);
    if (mQueue.size() == 1)
    {
        command->fBegin();
    }
}

void tPlayerBot::fTickCommands(f32 dt)
{
    if (mQueue.empty() || !mQueue.front()->fTick(dt))
    {
        return;
    }
    mQueue.erase(mQueue.begin());
    if (!mQueue.empty())
    {
        mQueue.front()->fBegin();
    }
}

tPlayerBotCommandPtr tPlayerBot::fMakeReplacePlan(tPlayerBotSite& site, bool sellFirst)
{
    fWorld().fHoldSite(*site.mSite, mPlayer);
    const Ekr::tRefCounterPtr<tPlayerBotSequence> plan(new tPlayerBotSequence);
    if (sellFirst)
    {
        plan->fAdd(tPlayerBotCommandPtr(new tPlayerBotSellCommand(*this, site)));
    }
    plan->fAdd(tPlayerBotCommandPtr(new tPlayerBotBuildCommand(*this, site)));
    return tPlayerBotCommandPtr(plan.fGetRawPtr());
}

void tPlayerBot::fOnPlacementRefused(const Ekr::tEntity& site) noexcept
{
    for (tPlayerBotSite& own : mSites)
    {
        if (own.mSite.fGetRawPtr() == &site)
        {
            own.mRefused = true;
        }
    }
}

void tPlayerBotSite::fUpdate(f32, tPlayerBot& bot)
{
    if (mTurret && !bot.fWorld().fIsPlaced(*mTurret))
    {
        // Sold, destroyed or deleted: the site may buy again.
        mCurrent = tScoredOption();
        mTurret.fRelease();
    }
    const bool unpaid = gPlayerBotUpgradeUnpaid;
    if (fDevelopmentBuild() && (gPlayerBotUpgradeTurrets || unpaid) && mTurret && mUpgraded != mTurret &&
        !bot.fPlaysRecording() && bot.fWorld().fUpgradeTurret(bot.fPlayer(), *mSite, *mTurret, unpaid))
    {
        mUpgraded = mTurret;
    }
    if (fDevelopmentBuild() && gPlayerBotTakeOverTurrets && mTurret && !bot.fTookOver() &&
        !bot.fPlaysRecording() && bot.fWorld().fTakeOver(bot.fPlayer(), *mTurret))
    {
        bot.fNoteTakeOver();
    }
    if (mOptions.empty() || mRefused)
    {
        return;
    }
    const u32 index = static_cast<u32>(this - bot.fSites().data());
    const bool recorded = bot.fPlaysRecording();
    // A recording's decision is carried out as it was made; the bot's own is made here.
    const s32 best = recorded ? bot.fRecordedPurchase(index) : fBestOption(bot);
    if (best < 0 || static_cast<u32>(best) >= mOptions.size() || (!recorded && gPlayerBotDontBuildTurrets))
    {
        return;
    }
    const tScoredOption& chosen = mOptions[static_cast<u32>(best)];
    if (!recorded)
    {
        if (chosen.mOption == mCurrent.mOption)
        {
            return;
        }
        if (!mTurret && !mLeaving && bot.fWorld().fSiteOccupied(*mSite))
        {
            // Someone else's unit stands there: nothing the bot buys could be placed.
            return;
        }
        if (!bot.fHasRoomForPurchase())
        {
            // The frame's record is full: the site tries again in the next frame.
            return;
        }
    }
    // Forced: bought even when the money is short; but where another machine checks the
    // purchase against the seat's money there, only what the money pays (it would be refused).
    if (!bot.fPlayer().fAttemptPurchase(chosen.mOption->mCost, !bot.fWorld().fPurchasesCheckedElsewhere()))
    {
        return;
    }
    if (!recorded)
    {
        bot.fNotePurchase(index, static_cast<u32>(best));
    }
    mPaidUnbuilt = static_cast<s32>(std::min<Ekr::s64>(
        INT32_MAX, static_cast<Ekr::s64>(mPaidUnbuilt) + std::max<s32>(chosen.mOption->mCost, 0)));
    mCurrent = chosen;
    bot.fQueueCommand(bot.fMakeReplacePlan(*this, static_cast<bool>(mTurret)));
}

s32 tPlayerBotSite::fBestOption(tPlayerBot& bot)
{
    s32 best = 0;
    s32 index = -1;
    for (u32 i = 0; i < mOptions.size(); ++i)
    {
        tScoredOption& scored = mOptions[i];
        scored.mScore = fScoreOption(*scored.mOption, bot);
        if (scored.mScore > best)
        {
            best = scored.mScore;
            index = static_cast<s32>(i);
        }
    }
    // The turret the site holds stays while nothing scores more: with a later slot reaching
    // farther than an earlier one, a tie as every enemy came within both reaches would sell it
    // for the earlier one, and an enemy between the two reaches buy it back, again and again.
    for (u32 i = 0; index >= 0 && mCurrent.mOption && i < mOptions.size(); ++i)
    {
        if (mOptions[i].mOption == mCurrent.mOption && mOptions[i].mScore == best)
        {
            index = static_cast<s32>(i);
        }
    }
    return index;
}

s32 tPlayerBotSite::fScoreOption(const tPlayerBotOption& option, tPlayerBot& bot) const
{
    const s32 team = bot.fPlayer().fTeam();
    const tPlayerBotWorld& world = bot.fWorld();
    f32 total = 0.0f;
    std::vector<Ekr::Math::tVec3f> units;
    for (u32 w = 0; w < std::min(option.mWeaponCount, tPlayerBotOption::cMaxWeapons); ++w)
    {
        const tPlayerBotWeapon& weapon = option.mWeapons[w];
        const f32 reach = weapon.mRange * weapon.mRange;
        for (u32 t = 0; t < std::min(weapon.mTargetCount, tPlayerBotWeapon::cMaxTargetTypes); ++t)
        {
            const u32 type = weapon.mTargetTypes[t];
            const auto damage = weapon.mDamage.find(type);
            for (s32 enemy = 0; enemy < cTeams; ++enemy)
            {
                if (enemy == team)
                {
                    continue;
                }
                units.clear();
                world.fAliveUnitPositions(enemy, type, units);
                for (const Ekr::Math::tVec3f& position : units)
                {
                    if ((position - mPosition).fLengthSquared() < reach)
                    {
                        total += damage != weapon.mDamage.end() ? damage->second : 0.0f;
                    }
                }
            }
        }
    }
    // Toward zero; a total past the integers' range (or not a number) saturates.
    if (!(total > -2147483648.0f))
    {
        return std::isnan(total) ? 0 : INT32_MIN;
    }
    return total >= 2147483648.0f ? INT32_MAX : static_cast<s32>(std::trunc(total));
}

bool tPlayerBotSite::fBuild(tPlayerBot& bot)
{
    const bool done = fBuildStep(bot);
    if (done)
    {
        mPaidUnbuilt = 0;
    }
    return done;
}

bool tPlayerBotSite::fBuildStep(tPlayerBot& bot)
{
    const tPlayerBotWorld& world = bot.fWorld();
    if (!world.fSiteOccupied(*mSite))
    {
        mLeaving.fRelease();
    }
    else
    {
        if (mLeaving)
        {
            // The turret this plan sold has not left the mount yet.
            return false;
        }
        // Someone else's unit stands there (or the bot's own, placed by an earlier plan this
        // one did not sell): give the plan up, so that the next tick plans anew instead of
        // this step holding up the queue for good.
        mCurrent = tScoredOption();
        return true;
    }
    if (!world.fSiteHeldBy(*mSite, bot.fPlayer()))
    {
        // Taken by another player: as above.
        mCurrent = tScoredOption();
        return true;
    }
    if (!mCurrent.mOption)
    {
        // The turret went meanwhile and nothing was chosen since.
        return true;
    }
    mTurret = world.fPlaceTurret(bot.fPlayer(), *mSite, mCurrent.mOption->mSlot);
    return static_cast<bool>(mTurret);
}

bool tPlayerBotSite::fSell(tPlayerBot& bot)
{
    if (!mTurret)
    {
        return true;
    }
    const tPlayerBotWorld& world = bot.fWorld();
    if (!world.fIsTurret(*mTurret) || !world.fTryToSell(bot.fPlayer(), *mTurret))
    {
        return false;
    }
    // The build that follows waits until it has left the mount.
    mLeaving = mTurret;
    mTurret.fRelease();
    return true;
}

void tPlayerBotSequence::fBegin()
{
    if (mCurrent < mCommands.size())
    {
        mCommands[mCurrent]->fBegin();
    }
}

bool tPlayerBotSequence::fTick(f32 dt)
{
    if (mCurrent >= mCommands.size())
    {
        return true;
    }
    if (!mCommands[mCurrent]->fTick(dt))
    {
        return false;
    }
    ++mCurrent;
    if (mCurrent >= mCommands.size())
    {
        return true;
    }
    mCommands[mCurrent]->fBegin();
    return false;
}
} // namespace Gav
