#pragma once

// A unit of the level with a type, hit points and a team and nothing else, for the player's
// tests; destroying it takes its hit points.

#include "game/level/units/tLevelUnit.hpp"

namespace Gav
{
class tFakeUnit final : public tLevelUnit
{
public:
    tFakeUnit(Ekr::s32 type, Ekr::f32 hitPoints, Ekr::s32 team = 0)
        : mType(type), mHitPoints(hitPoints), mTeam(team)
    {
    }
    Ekr::s32 fTeam() const noexcept override { return mTeam; }
    Ekr::s32 fUnitType() const noexcept override { return mType; }
    Ekr::f32 fHitPoints() const noexcept override { return mHitPoints; }
    bool fIsDestroyed() const noexcept override { return mHitPoints <= 0.0f; }
    void fDealDamage(Ekr::f32, Ekr::s32) override {}
    void fDestroy() override { mHitPoints = 0.0f; }
    bool fIsBossWithBar() const noexcept override { return false; }
    void fSetBossWithBar(bool) noexcept override {}
    bool fUnderUserControl() const noexcept override { return mUnderUserControl; }

    Ekr::s32 mType;
    Ekr::f32 mHitPoints;
    Ekr::s32 mTeam;
    bool mUnderUserControl = false;
};
} // namespace Gav
