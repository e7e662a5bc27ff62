#include "game/turret/tNetTurretSync.hpp"

#include "game/level/net/tNetObjectRegistry.hpp"
#include "game/vehicle/tMobileTurretLogic.hpp"
#include "game/turret/tTurretLogic.hpp"
#include "game/vehicle/tVehicleLogic.hpp"
#include "game/uidata/ProfileArchive.hpp"
#include "game/unit/damage/tNetDamageSync.hpp"
#include "game/unit/tNetRotationStepSync.hpp"
#include "game/unit/tNetUseLockSync.hpp"
#include "game/unit/net/tNetWeaponAimSync.hpp"
#include "game/unit/weapons/tNetWeaponBankSync.hpp"
#include "game/unit/net/tNetWeaponTargetSync.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/base/files/tBinaryStream.hpp"
#include "engine/math/Math.hpp"
#include "engine/scene/world/tEntity.hpp"

#include "game/weapon/tWeapon.hpp"
#include "game/weapon/desc/tWeaponDesc.hpp"

#include <cmath>

namespace Gav
{
using namespace Ekr;

namespace
{
// How far ahead of its muzzle a steered turret's barrel aims, for a weapon without a fire range.
constexpr f32 cSteeredAimReach = 50.0f;

struct tAimRecord
{
    Math::tVec3f mPoint{0.0f, 0.0f, 0.0f};
    f32 mYaw = 0.0f;
    f32 mPitch = 0.0f;

    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        archive.fF32(mPoint.x);
        archive.fF32(mPoint.y);
        archive.fF32(mPoint.z);
        archive.fF32(mYaw);
        archive.fF32(mPitch);
    }
};

void fWriteAim(tBinaryStream& stream, const Math::tVec3f& point, f32 yaw, f32 pitch)
{
    tAimRecord record{point, yaw, pitch};
    tArchiveWriter archive(stream);
    record.fArchive(archive);
}

// Where a mobile turret's seat weapons are: the seats of its vehicle whose entity is the turret's.
template <typename tFn>
void fForEachSeatWeapon(tVehicleLogic& vehicle, const tEntity* turret, tFn&& fn)
{
    // A copy, so that what the walk does cannot move the seats under it.
    const std::vector<tVehicleSeat> seats = vehicle.fSeats();
    for (const tVehicleSeat& seat : seats)
    {
        if (seat.mEntity.fGetEntity() != turret)
        {
            continue;
        }
        for (const tWeaponPtr& weapon : seat.mWeapons)
        {
            if (weapon && fn(*weapon))
            {
                return;
            }
        }
    }
}
} // namespace

tNetTurretSync::~tNetTurretSync() = default;

namespace
{
tLogic* fTurretLogicOf(tEntity& turret)
{
    tLogic* logic = tTurretLogic::fFromEntity(&turret);
    return logic != nullptr ? logic : tMobileTurretLogic::fFromEntity(&turret);
}

// Every machine makes the same tree with the same ids for the turret: the log says which it
// made, so that the machines' logs compare.
void fLogJoin(tLogic* logic, s32 netId, const tNetTurretSync& tree, const tNetSyncComponent& parent)
{
    const tTurretLogic* const unit = fLogicCast<tTurretLogic>(logic);
    fLogPrint(LOG_GROUP_NONE, "Turret %s joins the replicated state: net id %d, tree %u below %u (%s)\n",
              unit != nullptr && !unit->fUnitId().fEmpty() ? unit->fUnitId().fCStr() : "(mobile)",
              static_cast<int>(netId), static_cast<unsigned>(tree.fSyncId()),
              static_cast<unsigned>(parent.fSyncId()), tree.fIsAuthority() ? "authority" : "replica");
}
} // namespace

tNetTurretSync* tNetTurretSync::fAddTurretTreeAgain(tNetSyncComponent& parent, tEntity& turret, u16 treeId,
                                                    s32 netId)
{
    tLogic* const logic = fTurretLogicOf(turret);
    // The tree of the turret that went is gone by now, unless no send came since.
    parent.fDropFinishedChildren();
    if (logic == nullptr || parent.fFindChild(treeId) != nullptr ||
        tNetObjectRegistry::fInstance().fFind(netId) != nullptr)
    {
        return nullptr;
    }
    tNetTurretSync* tree = new tNetTurretSync(parent.fIsAuthority(), treeId);
    tree->fBuildTree(turret);
    parent.fAddChild(tree);
    fLogJoin(logic, tNetObjectRegistry::fInstance().fRegisterAgain(netId, logic), *tree, parent);
    return tree;
}

tNetTurretSync* tNetTurretSync::fTreeOf(const tNetSyncComponent& parent, const tEntity& turret)
{
    for (const tNetSyncComponentPtr& child : parent.fChildComponents())
    {
        tNetTurretSync* const tree = dynamic_cast<tNetTurretSync*>(child.fGetRawPtr());
        if (tree != nullptr && tree->fTurretEntity() == &turret)
        {
            return tree;
        }
    }
    return nullptr;
}

tNetTurretSync* tNetTurretSync::fAddTurretTree(tNetSyncComponent& parent, tEntity& turret, s32 ownerNetId)
{
    tLogic* const logic = fTurretLogicOf(turret);
    if (logic == nullptr)
    {
        return nullptr;
    }
    tNetTurretSync* tree = new tNetTurretSync(parent.fIsAuthority(), parent.fTakeNextChildId());
    tree->fBuildTree(turret);
    parent.fAddChild(tree);
    const s32 netId =
        tNetObjectRegistry::fInstance().fRegister(tNetObjectRegistry::cCategoryTurret, ownerNetId, logic);
    fLogJoin(logic, netId, *tree, parent);
    return tree;
}

void tNetTurretSync::fBuildTree(tEntity& turret)
{
    mTurret.fReset(&turret);
    tTurretLogic* unit = tTurretLogic::fFromEntity(&turret);
    if (unit == nullptr)
    {
        // A mobile turret's root has no children.
        return;
    }
    const bool authority = fIsAuthority();
    auto* damage = new tNetDamageSync(authority, 0);
    damage->fAttach(*unit);
    mDamage = static_cast<tNetDamageSync*>(fAddChild(damage));
    auto* targets = new tNetWeaponTargetSync(authority, 1);
    targets->fAttach(*unit);
    fAddChild(targets);
    auto* bank = new tNetWeaponBankSync(authority, 2);
    bank->fAttach(*unit);
    mWeaponBank = static_cast<tNetWeaponBankSync*>(fAddChild(bank));
    // A shot replayed before the aim of its send would leave along the aim before (before the
    // first, along the unturned heading): the bank keeps them for fOnEntryApplied.
    mWeaponBank->fHoldForAim();
    auto* lock = new tNetUseLockSync(authority, 3);
    lock->fAttach(*unit);
    mUseLock = static_cast<tNetUseLockSync*>(fAddChild(lock));
    auto* rotation = new tNetRotationStepSync(authority, 4);
    rotation->fAttach(*unit);
    mRotation = static_cast<tNetRotationStepSync*>(fAddChild(rotation));
    auto* aim = new tNetWeaponAimSync(authority, 5);
    aim->fAttach(*unit);
    mWeaponAim = static_cast<tNetWeaponAimSync*>(fAddChild(aim));
}

bool tNetTurretSync::fIsReady() const
{
    const tEntity* entity = fTurretEntity();
    return entity == nullptr || !entity->fIsAddPending();
}

void tNetTurretSync::fDeleteOwnedObjects()
{
    if (tEntity* entity = fTurretEntity())
    {
        entity->fDelete();
    }
    tNetSyncComponent::fDeleteOwnedObjects();
}

bool tNetTurretSync::fSerialize(tBinaryStream& stream)
{
    tEntity* entity = fTurretEntity();
    const tTurretLogic* turret = entity != nullptr ? tTurretLogic::fFromEntity(entity) : nullptr;
    const tWeapon* weapon = turret != nullptr ? turret->fWeapon0() : nullptr;
    if (weapon != nullptr && (fIsAuthority() || turret->fSteeringController() != nullptr))
    {
        Math::tVec3f point;
        f32 yaw = 0.0f;
        fAimToSend(*turret, *weapon, point, yaw);
        if (mAimPoint.fEqual(point, cPointTolerance) && Math::fWithin(mYaw, yaw, cStaticYawTolerance))
        {
            return false;
        }
        mAimPoint = point;
        mYaw = yaw;
        // (Only a person's: an aim a turret takes by itself changes at nearly every send.)
        if (turret->fSteeringController() != nullptr && !turret->fBotDrives())
        {
            fLogPrint(LOG_GROUP_NETWORK, "Turret %d sends its aim at (%.3f, %.3f, %.3f), yaw %.4f.\n",
                      static_cast<int>(turret->fNetId()), point.x, point.y, point.z, yaw);
        }
        fWriteAim(stream, mAimPoint, mYaw, 0.0f);
        return true;
    }
    return turret == nullptr && fIsAuthority() && fSerializeMobile(stream);
}

void tNetTurretSync::fAimToSend(const tTurretLogic& turret, const tWeapon& weapon, Math::tVec3f& point,
                                f32& yaw) const
{
    // A bot of this machine aims the weapon itself, at its target.
    if (turret.fSteeringController() == nullptr || turret.fBotDrives())
    {
        point = turret.fAimPoint();
        yaw = weapon.fYaw();
        return;
    }
    // A person turns the body by the camera and raises the barrel; the weapon's aim point and yaw
    // stay where they were (its weapon aims as its holder turns it).
    const Math::tVec3f heading = weapon.fTurretHeading();
    const f32 pitch = weapon.fPitch() * Math::cDegToRad;
    const f32 range = weapon.fDesc().mFireRange > 0.0f ? weapon.fDesc().mFireRange : cSteeredAimReach;
    const Math::tVec3f along(heading.x * std::cos(pitch), std::sin(pitch), heading.z * std::cos(pitch));
    point = weapon.fFirstMuzzlePosition() + along * range;
    yaw = std::atan2(heading.x, heading.z);
}

bool tNetTurretSync::fSerializeMobile(tBinaryStream& stream)
{
    tEntity* entity = fTurretEntity();
    if (entity == nullptr || tMobileTurretLogic::fFromEntity(entity) == nullptr)
    {
        return false;
    }
    tVehicleLogic* vehicle = tVehicleLogic::fFromEntityOrAncestor(entity);
    if (vehicle == nullptr)
    {
        return false;
    }
    const bool userControlled = vehicle->fControllingPlayer() >= 0;
    bool written = false;
    fForEachSeatWeapon(*vehicle, entity,
                       [&](const tWeapon& weapon)
                       {
                           const bool qualifies = userControlled || weapon.fCurrentTarget() != nullptr ||
                                                  (weapon.fHasTarget() && weapon.fWantsToFire());
                           if (!qualifies)
                           {
                               return false;
                           }
                           const Math::tVec3f point = weapon.fAimPoint();
                           if (mAimPoint.fEqual(point, cPointTolerance) &&
                               Math::fWithin(mYaw, weapon.fYaw(), cMobileYawTolerance) &&
                               Math::fWithin(mPitch, weapon.fPitch(), cMobilePitchTolerance))
                           {
                               return false;
                           }
                           mAimPoint = point;
                           mYaw = weapon.fYaw();
                           mPitch = weapon.fPitch();
                           fWriteAim(stream, mAimPoint, mYaw, mPitch);
                           written = true;
                           return true;
                       });
    return written;
}

void tNetTurretSync::fOnEntryApplied()
{
    if (mWeaponBank == nullptr || mWeaponBank->fHeldCount() == 0)
    {
        return;
    }
    tEntity* entity = fTurretEntity();
    tTurretLogic* turret = entity != nullptr ? tTurretLogic::fFromEntity(entity) : nullptr;
    if (turret == nullptr)
    {
        mWeaponBank->fReplayHeld();
        return;
    }
    // Steered here, its aim is this machine's. Before another machine's first aim the shots wait.
    if (turret->fSteeringController() == nullptr)
    {
        if (!mAimed)
        {
            return;
        }
        // The owner faced the aim when it fired: a copy whose tracks are still turning it there
        // turns at once, so that the shots (which leave along its heading) go where the owner's
        // went. (Not before its first step placed it on its base.)
        const tWeapon* weapon = turret->fWeapon0();
        if (weapon != nullptr && turret->fHasBase() && mWeaponBank->fHoldsShot())
        {
            turret->fTurnBodyAlong(Math::tVec3f(std::sin(weapon->fYaw()), 0.0f, std::cos(weapon->fYaw())));
        }
    }
    mWeaponBank->fReplayHeld();
}

void tNetTurretSync::fDeserialize(tBinaryStream& stream)
{
    tAimRecord record;
    tArchiveReader archive(stream);
    record.fArchive(archive);
    tEntity* entity = fTurretEntity();
    if (!archive.fOk() || entity == nullptr)
    {
        return;
    }
    if (tTurretLogic* turret = tTurretLogic::fFromEntity(entity))
    {
        if (turret->fSteeringController() == nullptr)
        {
            mAimPoint = record.mPoint;
            mYaw = record.mYaw;
            turret->fSetAimPoint(record.mPoint);
            if (turret->fWeaponBankIsValid(0, 0, 0))
            {
                tWeapon* weapon = turret->fWeapon0();
                weapon->fSetYawClamped(record.mYaw);
                // A copy neither targets nor is steered here: it faces where its owner's weapon
                // turned (its heading is what the shots it replays leave along).
                if (std::isfinite(record.mYaw))
                {
                    const f32 yaw = weapon->fYaw();
                    turret->fSetFacing(
                        turret->fWorldToLocalDir(Math::tVec3f(std::sin(yaw), 0.0f, std::cos(yaw))));
                }
                // The record has no pitch for a turret of a site: its barrel is raised as the
                // owner's is for the point (a copy's barrel stays where it is put).
                f32 pitch = weapon->fPitch();
                if (weapon->fComputePitchTo(record.mPoint, pitch))
                {
                    weapon->fSetPitchClamped(pitch);
                }
            }
            mAimed = true;
        }
        return;
    }
    if (tMobileTurretLogic::fFromEntity(entity) == nullptr)
    {
        return;
    }
    mAimPoint = record.mPoint;
    mYaw = record.mYaw;
    mPitch = record.mPitch;
    tVehicleLogic* vehicle = tVehicleLogic::fFromEntityOrAncestor(entity);
    if (vehicle == nullptr)
    {
        return;
    }
    fForEachSeatWeapon(*vehicle, entity,
                       [&](tWeapon& weapon)
                       {
                           weapon.fSetForcedAimPoint(record.mPoint);
                           weapon.fSetYawClamped(record.mYaw);
                           weapon.fSetPitchClamped(record.mPitch);
                           return false;
                       });
}
} // namespace Gav
