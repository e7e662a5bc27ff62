#include "game/unit/UnitWeaponTargets.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/unit/net/tStateEventSyncComponent.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/weapon/tWeapon.hpp"
#include "game/weapon/tWeaponTargetServices.hpp"

#include <algorithm>

namespace Gav
{
using namespace Ekr;
using Math::tVec3f;

namespace
{
tDevVarFloat gTargetCooldownMax("Gameplay_Weapon_TargetCoolDownMax", 4.0f);

// The unit of a target: the unit of the entity the target is, or of the target's entity.
tUnitLogic* fTargetUnit(tLogic& target, tEntity*& entity)
{
    entity = fLogicCast<tEntity>(&target);
    entity = entity != nullptr ? entity : target.fOwnerEntity();
    return entity != nullptr ? tUnitLogic::fFromEntity(entity) : nullptr;
}

class tUnitWeaponTargets final : public tWeaponTargetServices
{
public:
    // The entity's position plus the unit's target offset, at the unit's velocity.
    void fTargetPoint(tLogic& target, tVec3f& point, tVec3f& velocity) override
    {
        tEntity* entity = nullptr;
        const tUnitLogic* const unit = fTargetUnit(target, entity);
        point = entity != nullptr ? entity->fGetPosition() : tVec3f(0.0f, 0.0f, 0.0f);
        velocity = tVec3f(0.0f, 0.0f, 0.0f);
        if (unit != nullptr)
        {
            point = point + unit->fTargetOffset();
            velocity = unit->fVelocity();
        }
    }

    // The unit's target cooldown, raised by a second (up to the maximum) for the next hunter;
    // the unit's act step lowers it again with time. Main thread.
    f32 fTakeTargetCooldown(tLogic& target) override
    {
        tEntity* entity = nullptr;
        tUnitLogic* const unit = fTargetUnit(target, entity);
        if (unit == nullptr)
        {
            return 0.0f;
        }
        const f32 cooldown = unit->fTargetCooldown();
        unit->fSetTargetCooldown(std::min(cooldown + 1.0f, gTargetCooldownMax.fValue()));
        return cooldown;
    }

    bool fUnitTeamType(tLogic& target, s32& team, s32& unitType) override
    {
        tEntity* entity = nullptr;
        const tUnitLogic* const unit = fTargetUnit(target, entity);
        if (unit == nullptr)
        {
            return false;
        }
        team = unit->fTeam();
        unitType = unit->fUnitType();
        return true;
    }

    // A live unit of another team: positive hit points, targetable, and placed by the level
    // only while a player steers it.
    tLogic* fLiveTarget(tEntity* entity, s32 team) override
    {
        tUnitLogic* unit = entity != nullptr ? tUnitLogic::fFromEntity(entity) : nullptr;
        if (unit == nullptr || unit->fHitPoints() <= 0.0f || !unit->fIsTargetable() ||
            (unit->fCreationType() == tUnitLogic::cCreationFromLevel && !unit->fUnderUserControl()) ||
            unit->fTeam() == team)
        {
            return nullptr;
        }
        return unit;
    }

    // The unit of the weapon is another machine's when its replicated state is not the authority.
    bool fIsRemoteCopy(const tWeapon& weapon) override
    {
        const tUnitLogic* const unit =
            tUnitLogic::fFromEntity(weapon.fInstanceParams().mOwnerEntity.fGetEntity());
        const tStateEventSyncComponent* const state = unit != nullptr ? unit->fStateEventQueue() : nullptr;
        return state != nullptr && !state->fIsAuthority();
    }

    // A weapon on a mobile turret copied from another machine takes its aim from the network.
    bool fIsTurretCopy(const tWeapon& weapon) override
    {
        const tUnitLogic* const turret =
            tUnitLogic::fFromEntity(weapon.fInstanceParams().mTurretEntity.fGetEntity());
        const tStateEventSyncComponent* const state =
            turret != nullptr && turret->fIsMobileTurret() ? turret->fStateEventQueue() : nullptr;
        return state != nullptr && !state->fIsAuthority();
    }

    // A round-based level counts weapons' targets only while a turn runs (its round's state 6).
    bool fTargetsCount() override
    {
        constexpr s32 cTurnRunning = 6;
        tLevelLogic* const level = tLevelLogic::fCurrent();
        return level == nullptr || !level->fGameMode().fHas(tGameMode::cRoundBased) ||
               level->fPresentation().mRound.mPhase == cTurnRunning;
    }
};
} // namespace

void UnitWeaponTargets::fInstall() noexcept
{
    static tUnitWeaponTargets sTargets;
    tWeaponTargetServices::fInstallIfNone(sTargets);
}
} // namespace Gav
