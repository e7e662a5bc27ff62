/*
 * Routes each weapon target query to the test's answer, to the services behind fBase() or to the
 * interface's own default, with fAnswer making the choice. The fallbacks are lambdas, so building
 * them calls nothing, and their references let results written to out-parameters reach the caller.
 */
#pragma once

// The weapon target services a test gives the answers it sets.

#include "game/weapon/tWeaponTargetServices.hpp"
#include "game/services/tFakeService_test.hpp"

namespace Gav
{
class tFakeWeaponTargetServices : public tFakeService<tWeaponTargetServices>
{
public:
    using tFakeService::tFakeService;

    // Point first, then velocity: both are written through references of one type, so swapping
    // them in a test's answer still compiles.
    tFakeAnswer<void(Ekr::tLogic&, Ekr::Math::tVec3f&, Ekr::Math::tVec3f&)> mTargetPoint;
    tFakeAnswer<Ekr::f32(Ekr::tLogic&)> mTargetCooldown;
    // Team comes before unit type, again two references of the same type; the bool is the method's
    // own return value.
    tFakeAnswer<bool(Ekr::tLogic&, Ekr::s32&, Ekr::s32&)> mUnitTeamType;
    tFakeAnswer<Ekr::tLogic*(Ekr::tEntity*, Ekr::s32)> mLiveTarget;
    // Shares its signature with mTurretCopy, so the compiler will not notice an answer set on the
    // wrong one of the two.
    tFakeAnswer<bool(const tWeapon&)> mRemoteCopy;
    tFakeAnswer<bool(const tWeapon&)> mTurretCopy;
    // Answers fTargetsCount, which yields a yes or no and not a number. It takes no arguments, so
    // one answer holds for whichever weapon asks.
    tFakeAnswer<bool()> mTargetGate;

    void fTargetPoint(Ekr::tLogic& target, Ekr::Math::tVec3f& point, Ekr::Math::tVec3f& velocity) override
    {
        return fAnswer(
            mTargetPoint, [&] { return fBase().fTargetPoint(target, point, velocity); },
            [&] { return tWeaponTargetServices::fTargetPoint(target, point, velocity); }, target, point,
            velocity);
    }
    Ekr::f32 fTakeTargetCooldown(Ekr::tLogic& target) override
    {
        return fAnswer(
            mTargetCooldown, [&] { return fBase().fTakeTargetCooldown(target); },
            [&] { return tWeaponTargetServices::fTakeTargetCooldown(target); }, target);
    }
    bool fUnitTeamType(Ekr::tLogic& target, Ekr::s32& team, Ekr::s32& unitType) override
    {
        return fAnswer(
            mUnitTeamType, [&] { return fBase().fUnitTeamType(target, team, unitType); },
            [&] { return tWeaponTargetServices::fUnitTeamType(target, team, unitType); }, target, team,
            unitType);
    }
    Ekr::tLogic* fLiveTarget(Ekr::tEntity* entity, Ekr::s32 team) override
    {
        return fAnswer(
            mLiveTarget, [&] { return fBase().fLiveTarget(entity, team); },
            [&] { return tWeaponTargetServices::fLiveTarget(entity, team); }, entity, team);
    }
    bool fIsRemoteCopy(const tWeapon& weapon) override
    {
        return fAnswer(
            mRemoteCopy, [&] { return fBase().fIsRemoteCopy(weapon); },
            [&] { return tWeaponTargetServices::fIsRemoteCopy(weapon); }, weapon);
    }
    bool fIsTurretCopy(const tWeapon& weapon) override
    {
        return fAnswer(
            mTurretCopy, [&] { return fBase().fIsTurretCopy(weapon); },
            [&] { return tWeaponTargetServices::fIsTurretCopy(weapon); }, weapon);
    }
    bool fTargetsCount() override
    {
        return fAnswer(
            mTargetGate, [&] { return fBase().fTargetsCount(); },
            [&] { return tWeaponTargetServices::fTargetsCount(); });
    }
};
} // namespace Gav
