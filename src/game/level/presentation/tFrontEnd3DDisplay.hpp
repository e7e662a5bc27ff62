#pragma once

// The front end's 3D display of one local player slot: the player's heroes, the current hero's
// items and the store as three display cases, the state that says which one the front end
// shows, the level entity the cases stand below and the player they are shown to, and the
// reward models shown in front of the camera. The level keeps one per slot. The player's data
// and the scene are reached through the front end's source (tFrontEnd3DSource).

#include "game/level/presentation/tDisplayCase.hpp"
#include "game/level/presentation/tFrontEnd3DSource.hpp"

#include "engine/base/core/Types.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"

namespace Gav
{
class tFrontEnd3DDisplay
{
public:
    // FRONT_END_3D_STATE: the states with a case, and the state while a match is played.
    static constexpr Ekr::s32 cStateHeroSelect = 0;
    static constexpr Ekr::s32 cStateHeroStuff = 2;
    static constexpr Ekr::s32 cStateStore = 6;
    static constexpr Ekr::s32 cStateInMatch = 7;

    // Binds the record to the level entity and the player of that slot; in a match the state
    // becomes 7 and nothing is shown; in the front end the three cases are built (heroes at the
    // current hero, the others at their first entry) and stay hidden.
    void fSetup(Ekr::tEntity* anchor, Ekr::s32 playerIndex, bool frontEnd);
    // Rebuilds the case of the state, at its selection when keepSelection is not 0, and shows
    // only it (nothing for a state without a case).
    void fSwitchDisplay(Ekr::s32 keepSelection);
    void fHideAll() noexcept;
    // The per-frame update while the front end runs: the right stick turns the current case,
    // then the three cases glide and load their models.
    void fUpdate(Ekr::f32 frameTime);
    // In the front end the cases are set up again, keeping the state.
    void fRespawnDisplays(bool frontEnd);

    // The case builds: without a player with a user (and for the stuff case a current hero,
    // for the store a store) the case keeps what it had. A selection of -1 picks the current
    // hero's entry (0 when it has none).
    void fBuildHeroCase(Ekr::s32 selection);
    void fBuildStuffCase(Ekr::s32 selection);
    void fBuildStoreCase(Ekr::s32 selection);

    Ekr::s32 fState() const noexcept { return mState; }
    void fSetState(Ekr::s32 state) noexcept { mState = state; }
    // The case of the state: heroes (0), the hero's items (2), the store (6); null otherwise.
    tDisplayCase* fCurrentCase() noexcept;
    const tDisplayCase* fCurrentCase() const noexcept
    {
        return const_cast<tFrontEnd3DDisplay*>(this)->fCurrentCase();
    }
    // The current case's item in the middle; null without a case or past its last item.
    const tDisplayCaseItem* fCurrentItem() const noexcept
    {
        const tDisplayCase* shown = fCurrentCase();
        return shown != nullptr ? shown->fCurrentItem() : nullptr;
    }
    bool fCurrentCaseShown() const noexcept
    {
        const tDisplayCase* shown = fCurrentCase();
        return shown != nullptr && shown->mVisible != 0;
    }
    // The current case turns by one item; false when it refuses or there is none.
    bool fStepNext() noexcept;
    bool fStepPrevious() noexcept;
    // The current case's middle model turns continuously by the amount.
    void fTurnRight(Ekr::f32 amount) noexcept;
    void fTurnLeft(Ekr::f32 amount) noexcept;
    // A blind-box reward of the player: every case is hidden, then the reward's model stands at
    // the level's "blindBoxSpawnPt" or in front of the camera; nothing for an index past the
    // player's rewards.
    void fShowBlindBoxReward(Ekr::s32 index);
    // Before a match ends the purchase replays on the model in the middle; after it the first
    // hero reward stands in front of the camera.
    void fActivateHeroPurchase();
    // The player buys the current item; 0 without a player or an item.
    Ekr::s32 fPurchaseCurrentItem();
    // Puts a reward model at the named object of the level, or (without one) depth in front of
    // the camera and height along its up axis, turned to face it.
    void fPlaceFacingCamera(Ekr::tEntity& model, const char* name, Ekr::f32 depth, Ekr::f32 height);
    static Ekr::Math::tMat3f fFacingCamera(const Ekr::Math::tMat3f& camera, Ekr::f32 depth,
                                           Ekr::f32 height) noexcept;

    Ekr::s32 mState = cStateInMatch;
    tDisplayCase mHeroCase;
    tDisplayCase mStuffCase;
    tDisplayCase mStoreCase;
    Ekr::tEntityWeakPtr mOwner;
    Ekr::s32 mPlayerIndex = -1;
    Ekr::u32 mRefreshes = 0;
    Ekr::f32 mTime = 0.0f;
    // The last turn of the current case (positive right).
    Ekr::f32 mTurn = 0.0f;
};
} // namespace Gav
