#pragma once

// A level object animated by goal-driven AI: its goal-driven logic (as a simple goal logic's,
// an extra logic of the entity that scripts fill through "GoalDriven") and an animatable of its
// own. The animation moves the entity by its reference-frame motion, and key-frame events of the
// effect kind play their game effect on the entity. Script class "AnimGoalLogic".

#include "engine/scene/world/tAnimatable.hpp"
#include "game/world/tSimpleGoalLogic.hpp"

namespace Gav
{
class tAnimGoalLogic : public tDerivedLogic<tAnimGoalLogic, tSimpleGoalLogic>
{
public:
    static const Ekr::tLogicClassToken cClassToken;

    tAnimGoalLogic();
    ~tAnimGoalLogic() override;

    // Registers the goal-driven logic, spawns the animatable, then joins the animate and move
    // lists.
    void fOnSpawn() override;
    // The animatable lets go of its animation, then every run list is left.
    void fOnDelete() override;
    // Paused: out of the animate and move lists; resumed: in both.
    void fOnPause(Ekr::u32 pauseMask) override;
    void fOnAnimatableReady() override { mAnimatable.fAddEventReceiver(this); }
    // An effect key-frame plays its effect; a reapplied motion state is swallowed.
    bool fHandleLogicEvent(const Ekr::tLogicEvent& event) override;
    Ekr::tAnimatable* fAnimatable() override { return &mAnimatable; }
    void fAnimateMT(Ekr::f32 dt) override { mAnimatable.fAnimate(dt); }
    // The animatable's move, then the frame's reference-frame motion applied to the entity.
    void fMoveST(Ekr::f32 dt) override;

    static void fExportScriptInterface(Ekr::tScriptVm& vm);

private:
    Ekr::tAnimatable mAnimatable;
};
} // namespace Gav
