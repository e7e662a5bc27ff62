#pragma once

// The entity a weapon puts its damaging effects under (a flame, a blast cloud, a beam). It
// carries a copy of the weapon's hit record; the area-damage volumes below it hand it the
// entities inside them, and once a frame, in ActST, it hits each unit among them once. It
// deletes itself when its last effect leaves.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"
#include "game/unit/state/tHitRecord.hpp"
#include "game/level/units/tDerivedLogic.hpp"

namespace Gav
{
class tDamageDealerEntity : public tDerivedLogic<tDamageDealerEntity, Ekr::tEntity>
{
public:
    static const Ekr::tLogicClassToken cClassToken;

    // A dealer with a copy of the hit record and its own logic; the caller parents it and
    // spawns the effect under it.
    static Ekr::tRefCounterPtr<tDamageDealerEntity> fCreate(const tHitRecord& hit, Ekr::s32 areaOverride);
    ~tDamageDealerEntity() override;

    // Hands an entity over for the next ActST; each entity is kept once.
    void fAddTarget(Ekr::tEntity* entity);
    Ekr::u32 fTargetCount() const noexcept { return mTargets.fCount(); }
    const tHitRecord& fHitRecord() const noexcept { return mHitRecord; }

    void fOnSpawn() override;
    void fOnPause(Ekr::u32 pauseMask) override;
    void fOnEmptyNest() override;
    // Hits each unit handed over since the last step once (a unit and its hit-point parent
    // count as one), skipping units gone, dead or not damageable, then forgets the list.
    void fActST(Ekr::f32 frameTime) override;

private:
    tDamageDealerEntity() noexcept = default;

    tHitRecord mHitRecord;
    Ekr::s32 mAreaOverride = 0;
    Ekr::tGrowableArray<Ekr::tEntityWeakPtr> mTargets;
};

// The dealer's own logic: it does nothing, so that the dealer has a logic of its own.
class tDamageDealerLogic : public tDerivedLogic<tDamageDealerLogic, Ekr::tLogic>
{
public:
    static const Ekr::tLogicClassToken cClassToken;
};
} // namespace Gav
