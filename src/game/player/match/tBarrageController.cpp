/*
 * Takes a player's barrages from a list through a small state machine: idle, rolling, available,
 * active (usable or not), then idle again or waiting for a combo. A give makes one list entry the
 * current barrage, and an instant give goes straight on to active. fUpdate runs down the roll or
 * asks the native barrage for its progress, which fSetRemaining turns into timer calls, usable
 * switches and the end. Barrages have to be listed first, since a give from an empty list does
 * nothing. The barrage HUD hears of the steps through fTellHud, so a player who is not local runs
 * the same states silently.
 */
#include "game/player/tBarrageController.hpp"

#include "game/flags/GameFlags.hpp"
#include "game/level/tTutorialEvent.hpp"
#include "game/level/units/tLevelUnit.hpp"
#include "game/player/match/tBarrage.hpp"
#include "game/player/tGameSessionStats.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/script/ScriptStack.hpp"
#include "engine/script/tScriptVm.hpp"

#include <algorithm>

namespace Gav
{
namespace
{
// fHudCalls returns a reference, so a player without a HUD needs an empty list that outlives the
// call.
const std::vector<std::string> cNoCalls;

// Whether the player's statistics still allow a combo barrage for its current unit.
bool fComboBarrageAllowed(const tPlayer& player)
{
    // No current unit, or one that is not a level unit, rules a combo out before the statistics
    // are asked.
    const Ekr::tLogic* unit = player.fCurrentUnitLogic();
    const tLevelUnit* level = unit != nullptr ? tLevelUnit::fFromEntity(unit->fOwnerEntity()) : nullptr;
    return level != nullptr && player.fStats().fCanComboBarrage(level->fUnitType());
}
} // namespace

tBarrageController::tBarrageController(tPlayer& player) : mPlayer(player)
{
    fUiOfLocalUser();
}

// Null until a call finds the player local; that call makes the HUD, and later ones return the
// same object.
Gui::tBarrageUI* tBarrageController::fUiOfLocalUser()
{
    // The player may be bound to its user after the controller is made.
    if (!mUi && mPlayer.fIsLocalUser())
    {
        const tPlayerHost& host = fPlayerHost();
        mUi = new Gui::tBarrageUI(host.fHudScript(Gui::tBarrageUI::cHudScriptSlot), mPlayer.fUser());
        host.fAddToHudLayer(*mUi, mPlayer.fHudLayerName());
        // Its script lays it out at the bottom left of a view 720 high, as the power pool's: the
        // canvas goes where such a view would have its top for the player's own view's bottom.
        const Ekr::Math::tRect view = mPlayer.fComputeViewportRect();
        // A view from 0 to 1080 puts the canvas at 360, so its 720 rows end at 1080. A view
        // without height falls back to its top.
        mUi->fSetCanvasPosition(view.mLeft, view.mBottom > view.mTop ? view.mBottom - 720.0f : view.mTop);
    }
    return mUi.fGetRawPtr();
}

tBarrageController::~tBarrageController() = default;

void tBarrageController::fAddBarrage(const tBarrageRef& barrage)
{
    mBarrages.push_back(barrage);
}

// An object without a native barrage still takes a place in the list, so users of an entry check
// fNative for null.
void tBarrageController::fAddBarrage(const Ekr::tScriptObject& barrage)
{
    mBarrages.emplace_back(barrage);
}

void tBarrageController::fAddBarrageKey(const Ekr::tStringPtr& key)
{
    // The key is kept even when no barrage comes of it, and the other overloads add no key, so an
    // index into mBarrageKeys need not match one into mBarrages.
    mBarrageKeys.push_back(key);
    const Ekr::lip::tDataTableFile* tables = fPlayerHost().fBarrageTables();
    if (tables == nullptr || key.fEmpty())
    {
        return;
    }
    if (tBarrageRef made = tBarrage::fMakeFromTable(key, *tables); made.fNative() != nullptr)
    {
        mBarrages.push_back(made);
    }
}

void tBarrageController::fLogHudCall() const
{
    if (mUi && !mUi->fCalls().empty())
    {
        Ekr::fLogPrint(Ekr::LOG_GROUP_FUI, "HUD barrage indicator of player %d: %s\n",
                       std::max(mPlayer.fLocalUserIndex(), 0), mUi->fCalls().back().c_str());
    }
}

// The call runs before this returns or not at all, so callers may capture their locals by
// reference.
void tBarrageController::fTellHud(const std::function<void(Gui::tBarrageUI&)>& call)
{
    if (Gui::tBarrageUI* ui = fUiOfLocalUser())
    {
        call(*ui);
        fLogHudCall();
    }
}

const std::vector<std::string>& tBarrageController::fHudCalls() const noexcept
{
    return mUi ? mUi->fCalls() : cNoCalls;
}

Ekr::tScriptObject tBarrageController::fHudCopy() const
{
    // The HUD gets a snapshot, so changes to its fields do not reach the current barrage. It is
    // made as a plain tBarrage whatever the kind, and so carries the shared fields only.
    const tBarrage* native = mCurrent.fNative();
    if (native == nullptr)
    {
        return mCurrent.fScriptObject();
    }
    // The instance takes its own count; without the class in the VM the copy goes with ours.
    const tBarragePtr copy(new tBarrage(*native));
    return Ekr::fMakeCountedScriptInstance(Ekr::tScriptVm::fInstance().fVm(), copy.fGetRawPtr());
}

void tBarrageController::fGiveBarrage(Ekr::s32 hudArgument, bool grant)
{
    // A refused give returns before the restriction is cleared, so a restricted name waits for the
    // next give that succeeds.
    if (mState != cIdle || mBarrages.empty())
    {
        return;
    }
    // A give restricted to a barrage by its developer name (a level script that lists several
    // gives each by name) picks that one; any other give, the first listed.
    mIndex = 0;
    // With FIRST and SECOND listed, "SECOND" gives index 1, while "THIRD" or an empty name leaves
    // 0. Of two entries with the same name the earlier wins.
    for (std::size_t i = 0; !mRestrictedName.fEmpty() && i < mBarrages.size(); ++i)
    {
        const tBarrage* listed = mBarrages[i].fNative();
        if (listed != nullptr && listed->mDevName == mRestrictedName)
        {
            mIndex = static_cast<Ekr::s32>(i);
            break;
        }
    }
    // A restriction serves one give, whether it matched or not.
    mRestrictedName = Ekr::tStringPtr();
    mCurrent = mBarrages[static_cast<std::size_t>(mIndex)];
    // A second reference to the same barrage, not a duplicate; it stays when fEnd drops mCurrent.
    mCurrentCopy = mCurrent;
    mState = cRolling;
    mRollTimer = cRollSeconds;
    if (grant)
    {
        if (tBarrage* native = mCurrent.fNative())
        {
            // Set before the HUD is told, so that the HUD's copy carries it.
            native->mGranted = 1;
        }
    }
    fTellHud([&](Gui::tBarrageUI& ui) { ui.fStartSpinning(fHudCopy(), 1.0f, hudArgument); });
}

void tBarrageController::fTargetCurrent(const Ekr::Math::tMat3f& at)
{
    if (tBarrage* barrage = mCurrent.fNative())
    {
        barrage->fSetTarget(at);
    }
}

void tBarrageController::fTellUnitUsed(Ekr::tLogic& unit, bool taken)
{
    if (tBarrage* barrage = mCurrent.fNative())
    {
        barrage->fOnUnitUsed(unit, taken, mPlayer);
    }
}

void tBarrageController::fGiveInstantBarrage(const Ekr::tStringPtr& name, bool skip)
{
    // Repeated from fGiveBarrage, which refuses silently: without it a refused give would go on to
    // begin the current barrage again.
    if (mState != cIdle || mBarrages.empty())
    {
        return;
    }
    mRestrictedName = name;
    fGiveBarrage(1, true);
    if (tBarrage* native = mCurrent.fNative())
    {
        // Both come before the begin, so that "Begin" finds them set.
        native->fSetSkip(mPlayer, skip);
        native->fMarkInstant(mPlayer);
    }
    fCallBarrageBegin(mCurrent, mPlayer);
    // Replaces the cRolling left by the give before an update can see it, so no received event is
    // fired.
    mState = cActive;
    fTellHud([&](Gui::tBarrageUI& ui) { ui.fSetAvailable(); });
    fTellHud([&](Gui::tBarrageUI& ui) { ui.fBarrageBegin(); });
}

void tBarrageController::fUpdate(Ekr::f32 frameTime)
{
    if (mState == cRolling)
    {
        // With a roll of one second, frames of 0.5, 0.25 and 0.25 reach 0 on the third, which
        // already makes the barrage available. Time beyond 0 is dropped.
        mRollTimer -= frameTime;
        if (mRollTimer > 0.0f)
        {
            return;
        }
        mState = cAvailable;
        if (mIndex < 0)
        {
            return;
        }
        fTellHud([&](Gui::tBarrageUI& ui) { ui.fSetAvailable(); });
        tTutorialEvent event = tTutorialEvent::fConstruct(TUTORIAL_EVENT_BARRAGE_RECEIVED, -1);
        if (const tBarrage* native = mCurrent.fNative())
        {
            event.mWeaponId = native->mDevName;
        }
        if (const Ekr::tLogic* unit = mPlayer.fCurrentUnitLogic())
        {
            const tPlayerHost::tUnitFacts facts = fPlayerHost().fUnitFacts(*unit);
            if (!facts.mName.fNull())
            {
                event.mCurrentUnitId = facts.mName;
            }
        }
        fPlayerHost().fFireTutorialEvent(event);
        return;
    }
    if (mState == cActive || mState == cActiveUsable)
    {
        tBarrage* native = mCurrent.fNative();
        // Without a native object the progress counts as 1, which ends the barrage on this frame.
        // For a duration of 2, a first frame of 0.5 gives 0.25 and so 0.75 remaining.
        const Ekr::f32 progress =
            native != nullptr ? std::clamp(native->fUpdate(&mPlayer, frameTime), 0.0f, 1.0f) : 1.0f;
        fSetRemaining(1.0f - progress);
    }
}

void tBarrageController::fSetRemaining(Ekr::f32 remaining)
{
    // Stored in every state, but only an active barrage acts on it.
    mRemaining = remaining;
    if (mState != cActive && mState != cActiveUsable)
    {
        return;
    }
    // Told before the end is checked, so the HUD gets its 0 ahead of BarrageEnd.
    fTellHud([&](Gui::tBarrageUI& ui) { ui.fUpdateTimer(remaining); });
    if (remaining <= 0.0f)
    {
        fEnd();
        return;
    }
    const tPlayerControlData& control = mPlayer.fControlData();
    // Either sign of focus withholds the use of the barrage until it is gone.
    const bool focused = control.mHasCurrentFocus != 0 || control.mFocusCount != 0;
    tBarrage* native = mCurrent.fNative();
    const bool usable = native != nullptr && native->fIsUsable() && !focused;
    // The HUD hears of usability only when it changes, not on each frame.
    if (mState == cActive && usable)
    {
        mState = cActiveUsable;
        fTellHud([&](Gui::tBarrageUI& ui) { ui.fSetBarrageUsable(true); });
    }
    else if (mState == cActiveUsable && !usable)
    {
        mState = cActive;
        fTellHud([&](Gui::tBarrageUI& ui) { ui.fSetBarrageUsable(false); });
    }
}

void tBarrageController::fEnd()
{
    if (mState != cActive && mState != cActiveUsable)
    {
        return;
    }
    // The active state is left before the event and the reset run, so a call to fEnd from either
    // returns at the check above.
    mState = fComboBarrageAllowed(mPlayer) ? cComboWait : cIdle;
    tTutorialEvent event = tTutorialEvent::fConstruct(TUTORIAL_EVENT_BARRAGE_ENDED, -1);
    // The name has to be read here, while mCurrent still holds the barrage.
    if (const tBarrage* native = mCurrent.fNative())
    {
        event.mWeaponId = native->mDevName;
    }
    fPlayerHost().fFireTutorialEvent(event);
    // The reference is kept while the reset runs: a script's "Reset" may drop the last other one.
    const tBarrageRef ending = mCurrent;
    fCallBarrageReset(ending, mPlayer);
    mCurrent = tBarrageRef();
    mIndex = -1;
    fTellHud([&](Gui::tBarrageUI& ui) { ui.fBarrageEnd(); });
    if (Gui::tPowerPoolUI* pool = mPlayer.fPowerPool())
    {
        pool->fShowBarrage(false);
    }
}

bool tBarrageController::fTakeBack()
{
    if (mState == cActive || mState == cActiveUsable)
    {
        fEnd();
        return true;
    }
    if (mState != cRolling && mState != cAvailable)
    {
        return false;
    }
    // A barrage that only rolled or waited has not begun, so it goes without a reset or an ended
    // event.
    mState = cIdle;
    mCurrent = tBarrageRef();
    mIndex = -1;
    mRollTimer = 0.0f;
    fTellHud([&](Gui::tBarrageUI& ui) { ui.fBarrageEnd(); });
    return true;
}

void tBarrageController::fRestoreIndex(Ekr::s32 index)
{
    // An index the list does not hold (a save a player can be given) restores nothing.
    if (index < 0 || static_cast<std::size_t>(index) >= mBarrages.size())
    {
        return;
    }
    mIndex = index;
    mRestrictedName = Ekr::tStringPtr();
    mCurrent = mBarrages[static_cast<std::size_t>(index)];
    mCurrentCopy = mCurrent;
    mState = cAvailable;
    // The HUD gets the same two calls as for a roll, but at once and with no received event.
    fTellHud([&](Gui::tBarrageUI& ui) { ui.fStartSpinning(fHudCopy(), 1.0f, 0); });
    fTellHud([&](Gui::tBarrageUI& ui) { ui.fSetAvailable(); });
}

void tBarrageController::fShowIndicator(bool show)
{
    fTellHud([&](Gui::tBarrageUI& ui) { ui.fShow(show); });
}

void tBarrageController::fCollectResources(
    const std::function<void(const Ekr::tFilePathPtr&)>& callback) const
{
    for (const tBarrageRef& barrage : mBarrages)
    {
        if (const tBarrage* native = barrage.fNative())
        {
            native->fCollectResources(callback);
        }
    }
}

void tBarrageController::fResetUniquePicks()
{
    // Three listed barrages give 0, 1, 2. One listed afterwards is not among the picks until the
    // next reset.
    mUniquePicks.clear();
    for (Ekr::s32 index = 0; index < static_cast<Ekr::s32>(mBarrages.size()); ++index)
    {
        mUniquePicks.push_back(index);
    }
    mUniquePicksInUse = 1;
}
} // namespace Gav
