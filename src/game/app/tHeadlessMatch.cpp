#include "game/app/tHeadlessMatch.hpp"

#include "game/app/tGameApp.hpp"
#include "game/app/tGameAppSessionData.hpp"
#include "game/app/tLoopbackSession.hpp"
#include "game/flags/GameFlags.hpp"
#include "game/level/presentation/tLevelPresentation.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/level/tPlayerActionNode.hpp"
#include "game/level/units/tLevelUnit.hpp"
#include "game/player/stats/SessionStatIds.hpp"
#include "game/player/tGameSessionStats.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"
#include "game/projectile/tProjectileLogic.hpp"
#include "game/level/net/tNetLevelRoot.hpp"
#include "game/multiplayer/tOZMNetwork.hpp"
#include "game/unit/trees/tNetHeroSync.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/world/path/tUnitPath.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/base/devvars/tDevMenu.hpp"
#include "engine/base/devvars/tDevVarBase.hpp"
#include "engine/sync/SyncCompare.hpp"
#include "engine/sync/tSync.hpp"
#include "platform/file/FileSystem.hpp"

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>

namespace Gav
{
namespace
{
// The frames a run plays on after its match's end before the game ends (a test's aid: the
// results screen comes a few seconds after the end).
Ekr::tDevVarS32 gFramesAfterTheEnd("Debug_Headless_FramesAfterTheEnd", 0);
// A file of this machine (a path of the host's own): while it exists, the level's waves this
// machine owns stand still (a test's aid: a test's host keeps its first wave back for as long
// as the test's person needs in a window beside it; empty: never held).
Ekr::tDevVarStringPtr gHoldWavesWhileFileExists("Debug_Headless_HoldWavesWhileFileExists", Ekr::tStringPtr());
// The network id of a unit whose place each frame logs, with what its path holds of its
// owner's records (a test's aid, to follow a copy against its owner; 0: none).
Ekr::tDevVarS32 gTraceUnit("Debug_Headless_TraceUnit", 0);

void fCaptureProjectiles(const Ekr::tEntity& entity, std::vector<Ekr::Math::tVec3f>& out)
{
    for (Ekr::u32 i = 0; i < entity.fChildCount(); ++i)
    {
        const Ekr::tEntity* const child = entity.fChild(i);
        if (child == nullptr)
        {
            continue;
        }
        if (tProjectileLogic::fFromEntity(child) != nullptr && out.size() < tNetSecondState::cMaxProjectiles)
        {
            out.push_back(child->fGetPosition());
        }
        fCaptureProjectiles(*child, out);
    }
}

// The states of the last seconds a list keeps, the oldest going first.
// The level's units with their entries in `state` (taken from them, in the same order).
std::vector<std::pair<Ekr::tEntity*, tNetSecondState::tUnit*>> fUnitsOf(tLevelLogic& level,
                                                                        tNetSecondState& state)
{
    std::vector<std::pair<Ekr::tEntity*, tNetSecondState::tUnit*>> units;
    for (const Ekr::tEntityWeakPtr& unit : level.fAllUnits())
    {
        Ekr::tEntity* const entity = unit.fGetEntity();
        if (tLevelUnit::fFromEntity(entity) != nullptr && units.size() < state.mUnits.size())
        {
            units.emplace_back(entity, &state.mUnits[units.size()]);
        }
    }
    return units;
}

void fKeep(std::vector<tNetSecondState>& list, tNetSecondState state)
{
    if (list.size() >= tNetLevelRoot::cKeptSecondStates)
    {
        list.erase(list.begin());
    }
    list.push_back(std::move(state));
}

const tNetSecondState* fSecondIn(const std::vector<tNetSecondState>& list, Ekr::s32 second) noexcept
{
    for (const tNetSecondState& state : list)
    {
        if (state.mSecond == second)
        {
            return &state;
        }
    }
    return nullptr;
}

// Where a copy's unit stands against its owner's along the owner's way, and how old its newest
// record was: "1.20 m ahead, its last record 0.35 s old".
std::string fOffsetWords(Ekr::f32 ahead, Ekr::f32 recordAge)
{
    char words[96];
    const char* const side = ahead > 0.0f ? "ahead" : ahead < 0.0f ? "behind" : "beside";
    if (recordAge >= 0.0f)
    {
        std::snprintf(words, sizeof(words), "%.2f m %s, its last record %.2f s old",
                      static_cast<double>(std::fabs(ahead)), side, static_cast<double>(recordAge));
    }
    else
    {
        std::snprintf(words, sizeof(words), "%.2f m %s, no record of its way",
                      static_cast<double>(std::fabs(ahead)), side);
    }
    return words;
}

const char* fMedalName(Ekr::u32 medal) noexcept
{
    static const char* const cNames[] = {"none", "bronze", "silver", "gold", "platinum"};
    return medal < 5 ? cNames[medal] : "none";
}
} // namespace

tHeadlessMatch::tHeadlessMatch(bool stateHashes, bool headless) noexcept
    : mStateHashes(stateHashes), mHeadless(headless), mConfirmedSends(tUnitPath::cNetReckonLimit)
{
}

tPlayer* tHeadlessMatch::fResultPlayer(const tGameApp& app) noexcept
{
    return app.fBotSeat() != nullptr ? app.fBotSeat() : app.fPlayer(0);
}

std::vector<tNetSecondState::tSeat> tHeadlessMatch::fSeatsMoney(const tGameApp& app)
{
    std::vector<tNetSecondState::tSeat> seats;
    // Every seat of the session, this machine's and its copies of the others', by seat number,
    // which every machine gives a seat alike; without a session the application's players in
    // their order.
    const tOZMNetwork* const network = app.fNetwork().fGetRawPtr();
    if (network != nullptr && !network->fSlotPlayers().empty())
    {
        for (const tSessionPlayerPtr& record : network->fSlotPlayers())
        {
            if (seats.size() < tNetSecondState::cMaxSeats)
            {
                seats.push_back({record->mPlayerId, record->mPlayer ? record->mPlayer->fMoney() : 0});
            }
        }
    }
    else
    {
        for (const tPlayerPtr& player : app.fPlayers())
        {
            if (seats.size() < tNetSecondState::cMaxSeats)
            {
                seats.push_back({player ? player->fNetSlotIndex() : -1, player ? player->fMoney() : 0});
            }
        }
    }
    std::stable_sort(seats.begin(), seats.end(),
                     [](const tNetSecondState::tSeat& a, const tNetSecondState::tSeat& b)
                     { return a.mNumber < b.mNumber; });
    return seats;
}

tNetSecondState tHeadlessMatch::fCaptureState(const tGameApp& app, const tLevelLogic& level, Ekr::s32 second,
                                              const tNetUnitOrder* order)
{
    tNetSecondState state;
    state.mSecond = second;
    for (const Ekr::tEntityWeakPtr& unit : level.fAllUnits())
    {
        Ekr::tEntity* const entity = unit.fGetEntity();
        const tLevelUnit* const logic = tLevelUnit::fFromEntity(entity);
        if (logic == nullptr || state.mUnits.size() >= tNetSecondState::cMaxUnits)
        {
            continue;
        }
        tNetSecondState::tUnit& held = state.mUnits.emplace_back();
        held.mNetId = logic->fNetId();
        held.mLevelOrder = order != nullptr && held.mNetId == -1 ? order->fOrderOf(entity) : -1;
        held.mPosition = entity->fGetPosition();
        held.mHitPoints = logic->fHitPoints();
        held.mDestroyed = logic->fIsDestroyed() ? 1 : 0;
        tUnitLogic* const walker = tUnitLogic::fFromEntity(entity);
        const tUnitPath* const path = walker != nullptr ? walker->fUnitPath() : nullptr;
        held.mRecordAge = path != nullptr && path->fNetDriven() ? path->fNetRecordAge() : -1.0f;
        held.mCopyKind = path == nullptr || !path->fNetDriven()    ? tNetSecondState::cSimulated
                         : logic->fUnitType() == UNIT_TYPE_VEHICLE ? tNetSecondState::cDriving
                                                                   : tNetSecondState::cWalking;
    }
    if (const Ekr::tSceneGraph* const scene = app.fSceneGraph())
    {
        fCaptureProjectiles(scene->fRootEntity(), state.mProjectiles);
    }
    state.mSeats = fSeatsMoney(app);
    for (Ekr::u32 i = 0;
         i < level.fGoalBoxCount() && state.mGoalBoxes.size() < tNetSecondState::cMaxGoalBoxes; ++i)
    {
        const tLevelUnit* const box = tLevelUnit::fFromEntity(level.fGoalBoxEntity(i));
        state.mGoalBoxes.push_back(box != nullptr ? box->fHitPoints() : -1.0f);
    }
    return state;
}

void tHeadlessMatch::fLogSyncEvents(Ekr::tSync& sync, const tNetSecondState& state)
{
    // Fixed texts and numbers in place of source places, so that another build's events compare.
    for (const tNetSecondState::tUnit& unit : state.mUnits)
    {
        sync.fLog(unit.mNetId, "unit", "match", "unit", 1, 0);
        sync.fLog(unit.mPosition, "unit position", "match", "unit", 2, 0);
        sync.fLog(unit.mHitPoints, "unit hit points", "match", "unit", 3, 0);
        sync.fLog(static_cast<Ekr::s32>(unit.mDestroyed), "unit destroyed", "match", "unit", 4, 0);
    }
    for (const Ekr::Math::tVec3f& at : state.mProjectiles)
    {
        sync.fLog(at, "projectile position", "match", "projectile", 5, 0);
    }
    for (const tNetSecondState::tSeat& seat : state.mSeats)
    {
        sync.fLog(seat.mNumber, "seat", "match", "seat", 6, 0);
        sync.fLog(seat.mMoney, "seat money", "match", "seat", 7, 0);
    }
    for (const Ekr::f32 hitPoints : state.mGoalBoxes)
    {
        sync.fLog(hitPoints, "goal box hit points", "match", "goal box", 8, 0);
    }
}

std::string tHeadlessMatch::fDesyncReport(const tNetSecondState& owner, const tNetSecondState& here)
{
    // The sync records take events only while their switch is on; it is on for the comparison.
    Ekr::tDevVarBase* const enabled = Ekr::tDevMenu::fInstance().fFindVariable("Debug_SyncEnabled");
    std::string before;
    if (enabled != nullptr)
    {
        enabled->fValueText(before, 0);
        enabled->fSetItemFromText(0, "true");
    }
    Ekr::tSync sync;
    sync.fSetTitle("CoopSecond" + std::to_string(owner.mSecond), owner.mSecond);
    sync.fRegisterThread(false);
    sync.fStart(Ekr::tFilePathPtr(), Ekr::tFilePathPtr());
    Ekr::tSyncFrame frames[2];
    fLogSyncEvents(sync, owner);
    sync.fEndFrame(&frames[0], true);
    fLogSyncEvents(sync, here);
    sync.fEndFrame(&frames[1], true);
    sync.fStop();
    sync.fUnregisterThread();
    if (enabled != nullptr)
    {
        enabled->fSetItemFromText(0, before);
    }
    std::string report;
    if (Ekr::fCompareSyncFrames(frames[0], frames[1], report,
                                Ekr::tFilePathPtr(std::string(Platform::cLocalAppDataPath) + "\\desync")))
    {
        report.clear();
    }
    return report;
}

std::string tHeadlessMatch::fResultLine(const tGameApp& app, tLevelLogic& level)
{
    static const Ekr::tStringPtr cCampaignSet("Campaign");
    const tPlayer* const player = fResultPlayer(app);
    const bool won = player != nullptr && player->fVictorious() != 0;
    Ekr::f32 score = 0.0f;
    Ekr::u32 medal = 0;
    Ekr::f32 kills = 0.0f;
    Ekr::s32 team = 0;
    if (player != nullptr)
    {
        // The scoring set's figures of the player's level, as the level's results score them.
        const tScoreTable::tOutputs outputs =
            fPlayerHost().fEvaluateScore(cCampaignSet, player->fScoreInput());
        score = outputs[tScoreTable::cOverall].mScore;
        medal = won ? outputs[tScoreTable::cOverall].mMedal : 0;
        kills = player->fStats().fStat(SessionStatIds::fKills());
        team = player->fTeam();
    }
    Ekr::tEntity* const boxEntity = level.fGoalBoxOfTeam(team);
    const tLevelUnit* const box = tLevelUnit::fFromEntity(boxEntity);
    // A goal box that fell keeps the hit points of its lethal hit until the end-game takes the
    // rest: it has none left.
    const bool fell = boxEntity != nullptr && level.fPresentation().mFinalUnit.fGetEntity() == boxEntity;
    char line[256];
    // The score rounded to a whole number, as the results screen shows it.
    std::snprintf(line, sizeof(line), "%s score %.0f medal %s time %.2f kills %.0f goalbox %.0f",
                  won ? "won" : "lost", static_cast<double>(score), fMedalName(medal),
                  static_cast<double>(level.fMatchTime()), static_cast<double>(kills),
                  static_cast<double>(box != nullptr && !fell ? box->fHitPoints() : 0.0f));
    return line;
}

// The completion measures the result player's scores took at the match's end, and the defence
// score they gave.
void tHeadlessMatch::fLogCompletion(const tGameApp& app)
{
    static const Ekr::tStringPtr cCampaignSet("Campaign");
    const tPlayer* const player = fResultPlayer(app);
    if (player == nullptr)
    {
        return;
    }
    const tScoreTable::tInputs inputs = player->fScoreInput();
    const tScoreTable::tOutputs outputs = fPlayerHost().fEvaluateScore(cCampaignSet, inputs);
    Ekr::fLogRaw(0, "Match end: team %d's completion %.4f, other completion %.4f, defence score %.2f\n",
                 static_cast<int>(player->fTeam()), static_cast<double>(player->fLevelCompletion()),
                 static_cast<double>(player->fOtherCompletion()),
                 static_cast<double>(outputs[tScoreTable::cDefense].mScore));
}

void tHeadlessMatch::fOnSecond(tGameApp& app, tLevelLogic& level, Ekr::s32 second)
{
    tNetSecondState state = fCaptureState(app, level, second, &mUnitOrder);
    const std::vector<std::pair<Ekr::tEntity*, tNetSecondState::tUnit*>> units = fUnitsOf(level, state);
    // The least and the most hit points each unit held since the second before, this second's
    // among them (the next second's begin with them), and whether it came since: on the owner
    // for the copies, on a copy for the units it made itself (its player's hero), which reach
    // the owner a send or a resend later.
    for (const auto& [entity, held] : units)
    {
        tHeldUnit& seen =
            mHeldUnits.try_emplace(entity, tHeldUnit{held->mHitPoints, held->mHitPoints, level.fLevelTime()})
                .first->second;
        held->fHoldHitPoints(seen.mLeast);
        held->fHoldHitPoints(seen.mMost);
        held->fHoldHitPoints(held->mHitPoints);
        seen.mLeast = seen.mMost = held->mHitPoints;
        held->mCame = seen.mSeen > std::max(static_cast<Ekr::f32>(second - 1), mUnitsSeenSince) ? 1 : 0;
    }
    if (!mOwner)
    {
        // A copy's own second waits for the owner's. Before the owner's clock came, this level's
        // seconds are not the owner's: there is nothing of them to compare.
        const tNetLevelRoot* const root = level.fNetLevelRoot();
        if (mStateHashes && root != nullptr && root->fTakenClock() >= 0.0f)
        {
            fAgeHeroTransforms(app, level, state);
            fKeep(mOwnSeconds, std::move(state));
            if (level.fNetLevelRoot() != nullptr)
            {
                fOnOwnerSeconds(level, false);
            }
        }
        return;
    }
    // Each unit's speed on this machine: its way since the last frame over the frame's time.
    const Ekr::f32 frame = level.fLevelTime() - mLastPositionsTime;
    for (const auto& [entity, held] : units)
    {
        if (mLastPositionsTime < 0.0f || !(frame > 0.0f))
        {
            break;
        }
        const auto last = mLastPositions.find(entity);
        if (held->mDestroyed == 0 && last != mLastPositions.end())
        {
            held->mSpeed = (held->mPosition - last->second).fLength() / frame;
        }
        // And as fast as it came to its place from where it stood in a frame of the last
        // second: a unit put elsewhere at once a few frames ago came at its jump over them.
        const auto recent = mRecentPositions.find(entity);
        for (std::size_t i = 0;
             held->mDestroyed == 0 && recent != mRecentPositions.end() && i < recent->second.size(); ++i)
        {
            const Ekr::f32 since = level.fLevelTime() - recent->second[i].first;
            if (since > 0.0f && recent->second[i].first >= mLastPositionsTime - 1.0f)
            {
                held->mSpeed =
                    std::max(held->mSpeed, (held->mPosition - recent->second[i].second).fLength() / since);
            }
        }
    }
    // The least and the most each seat held since the second before, this second's money among
    // them; the next second's begin with it.
    for (tNetSecondState::tSeat& seat : state.mSeats)
    {
        for (tNetSecondState::tSeat& held : mHeldMoney)
        {
            if (held.mNumber == seat.mNumber)
            {
                seat.fHold(held.fLeast());
                seat.fHold(held.fMost());
            }
        }
        seat.fHold(seat.mMoney);
    }
    mHeldMoney = state.mSeats;
    for (tNetSecondState::tSeat& seat : mHeldMoney)
    {
        seat.mLeast = seat.mMost = seat.mMoney;
    }
    fStampSeatClocks(app, level, state);
    if (mNetworked && mStateHashes)
    {
        // The way of the units the copies walk on to their records, and its own heroes', over
        // what its confirmations say the other machines may lack.
        fAgeWalkers(app, level, units);
        fAgeHeroTransforms(app, level, state);
    }
    state.mOwnerHash = state.fHash();
    if (mStateHashes)
    {
        char line[64];
        std::snprintf(line, sizeof(line), "State hash at %d s: %016llx", static_cast<int>(second),
                      static_cast<unsigned long long>(state.mOwnerHash));
        fPrintLine(line, true);
    }
    if (!mNetworked)
    {
        return;
    }
    if (tNetLevelRoot* const root = level.fNetLevelRoot())
    {
        root->fSendSecondState(state);
    }
    else
    {
        fKeep(mUnsentSeconds, std::move(state));
    }
}

Ekr::f32 tHeadlessMatch::fPositionPrecision() noexcept
{
    return tNetCopyCheck::cPositionPrecision;
}

Ekr::s32 tHeadlessMatch::fResendWindow() noexcept
{
    return static_cast<Ekr::s32>(std::ceil(tUnitPath::cNetReckonLimit));
}

Ekr::f32 tHeadlessMatch::fPositionLagTime(bool fast) noexcept
{
    return tNetCopyCheck::cGlideTime + (fast ? tLoopbackSession::cFastLeadSeconds : 0.0f);
}

Ekr::f32 tHeadlessMatch::fWalkingLagTime(bool fast) noexcept
{
    return tNetCopyCheck::cSendInterval + (fast ? tLoopbackSession::cFastLeadSeconds : 0.0f);
}

void tHeadlessMatch::fOnOwnerSeconds(tLevelLogic& level, bool ended)
{
    if (tNetLevelRoot* const root = level.fNetLevelRoot())
    {
        for (tNetSecondState& owner : root->fTakeSecondStates())
        {
            if (owner.fHash() != owner.mOwnerHash)
            {
                Ekr::fLogRaw(
                    0,
                    "Desync at %d s: the owner's state of that second does not hash here as it did there\n",
                    static_cast<int>(owner.mSecond));
            }
            fKeep(mOwnerSeconds, std::move(owner));
        }
    }
    if (!mStateHashes)
    {
        return;
    }
    // A second of the owner's is checked once the owner's seconds and this machine's own have
    // come to the end of its resend window (what the players of both did about that second has
    // then reached the other machine), or at the match's end.
    const Ekr::s32 window = fResendWindow();
    for (const tNetSecondState& owner : mOwnerSeconds)
    {
        if (owner.mSecond <= mLastChecked)
        {
            continue;
        }
        if (!ended && (mOwnerSeconds.back().mSecond < owner.mSecond + window || mOwnSeconds.empty() ||
                       mOwnSeconds.back().mSecond < owner.mSecond + window))
        {
            break;
        }
        fCheckSecond(owner);
        mLastChecked = owner.mSecond;
    }
}

void tHeadlessMatch::fCheckSecond(const tNetSecondState& owner)
{
    const Ekr::f32 precision = fPositionPrecision();
    const std::uint64_t ownerHash = owner.fHash();
    const tNetSecondState* const here = fSecondIn(mOwnSeconds, owner.mSecond);
    if (here == nullptr)
    {
        char line[128];
        std::snprintf(line, sizeof(line),
                      "State hash at %d s: %016llx; this machine holds no state of its own of that second",
                      static_cast<int>(owner.mSecond), static_cast<unsigned long long>(ownerHash));
        fPrintLine(line, true);
        return;
    }
    const std::vector<const tNetSecondState*> around = {fSecondIn(mOwnerSeconds, owner.mSecond - 1), &owner,
                                                        fSecondIn(mOwnerSeconds, owner.mSecond + 1)};
    const bool nextCame = around.back() != nullptr;
    std::vector<const tNetSecondState*> ownerWindow;
    std::vector<const tNetSecondState*> hereWindow;
    const Ekr::s32 window = fResendWindow();
    for (Ekr::s32 second = owner.mSecond - window; second <= owner.mSecond + window; ++second)
    {
        ownerWindow.push_back(fSecondIn(mOwnerSeconds, second));
        const tNetSecondState* const own = fSecondIn(mOwnSeconds, second);
        // At the match's end a purchase that reached the owner late may have reached it with a
        // kill's pay in one frame (the owner's seat never held the money between), and the pay
        // came back here after this machine's last second: its money at the end tells that.
        hereWindow.push_back(own == nullptr && mEndMoney && second == mEndMoney->mSecond ? &*mEndMoney : own);
    }
    // A hero this machine sends stands on the owner as old as the owner's state says what it
    // had taken of this machine then, when that is older than the confirmations said.
    tNetSecondState mine = *here;
    for (tNetSecondState::tUnit& unit : mine.mUnits)
    {
        if (unit.mCopyKind == tNetSecondState::cSent)
        {
            const Ekr::f32 age =
                tNetCopyCheck::fSentRecordAge(unit.mRecordAge, owner, mOwnSeats, tUnitPath::cNetReckonLimit);
            const Ekr::f32 second = static_cast<Ekr::f32>(owner.mSecond);
            unit.mWayBehind = std::max(
                unit.mWayBehind, mOwnHeroTrail.fFarthest(unit.mNetId, unit.mPosition,
                                                         second - age - fPositionLagTime(mFast), second));
            unit.mRecordAge = age;
        }
    }
    const tNetCopyCheck check =
        tNetCopyCheck::fCheck(owner, mine, around, precision, nextCame, fPositionLagTime(mFast),
                              tUnitPath::cNetReckonLimit, ownerWindow, hereWindow, fWalkingLagTime(mFast));
    char line[512];
    std::snprintf(
        line, sizeof(line),
        "State hash at %d s: %016llx; at the replicated precision (positions to %.2f m and %.2f s of a "
        "unit's way) the owner's "
        "%016llx, this machine's own %016llx; the largest position offset %.3f m (unit %d, %s)%s%s",
        static_cast<int>(owner.mSecond), static_cast<unsigned long long>(ownerHash),
        static_cast<double>(precision), static_cast<double>(fPositionLagTime(mFast)),
        static_cast<unsigned long long>(owner.fReplicatedHash(0.0f)),
        static_cast<unsigned long long>(check.mSnapped.fReplicatedHash(0.0f)),
        static_cast<double>(check.mLargestOffset), static_cast<int>(check.mLargestOffsetUnit),
        fOffsetWords(check.mLargestOffsetAhead, check.mLargestOffsetRecordAge).c_str(),
        nextCame ? "" : " (the owner's next second never came: positions only)",
        check.mWithin ? "" : " (beyond the replicated precision)");
    fPrintLine(line, true);
    ++mChecked;
    mWalkingSeconds += check.mWalking ? 1 : 0;
    for (Ekr::u32 kind = 0; kind < tNetSecondState::cCopyKinds; ++kind)
    {
        mLargestOffsetOf[kind] = std::max(mLargestOffsetOf[kind], check.mLargestOffsetOf[kind]);
    }
    if (check.mLargestOffset > mLargestOffset)
    {
        mLargestOffset = check.mLargestOffset;
        mLargestOffsetUnit = check.mLargestOffsetUnit;
        mLargestOffsetSecond = owner.mSecond;
        mLargestOffsetAhead = check.mLargestOffsetAhead;
        mLargestOffsetRecordAge = check.mLargestOffsetRecordAge;
    }
    if (check.mWithin)
    {
        return;
    }
    ++mBeyond;
    if (mDesyncReported)
    {
        return;
    }
    mDesyncReported = true;
    // The copy's values put to the owner's wherever they are within the precision: the
    // comparison's first difference is the first beyond it.
    const std::string report = fDesyncReport(owner, check.mSnapped);
    Ekr::fLogRaw(0,
                 "Desync at %d s: this machine's own simulation differs from the owner's state beyond the "
                 "replicated precision (the first second where it does):\n%s\n",
                 static_cast<int>(owner.mSecond), report.c_str());
}

void tHeadlessMatch::fLogCopyChecks() const
{
    if (mOwner || !mStateHashes || mChecked == 0)
    {
        return;
    }
    Ekr::fLogRaw(0,
                 "Copy check: %d seconds compared with the owner's, %d beyond the replicated precision; the "
                 "largest position offset %.3f m (unit %d at %d s, %s); walking copies in %d seconds; the "
                 "largest offset of a walking copy %.3f m, of a driving one %.3f m, of a gliding one %.3f m, "
                 "of one this machine sends %.3f m, of a unit simulated here %.3f m\n",
                 static_cast<int>(mChecked), static_cast<int>(mBeyond), static_cast<double>(mLargestOffset),
                 static_cast<int>(mLargestOffsetUnit), static_cast<int>(mLargestOffsetSecond),
                 fOffsetWords(mLargestOffsetAhead, mLargestOffsetRecordAge).c_str(),
                 static_cast<int>(mWalkingSeconds),
                 static_cast<double>(mLargestOffsetOf[tNetSecondState::cWalking]),
                 static_cast<double>(mLargestOffsetOf[tNetSecondState::cDriving]),
                 static_cast<double>(mLargestOffsetOf[tNetSecondState::cGliding]),
                 static_cast<double>(mLargestOffsetOf[tNetSecondState::cSent]),
                 static_cast<double>(mLargestOffsetOf[tNetSecondState::cSimulated]));
}

void tHeadlessMatch::fHoldWaves(tLevelLogic& level)
{
    const std::string_view file = gHoldWavesWhileFileExists.mValue.fView();
    if (file.empty() || !mHeadless || !mOwner || !level.mWaveManager)
    {
        return;
    }
    std::error_code failed;
    const bool held = std::filesystem::exists(std::filesystem::path(file), failed) && !failed;
    if (held != level.mWaveManager->fHeld())
    {
        const std::string name(file);
        Ekr::fLogPrint(Ekr::LOG_GROUP_NONE,
                       held ? "The waves are held while %s exists.\n" : "The waves go on: %s is gone.\n",
                       name.c_str());
        level.mWaveManager->fHold(held);
    }
}

void tHeadlessMatch::fHoldMoney(const tGameApp& app)
{
    for (const tNetSecondState::tSeat& now : fSeatsMoney(app))
    {
        auto held =
            std::find_if(mHeldMoney.begin(), mHeldMoney.end(),
                         [&now](const tNetSecondState::tSeat& seat) { return seat.mNumber == now.mNumber; });
        if (held == mHeldMoney.end())
        {
            mHeldMoney.push_back(now);
            mHeldMoney.back().fHold(now.mMoney);
        }
        else
        {
            held->fHold(now.mMoney);
        }
    }
}

void tHeadlessMatch::fMarkSends(const tGameApp& app, const tLevelLogic& level)
{
    const tOZMNetwork* const network = app.fNetwork().fGetRawPtr();
    if (!mStateHashes || network == nullptr)
    {
        return;
    }
    const Ekr::u32 ticks = network->fSendTicks();
    const auto waits = [](const tOZMNetwork::tStreamList& list) { return !list.mUnsent.empty(); };
    if (ticks != mSendTicksSeen && mLastFrameTime >= 0.0f && !waits(network->fHostList()) &&
        std::none_of(network->fPeerLists().begin(), network->fPeerLists().end(), waits))
    {
        mConfirmedSends.fMark(mLastFrameTime, network->fNextSendSerial());
    }
    mSendTicksSeen = ticks;
    mLastFrameTime = level.fLevelTime();
    // Where this machine's players' heroes stood over the last seconds: another machine's copy
    // of one may stand where it stood as long ago as that machine's newest transform of it is old.
    const Ekr::f32 now = level.fLevelTime();
    for (const tSessionPlayerPtr& record : network->fSlotPlayers())
    {
        const tPlayer* const player = record->mPlayer.fGetRawPtr();
        const tPlayerActionNode* const node = player != nullptr ? player->fActionNode() : nullptr;
        const tLevelUnit* const hero =
            player != nullptr ? tLevelUnit::fFromEntity(player->fHeroUnit()) : nullptr;
        if (node != nullptr && node->fIsLocal() && hero != nullptr)
        {
            mOwnHeroTrail.fAdd(hero->fNetId(), now, player->fHeroUnit()->fGetPosition());
        }
    }
}

void tHeadlessMatch::fStampSeatClocks(const tGameApp& app, const tLevelLogic& level, tNetSecondState& state)
{
    const tOZMNetwork* const network = app.fNetwork().fGetRawPtr();
    const tNetLevelRoot* const root = level.fNetLevelRoot();
    if (network == nullptr || root == nullptr)
    {
        return;
    }
    for (const tSessionPlayerPtr& record : network->fSlotPlayers())
    {
        const tPlayer* const player = record->mPlayer.fGetRawPtr();
        const tPlayerActionNode* const node = player != nullptr ? player->fActionNode() : nullptr;
        if (node == nullptr || node->fIsLocal())
        {
            continue;
        }
        for (tNetSecondState::tSeat& seat : state.mSeats)
        {
            if (seat.mNumber == record->mPlayerId)
            {
                seat.mClock = root->fClockOf(record->mMachineId);
            }
        }
    }
}

Ekr::f32 tHeadlessMatch::fConfirmedAge(const tGameApp& app, const tLevelLogic& level)
{
    const tOZMNetwork* const network = app.fNetwork().fGetRawPtr();
    return mConfirmedSends.fAge(level.fLevelTime(), [network](Ekr::u32 serial)
                                { return network == nullptr || network->fSendsUnconfirmedBefore(serial); });
}

void tHeadlessMatch::fAgeWalkers(const tGameApp& app, const tLevelLogic& level,
                                 const std::vector<std::pair<Ekr::tEntity*, tNetSecondState::tUnit*>>& units)
{
    const Ekr::f32 now = level.fLevelTime();
    const Ekr::f32 since = now - fConfirmedAge(app, level);
    for (const auto& [entity, held] : units)
    {
        tUnitLogic* const walker = tUnitLogic::fFromEntity(entity);
        const auto recent = mRecentPositions.find(entity);
        if (held->mNetId == -1 || held->mDestroyed != 0 || walker == nullptr ||
            walker->fUnitPath() == nullptr || recent == mRecentPositions.end())
        {
            continue;
        }
        for (const auto& [time, at] : recent->second)
        {
            if (time >= since)
            {
                held->mWayBehind = std::max(held->mWayBehind, (at - held->mPosition).fLength());
            }
        }
    }
}

void tHeadlessMatch::fAgeHeroTransforms(const tGameApp& app, const tLevelLogic& level, tNetSecondState& state)
{
    const tOZMNetwork* const network = app.fNetwork().fGetRawPtr();
    if (network == nullptr)
    {
        return;
    }
    // Each seat's hero with the age its transforms have here: this machine's own players' as the
    // owner's confirmations tell it, another machine's player's as its copy's hero state counts
    // it since the last transform came.
    struct tHero
    {
        const Ekr::tEntity* mEntity;
        Ekr::f32 mAge;
        bool mOwn;
    };
    std::vector<tHero> heroes;
    bool own = false;
    mOwnSeats.clear();
    for (const tSessionPlayerPtr& record : network->fSlotPlayers())
    {
        const tPlayer* const player = record->mPlayer.fGetRawPtr();
        const tPlayerActionNode* const node = player != nullptr ? player->fActionNode() : nullptr;
        if (node == nullptr || player->fHeroUnit() == nullptr)
        {
            continue;
        }
        if (node->fIsLocal())
        {
            mOwnSeats.push_back(record->mPlayerId);
            heroes.push_back({player->fHeroUnit(), -1.0f, true});
            own = true;
            continue;
        }
        for (const auto& child : node->fChildComponents())
        {
            const tNetHeroSync* const hero = dynamic_cast<const tNetHeroSync*>(child.fGetRawPtr());
            if (hero != nullptr && !hero->fIsAuthority() && hero->fUnit() != nullptr &&
                hero->fUnit()->fOwnerEntity() == player->fHeroUnit())
            {
                heroes.push_back({player->fHeroUnit(), hero->fPositionAge(), false});
            }
        }
    }
    if (own)
    {
        const Ekr::f32 age = fConfirmedAge(app, level);
        for (tHero& hero : heroes)
        {
            hero.mAge = hero.mOwn ? age : hero.mAge;
        }
    }
    // The units in the order the state took them.
    std::size_t index = 0;
    for (const Ekr::tEntityWeakPtr& unit : level.fAllUnits())
    {
        Ekr::tEntity* const entity = unit.fGetEntity();
        if (tLevelUnit::fFromEntity(entity) == nullptr)
        {
            continue;
        }
        if (index >= state.mUnits.size())
        {
            break;
        }
        for (const tHero& hero : heroes)
        {
            if (hero.mEntity == entity)
            {
                state.mUnits[index].mRecordAge = hero.mAge;
                if (hero.mOwn)
                {
                    // How far it stood from here since as long before now as the owner's newest
                    // transform of it may be old, and the lag time before that.
                    const Ekr::f32 now = level.fLevelTime();
                    state.mUnits[index].mWayBehind = mOwnHeroTrail.fFarthest(
                        state.mUnits[index].mNetId, state.mUnits[index].mPosition,
                        now - std::max(hero.mAge, 0.0f) - fPositionLagTime(mFast), now);
                }
                state.mUnits[index].mCopyKind =
                    hero.mOwn ? tNetSecondState::cSent : tNetSecondState::cGliding;
            }
        }
        ++index;
    }
}

void tHeadlessMatch::fTraceUnit(const tLevelLogic& level)
{
    if (gTraceUnit.mValue == 0)
    {
        return;
    }
    for (const Ekr::tEntityWeakPtr& link : level.fAllUnits())
    {
        Ekr::tEntity* const entity = link.fGetEntity();
        const tLevelUnit* const unit = tLevelUnit::fFromEntity(entity);
        if (unit == nullptr || unit->fNetId() != gTraceUnit.mValue)
        {
            continue;
        }
        const Ekr::Math::tVec3f at = entity->fGetPosition();
        tUnitLogic* const logic = tUnitLogic::fFromEntity(entity);
        const tUnitPath* const path = logic != nullptr ? logic->fUnitPath() : nullptr;
        Ekr::fLogRaw(0, "Trace of unit %d at %.3f s: (%.3f, %.3f, %.3f), hit points %.1f",
                     static_cast<int>(gTraceUnit.mValue), static_cast<double>(level.fLevelTime()),
                     static_cast<double>(at.x), static_cast<double>(at.y), static_cast<double>(at.z),
                     static_cast<double>(unit->fHitPoints()));
        if (path != nullptr && path->fNetDriven())
        {
            Ekr::fLogRaw(
                0,
                "; segment (%.2f, %.2f) to (%.2f, %.2f), progress %.3f, pace %.2f, owner along %.3f, "
                "here along %.3f",
                static_cast<double>(path->fNetStart().x), static_cast<double>(path->fNetStart().z),
                static_cast<double>(path->fNetEnd().x), static_cast<double>(path->fNetEnd().z),
                static_cast<double>(path->fNetProgress()), static_cast<double>(path->fNetPace()),
                static_cast<double>(path->fNetOwnerAlong()), static_cast<double>(path->fNetTrailPlace(at)));
        }
        Ekr::fLogRaw(0, "\n");
        return;
    }
}

void tHeadlessMatch::fPrintLine(const std::string& line, bool hashLine)
{
    if (hashLine)
    {
        Ekr::fLogRaw(0, "%s\n", line.c_str());
    }
    else
    {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }
    if (mApp != nullptr)
    {
        mApp->fSessionData().mSession.fOnMatchLine(line, hashLine, mStateHashes);
    }
}

void tHeadlessMatch::fOnFrame(tGameApp& app)
{
    mApp = &app;
    if (mEnded)
    {
        ++mFramesAfterTheEnd;
        if (!mExitHeld && !mExited && mFramesAfterTheEnd > gFramesAfterTheEnd.mValue)
        {
            mExited = true;
            app.fExitGame(0);
        }
        return;
    }
    tLevelLogic* const level = app.fCurrentLevel().fGetRawPtr();
    if (level == nullptr || level->fGameMode().fIsFrontEnd() || !app.fLevelActive())
    {
        return;
    }
    // In a session the game's host owns the level: its seconds go to the others once its level
    // root is there (those before wait for it), and a copy's lines are the host's.
    const tOZMNetwork* const network = app.fNetwork().fGetRawPtr();
    // (The session, not the level's game mode, which the level may learn a little later.)
    mNetworked = network != nullptr && network->fInSession();
    mOwner = !mNetworked || network->fIsGameSessionHost();
    mFast = app.fFixedStep() > 0.0f;
    const auto second = static_cast<Ekr::s64>(std::floor(level->fLevelTime()));
    // A level loaded again (a rewind) may take the old one's place in memory: the owner's clock
    // starting over tells it apart (a copy's clock is set back by its host, below).
    if (level != mLevel || (mOwner && second < mLastSecond))
    {
        mLevel = level;
        mLastSecond = -1;
        mOwnSeconds.clear();
        mOwnerSeconds.clear();
        mEndMoney.reset();
        mUnsentSeconds.clear();
        mHeldMoney.clear();
        mHeldUnits.clear();
        mUnitsSeenSince = -1.0f;
        mLastPositions.clear();
        mLastPositionsTime = -1.0f;
        mUnitOrder.fClear();
        mDesyncReported = false;
        mLastChecked = -1;
        mChecked = 0;
        mBeyond = 0;
        mLargestOffset = 0.0f;
        mLargestOffsetUnit = -1;
        mLargestOffsetSecond = -1;
        mLargestOffsetAhead = 0.0f;
        mLargestOffsetRecordAge = -1.0f;
        mConfirmedSends.fClear();
        mLastFrameTime = -1.0f;
    }
    if (!mOwner && second < mLastSecond)
    {
        // The host's clock set this one back: its own seconds from there on are to come again.
        mLastSecond = second;
        mLastChecked = std::min<Ekr::s32>(mLastChecked, static_cast<Ekr::s32>(second));
        std::erase_if(mOwnSeconds, [second](const tNetSecondState& own) { return own.mSecond > second; });
    }
    // A second the match's last frame reached is not one of its seconds: the end has gone out
    // to the other machines with that frame, and nothing goes after it.
    if (level->mMatchEnded != 0)
    {
        mLastSecond = std::max<Ekr::s64>(mLastSecond, second);
    }
    fHoldWaves(*level);
    fTraceUnit(*level);
    fMarkSends(app, *level);
    if (mOwner && mNetworked && mLastSecond >= 0)
    {
        fHoldMoney(app);
    }
    if (mStateHashes || mNetworked)
    {
        // Every frame, so that a unit that comes and goes between two seconds takes its number
        // as it does on the other machines.
        std::vector<std::pair<const void*, bool>> units;
        for (const Ekr::tEntityWeakPtr& unit : level->fAllUnits())
        {
            Ekr::tEntity* const entity = unit.fGetEntity();
            if (const tLevelUnit* const logic = tLevelUnit::fFromEntity(entity))
            {
                units.emplace_back(entity, logic->fNetId() != -1);
            }
        }
        mUnitOrder.fSee(units);
        for (; mLastSecond < second; ++mLastSecond)
        {
            if (mLastSecond >= 0)
            {
                fOnSecond(app, *level, static_cast<Ekr::s32>(mLastSecond + 1));
            }
        }
    }
    if (mNetworked && mStateHashes)
    {
        mLastPositions.clear();
        const Ekr::f32 now = level->fLevelTime();
        std::unordered_map<const Ekr::tEntity*, std::vector<std::pair<Ekr::f32, Ekr::Math::tVec3f>>> recent;
        for (const Ekr::tEntityWeakPtr& unit : level->fAllUnits())
        {
            if (const Ekr::tEntity* const entity = unit.fGetEntity())
            {
                if (const tLevelUnit* const logic = tLevelUnit::fFromEntity(unit.fGetEntity()))
                {
                    const Ekr::f32 hitPoints = logic->fHitPoints();
                    tHeldUnit& seen =
                        mHeldUnits.try_emplace(entity, tHeldUnit{hitPoints, hitPoints, now}).first->second;
                    seen.mLeast = std::min(seen.mLeast, hitPoints);
                    seen.mMost = std::max(seen.mMost, hitPoints);
                }
                // The unit's place now and its places of the last seconds, as far back as a
                // copy's newest record may be old (the owner's, for its seconds' speeds and its
                // walkers' way), its gone units' forgotten.
                auto& trail = recent[entity];
                if (!mOwner)
                {
                    continue;
                }
                mLastPositions[entity] = entity->fGetPosition();
                if (const auto kept = mRecentPositions.find(entity); kept != mRecentPositions.end())
                {
                    trail = std::move(kept->second);
                }
                std::erase_if(trail,
                              [now](const auto& point) {
                                  return point.first > now || point.first < now - tUnitPath::cNetReckonLimit;
                              });
                trail.emplace_back(now, entity->fGetPosition());
            }
        }
        // Units gone are forgotten (another may take a gone one's place in memory).
        std::erase_if(mHeldUnits, [&recent](const auto& held) { return !recent.contains(held.first); });
        mUnitsSeenSince = mUnitsSeenSince < 0.0f ? now : mUnitsSeenSince;
        mRecentPositions = std::move(recent);
        mLastPositionsTime = now;
    }
    tNetLevelRoot* const root = level->fNetLevelRoot();
    if (mOwner && root != nullptr)
    {
        for (const tNetSecondState& state : mUnsentSeconds)
        {
            root->fSendSecondState(state);
        }
        mUnsentSeconds.clear();
    }
    if (!mOwner && root != nullptr)
    {
        if (level->mMatchEnded != 0 && !mEndMoney && !mOwnSeconds.empty())
        {
            mEndMoney.emplace();
            mEndMoney->mSecond = mOwnSeconds.back().mSecond + 1;
            mEndMoney->mSeats = fSeatsMoney(app);
        }
        fOnOwnerSeconds(*level, level->mMatchEnded != 0);
    }
    if (level->mMatchEnded != 0)
    {
        mEnded = true;
        fLogCopyChecks();
        fPrintLine(fResultLine(app, *level), false);
        fLogCompletion(app);
        if (!mExitHeld && gFramesAfterTheEnd.mValue <= 0)
        {
            mExited = true;
            app.fExitGame(0);
        }
    }
}
} // namespace Gav
