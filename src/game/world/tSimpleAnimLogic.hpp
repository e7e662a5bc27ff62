#pragma once

// The smallest logic that animates its entity: it owns one animatable and hands it the logic's
// spawn, deletion and run-list calls, and once the entity's skeleton exists it listens to the
// skeleton's key-frame events. Script class "SimpleAnimLogic" (only a constructor); scripts
// reach the animatable through the logic's "Animatable".

#include "engine/scene/world/tAnimatable.hpp"
#include "engine/scene/world/tLogic.hpp"
#include "game/level/units/tDerivedLogic.hpp"

namespace Ekr
{
class tScriptVm;
}

namespace Gav
{
class tSimpleAnimLogic : public tDerivedLogic<tSimpleAnimLogic, Ekr::tLogic>
{
public:
    static const Ekr::tLogicClassToken cClassToken;

    tSimpleAnimLogic();
    ~tSimpleAnimLogic() override;

    // The animatable's spawn, then the run lists joined.
    void fOnSpawn() override;
    // The animatable lets go of its animation, then the run lists are left.
    void fOnDelete() override;
    // Paused: out of the animate and move lists; resumed: in both.
    void fOnPause(Ekr::u32 pauseMask) override;
    // The skeleton's key-frame events come to the entity from now on.
    void fOnAnimatableReady() override;
    Ekr::tAnimatable* fAnimatable() override { return &mAnimatable; }
    void fAnimateMT(Ekr::f32 step) override { mAnimatable.fAnimate(step); }
    void fMoveST(Ekr::f32 step) override { mAnimatable.fMove(step); }

    static void fExportScriptInterface(Ekr::tScriptVm& vm);

private:
    Ekr::tAnimatable mAnimatable;
};
} // namespace Gav
