#pragma once

// A unit of the level with a type and hit points and nothing else, for the player's tests.

#include "game/level/tLevelUnit.hpp"

namespace Gav
{
class tFakeUnit final : public tLevelUnit
{
public:
    tFakeUnit(Ekr::s32 type, Ekr::f32 hitPoints) : mType(type), mHitPoints(hitPoints) {}
    Ekr::s32 fTeam() const noexcept override { return 0; }
    Ekr::s32 fUnitType() const noexcept override { return mType; }
    Ekr::f32 fHitPoints() const noexcept override { return mHitPoints; }
    bool fIsDestroyed() const noexcept override { return mHitPoints <= 0.0f; }
    void fDealDamage(Ekr::f32, Ekr::s32) override {}
    void fDestroy() override {}
    bool fIsBossWithBar() const noexcept override { return false; }
    void fSetBossWithBar(bool) noexcept override {}

    Ekr::s32 mType;
    Ekr::f32 mHitPoints;
};
} // namespace Gav
