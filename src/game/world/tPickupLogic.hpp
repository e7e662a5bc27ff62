#pragma once

// A pickup (script class "PickupLogic"): an animated breakable that watches, through a player
// proximity sensor over its "pickupCollision" shape, for a player on foot. The first such player
// whose hero is alive collects it: PICKUPS_AMMO_1 refills the hero's secondary weapon by a clip,
// PICKUPS_HEALTH_1 restores its hit points, any other type gives nothing here, and the pickup
// deletes itself. Left alone it goes once its age passes its lifetime (30 s). A pickup without
// the collision shape has no sensor and is never collected.

#include "game/world/breakable/tBreakableLogic.hpp"
#include "game/world/tPlayerProximity.hpp"

namespace Ekr
{
class tScriptVm;
class tShapeEntity;
} // namespace Ekr

namespace Gav
{
class tPickupLogic : public tDerivedLogic<tPickupLogic, tAnimatedBreakableLogic>
{
public:
    static const Ekr::tLogicClassToken cClassToken;
    static constexpr Ekr::f32 cScanInterval = 0.25f;

    // The animated breakable's spawn, resumed, then the collision shape and the sensor.
    void fOnSpawn() override;
    // The animated breakable's, then run list ActST left or joined.
    void fOnPause(Ekr::u32 pauseMask) override;
    // The unit's act step, then collection or ageing.
    void fActST(Ekr::f32 dt) override;

    Ekr::s32 fPickupType() const noexcept { return mPickupType; }
    void fSetPickupType(Ekr::s32 type) noexcept { mPickupType = type; }
    Ekr::tShapeEntity* fCollisionShape() const noexcept { return mCollisionShape; }
    const tPlayerProximity& fSensor() const noexcept { return mSensor; }
    Ekr::f32 fAge() const noexcept { return mAge; }
    Ekr::f32 fLifetime() const noexcept { return mLifetime; }

    static void fExportScriptInterface(Ekr::tScriptVm& vm);

private:
    // The hero's benefit of the pickup's type.
    void fGive(tUnitLogic& hero) const;

    Ekr::tShapeEntity* mCollisionShape = nullptr;
    tPlayerProximity mSensor;
    Ekr::s32 mPickupType = -1;
    Ekr::f32 mAge = 0.0f;
    Ekr::f32 mLifetime = 30.0f;
};
} // namespace Gav
