/*
 * Moves a rider through two states, seated and thrown off, and turns animation key frames into
 * effects and shots. While it is seated, fStepSprungMass advances the spring and fMoveST builds
 * the entity's parent-relative matrix from it. fEject hands over to the free body, which
 * fAnimateMT integrates and fMoveST copies to the entity. The flags mPhysicsMode, mOnSprungMass,
 * mFalling and mLanded decide which path runs. Animation, fall and idle timer use time scaled by
 * the owner that fOnSpawn finds.
 */
#include "game/vehicle/tVehiclePassengerLogic.hpp"

#include "game/flags/GameFlags.hpp"
#include "game/vehicle/tPassengerIKTargets.hpp"
#include "game/vehicle/tVehicleLogic.hpp"
#include "game/projectile/tWeaponShots.hpp"
#include "game/weapon/desc/tWeaponCreateParams.hpp"
#include "game/weapon/desc/tWeaponDescTable.hpp"
#include "game/unit/tUnitServices.hpp"

#include "engine/anim/skeleton/tKeyFrameEvent.hpp"

#include "engine/audio/tAudioSource.hpp"
#include "engine/scene/world/tRenderableEntity.hpp"

#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tEntityQueryFilter.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/script/ScriptStack.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

#include <iterator>

namespace Gav
{
using Ekr::f32;
using Ekr::s32;
using Ekr::u32;
using Ekr::Math::tMat3f;
using Ekr::Math::tVec3f;

namespace PassengerDevVars
{
// Read anew at each draw in fRandomWait, so a change applies from the next wait on, not to the one
// running.
Ekr::tDevVarFloat gRandomAnimMin("Gameplay_Vehicle_RandomAnimMin", 5.0f);
Ekr::tDevVarFloat gRandomAnimMax("Gameplay_Vehicle_RandomAnimMax", 10.0f);
Ekr::tDevVarFloat gSprungMassesP("Gameplay_Vehicle_SprungMassesP", 50.0f);
Ekr::tDevVarFloat gSprungMassesD("Gameplay_Vehicle_SprungMassesD", 12.0f);
Ekr::tDevVarBool gSprungMassesDraw("Debug_Vehicle_SprungMassesDraw", false);
} // namespace PassengerDevVars

namespace
{
constexpr s32 cUnitTypeVehicle = 2;
} // namespace

const Ekr::tLogicClassToken tVehiclePassengerLogic::cClassToken{"tVehiclePassengerLogic"};

// The IK targets receive the passenger while it is still being built. mAnim is declared after
// mIKTargets and does not exist yet, so their constructor must not touch it.
tVehiclePassengerLogic::tVehiclePassengerLogic()
    : mSingleShotWeaponId("GERMAN_INFANRY_RIFLE"), mIKTargets(new tPassengerIKTargets(*this))
{
    fSetSingleShotWeaponId(mSingleShotWeaponId);
}

void tVehiclePassengerLogic::fSetSingleShotWeaponId(const Ekr::tStringPtr& id)
{
    mSingleShotWeaponId = id;
    // An empty id skips the table and leaves the descriptor null. A failed lookup is tried again
    // in fFireSingleShot.
    mSingleShotDesc =
        Ekr::tRefCounterPtr<tWeaponDesc>(id.fEmpty() ? nullptr : tWeaponDescTable::fInstance().fDesc(id));
    // The cached gun was built from the previous descriptor. fFireSingleShot compares only the
    // muzzle, so without this release it would go on firing the old weapon.
    mSingleShotGun.fRelease();
}

bool tVehiclePassengerLogic::fHandleLogicEvent(const Ekr::tLogicEvent& event)
{
    const Ekr::tKeyFrameEventContext* key =
        event.mId == GAME_EVENT_ANIMATION ? event.fContextAs<Ekr::tKeyFrameEventContext>() : nullptr;
    if (key != nullptr && key->mValue.mType == cKeyFrameEffect)
    {
        Ekr::tEntity* self = fOwnerEntity();
        if (self != nullptr)
        {
            tUnitServices::fGet().fSpawnEffect(key->mValue.mTag, *self, self->fGetPosition(), 1.0f);
        }
        return true;
    }
    // With an empty id the fire key frame is not consumed here but goes on to the unit's handler.
    if (key != nullptr && key->mValue.mType == cKeyFrameFireWeapon && !mSingleShotWeaponId.fEmpty())
    {
        fFireSingleShot();
        return true;
    }
    return tUnitLogic::fHandleLogicEvent(event);
}

void tVehiclePassengerLogic::fFireSingleShot()
{
    Ekr::tEntity* self = fOwnerEntity();
    static const Ekr::tStringPtr cMuzzle("weapon");
    Ekr::tEntity* muzzle = self != nullptr ? self->fFirstChildWithName(cMuzzle, true) : nullptr;
    if (!mSingleShotDesc)
    {
        // The table may have come after the passenger.
        fSetSingleShotWeaponId(mSingleShotWeaponId);
    }
    if (muzzle == nullptr || !mSingleShotDesc)
    {
        return;
    }
    // The gun is kept between shots and rebuilt only when the "weapon" child found now is not the
    // one it was made for.
    if (!mSingleShotGun || mSingleShotGun->fInstanceParams().mMuzzles.empty() ||
        mSingleShotGun->fInstanceParams().mMuzzles[0].mEntity.fGetEntity() != muzzle)
    {
        tWeaponCreateParams params;
        params.mMuzzleCount = 1;
        params.mMuzzles.resize(1);
        params.mMuzzles[0].mEntity.fReset(muzzle);
        params.mOwnerEntity.fReset(self);
        mSingleShotGun = Ekr::tRefCounterPtr<tWeapon>(new tWeapon(*mSingleShotDesc, params));
    }
    // The muzzle matrix is read at the moment of the shot, so a cached gun still fires along the
    // current pose.
    tWeaponShots::fLaunchShot(*mSingleShotGun, 0, muzzle->fGetMatrix(), nullptr, true);
}

tVehiclePassengerLogic::~tVehiclePassengerLogic()
{
    // The targets are reference counted and may outlive the passenger they were built with, so
    // they are detached while it still exists. The cast holds because only the constructor fills
    // mIKTargets.
    static_cast<tPassengerIKTargets*>(mIKTargets.fGetRawPtr())->fDetach();
}

void tVehiclePassengerLogic::fOnSpawn()
{
    Ekr::tEntity* self = fOwnerEntity();
    // A passenger on a soldier on a vehicle belongs to the vehicle.
    tUnitLogic* owner = nullptr;
    // Each unit met replaces the previous candidate, and a type of 2 or less ends the climb. With
    // a parent of type 5 under one of type 2, the owner is the second. If no unit qualifies, the
    // topmost one found stays the owner.
    for (Ekr::tEntity* e = self != nullptr ? self->fParent() : nullptr; e != nullptr; e = e->fParent())
    {
        if (tUnitLogic* unit = tUnitLogic::fFromEntity(e))
        {
            owner = unit;
            if (unit->fUnitType() <= cUnitTypeVehicle)
            {
                break;
            }
        }
    }
    mOwner.fReset(owner != nullptr ? owner->fOwnerEntity() : nullptr);
    // A rider that comes after its vehicle's own spawn (the scene's children spawn after it)
    // takes its standing point now; the vehicle gathered the riders already there.
    Ekr::tEntity* const parent = self != nullptr ? self->fParent() : nullptr;
    // Only the direct parent is asked here, unlike the climb above: a rider standing on a soldier
    // is not taken by the vehicle further up.
    if (tVehicleLogic* vehicle = parent != nullptr ? tVehicleLogic::fFromEntity(parent) : nullptr)
    {
        vehicle->fTakeRider(*self);
    }
    fSetCountry(owner != nullptr ? owner->fCountry() : Ekr::tStringPtr());
    fSetUnitID(Ekr::tStringPtr("PASSENGER_01"));
    // Without a value the passenger gets 4 (no bar); a passenger of spawn kind 2 always has one.
    bool healthBar = true;
    // For other spawn kinds, -1 is stored as 4 and gives no bar, 4 gives none, and 0 to 3 or
    // anything above 4 gives one.
    if (self != nullptr && self->fQueryEnumValue(cEnumSpawnKind, -1) != 2)
    {
        const s32 bar = self->fQueryEnumValue(cEnumHealthBar, -1);
        if (bar < 0)
        {
            self->fSetEnumValue(cEnumHealthBar, 4);
        }
        healthBar = bar >= 0 && bar != 4;
    }
    if (healthBar)
    {
        fAddHealthBar();
    }
    tUnitLogic::fOnSpawn();
    mAnim.fOnSpawn();
    // A zero mask counts as resuming, which is what enters the passenger in its run lists.
    fOnPause(0);
    fApplyCharacterProps();
    const s32 crewman = self != nullptr ? self->fQueryEnumValue(cEnumCrewman, -1) : -1;
    if (crewman >= 0)
    {
        mCrewman = CREWMANEnumToValueString(static_cast<u32>(crewman));
    }
    if (Ekr::tAudioSource* audio = fAudioSource())
    {
        audio->fSetSwitchByName(Ekr::tStringPtr("Turret_Crew"), mCrewman);
    }
    fSetupVoice();
}

Ekr::IK::tIKCallback* tVehiclePassengerLogic::fIKTargets() const noexcept
{
    return mIKTargets.fGetRawPtr();
}

void tVehiclePassengerLogic::fOnDelete()
{
    mLeftHandTarget.fRelease();
    mRightHandTarget.fRelease();
    mBody.fPlace(mBody.mTransform);
    mAnim.fOnDelete();
    mOwner.fReset(nullptr);
    tUnitLogic::fOnDelete();
}

void tVehiclePassengerLogic::fOnPause(u32 pauseMask)
{
    fRunListsInsertOrRemove(cRunLists, static_cast<u32>(std::size(cRunLists)), pauseMask != 0);
    tUnitLogic::fOnPause(pauseMask);
}

f32 tVehiclePassengerLogic::fScaledDt(f32 dt) const noexcept
{
    // The owner's scale replaces the passenger's own and is not multiplied with it: dt 0.02 under
    // an owner at 0.5 gives 0.01. Once the owner link is empty, the passenger's own scale applies.
    const Ekr::tEntity* owner = mOwner.fGetEntity();
    const tUnitLogic* unit =
        owner != nullptr ? tUnitLogic::fFromEntity(const_cast<Ekr::tEntity*>(owner)) : nullptr;
    return dt * (unit != nullptr ? unit->fTimeScale() : fTimeScale());
}

f32 tVehiclePassengerLogic::fRandomWait()
{
    return fRandom().fFloat(PassengerDevVars::gRandomAnimMin.mValue, PassengerDevVars::gRandomAnimMax.mValue);
}

void tVehiclePassengerLogic::fAttachToSeat(const tVec3f& position, const tMat3f& seatFrame,
                                           const tMat3f& vehicle)
{
    tMat3f rest = tMat3f::cIdentity;
    // The anchor goes from world to vehicle space: with an unturned vehicle at (10, 0, 0), the
    // point (12, 1, 0) becomes (2, 1, 0).
    rest.fSetTranslation(vehicle.fInverseRigid().fXformPoint(position));
    mSprungMass.fReset(vehicle);
    mSprungMass.mPointFrame = rest;
    mSprungMass.mAccScale = tVec3f(25.0f, 20.0f, 15.0f);
    // fMoveST multiplies the sprung frame by this offset, so with no sway the product is the seat
    // frame again and the rider does not jump when attached.
    mSeatOffset = rest.fInverseRigid() * seatFrame;
    mOnSprungMass = true;
}

void tVehiclePassengerLogic::fSetHandTargets(Ekr::tEntity* left, Ekr::tEntity* right)
{
    // Counted references keep both targets alive until the next call replaces them or fOnDelete
    // releases them.
    mLeftHandTarget = Ekr::tRefCounterPtr<Ekr::tEntity>(left);
    mRightHandTarget = Ekr::tRefCounterPtr<Ekr::tEntity>(right);
}

void tVehiclePassengerLogic::fSetRandomAnims(bool on)
{
    mRandomAnims = on;
    if (on)
    {
        // Switching on draws a fresh wait even if the animations were on already, so repeated
        // calls put the next one off.
        mRandomAnimTime = fRandomWait();
    }
}

void tVehiclePassengerLogic::fStepSprungMass(const tMat3f& vehicle, f32 dt)
{
    // The gains are copied in before each step, so tuning them acts at once and overwrites other
    // values set on the spring. dt is used as given, without fScaledDt.
    const f32 p = PassengerDevVars::gSprungMassesP.mValue;
    const f32 d = PassengerDevVars::gSprungMassesD.mValue;
    mSprungMass.mSpringStiffness = tVec3f(p, p, p);
    mSprungMass.mSpringDamping = tVec3f(d, d, d);
    mSprungMass.fStep(vehicle, dt);
}

tMat3f tVehiclePassengerLogic::fSprungFrame() const noexcept
{
    tMat3f frame = mSprungMass.mPointFrame;
    // Only the vertical sway moves the rider; the other components are left out. An anchor at
    // height 1 with a sway of 0.1 gives 1.1.
    frame.fSetTranslation(frame.fTranslation() + frame.fYAxis() * mSprungMass.mSway.y);
    return frame;
}

void tVehiclePassengerLogic::fEject(const tVec3f& velocity)
{
    Ekr::tEntity* self = fOwnerEntity();
    // Placing comes before the velocity is set, because a placed body is at rest. Without an
    // entity the body starts from its last transform.
    mBody.fPlace(self != nullptr ? self->fGetMatrix() : mBody.mTransform);
    mBody.mVelocity = velocity;
    mPhysicsMode = true;
    mOnSprungMass = false;
    mFalling = false;
    mLanded = false;
    // A paused passenger has left its run lists, and without fAnimateMT and fMoveST the thrown
    // body would hang still.
    fOnPause(0);
    if (self != nullptr)
    {
        Ekr::Gfx::tRenderableEntity::fSetTintRecursive(*self, Ekr::Math::tVec4f(1.0f, 1.0f, 1.0f, 1.0f));
    }
}

void tVehiclePassengerLogic::fAnimateMT(f32 frameTime)
{
    tUnitLogic::fAnimateMT(fScaledDt(frameTime));
    mAnim.fAnimate(fScaledDt(frameTime));
    if (mPhysicsMode && !mLanded)
    {
        // Taken before the integration, so that the landing ray covers exactly this frame's
        // travel. After landing the body is no longer integrated.
        const tVec3f from = mBody.fPosition();
        mBody.fIntegrate(fScaledDt(frameTime));
        fLandOnWhatIsBelow(from);
    }
}

void tVehiclePassengerLogic::fLandOnWhatIsBelow(const tVec3f& from)
{
    // Only a fall ends on what it meets: the throw's rise passes through what it starts in.
    const tVec3f to = mBody.fPosition();
    const Ekr::tEntity* self = fOwnerEntity();
    const Ekr::tSceneGraph* graph = fSceneGraph();
    // The negated comparison also turns away a step without height change, as with a zero dt, and
    // one whose heights are not numbers.
    if (self == nullptr || graph == nullptr || !(to.y < from.y))
    {
        return;
    }
    Ekr::tEntityQueryFilter query(self, ~0u, 0);
    query.fQueryRay(*graph, Ekr::Math::tRayf(from, to));
    if (query.mBestT < 0.0f || query.mBestT > 1.0f)
    {
        return;
    }
    // It stays where its fall met the ground, as it was turned, at rest.
    tMat3f stand = mBody.mTransform;
    // mBestT is the fraction of the step travelled: falling from height 3 to 1 with a hit at 0.25
    // leaves the body at 2.5.
    stand.fSetTranslation(from + (to - from) * query.mBestT);
    mBody.fPlace(stand);
    mLanded = true;
}

void tVehiclePassengerLogic::fMoveST(f32 frameTime)
{
    const f32 dt = fScaledDt(frameTime);
    mAnim.fMove(dt);
    Ekr::tEntity* self = fOwnerEntity();
    // Until fAttachToSeat or fEject has run, neither branch applies and the entity keeps its
    // placement.
    if (self != nullptr && !mPhysicsMode && mOnSprungMass)
    {
        self->fSetParentRelativeXForm(fSprungFrame() * mSeatOffset);
    }
    else if (self != nullptr && mPhysicsMode)
    {
        self->fMoveToXForm(mBody.mTransform);
        // Falling begins as the body turns downwards; it lands where its fall ends.
        const bool falling = mBody.mVelocity.y < 0.0f;
        // Sends one event per change, not one per frame: a vertical velocity going from 2 to -0.5
        // sends the fall, and coming to rest sends the landing.
        if (falling != mFalling)
        {
            mFalling = falling;
            self->fHandleLogicEvent(Ekr::tLogicEvent(falling ? GAME_EVENT_FALL : GAME_EVENT_LAND));
        }
    }
    if (mRandomAnims)
    {
        mRandomAnimTime -= dt;
        if (mRandomAnimTime < 0.0f)
        {
            // The wait starts afresh without carrying over the overshoot, so a long frame sends
            // one event at most.
            mRandomAnimTime = fRandomWait();
            if (self != nullptr)
            {
                self->fHandleLogicEvent(Ekr::tLogicEvent(GAME_EVENT_RANDOM_CHARACTER_ANIM));
            }
        }
    }
}

namespace
{
void fSetSingleShotWeaponIdScript(tVehiclePassengerLogic& passenger, const char* id)
{
    // A null from script becomes the empty id, which clears the descriptor and the gun.
    passenger.fSetSingleShotWeaponId(Ekr::tStringPtr(id != nullptr ? id : ""));
}
void fPostGoalSetScript(tVehiclePassengerLogic& passenger)
{
    passenger.fAnim().fPostGoalSet();
}
Ekr::tScriptObject fSprungMassScript(tVehiclePassengerLogic& passenger)
{
    return Ekr::fMakeScriptInstance(Ekr::fCurrentScriptVm(), &passenger.fSprungMass());
}
} // namespace

void tVehiclePassengerLogic::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    // The script functions are free wrappers taking the passenger as first argument. SprungMass is
    // bound with a getter alone.
    vm.fRootTable().fBind("VehiclePassengerLogic",
                          Ekr::tScriptDerivedClass<tVehiclePassengerLogic, tUnitLogic,
                                                   Ekr::tScriptCountedAlloc<tVehiclePassengerLogic>>(vm.fVm())
                              .fFunc("PostGoalSet", &fPostGoalSetScript)
                              .fFunc("SetSingleShotWeaponID", &fSetSingleShotWeaponIdScript)
                              .fProp("SprungMass", &fSprungMassScript));
}
} // namespace Gav
