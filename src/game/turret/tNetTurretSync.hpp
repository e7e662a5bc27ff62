#pragma once

// The root of a turret's state tree in a networked game. A static turret's tree has six children,
// made in this order with these ids: damage 0, weapon targets 1, weapon bank 2, use lock 3,
// facing step 4 and weapon aim 5; a mobile turret's root has none. The root itself carries the
// aim: a static turret's aim point and weapon 0's yaw, sent by the authority or by the machine
// whose player steers it; a mobile turret's aim point, yaw and pitch of the first seat weapon that
// moved, sent by the authority. An aim goes out only when it moved beyond the tolerances (0.01
// for points, 0.00001 for a static yaw, 0.1 and 0.11 for a mobile yaw and pitch). A person of
// this machine (not its bot) steering a static turret turns its body and barrel, not its weapon's
// aim: its aim is then the point its barrel points at (at the weapon's fire range, 50 m without
// one) and the body's heading. A copy of a static turret replays the weapon records of a send
// after the aim of that send is set (the shots leave along the aim they were fired with), and
// keeps those it hears before the first aim it is sent (its heading is still its unturned one)
// until that aim is set.
//
// Wire form of the aim record: three floats (the point), then yaw and pitch (20 bytes).
// The parent that makes the tree gives it its next child id, and the turret its network id (the
// turret category, on the owner's id). Main thread only.

#include "game/level/net/tNetSyncComponent.hpp"

#include "engine/math/tVector.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"

namespace Ekr
{
class tEntity;
}

namespace Gav
{
class tNetDamageSync;
class tNetRotationStepSync;
class tNetUseLockSync;
class tNetWeaponAimSync;
class tNetWeaponBankSync;

class tNetTurretSync : public tNetSyncComponent
{
public:
    static constexpr Ekr::f32 cPointTolerance = 0.01f;
    static constexpr Ekr::f32 cStaticYawTolerance = 0.00001f;
    static constexpr Ekr::f32 cMobileYawTolerance = 0.1f;
    static constexpr Ekr::f32 cMobilePitchTolerance = 0.11f;

    using tNetSyncComponent::tNetSyncComponent;
    ~tNetTurretSync() override;

    // A tree for the turret's entity below the parent, with the parent's authority and next
    // child id, built and added; the turret logic registered in the turret category with the
    // owner's network id as base. Null for an entity that carries no turret.
    static tNetTurretSync* fAddTurretTree(tNetSyncComponent& parent, Ekr::tEntity& turret,
                                          Ekr::s32 ownerNetId);
    // The same for a turret that comes back as it stood before it went: its tree takes the
    // tree id and the turret the network id they had (the other machines' copies still go by
    // them). Null, adding nothing, when the parent has a child of that id or the network id is
    // a live object's.
    static tNetTurretSync* fAddTurretTreeAgain(tNetSyncComponent& parent, Ekr::tEntity& turret,
                                               Ekr::u16 treeId, Ekr::s32 netId);
    // The parent's child that is the turret's tree; null for none.
    static tNetTurretSync* fTreeOf(const tNetSyncComponent& parent, const Ekr::tEntity& turret);

    // Links the turret's entity; for a static turret makes, attaches and adds the children.
    void fBuildTree(Ekr::tEntity& turret);
    Ekr::tEntity* fTurretEntity() const noexcept { return mTurret.fGetEntity(); }
    tNetDamageSync* fDamage() const noexcept { return mDamage; }
    tNetWeaponBankSync* fWeaponBank() const noexcept { return mWeaponBank; }
    tNetUseLockSync* fUseLock() const noexcept { return mUseLock; }
    tNetRotationStepSync* fRotation() const noexcept { return mRotation; }
    tNetWeaponAimSync* fWeaponAim() const noexcept { return mWeaponAim; }
    const Ekr::Math::tVec3f& fStoredAimPoint() const noexcept { return mAimPoint; }
    Ekr::f32 fStoredYaw() const noexcept { return mYaw; }
    Ekr::f32 fStoredPitch() const noexcept { return mPitch; }

    bool fSerialize(Ekr::tBinaryStream& stream) override;
    void fDeserialize(Ekr::tBinaryStream& stream) override;
    // The weapon records of the send replay, after its aim (none before the first aim).
    void fOnEntryApplied() override;
    // Once the turret's entity is gone.
    bool fIsFinished() const override { return mTurret.fIsNull(); }
    // Not while the entity waits to join its scene graph.
    bool fIsReady() const override;
    // The turret's entity is deleted first.
    void fDeleteOwnedObjects() override;

private:
    bool fSerializeMobile(Ekr::tBinaryStream& stream);
    // The aim a static turret sends: the weapon's, or where a person steering it here points it.
    void fAimToSend(const class tTurretLogic& turret, const class tWeapon& weapon, Ekr::Math::tVec3f& point,
                    Ekr::f32& yaw) const;

    Ekr::tEntityWeakPtr mTurret;
    // Held by the child list; these name them.
    tNetDamageSync* mDamage = nullptr;
    tNetWeaponBankSync* mWeaponBank = nullptr;
    tNetUseLockSync* mUseLock = nullptr;
    tNetRotationStepSync* mRotation = nullptr;
    tNetWeaponAimSync* mWeaponAim = nullptr;
    Ekr::Math::tVec3f mAimPoint{0.0f, 0.0f, 0.0f};
    Ekr::f32 mYaw = 0.0f;
    Ekr::f32 mPitch = 0.0f;
    // A static turret's copy took an aim from another machine.
    bool mAimed = false;
};
using tNetTurretSyncPtr = Ekr::tRefCounterPtr<tNetTurretSync>;
} // namespace Gav
