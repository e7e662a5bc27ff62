#pragma once

// The goals that steer AI soldiers. Scripts derive from them ("InfantryMotionBase",
// "InfantryMoveForward", "InfantryAimGoal", "DummyInfantryGoal"), set motion states and add
// their own ticks; the native part moves the soldier each frame: the motion goals turn it
// toward its path's target and set its run blend (so its run cycle carries it along), the aim
// goal turns it toward its path's look direction, and the dummy goal stands it still. A goal
// pushed on a unit that is not a soldier keeps no character and its steps move nothing.

#include "engine/scene/goals/tEkrAIGoal.hpp"
#include "game/level/units/tDerivedLogic.hpp"

namespace Ekr
{
class tScriptVm;
}

namespace Gav
{
class tCharacterLogic;
class tUnitPath;

class tInfantryGoal : public tDerivedLogic<tInfantryGoal, Ekr::AI::tEkrAIGoal>
{
public:
    static const Ekr::AI::tGoalClassToken cClassToken;
    // The footstep loop of "InfantryMoveForward".
    static constexpr Ekr::u32 cAudioFootstepsStart = 0x8A5E753B;
    static constexpr Ekr::u32 cAudioFootstepsStop = 0xD02C6EFD;

    void fOnInsertion(Ekr::tLogic* owner) override;
    void fOnActivate() override;
    void fOnSuspend() override;
    void fOnProcess(const Ekr::AI::tGoalRef& self, Ekr::f32 dt) override;

    tCharacterLogic* fCharacter() const noexcept { return mCharacter; }
    Ekr::f32 fOneShotTimer() const noexcept { return mOneShotTimer; }

    // The script classes of the infantry goals.
    static void fExportScriptInterface(Ekr::tScriptVm& vm);

    // The speed modifier of a copy's soldier that is behind where its owner's records put the
    // owner's soldier by up to the drift (farther behind, it is steered on at the catch-up
    // speed): the normal speed within cNetCloseShare of the drift, rising evenly to the
    // catch-up speed at the drift. At the normal speed alone a copy keeps whatever gap under the
    // drift it has (it walks at its owner's pace), and that gap adds to what a record held back
    // by a resend leaves it behind.
    static Ekr::f32 fNetCloseSpeed(Ekr::f32 behind, Ekr::f32 drift) noexcept;
    static constexpr Ekr::f32 cNetCloseShare = 0.25f;
    // The least time a copy's soldier's run pace is measured over (the run cycle's stride
    // carries it on unevenly within it).
    static constexpr Ekr::f32 cNetRunSpan = 0.5f;

protected:
    // A change of the unit's persistent effect re-applies the motion state.
    void fEffectCheck();
    // The random one-shot test; true when it fired (the frame then does nothing more).
    bool fOneShotTest(Ekr::f32 dt);
    void fMove(Ekr::f32 dt);
    // A copy's soldier measures its own run's pace, by which its path reckons its owner's on
    // while the records tell none, and on its first frame starts at its owner's place when the
    // records already put that more than the drift ahead (the position follows).
    void fNetTakeRecords(tUnitPath& path, Ekr::Math::tVec3f& position, Ekr::f32 dt);

    tCharacterLogic* mCharacter = nullptr;
    Ekr::s32 mEffectKind = -1;
    Ekr::f32 mOneShotTimer = 0.0f;
};

class tInfantryMoveForward : public tDerivedLogic<tInfantryMoveForward, tInfantryGoal>
{
public:
    static const Ekr::AI::tGoalClassToken cClassToken;
    void fOnActivate() override;
    void fOnSuspend() override;
};

class tInfantryAimGoal : public tDerivedLogic<tInfantryAimGoal, tInfantryGoal>
{
public:
    static const Ekr::AI::tGoalClassToken cClassToken;
    void fOnProcess(const Ekr::AI::tGoalRef& self, Ekr::f32 dt) override;
};

class tDummyInfantryGoal : public tDerivedLogic<tDummyInfantryGoal, Ekr::AI::tEkrAIGoal>
{
public:
    static const Ekr::AI::tGoalClassToken cClassToken;
    void fOnInsertion(Ekr::tLogic* owner) override;
    void fOnProcess(const Ekr::AI::tGoalRef& self, Ekr::f32 dt) override;

private:
    tCharacterLogic* mCharacter = nullptr;
};
} // namespace Gav
