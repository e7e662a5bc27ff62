#pragma once

// The move of a controllable soldier into or out of a vehicle seat ("CharacterVehicleTransition
// Goal", derived from "EkrAIGoal"). As it activates the soldier takes the seat (or leaves it)
// and hangs under the seat's entity (or the level again as it ends); each frame the root motion
// of its transition animation carries it, the rest of the way to the seat (or to the ground under
// the seat on the way out) added by the progress along that motion, its rotation eased toward
// the seat's. A goal without a vehicle seat to use, or without a transition motion longer than
// 0, completes at once and leaves the soldier where it is.

#include "engine/math/tQuaternion.hpp"
#include "game/character/tUserCharacterGoal.hpp"

namespace Ekr
{
class tScriptVm;
}

namespace Ekr::Anim
{
class tKeyFrameTrackDesc;
}

namespace Gav
{
class tVehicleLogic;
struct tVehicleSeat;

class tCharacterVehicleTransitionGoal
    : public tDerivedLogic<tCharacterVehicleTransitionGoal, tUserCharacterGoal>
{
public:
    static const Ekr::AI::tGoalClassToken cClassToken;
    // Key-frame events of the transition animation: the door opens, the door closes.
    static constexpr Ekr::u32 cKeyFrameDoorOpen = 4;
    static constexpr Ekr::u32 cKeyFrameDoorClose = 5;

    struct tPose
    {
        Ekr::Math::tVec3f mTranslation{0.0f, 0.0f, 0.0f};
        Ekr::Math::tQuatf mRotation{0.0f, 0.0f, 0.0f, 1.0f};
        Ekr::Math::tVec3f mScale{1.0f, 1.0f, 1.0f};
        static tPose fFromMatrix(const Ekr::Math::tMat3f& matrix) noexcept;
    };

    void fOnActivate() override;
    void fOnSuspend() override;
    void fOnProcess(const Ekr::AI::tGoalRef& self, Ekr::f32 dt) override;
    bool fHandleLogicEvent(const Ekr::tLogicEvent& event) override;

    // The root motion of the transition animation, from its first key to its last.
    void fSetTransitionMotion(const Ekr::Math::tVec3f& start, const Ekr::Math::tVec3f& end);
    // "SetTransitionAnim": the same for the animation the track plays, from the first to the
    // last key of its reference-frame channel; an animation without one moves nothing.
    void fSetTransitionAnim(const Ekr::Anim::tKeyFrameTrackDesc* track);
    // One frame's root motion r of the soldier's animation.
    void fAdvance(const Ekr::Math::tVec3f& rootMotion);

    static void fExportScriptInterface(Ekr::tScriptVm& vm);

    // Script "IntoVehicle", which scripts set to true or false.
    bool mIntoVehicle = false;
    tPose mCurrent;
    tPose mTarget;
    Ekr::Math::tVec3f mOffset{0.0f, 0.0f, 0.0f};
    Ekr::Math::tVec3f mDirection{0.0f, 0.0f, 0.0f};
    Ekr::Math::tVec3f mStartTranslation{0.0f, 0.0f, 0.0f};
    Ekr::f32 mDistance = 0.0f;
    Ekr::f32 mProgress = 0.0f;
    Ekr::u8 mSeatSwitch = 0;

private:
    tVehicleSeat* fSeat() const;
    // Where the soldier steps out, in the seat's parent space: the ground the exit ray meets
    // below the seat, else the seat itself.
    Ekr::Math::tVec3f fExitPoint(const tVehicleSeat& seat) const;
    tVehicleLogic* fVehicleLogic() const;
};
} // namespace Gav
