#pragma once

// A player's barrage controller: the player's list of barrages, the one it gave last and the
// state of that barrage. Giving a barrage picks the first of the list and rolls it for a second
// while the HUD spins its icon; then it is available until it is used. An instant barrage begins
// at once; an active barrage runs frame by frame until its remaining fraction reaches 0, when
// the controller ends it (and waits while a combo barrage is still allowed). A saved game's
// rewind puts an earned barrage back by its index. The controller drives the "BarrageUI" of the
// player's own user; a remote player's controller runs the same states silently.
//
// "Begin" and "Reset" go through the barrage's script instance when it has one (script classes
// override them); every other operation reaches only a native barrage.

#include "game/hud/elements/tBarrageUI.hpp"

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/script/tScriptInstanceRef.hpp"
#include "engine/script/tScriptObject.hpp"

#include <functional>

#include <string>
#include <vector>

namespace Ekr
{
class tLogic;
}

namespace Gav
{
class tPlayer;
class tBarrage;
using tBarrageRef = Ekr::tScriptInstanceRef<tBarrage>;

class tBarrageController : public Ekr::tRefCounter
{
public:
    enum tState : Ekr::s32
    {
        cIdle = 0,
        cRolling = 1,
        cAvailable = 2,
        cActive = 3,
        cActiveUsable = 4,
        cComboWait = 5
    };
    static constexpr Ekr::f32 cRollSeconds = 1.0f;

    explicit tBarrageController(tPlayer& player);
    ~tBarrageController() override;
    tBarrageController(const tBarrageController&) = delete;
    tBarrageController& operator=(const tBarrageController&) = delete;

    // Appends the barrage to the list.
    void fAddBarrage(const tBarrageRef& barrage);
    void fAddBarrage(const Ekr::tScriptObject& barrage);
    // The hero's barrage by its key (a level's set-up adds it): the barrage the game's barrage
    // tables make of it joins the list.
    void fAddBarrageKey(const Ekr::tStringPtr& key);
    const std::vector<Ekr::tStringPtr>& fBarrageKeys() const noexcept { return mBarrageKeys; }
    Ekr::u32 fBarrageCount() const noexcept { return static_cast<Ekr::u32>(mBarrages.size()); }
    const tBarrageRef& fBarrage(Ekr::u32 index) const noexcept { return mBarrages[index]; }
    // Idle with barrages listed: the first becomes current and rolls ("StartSpinning"); a give
    // restricted to a listed barrage's developer name gives that one.
    void fGiveBarrage(Ekr::s32 hudArgument, bool grant);
    // Idle: the barrage is given, marked instant and begun at once ("GiveInstantBarrage").
    void fGiveInstantBarrage(const Ekr::tStringPtr& name, bool skip);
    // The roll, or the active barrage's frame.
    void fUpdate(Ekr::f32 frameTime);
    // The active barrage's remaining fraction: its timer, its end at 0, its usability.
    void fSetRemaining(Ekr::f32 remaining);
    // Ends the active barrage ("Reset" through the reference).
    void fEnd();
    // A barrage given and then refused by the match's host goes: one still rolling or available
    // goes back to idle unused, an active one ends. False when none was given.
    bool fTakeBack();
    // A rewind gives back the barrage at the index (-1, or an index past the list: nothing).
    void fRestoreIndex(Ekr::s32 index);
    // A combo that ended lets the next barrage come.
    void fClearComboWait() noexcept
    {
        if (mState == cComboWait)
        {
            mState = cIdle;
        }
    }
    void fRestrictBarrage(const std::string& name) { mRestrictedName = Ekr::tStringPtr(name); }
    void fShowIndicator(bool show);
    // Every listed native barrage's resources.
    void fCollectResources(const std::function<void(const Ekr::tFilePathPtr&)>& callback) const;
    void fResetUniquePicks();
    void fClearUniquePicks() noexcept { mUniquePicksInUse = 0; }

    Ekr::s32 fState() const noexcept { return mState; }
    // The current barrage's place in the list, -1 for none.
    Ekr::s32 fIndex() const noexcept { return mIndex; }
    const tBarrageRef& fCurrent() const noexcept { return mCurrent; }
    // The current barrage takes the target its owner's machine aimed; nothing without one.
    void fTargetCurrent(const Ekr::Math::tMat3f& at);
    // The current barrage hears that its player took (or gave back) a unit; nothing without one.
    void fTellUnitUsed(Ekr::tLogic& unit, bool taken);
    // The reference kept after the barrage ended.
    const tBarrageRef& fCurrentCopy() const noexcept { return mCurrentCopy; }
    Ekr::f32 fRemaining() const noexcept { return mRemaining; }
    Ekr::f32 fRollTimer() const noexcept { return mRollTimer; }
    Gui::tBarrageUI* fUi() const noexcept { return mUi.fGetRawPtr(); }
    // What the HUD of the player's own user was told, in order; nothing for a remote player.
    const std::vector<std::string>& fHudCalls() const noexcept;

private:
    // The HUD of the player's local user, made on first use; null for any other player.
    Gui::tBarrageUI* fUiOfLocalUser();
    // A call to the HUD of the player's local user, told in the log's "Fui" group; nothing for
    // any other player.
    void fTellHud(const std::function<void(Gui::tBarrageUI&)>& call);
    void fLogHudCall() const;
    // The "Barrage" instance the HUD spins: a copy of the current barrage.
    Ekr::tScriptObject fHudCopy() const;

    std::vector<tBarrageRef> mBarrages;
    std::vector<Ekr::tStringPtr> mBarrageKeys;
    Ekr::tStringPtr mRestrictedName;
    tBarrageRef mCurrent;
    tBarrageRef mCurrentCopy;
    Ekr::s32 mIndex = -1;
    Ekr::s32 mState = cIdle;
    Gui::tBarrageUIPtr mUi;
    Ekr::f32 mRemaining = 0.0f;
    Ekr::f32 mRollTimer = 0.0f;
    tPlayer& mPlayer;
    Ekr::u32 mUniquePicksInUse = 0;
    std::vector<Ekr::s32> mUniquePicks;
};
using tBarrageControllerPtr = Ekr::tRefCounterPtr<tBarrageController>;
} // namespace Gav
