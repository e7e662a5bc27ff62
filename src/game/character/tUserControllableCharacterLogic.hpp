#pragma once

// The player-controllable soldier (script class "UserControllableCharacterLogic"). This form holds
// only what the animation tracks read: its move input (length and direction in its own frame: x
// lateral, y up, z forward), whether it sprints, its aiming weight (0..1) and aim pitch (-1 fully
// up to 1 fully down), and its leg targets, made on first use ("IKLegs"). Hits reach it only
// once a player has taken control of it (`GAME_EVENT_USER_CONTROL_BEGIN`).

#include "engine/anim/ik/tCharacterLegTargets.hpp"
#include "engine/scene/events/tLogicEvent.hpp"
#include "game/character/tCharacterLogic.hpp"
#include "game/level/units/tDerivedLogic.hpp"

namespace Gav
{
class tUserControllableCharacterLogic : public tDerivedLogic<tUserControllableCharacterLogic, tCharacterLogic>
{
public:
    static constexpr Ekr::u32 GAME_EVENT_USER_CONTROL_BEGIN = 4;
    static inline const Ekr::tLogicClassToken cClassToken{"tUserControllableCharacterLogic"};

    tUserControllableCharacterLogic() { fSetUserControllable(true); }
    bool fIsUserControllable() const override { return true; }
    // Script class "UserControllableCharacterLogic" (its leg targets, "IKLegs", and
    // "Sprinting"), after "CharacterLogic"; script cannot make one.
    static void fExportScriptInterface(Ekr::tScriptVm& vm);
    bool fUserControlBegan() const noexcept override { return mUserControlBegan; }
    // Taking control is announced to the entity; the character marks it, for good.
    bool fHandleLogicEvent(const Ekr::tLogicEvent& event) override
    {
        if (event.mId == GAME_EVENT_USER_CONTROL_BEGIN)
        {
            mUserControlBegan = true;
            tCharacterLogic::fHandleLogicEvent(event);
            return true;
        }
        return tCharacterLogic::fHandleLogicEvent(event);
    }
    Ekr::tScriptObject fMakeOwnScriptInstance(HSQUIRRELVM vm) override
    {
        return fOwnScriptInstanceAs(vm, this);
    }
    Ekr::f32 fMoveInputMagnitude() const noexcept { return mMoveInputMagnitude; }
    const Ekr::Math::tVec3f& fLocalMoveDirection() const noexcept { return mLocalMoveDirection; }
    bool fSprinting() const noexcept { return mSprinting; }
    bool fSprintsForCamera() const noexcept override { return mSprinting; }
    Ekr::f32 fAimBlend() const noexcept { return mAimBlend; }
    Ekr::f32 fAimPitch() const noexcept { return mAimPitch; }

    // The leg targets: the character's own, rays skipping tag 4 and needing tag 1, locks not held.
    Ekr::IK::tCharacterLegTargets& fIKLegs()
    {
        if (mIKLegs.fGetRawPtr() == nullptr)
            mIKLegs = new Ekr::IK::tCharacterLegTargets(this, 4, 1, false);
        return *mIKLegs;
    }
    // The movement update's part for the legs: planted while the character stands.
    void fUpdateLegs(Ekr::f32 speed)
    {
        if (mIKLegs.fGetRawPtr() != nullptr)
            mIKLegs->fSetEnabled(speed < 0.05f);
    }

    Ekr::f32 mMoveInputMagnitude = 0.0f;
    Ekr::Math::tVec3f mLocalMoveDirection{0.0f, 0.0f, 0.0f};
    bool mSprinting = false;
    Ekr::f32 mAimBlend = 0.0f;
    Ekr::f32 mAimPitch = 0.0f;
    // A fire goal is active.
    bool mFiring = false;

private:
    Ekr::tRefCounterPtr<Ekr::IK::tCharacterLegTargets> mIKLegs;
    bool mUserControlBegan = false;
};
} // namespace Gav
