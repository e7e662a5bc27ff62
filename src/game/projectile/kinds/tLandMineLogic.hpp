#pragma once

// A land mine: a shell that lands on the ground (game-tag bit 0), arms and waits. A proximity
// mine goes off for a live enemy unit of a detected type within its radius, a timed one when
// its fuse runs out, a remote one only when told; any mine goes off at its next act step once
// its detonate bit is set, which reaching explosions do (so blasts chain). Each owner keeps at
// most three live mines: the fourth gives the oldest a short fuse.

#include "game/projectile/kinds/tShellLogic.hpp"
#include "game/level/units/tDerivedLogic.hpp"

namespace Gav
{
class tLandMineLogic : public tDerivedLogic<tLandMineLogic, tShellLogic>
{
public:
    static const Ekr::tLogicClassToken cClassToken;
    enum : Ekr::s32
    {
        cMineTypeProximity = 0,
        cMineTypeTimed = 1,
        cMineTypeRemoteDetonate = 2,
    };
    enum : Ekr::u32
    {
        cFlagArmed = 1,
        cFlagDetonate = 2,
    };
    static constexpr Ekr::u32 cMaxMinesPerOwner = 3;
    // TURRET, VEHICLE, INFANTRY, AIR, BOSS and HERO.
    static constexpr Ekr::u32 cDefaultDetectedTypes = 0x403E;

    tLandMineLogic();

    void fOnSpawn() override;
    void fActST(Ekr::f32 frameTime) override;
    void fCoRenderMT(Ekr::f32 frameTime) override;
    void fOnHit(Ekr::tEntity* entity) override;

    void fDetonate() noexcept { mMineFlags |= cFlagDetonate; }
    void fArm();
    void fSetMineType(Ekr::s32 type, Ekr::f32 value) noexcept
    {
        mMineType = type;
        mMineValue = value;
    }
    void fSetExplosion(Ekr::f32 fullSize, Ekr::f32 growRate, Ekr::f32 edgeDamageFraction, Ekr::f32 hitPoints) noexcept
    {
        fSetExplosionOverride(fullSize, edgeDamageFraction, growRate, hitPoints);
    }
    // Unit types 0 to 14; others read false and are not changed.
    bool fDetectsUnitType(Ekr::s32 unitType) const noexcept;
    void fSetDetectsUnitType(Ekr::s32 unitType, bool detects) noexcept;

    Ekr::s32 fMineType() const noexcept { return mMineType; }
    Ekr::f32 fMineValue() const noexcept { return mMineValue; }
    bool fIsArmed() const noexcept { return (mMineFlags & cFlagArmed) != 0; }
    bool fDetonateRequested() const noexcept { return (mMineFlags & cFlagDetonate) != 0; }
    Ekr::u32 fDetectedUnitTypes() const noexcept { return mDetectedUnitTypes; }

    // The live mines of an owner entity, oldest first (for tests and tools).
    static Ekr::u32 fGroupMineCount(const Ekr::tEntity* owner);
    static Ekr::u32 fGroupCount();

protected:
    bool fProximityAccepts(const tUnitLogic& unit) const override;

private:
    void fJoinOwnerGroup();

    Ekr::s32 mMineType = cMineTypeTimed;
    Ekr::f32 mMineValue = 1.0f;
    Ekr::u32 mMineFlags = 0;
    Ekr::u32 mDetectedUnitTypes = cDefaultDetectedTypes;
};
} // namespace Gav
