#pragma once

// A player's barrage controller: the player's list of barrages, the one it gave last and the
// state of that barrage. Giving a barrage picks the first of the list and rolls it for a second
// while the HUD spins its icon; then it is available until it is used. A saved game's rewind
// puts an earned barrage back by its index. The controller tells the HUD of the player's own
// user what happens; a remote player's controller runs the same states silently.
//
// The barrages themselves (their running, perks and overlays) come with the barrage objects:
// until then the list holds their script values, and the states of a running barrage (3 and 4)
// are entered by no operation here.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/script/tScriptObject.hpp"

#include <string>
#include <vector>

namespace Gav
{
class tPlayer;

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

    explicit tBarrageController(tPlayer& player) noexcept : mPlayer(player) {}

    // Appends the barrage to the list.
    void fAddBarrage(const Ekr::tScriptObject& barrage) { mBarrages.push_back(barrage); }
    // The hero's barrage by its key (a level's set-up adds it); kept until the barrage
    // descriptions it names can be made.
    void fAddBarrageKey(const Ekr::tStringPtr& key) { mBarrageKeys.push_back(key); }
    const std::vector<Ekr::tStringPtr>& fBarrageKeys() const noexcept { return mBarrageKeys; }
    Ekr::u32 fBarrageCount() const noexcept { return static_cast<Ekr::u32>(mBarrages.size()); }
    // Idle with barrages listed: the first becomes current and rolls ("StartSpinning").
    void fGiveBarrage(Ekr::s32 hudArgument, bool grant);
    // The roll runs out after a second of frame time: the barrage is available ("SetAvailable").
    void fUpdate(Ekr::f32 frameTime);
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
    void fRestrictBarrage(const std::string& name) { mRestrictedName = name; }

    Ekr::s32 fState() const noexcept { return mState; }
    // The current barrage's place in the list, -1 for none.
    Ekr::s32 fIndex() const noexcept { return mIndex; }
    const Ekr::tScriptObject& fCurrent() const noexcept { return mCurrent; }
    bool fGranted() const noexcept { return mGranted; }
    Ekr::f32 fRollTimer() const noexcept { return mRollTimer; }
    // What the HUD of the player's own user was told, in order: "StartSpinning(1,0)".
    const std::vector<std::string>& fHudCalls() const noexcept { return mHudCalls; }

private:
    void fTellHud(std::string call);

    tPlayer& mPlayer;
    std::vector<Ekr::tScriptObject> mBarrages;
    std::vector<Ekr::tStringPtr> mBarrageKeys;
    std::string mRestrictedName;
    Ekr::tScriptObject mCurrent;
    Ekr::s32 mIndex = -1;
    Ekr::s32 mState = cIdle;
    Ekr::f32 mRollTimer = 0.0f;
    bool mGranted = false;
    std::vector<std::string> mHudCalls;
};
using tBarrageControllerPtr = Ekr::tRefCounterPtr<tBarrageController>;
} // namespace Gav
