// The unit's perk state: the facts its triggers test and the changes its modifiers make, and
// the per-frame perk step.

#include "game/unit/tUnitLogic.hpp"

#include "game/flags/GameFlags.hpp"
#include "game/player/tPlayer.hpp"
#include "game/unit/tUnitServices.hpp"
#include "game/weapon/tWeapon.hpp"

#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/scene/world/tEntity.hpp"

#include <algorithm>
#include <limits>

namespace Gav
{
using namespace Ekr;

namespace
{
// Lets perks read and change one unit: triggers test facts through the getters here, and modifiers
// reach the unit and its weapons through the setters. The class adds no state beyond the reference
// to its unit, so the answers are read live from it. The unit builds this adapter in its
// constructor through fMakePerkState and holds it in mStats. fPerkTick then advances that state
// and hands it to the perk manager of each player in turn.
class tUnitLogicPerkState final : public tUnitPerkState
{
public:
    // The unit is held by reference, so it must outlive this object.
    explicit tUnitLogicPerkState(tUnitLogic& unit) noexcept : mUnit(unit) {}

    bool fHasUnit() const override { return true; }
    s32 fTeam() const override { return mUnit.fTeam(); }
    s32 fUnitType() const override { return mUnit.fUnitType(); }
    // A negative flag reads as not set; the test has to come before the cast, which would turn -1
    // into a huge index.
    bool fAIFlag(s32 flag) const override { return flag >= 0 && mUnit.fAIData().fValue(static_cast<u32>(flag)) != 0; }
    Math::tVec3f fPosition() const override
    {
        const tEntity* owner = mUnit.fOwnerEntity();
        return owner != nullptr ? owner->fGetMatrix().fTranslation() : Math::tVec3f(0.0f, 0.0f, 0.0f);
    }
    // A negative slot means that no player controls the unit, and the answer is then null.
    tPlayer* fControllingPlayer() const override
    {
        const s32 player = mUnit.fControllingPlayer();
        return player >= 0 ? tUnitServices::fGet().fPlayerBySlot(player) : nullptr;
    }

protected:
    // Every weapon of a bank of station 0.
    template <typename F>
    void fForBank(u32 bank, F&& each) const
    {
        // A missing station or bank leaves weapons null, and the loop condition then ends the walk
        // before its first step.
        const tWeaponStation* station = mUnit.fWeaponStationPtr(0);
        const tWeaponBank* weapons = station != nullptr ? station->fBankPtr(bank) : nullptr;
        for (u32 i = 0; weapons != nullptr && i < weapons->fWeaponCount(); ++i)
        {
            if (tWeapon* weapon = weapons->fWeaponPtr(i))
            {
                each(*weapon);
            }
        }
    }
    void fAddWeaponDamage(u32 bank, f32 value) override
    {
        fForBank(bank, [value](tWeapon& weapon) { weapon.fOverrides().fAddDamageMod(value); });
    }
    f32 fHealthFraction() const override { return mUnit.fHealthPercent(); }
    // The fraction is of the maximum: 0.25 on a unit with 200 maximum hit points sets 50.
    void fSetHealthFraction(f32 fraction) override { mUnit.fSetHitPoints(mUnit.fMaxHitPoints() * fraction); }
    // Values add up instead of multiplying: two perks of 0.25 on a modifier of 1.0 give 1.5.
    void fAddHitPointScalar(f32 value) override { mUnit.fSetHitPointsModifier(mUnit.fHitPointsModifier() + value); }
    f32 fMovementSpeed() const override { return mUnit.fMovementSpeedModifier(); }
    void fApplyMovementSpeed(f32 value) override
    {
        // The new value is stored before the unit and its entity are told, so that whatever reacts
        // to the change reads the new speed.
        mUnit.fSetMovementSpeedModifier(value);
        mUnit.fOnMovementSpeedChanged();
        if (tEntity* owner = mUnit.fOwnerEntity())
        {
            owner->fHandleLogicEvent(tLogicEvent(GAME_EVENT_MOVEMENT_SPEED_CHANGED));
        }
    }
    bool fIsTurret() const override { return mUnit.fIsTurret(); }
    bool fTurretMayDisrupt() const override { return mUnit.fPerkMayDisrupt(); }
    void fSetTurretDisrupted(bool on) override { mUnit.fSetPerkDisrupted(on); }
    s32 fTurretTotalValue() const override { return mUnit.fPerkTotalValue(); }
    void fAddSecondaryAmmo(f32 value) override
    {
        fForBank(1, [value](tWeapon& weapon) { weapon.fAddAmmoReserve(value); });
    }
    void fSetPersistentEffect(s32 kind) override
    {
        // Unlike the damage and ammo changes, this reaches every bank of every station. Weapons
        // that already have the kind are not written again.
        for (u32 s = 0; s < mUnit.fWeaponStationCount(); ++s)
        {
            const tWeaponStation* station = mUnit.fWeaponStationPtr(s);
            for (u32 b = 0; station != nullptr && b < station->fBankCount(); ++b)
            {
                const tWeaponBank* bank = station->fBankPtr(b);
                for (u32 w = 0; bank != nullptr && w < bank->fWeaponCount(); ++w)
                {
                    tWeapon* weapon = bank->fWeaponPtr(w);
                    if (weapon != nullptr && weapon->fOverrides().fPersistentEffect() != kind)
                    {
                        weapon->fOverrides().fSetPersistentEffect(kind);
                    }
                }
            }
        }
    }
    void fSpawnScene(const tFilePathPtr& path, const tStringPtr& name) override
    {
        if (tEntity* owner = mUnit.fOwnerEntity())
        {
            if (tEntity* child = owner->fSpawnChild(path))
            {
                // The name is the only link back to the child: fRemoveScene finds it by this name.
                child->fSetName(name);
            }
        }
    }
    void fRemoveScene(const tStringPtr& name) override
    {
        const tEntity* owner = mUnit.fOwnerEntity();
        // One call deletes at most one child, the first that the search returns.
        if (tEntity* child = owner != nullptr ? owner->fFirstChildWithName(name, true) : nullptr)
        {
            child->fDelete();
        }
    }

private:
    tUnitLogic& mUnit;
};
} // namespace

tUnitPerkStatePtr tUnitLogic::fMakePerkState(tUnitLogic& unit)
{
    return tUnitPerkStatePtr(new tUnitLogicPerkState(unit));
}

void tUnitLogic::fPerkTick(f32 dt)
{
    if (!mStats)
    {
        return;
    }
    // The state is ticked once, before any player's perks are applied, so each manager works on
    // this frame's state.
    mStats->fTick(dt);
    tUnitServices& services = tUnitServices::fGet();
    const u32 count = services.fPlayerCount();
    for (u32 index = 0; index < count; ++index)
    {
        if (tPlayer* player = services.fPlayerAt(index))
        {
            // The managers of all players are asked, not just that of the player who controls the
            // unit.
            player->fPerkManager().fApplyToUnit(*mStats);
        }
    }
}
} // namespace Gav
