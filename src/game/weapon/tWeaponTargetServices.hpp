#pragma once

// What a weapon asks of the units it aims at and of the unit that carries it: a target's aim
// point and velocity, the aim delay a new hunter of the target waits, a target unit's team and
// type, whether an entity is a live target for a team, whether the weapon's unit or its mounted
// turret is another machine's copy, and whether the level counts targets now. The unit library
// provides them, installed as its first unit is made; these answers are the weapons' without
// it: a target is its entity's position, standing still, nothing is a target, every unit is its
// own authority and targets always count.

#include "engine/base/core/Types.hpp"
#include "engine/math/tVector.hpp"
#include "game/services/tService.hpp"

namespace Ekr
{
class tEntity;
class tLogic;
} // namespace Ekr

namespace Gav
{
class tWeapon;

class tWeaponTargetServices : public tService<tWeaponTargetServices>
{
public:
    virtual ~tWeaponTargetServices() = default;

    // The point to aim at on the target (its world position plus a unit's target offset) and
    // its velocity there.
    virtual void fTargetPoint(Ekr::tLogic& target, Ekr::Math::tVec3f& point, Ekr::Math::tVec3f& velocity);
    // The aim delay a weapon that newly takes the target waits: a unit's target cooldown, which
    // taking it raises, so that each further hunter waits longer.
    virtual Ekr::f32 fTakeTargetCooldown(Ekr::tLogic& /*target*/) { return 0.0f; }
    // The team and unit type of a target that is a unit (false for anything else), for the
    // reticle's friend and target-type flags.
    virtual bool fUnitTeamType(Ekr::tLogic& /*target*/, Ekr::s32& /*team*/, Ekr::s32& /*unitType*/)
    {
        return false;
    }
    // The entity's unit when a weapon of the team may take it as a target: a live unit of
    // another team (positive hit points, targetable, and placed by the level only while a player
    // steers it); null for anything else.
    virtual Ekr::tLogic* fLiveTarget(Ekr::tEntity* /*entity*/, Ekr::s32 /*team*/) { return nullptr; }
    // Whether the weapon's owning unit is another machine's, copied here (its replicated state
    // not the authority): such a weapon's pitch comes from the network and is not steered.
    virtual bool fIsRemoteCopy(const tWeapon& /*weapon*/) { return false; }
    // Whether the weapon's turret entity is a vehicle-mounted turret copied from another
    // machine: its aim stops at the aim point, the rest comes from the network.
    virtual bool fIsTurretCopy(const tWeapon& /*weapon*/) { return false; }
    // Whether targets count now: the level can hold weapons' fire while it is not in play (a
    // round-based level between turns).
    virtual bool fTargetsCount() { return true; }
};
} // namespace Gav
