#pragma once

// The soldiers that ride on a vehicle or a turret (script class "VehiclePassengerLogic"): crew
// figures placed as children of the vehicle, each hung on a sprung mass anchored where it
// stands, so that it sways with the vehicle; random idle animations while riding; thrown off as
// a free body when the vehicle throws its riders off. The vehicle attaches, steps and ejects its
// passengers through the operations below.

#include "engine/anim/ik/tIKCallback.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/scene/vehicles/tSimpleRigidBody.hpp"
#include "engine/scene/vehicles/tSprungMass.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/vehicle/tPassengerAnim.hpp"
#include "game/weapon/tWeapon.hpp"
#include "game/level/units/tDerivedLogic.hpp"

namespace Gav
{
namespace PassengerDevVars
{
// The wait between random animations lies in [min, max).
extern Ekr::tDevVarFloat gRandomAnimMin;
extern Ekr::tDevVarFloat gRandomAnimMax;
// The sprung mass's spring constant and damping on all three axes.
extern Ekr::tDevVarFloat gSprungMassesP;
extern Ekr::tDevVarFloat gSprungMassesD;
extern Ekr::tDevVarBool gSprungMassesDraw;
} // namespace PassengerDevVars

class tVehiclePassengerLogic : public tDerivedLogic<tVehiclePassengerLogic, tUnitLogic>
{
public:
    static const Ekr::tLogicClassToken cClassToken;

    tVehiclePassengerLogic();
    ~tVehiclePassengerLogic() override;
    bool fIsPassengerSeat() const noexcept override { return true; }

    static constexpr Ekr::u32 GAME_EVENT_FALL = 2;
    static constexpr Ekr::u32 GAME_EVENT_LAND = 3;
    static constexpr Ekr::u32 GAME_EVENT_RANDOM_CHARACTER_ANIM = 29;
    static constexpr Ekr::s32 cEnumHealthBar = 19;
    static constexpr Ekr::s32 cEnumSpawnKind = 8;
    static constexpr Ekr::u32 cRunLists[] = {0, 1, 4};

    // The owner (the first unit above the entity, going on above any unit of a type past
    // UNIT_TYPE_VEHICLE), its country, the unit id "PASSENGER_01", the health bar by the
    // entity's values, the unit's spawn, the country's props, the crewman switch and the voice.
    void fOnSpawn() override;
    void fOnDelete() override;
    // Resuming joins ActST, AnimateMT and MoveST; pausing leaves them.
    void fOnPause(Ekr::u32 pauseMask) override;
    // Ridden: the entity hangs on the sprung mass; thrown off: it follows its free body (and
    // hears GAME_EVENT_FALL and GAME_EVENT_LAND); the random animations count down.
    void fMoveST(Ekr::f32 frameTime) override;
    void fAnimateMT(Ekr::f32 frameTime) override;
    // The passenger's own animation; once its skeleton is made the passenger hears its key
    // frames.
    Ekr::tAnimatable* fAnimatable() override { return &mAnim; }
    void fOnAnimatableReady() override { mAnim.fAddEventReceiver(this); }
    tPassengerAnim& fAnim() noexcept { return mAnim; }

    // The sprung mass anchored at the world point `position` (kept in the vehicle's space, its
    // rest frame unturned), its three acceleration limits 25, 20 and 15, at rest with the
    // vehicle where it stands; the seat frame (the rider's parent-relative matrix) kept
    // relative to it.
    void fAttachToSeat(const Ekr::Math::tVec3f& position, const Ekr::Math::tMat3f& seatFrame,
                       const Ekr::Math::tMat3f& vehicle);
    void fSetHandTargets(Ekr::tEntity* left, Ekr::tEntity* right);
    void fSetRandomAnims(bool on);
    // Gameplay_Vehicle_SprungMassesP and D on all three axes, then one step with the vehicle's
    // physics transform.
    void fStepSprungMass(const Ekr::Math::tMat3f& vehicle, Ekr::f32 dt);
    // Thrown off: a free body from where the entity stands, moving at the velocity; the entity
    // and everything below it are drawn untinted again. The body falls until its step from one
    // frame to the next meets something (the ground, another body, the vehicle): there it lands
    // and stays, at rest.
    void fEject(const Ekr::Math::tVec3f& velocity);
    bool fLanded() const noexcept { return mLanded; }

    // Min + r (max - min), r from the unit's generator.
    static Ekr::f32 fRandomWait();
    // The sprung mass's frame now: its rest frame moved along its vertical axis by the
    // vertical displacement.
    Ekr::Math::tMat3f fSprungFrame() const noexcept;

    Ekr::Physics::tSprungMass& fSprungMass() noexcept { return mSprungMass; }
    const Ekr::Physics::tSimpleRigidBody& fBody() const noexcept { return mBody; }
    bool fPhysicsMode() const noexcept { return mPhysicsMode; }
    bool fOnSprungMass() const noexcept { return mOnSprungMass; }
    bool fRandomAnims() const noexcept { return mRandomAnims; }
    Ekr::f32 fRandomAnimTime() const noexcept { return mRandomAnimTime; }
    Ekr::tEntity* fOwnerUnitEntity() const noexcept { return mOwner.fGetEntity(); }
    Ekr::tEntity* fLeftHandTarget() const noexcept { return mLeftHandTarget.fGetRawPtr(); }
    Ekr::tEntity* fRightHandTarget() const noexcept { return mRightHandTarget.fGetRawPtr(); }
    const Ekr::tStringPtr& fSingleShotWeaponId() const noexcept { return mSingleShotWeaponId; }
    // Script "SetSingleShotWeaponID": the id, and its descriptor looked up again.
    void fSetSingleShotWeaponId(const Ekr::tStringPtr& id);
    // The animation's key frames: an effect key frame plays its named effect on the passenger;
    // a fire key frame, while a single-shot weapon id is set, shoots one projectile of that
    // weapon from the first descendant named "weapon" along its z axis (handled also without
    // one). Anything else is the unit's.
    bool fHandleLogicEvent(const Ekr::tLogicEvent& event) override;
    static constexpr Ekr::u32 GAME_EVENT_ANIMATION = 1;
    static constexpr Ekr::u32 cKeyFrameEffect = 1;
    static constexpr Ekr::u32 cKeyFrameFireWeapon = 7;

    // The IK-target source the animation asks for the hands and the look (tPassengerIKTargets).
    Ekr::IK::tIKCallback* fIKTargets() const noexcept;
    // The entity's CREWMAN value ("A" to "G"), set as the "Turret_Crew" switch at the spawn.
    const Ekr::tStringPtr& fCrewman() const noexcept { return mCrewman; }
    static constexpr Ekr::s32 cEnumCrewman = 48;
    // The script class "VehiclePassengerLogic" (base "UnitLogic").
    static void fExportScriptInterface(Ekr::tScriptVm& vm);

private:
    // The owner's time scale while it is linked, else the unit's own.
    Ekr::f32 fScaledDt(Ekr::f32 dt) const noexcept;
    // A free body's fall from the point to where it stands now: the first thing the way meets
    // stops it there.
    void fLandOnWhatIsBelow(const Ekr::Math::tVec3f& from);

    bool mPhysicsMode = false;
    bool mOnSprungMass = false;
    bool mRandomAnims = false;
    bool mFalling = false;
    bool mLanded = false;
    Ekr::f32 mRandomAnimTime = 0.0f;
    Ekr::tEntityWeakPtr mOwner;
    Ekr::tStringPtr mSingleShotWeaponId;
    Ekr::Physics::tSimpleRigidBody mBody;
    Ekr::Physics::tSprungMass mSprungMass;
    Ekr::Math::tMat3f mSeatOffset = Ekr::Math::tMat3f::cIdentity;
    Ekr::tRefCounterPtr<Ekr::tEntity> mLeftHandTarget;
    Ekr::tRefCounterPtr<Ekr::tEntity> mRightHandTarget;
    Ekr::tStringPtr mCrewman;
    Ekr::tRefCounterPtr<tWeaponDesc> mSingleShotDesc;
    Ekr::tRefCounterPtr<tWeapon> mSingleShotGun;
    void fFireSingleShot();
    Ekr::tRefCounterPtr<Ekr::IK::tIKCallback> mIKTargets;
    tPassengerAnim mAnim{*this};
};
} // namespace Gav
