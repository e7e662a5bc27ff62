#pragma once

// The perk modifiers active on one unit. Each modifier row is applied once when it starts
// (the row's cells in a fixed order, each only when present), refreshed when it fires again,
// and undone once when its time runs out; "HealUnit" is not undone. The state also keeps the
// unit's turret refund fraction, its count of disruptions and its count per persistent-effect
// kind, whose dominant kind the unit's weapons carry.
//
// The unit logic derives its own state from this one: the unit's facts that triggers test and
// the changes a modifier makes reach the unit through the virtual operations below, which do
// nothing here. Main thread only.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/tVector.hpp"
#include "game/level/data/tPerkTables.hpp"

#include <array>
#include <vector>

namespace Gav
{
class tPlayer;

// A modifier row by name with the seconds it stays active.
struct tPerkModifierRef
{
    Ekr::tStringPtr mName;
    Ekr::f32 mRemaining = 0.0f;
    // Where the name's row was last found.
    mutable tPerkRowCache mRow;
};

class tUnitPerkState : public Ekr::tRefCounter
{
public:
    static constexpr Ekr::u32 cPersistentKinds = 3;

    // Counts the active modifiers down; those at 0 or below are undone and dropped (visited
    // from the last, the last entry taking a dropped one's place).
    void fTick(Ekr::f32 dt);
    // Starts the modifier (applied when not active) and sets its time to the row's duration.
    void fAddModifier(const tPerkModifierRef& modifier);
    const std::vector<tPerkModifierRef>& fActiveModifiers() const noexcept { return mActive; }

    // The refund of a destroyed turret: floor(total value x fraction); 0 for other units.
    Ekr::s32 fTurretRefund() const;
    Ekr::f32 fRefundFactor() const noexcept { return mRefundFraction; }
    void fSetRefundFactor(Ekr::f32 fraction) noexcept { mRefundFraction = fraction; }
    Ekr::s32 fDisruptionCount() const noexcept { return mDisruptions; }
    Ekr::s32 fPersistentCount(Ekr::u32 kind) const noexcept { return mPersistent[kind]; }
    // The kind with the highest positive count, the lowest winning ties; -1 when none.
    Ekr::s32 fDominantPersistentEffect() const noexcept;
    // Sets the unit's movement-speed modifier and tells the unit, as the speed modifier does.
    void fSetMovementSpeedModifier(Ekr::f32 value) { fApplyMovementSpeed(value); }

    // The unit's facts, for the triggers.
    virtual bool fHasUnit() const { return false; }
    virtual Ekr::s32 fTeam() const { return -1; }
    virtual Ekr::s32 fUnitType() const { return 0; }
    virtual bool fAIFlag(Ekr::s32 /*flag*/) const { return false; }
    virtual Ekr::Math::tVec3f fPosition() const { return Ekr::Math::tVec3f(0.0f, 0.0f, 0.0f); }
    // The player named by the unit's controlling-player link; null for none.
    virtual tPlayer* fControllingPlayer() const { return nullptr; }

protected:
    // The changes a modifier makes on the unit.
    virtual void fAddWeaponDamage(Ekr::u32 /*bank*/, Ekr::f32 /*value*/) {}
    virtual Ekr::f32 fHealthFraction() const { return 0.0f; }
    virtual void fSetHealthFraction(Ekr::f32 /*fraction*/) {}
    virtual void fAddHitPointScalar(Ekr::f32 /*value*/) {}
    virtual Ekr::f32 fMovementSpeed() const { return 1.0f; }
    virtual void fApplyMovementSpeed(Ekr::f32 /*value*/) {}
    // Whether the unit is a turret that may be disrupted or restored now.
    virtual bool fIsTurret() const { return false; }
    virtual bool fTurretMayDisrupt() const { return false; }
    virtual void fSetTurretDisrupted(bool /*on*/) {}
    virtual Ekr::s32 fTurretTotalValue() const { return 0; }
    virtual void fAddSecondaryAmmo(Ekr::f32 /*value*/) {}
    // Every weapon that does not carry it gets the kind (-1 none) as its persistent effect.
    virtual void fSetPersistentEffect(Ekr::s32 /*kind*/) {}
    virtual void fSpawnScene(const Ekr::tFilePathPtr& /*path*/, const Ekr::tStringPtr& /*name*/) {}
    virtual void fRemoveScene(const Ekr::tStringPtr& /*name*/) {}

private:
    // The row's cells applied (sign 1) or undone (sign -1).
    void fApply(tPerkModifiersTable& table, const Ekr::tStringPtr& name, Ekr::f32 sign);

    std::vector<tPerkModifierRef> mActive;
    Ekr::f32 mRefundFraction = 0.0f;
    Ekr::s32 mDisruptions = 0;
    std::array<Ekr::s32, cPersistentKinds> mPersistent{};
};
using tUnitPerkStatePtr = Ekr::tRefCounterPtr<tUnitPerkState>;
} // namespace Gav
