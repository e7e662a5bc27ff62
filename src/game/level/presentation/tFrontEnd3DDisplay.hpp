#pragma once

// The front end's 3D display of one local player slot: the player's heroes, the current hero's
// items and the store as three display cases, the state that says which one the front end
// shows, the level entity the cases stand below and the player they are shown to. The level
// keeps one per slot. Filling the cases from the player's UI data and the store, and the
// reward models, come with the front end's UI data; until then a case keeps what it was given.

#include "game/level/presentation/tDisplayCase.hpp"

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
    // becomes 7 and nothing is shown.
    void fSetup(Ekr::tEntity* anchor, Ekr::s32 playerIndex, bool frontEnd) noexcept;
    // Shows only the case of the state (none for a state without a case).
    void fSwitchDisplay(Ekr::s32 keepSelection) noexcept;
    void fHideAll() noexcept;
    // The per-frame update while the front end runs.
    void fUpdate(Ekr::f32 frameTime) noexcept { mTime += frameTime; }
    // In the front end the cases are set up again, keeping the state.
    void fRespawnDisplays(bool frontEnd) noexcept;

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
    // A blind-box reward of the player: every case is hidden; the player's reward list is not
    // kept yet, so no reward model appears.
    void fShowBlindBoxReward(Ekr::s32 index) noexcept;

    Ekr::s32 mState = cStateHeroSelect;
    tDisplayCase mHeroCase;
    tDisplayCase mStuffCase;
    tDisplayCase mStoreCase;
    Ekr::tEntityWeakPtr mOwner;
    Ekr::s32 mPlayerIndex = -1;
    Ekr::u32 mRefreshes = 0;
    Ekr::f32 mTime = 0.0f;
};
} // namespace Gav
