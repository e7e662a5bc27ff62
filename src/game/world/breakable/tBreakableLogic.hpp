#pragma once

// The destructible objects a level places (script class "BreakableLogic"): units whose damage
// states are linked to the level's waypoints. From its triggered break state on (the entity's
// TRIGGERED_BREAK_STATE value, 0 without one) every change of its damage state closes the
// waypoints that carry the breakable's name; its save state carries its damage state.
//
// The animated breakable ("AnimatedBreakableLogic") adds the prop's animation, which can move
// the entity by its root motion ("ApplyRefFrame").

#include "engine/scene/world/tAnimatable.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/level/units/tDerivedLogic.hpp"

namespace Ekr
{
class tScriptVm;
}

namespace Gav
{
class tBreakableLogic : public tDerivedLogic<tBreakableLogic, tUnitLogic>
{
public:
    static const Ekr::tLogicClassToken cClassToken;
    static constexpr Ekr::s32 cEnumTriggeredBreakState = 13;
    // Game tag 11: the breakable is replaced by a puff at its final state.
    static constexpr Ekr::u32 cTagDefaultEndTransition = 1u << 11;

    // "BreakableLogic" and "AnimatedBreakableLogic".
    static void fExportScriptInterface(Ekr::tScriptVm& vm);

    // The unit's spawn, a default box volume, then the trigger state and the end transition.
    void fOnSpawn() override;
    // The waypoint link, then the unit's own handling.
    void fOnDamageStateChanged() override;
    // A breakable save state with the damage state when asked for one with its state, none
    // otherwise.
    tUnitSaveStatePtr fCreateSaveState(bool withState) override;

    Ekr::s32 fTriggeredBreakState() const noexcept { return mTriggeredBreakState; }

private:
    // No damage state reaches it until the spawn reads the entity's value.
    Ekr::s32 mTriggeredBreakState = 10;
};

class tAnimatedBreakableLogic : public tDerivedLogic<tAnimatedBreakableLogic, tBreakableLogic>
{
public:
    static const Ekr::tLogicClassToken cClassToken;

    tAnimatedBreakableLogic();
    ~tAnimatedBreakableLogic() override;

    void fOnSpawn() override;
    void fOnDelete() override;
    // Paused: out of the animate and move lists; resumed: in both; then the unit's own lists.
    void fOnPause(Ekr::u32 pauseMask) override;
    void fOnAnimatableReady() override;
    Ekr::tAnimatable* fAnimatable() override { return &mAnimatable; }
    void fAnimateMT(Ekr::f32 frameTime) override;
    // The root motion moves the entity while "ApplyRefFrame" is on, then the animatable moves.
    void fMoveST(Ekr::f32 frameTime) override;

    Ekr::s32 fApplyRefFrame() const noexcept { return mApplyRefFrame; }
    void fSetApplyRefFrame(Ekr::s32 on) noexcept { mApplyRefFrame = on; }

private:
    Ekr::s32 mApplyRefFrame = 0;
    Ekr::tAnimatable mAnimatable;
};
} // namespace Gav
