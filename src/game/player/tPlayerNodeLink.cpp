// The waves a copy of a player starts when its owner's machine says so.

#include "game/player/tPlayerNodeLink.hpp"
#include "game/player/tBarrageController.hpp"
#include "game/player/tPlayerHost.hpp"

#include "game/level/services/tLevelServices.hpp"
#include "game/level/tBoughtWave.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/level/tWaveDesc.hpp"
#include "game/level/tWaveList.hpp"
#include "game/level/net/tNetActionRecord.hpp"

#include "engine/base/debug/Log.hpp"

#include <algorithm>
#include <string>

namespace Gav
{
namespace
{
// The first wave of the player's wave list whose first wave has the name (a wave goes by its
// list's name); null for none.
tWaveDesc* fFirstWaveNamed(const tPlayer& player, const Ekr::tStringPtr& name)
{
    // An empty name ends the search here, so a list whose own name is empty is not found by it.
    if (name.fEmpty())
    {
        return nullptr;
    }
    for (const tPlayer::tWaveListEntry& entry : player.fWaveLists())
    {
        // An entry may hold no list, and a list may hold no first wave; both leave wave null and
        // the entry is passed over.
        tWaveDesc* const wave = entry.mList ? entry.mList->fWave(0) : nullptr;
        // The list the wave itself points to comes before the entry's list, which serves when the
        // wave names none. This may be null when wave is null, so the test below must check wave
        // before it reads the list's name.
        const tWaveList* const list =
            wave != nullptr && wave->fList() != nullptr ? wave->fList() : entry.mList.fGetRawPtr();
        if (wave != nullptr && list->fName() == name)
        {
            return wave;
        }
    }
    return nullptr;
}
} // namespace

void tPlayer::tNodeLink::fStartGeneratorWave(const tGeneratorKey& generator, const Ekr::tStringPtr& wave)
{
    const tLevelLogic* const level = tLevelLogic::fCurrent();
    tWaveDesc* const first = fFirstWaveNamed(mPlayer, wave);
    // The key is a pair of whole numbers, not a position: in the test a generator standing at
    // (12.7, -3.2) is found by the key (12, -3), and the key (12, 3) finds none.
    Ekr::tEntity* const at = level != nullptr ? level->fFindGeneratorAt(generator.mX, generator.mZ) : nullptr;
    tLevelServices& host = tLevelServices::fGet();
    const Ekr::s32 index = host.fPlayerIndexOf(mPlayer);
    // The index is checked before its cast below: -1, the answer for a player without a slot,
    // would turn into a huge unsigned number.
    if (first != nullptr && at != nullptr && index >= 0)
    {
        host.fGeneratorAcceptsWave(*at, *first, static_cast<Ekr::u32>(index));
    }
}

void tPlayer::tNodeLink::fLaunchOffensiveWave(const Ekr::tStringPtr& wave)
{
    tLevelLogic* const level = tLevelLogic::fCurrent();
    tWaveDesc* const first = fFirstWaveNamed(mPlayer, wave);
    if (level == nullptr || first == nullptr)
    {
        return;
    }
    tLevelServices& host = tLevelServices::fGet();
    // Passed to fBoughtWaveBuyer with the wave and handed on to fGiveBoughtWave, so both work with
    // the same three numbers. They start at zero so that no undefined value can reach the scaling.
    Ekr::f32 increments[3] = {0.0f, 0.0f, 0.0f};
    const Ekr::s32 buyer = fBoughtWaveBuyer(host, *first, &mPlayer, increments);
    // A negative buyer means that nobody is entitled to the wave, and nothing is given. The cast
    // to unsigned relies on this test.
    if (buyer >= 0)
    {
        fGiveBoughtWave(*level, *first, static_cast<Ekr::u32>(buyer), increments, true);
    }
}

void tPlayer::tNodeLink::fTargetBarrage(const Ekr::Math::tMat3f& at)
{
    if (tBarrageController* barrages = mPlayer.fBarrageControllerPtr())
    {
        barrages->fTargetCurrent(at);
    }
}
} // namespace Gav

namespace Gav
{
namespace
{
// What a use of the bar calls in, for the log: "barrage DEV_SHELLS", "vehicle 0", "hero".
std::string fUseName(Ekr::u32 kind, const Ekr::tStringPtr& barrage, Ekr::u32 vehicle)
{
    // A kind that is neither barrage nor vehicle reads as "hero", so a new kind of use needs its
    // own branch here. A barrage with an empty name gives the bare word, without a trailing space.
    if (kind == tBarragePurchaseAction::cActionKind)
    {
        return barrage.fView().empty() ? std::string("barrage") : "barrage " + std::string(barrage.fView());
    }
    if (kind == tVehicleDeliveryAction::cActionKind)
    {
        return "vehicle " + std::to_string(vehicle);
    }
    return "hero";
}
} // namespace

void tPlayer::tNodeLink::fDeliverHero(const Ekr::Math::tMat3f&)
{
    // The position is not used, since nothing is placed here. The arrival time is left out of the
    // braces and stays 0 until fWait stamps it.
    fWait(tUse{tHeroDeliveryAction::cActionKind, Ekr::tStringPtr(), 0u});
}

void tPlayer::tNodeLink::fDeliverVehicle(const Ekr::Math::tMat3f&, Ekr::u32 index)
{
    fWait(tUse{tVehicleDeliveryAction::cActionKind, Ekr::tStringPtr(), index});
}

void tPlayer::tNodeLink::fGiveInstantBarrage(const Ekr::tStringPtr& barrage)
{
    fWait(tUse{tBarragePurchaseAction::cActionKind, barrage, 0u});
}

void tPlayer::tNodeLink::fWait(tUse use)
{
    // Without an answer callback no check is wanted: the use is neither queued nor counted as
    // settled. fRefuse calls mAnswer without testing it and relies on this gate.
    if (!mAnswer)
    {
        return;
    }
    const tLevelLogic* const level = tLevelLogic::fCurrent();
    use.mArrived = level != nullptr ? level->fLevelTime() : 0.0f;
    // With 16 uses waiting, the 17th is refused on arrival, so its answer goes out ahead of those
    // for the older uses still in the queue.
    if (mWaiting.size() >= cMostWaiting)
    {
        // A machine that floods its uses: each beyond those waiting is refused at once.
        fRefuse(use, "too many of his uses wait for their check", 0.0f);
        return;
    }
    mWaiting.push_back(std::move(use));
}

void tPlayer::tNodeLink::fSettleActions()
{
    const tLevelLogic* const level = tLevelLogic::fCurrent();
    const Ekr::f32 now = level != nullptr ? level->fLevelTime() : 0.0f;
    // Works strictly from the front. A use that must go on waiting ends the whole call, so a
    // cheaper one behind it cannot overtake it.
    while (!mWaiting.empty())
    {
        tUse& use = mWaiting.front();
        Ekr::u32 cost = 0;
        const char* const refusal = mPlayer.fActionUseRefusal(use.mKind, use.mBarrage, use.mVehicle, cost);
        // The name and the points are read while the use is still queued and the meter still full:
        // use refers into the queue, and fSpendAll would make the log show an emptied meter.
        const std::string name = fUseName(use.mKind, use.mBarrage, use.mVehicle);
        const Ekr::u32 points = mPlayer.fActionMeter().fUsablePoints();
        if (refusal == nullptr)
        {
            // The whole meter goes, not just the cost: with 120 points and a cost of 100 nothing
            // stays over. The next turn of the loop checks the following use against the emptied
            // meter.
            mPlayer.fActionMeter().fSpendAll();
            ++mSettled;
            Ekr::fLogPrint(
                Ekr::LOG_GROUP_NONE,
                "The other machine's player %d calls in his %s: his action meter held %u of the %u it "
                "costs; emptied.\n",
                static_cast<int>(mPlayer.fNetSlotIndex()), name.c_str(), static_cast<unsigned>(points),
                static_cast<unsigned>(cost));
            mWaiting.pop_front();
            continue;
        }
        const Ekr::f32 waited = now - use.mArrived;
        // A use that arrived at 10.0 still waits at 12.9 and is refused at 13.0, if the meter does
        // not pay for it by then. The payment is tried before the time is looked at, so a late use
        // that can be paid is still made.
        if (waited < cWaitSeconds)
        {
            return;
        }
        // Moved out before the pop, because use refers to the queue's front and would dangle in
        // fRefuse. The queue is also already in order when the answer callback runs.
        const tUse refused = std::move(use);
        mWaiting.pop_front();
        fRefuse(refused, refusal, waited);
        // One refusal a frame: the next use's wait started with its arrival.
        return;
    }
}

void tPlayer::tNodeLink::fRefuse(const tUse& use, const char* why, Ekr::f32 waited)
{
    // Refusals count as settled just like uses that were made, including those fWait turns away at
    // a full queue.
    ++mSettled;
    Ekr::u32 cost = 0;
    // Asked again only for the cost in the log line; the returned reason is ignored because why
    // holds the one that counts. A use refused by fWait has had no cost worked out before.
    mPlayer.fActionUseRefusal(use.mKind, use.mBarrage, use.mVehicle, cost);
    Ekr::fLogPrint(Ekr::LOG_GROUP_NONE,
                   "Warning: the other machine's player %d calls in his %s; refused: %s (meter %u, cost %u, "
                   "waited %.1f s).\n",
                   static_cast<int>(mPlayer.fNetSlotIndex()),
                   fUseName(use.mKind, use.mBarrage, use.mVehicle).c_str(), why,
                   static_cast<unsigned>(mPlayer.fActionMeter().fUsablePoints()), static_cast<unsigned>(cost),
                   static_cast<double>(waited));
    mAnswer(mPlayer, use.mKind);
}

void tPlayer::tNodeLink::fNoteOwnUse(Ekr::u32 kind, Ekr::u32 points, Ekr::tEntity* box,
                                     const Ekr::tFilePathPtr& unitPath)
{
    tOwnUse& use = mOwnUses.emplace_back();
    use.mKind = kind;
    use.mPoints = points;
    // A use without a box keeps an empty unit path, which fNoteDeliveredUnit skips. mDropped
    // records that there was a box, since the weak pointer alone cannot tell a box that has gone
    // from one that never was.
    use.mBox.fReset(box);
    use.mDropped = box != nullptr;
    use.mUnitPath = box != nullptr ? unitPath : Ekr::tFilePathPtr();
    // The ninth use pushes out the oldest, which can then no longer be taken back or matched with
    // its unit.
    if (mOwnUses.size() > cOwnUsesKept)
    {
        mOwnUses.pop_front();
    }
}

void tPlayer::tNodeLink::fNoteDeliveredUnit(const Ekr::tFilePathPtr& unitPath, Ekr::tEntity& unit)
{
    // The oldest delivery of that scene still waiting for its unit: boxes land in the order
    // they were called in.
    const auto use =
        std::find_if(mOwnUses.begin(), mOwnUses.end(),
                     [&](const tOwnUse& made)
                     { return !made.mUnitCame && !made.mUnitPath.fEmpty() && made.mUnitPath == unitPath; });
    // A unit that matches no waiting delivery is ignored. mUnitCame stays set even after the unit
    // has gone, so a second unit of the same scene is matched with the next delivery and not with
    // this one again.
    if (use != mOwnUses.end())
    {
        use->mUnitCame = true;
        use->mUnit.fReset(&unit);
    }
}

bool tPlayer::tNodeLink::fTakeBackOwnUse(Ekr::u32 kind)
{
    const std::string name = fUseName(kind, Ekr::tStringPtr(), 0u);
    const char* const what = kind == tBarragePurchaseAction::cActionKind ? "barrage" : name.c_str();
    // Searched from the newest to the oldest, unlike the match in fNoteDeliveredUnit: of two
    // vehicle uses of 50 and then 80 points, the one of 80 is taken back.
    const auto made = std::find_if(mOwnUses.rbegin(), mOwnUses.rend(),
                                   [kind](const tOwnUse& use) { return use.mKind == kind; });
    if (made == mOwnUses.rend())
    {
        Ekr::fLogPrint(Ekr::LOG_GROUP_NONE,
                       "Warning: the host refused this machine's call of its %s; nothing here to "
                       "take back.\n",
                       what);
        return false;
    }
    // All that is needed later is copied out of the entry first, because the erase below ends it.
    const Ekr::u32 points = made->mPoints;
    // The delivery's box goes with the unit it carries; the unit it let out goes too (off
    // the player first where it is his hero). A use without a box delivered nothing here.
    Ekr::tEntity* const box = made->mBox.fGetEntity();
    Ekr::tEntity* const unit = made->mUnit.fGetEntity();
    const bool dropped = made->mDropped;
    const bool unitCame = made->mUnitCame;
    // A reverse iterator's base() lies one element further on, so stepping once before taking it
    // gives the forward iterator of the very entry found.
    mOwnUses.erase(std::next(made).base());
    mPlayer.fActionMeter().fGiveBack(points);
    if (unit != nullptr)
    {
        if (mPlayer.fHeroUnit() == unit)
        {
            mPlayer.fClearHeroLink();
        }
        fPlayerHost().fRemoveDeliveredUnit(mPlayer, *unit);
    }
    if (box != nullptr)
    {
        box->fDelete();
    }
    tBarrageController* const barrages = mPlayer.fBarrageControllerPtr();
    // The order of the tests matters: fTakeBack changes the controller and must run for a barrage
    // only, not when a hero or vehicle is refused.
    const bool barrageGone =
        kind == tBarragePurchaseAction::cActionKind && barrages != nullptr && barrages->fTakeBack();
    Ekr::fLogPrint(Ekr::LOG_GROUP_NONE,
                   "The host refused this machine's call of its %s: its %u points go back (meter %u)%s.\n",
                   what, static_cast<unsigned>(points),
                   static_cast<unsigned>(mPlayer.fActionMeter().fPoints()),
                   kind == tBarragePurchaseAction::cActionKind
                       ? (barrageGone ? ", the barrage goes" : ", the barrage had ended")
                   : !dropped        ? ", it delivered nothing here"
                   : unit != nullptr ? ", the unit it delivered goes"
                   : unitCame        ? ", the unit it delivered had gone"
                   : box != nullptr  ? ", its box goes with the unit in it"
                                     : ", its box had gone");
    return true;
}

bool tPlayer::tNodeLink::fChecksUse(Ekr::u32 kind, bool delivered) noexcept
{
    return (kind == tHeroDeliveryAction::cActionKind && delivered) ||
           kind == tVehicleDeliveryAction::cActionKind || kind == tBarragePurchaseAction::cActionKind;
}

Ekr::u32 tPlayer::fActionUsesSettled() const noexcept
{
    return mNodeLink ? mNodeLink->fSettledUses() : 0;
}

void tPlayer::fCheckActionUses(tActionUseAnswer answer)
{
    if (!mNodeLink)
    {
        mNodeLink = std::make_unique<tNodeLink>(*this);
    }
    mNodeLink->fCheck(std::move(answer));
}

void tPlayer::fNoteActionUse(Ekr::u32 kind, Ekr::u32 points, Ekr::tEntity* box,
                             const Ekr::tFilePathPtr& unitPath)
{
    // Counted against the host's answers: his machine's end waits until the host settled it.
    if (mActionNode && mActionNode->fIsLocal() && tNodeLink::fChecksUse(kind, box != nullptr))
    {
        mActionNode->fBuildActions().fNoteUseSent();
    }
    if (mNodeLink && mActionNode && mActionNode->fIsLocal())
    {
        mNodeLink->fNoteOwnUse(kind, points, box, unitPath);
    }
}

void tPlayer::fNoteDeliveredUnit(const Ekr::tFilePathPtr& unitPath, Ekr::tEntity& unit)
{
    if (mNodeLink && mActionNode && mActionNode->fIsLocal())
    {
        mNodeLink->fNoteDeliveredUnit(unitPath, unit);
    }
}

bool tPlayer::fTakeBackActionUse(Ekr::u32 kind)
{
    // The link is made even when no use was ever noted, so that the refusal is still logged;
    // fTakeBackOwnUse then finds an empty list and returns false.
    if (!mNodeLink)
    {
        mNodeLink = std::make_unique<tNodeLink>(*this);
    }
    return mNodeLink->fTakeBackOwnUse(kind);
}
} // namespace Gav
