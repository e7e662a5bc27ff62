#pragma once

// The weapon target services a test gives the answers it sets.

#include "game/services/tFakeService_test.hpp"
#include "game/weapon/tWeaponTargetServices.hpp"

#include <functional>

namespace Gav
{
class tFakeWeaponTargetServices : public tFakeService<tWeaponTargetServices>
{
public:
    using tFakeService::tFakeService;

    std::function<void(Ekr::tLogic& target, Ekr::Math::tVec3f& point, Ekr::Math::tVec3f& velocity)>
        mTargetPoint;
    std::function<Ekr::f32(Ekr::tLogic& target)> mTargetCooldown;
    std::function<bool(Ekr::tLogic& target, Ekr::s32& team, Ekr::s32& unitType)> mUnitTeamType;
    std::function<Ekr::tLogic*(Ekr::tEntity* entity, Ekr::s32 team)> mLiveTarget;
    std::function<bool(const tWeapon& weapon)> mRemoteCopy;
    std::function<bool(const tWeapon& weapon)> mTurretCopy;
    std::function<bool()> mTargetGate;

    void fTargetPoint(Ekr::tLogic& target, Ekr::Math::tVec3f& point, Ekr::Math::tVec3f& velocity) override
    {
        mTargetPoint ? mTargetPoint(target, point, velocity) : fBase().fTargetPoint(target, point, velocity);
    }
    Ekr::f32 fTakeTargetCooldown(Ekr::tLogic& target) override
    {
        return mTargetCooldown ? mTargetCooldown(target) : fBase().fTakeTargetCooldown(target);
    }
    bool fUnitTeamType(Ekr::tLogic& target, Ekr::s32& team, Ekr::s32& unitType) override
    {
        return mUnitTeamType ? mUnitTeamType(target, team, unitType)
                             : fBase().fUnitTeamType(target, team, unitType);
    }
    Ekr::tLogic* fLiveTarget(Ekr::tEntity* entity, Ekr::s32 team) override
    {
        return mLiveTarget ? mLiveTarget(entity, team) : fBase().fLiveTarget(entity, team);
    }
    bool fIsRemoteCopy(const tWeapon& weapon) override
    {
        return mRemoteCopy ? mRemoteCopy(weapon) : fBase().fIsRemoteCopy(weapon);
    }
    bool fIsTurretCopy(const tWeapon& weapon) override
    {
        return mTurretCopy ? mTurretCopy(weapon) : fBase().fIsTurretCopy(weapon);
    }
    bool fTargetsCount() override { return mTargetGate ? mTargetGate() : fBase().fTargetsCount(); }
};
} // namespace Gav
