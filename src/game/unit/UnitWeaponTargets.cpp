#include "game/unit/UnitWeaponTargets.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/unit/net/tStateEventSyncComponent.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/weapon/tWeapon.hpp"

#include <algorithm>

namespace Gav::UnitWeaponTargets
{
using namespace Ekr;
using Math::tVec3f;

namespace
{
void fUnitTargetPoint(tLogic& target, tVec3f& point, tVec3f& velocity)
{
    tEntity* entity = fLogicCast<tEntity>(&target);
    entity = entity != nullptr ? entity : target.fOwnerEntity();
    point = entity != nullptr ? entity->fGetPosition() : tVec3f(0.0f, 0.0f, 0.0f);
    velocity = tVec3f(0.0f, 0.0f, 0.0f);
    if (const tUnitLogic* unit = entity != nullptr ? tUnitLogic::fFromEntity(entity) : nullptr)
    {
        point = point + unit->fTargetOffset();
        velocity = unit->fVelocity();
    }
}

tDevVarFloat gTargetCooldownMax("Gameplay_Weapon_TargetCoolDownMax", 4.0f);

// The unit's target cooldown, raised by a second (up to the maximum) for the next hunter; the
// unit's act step lowers it again with time. Main thread.
f32 fUnitTargetCooldown(tLogic& target)
{
    tEntity* entity = fLogicCast<tEntity>(&target);
    entity = entity != nullptr ? entity : target.fOwnerEntity();
    tUnitLogic* unit = entity != nullptr ? tUnitLogic::fFromEntity(entity) : nullptr;
    if (unit == nullptr)
    {
        return 0.0f;
    }
    const f32 cooldown = unit->fTargetCooldown();
    unit->fSetTargetCooldown(std::min(cooldown + 1.0f, gTargetCooldownMax.fValue()));
    return cooldown;
}

bool fUnitTeamType(tLogic& target, s32& team, s32& unitType)
{
    tEntity* entity = fLogicCast<tEntity>(&target);
    entity = entity != nullptr ? entity : target.fOwnerEntity();
    const tUnitLogic* unit = entity != nullptr ? tUnitLogic::fFromEntity(entity) : nullptr;
    if (unit == nullptr)
    {
        return false;
    }
    team = unit->fTeam();
    unitType = unit->fUnitType();
    return true;
}

// A live unit of another team: positive hit points, targetable, and placed by the level only
// while a player steers it.
tLogic* fLiveEnemy(tEntity* entity, s32 team)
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
bool fUnitIsRemoteCopy(const tWeapon& weapon)
{
    const tUnitLogic* const unit =
        tUnitLogic::fFromEntity(weapon.fInstanceParams().mOwnerEntity.fGetEntity());
    const tStateEventSyncComponent* const state = unit != nullptr ? unit->fStateEvents() : nullptr;
    return state != nullptr && !state->fIsAuthority();
}

// A round-based level counts weapons' targets only while a turn runs (its round's state 6).
bool fLevelCountsTargets()
{
    constexpr s32 cTurnRunning = 6;
    tLevelLogic* const level = tLevelLogic::fCurrent();
    return level == nullptr || !level->fGameMode().fHas(tGameMode::cRoundBased) ||
           level->fPresentation().mRound.mState == cTurnRunning;
}
} // namespace

void fInstall() noexcept
{
    tWeapon::fSetTargetPointFunction(&fUnitTargetPoint);
    tWeapon::fSetTargetCooldownFunction(&fUnitTargetCooldown);
    tWeapon::fSetUnitTeamTypeFunction(&fUnitTeamType);
    tWeapon::fSetLiveTargetFunction(&fLiveEnemy);
    tWeapon::fSetRemoteCopyFunction(&fUnitIsRemoteCopy);
    tWeapon::fSetTargetGateFunction(&fLevelCountsTargets);
}
} // namespace Gav::UnitWeaponTargets
