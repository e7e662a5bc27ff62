#pragma once

// The rocket of the hallway mini-game: the player flies it down an endless hallway along +z.
// The level supplies the hallway (segments on request, the targets of one segment); the rocket
// counts the targets it passes in ascending z and pays growing points for each, rumbles the pad
// as the next one nears, destroys marked objects (enum key 2 = 12) it flies through, and may
// leave the level's box as long as it stays on the hallway's side (z > 0).

#include "game/projectile/kinds/tRocketLogic.hpp"
#include "game/level/units/tDerivedLogic.hpp"

#include <vector>

namespace Gav
{
// The hallway level's six functions. Its own answers are those of a level without them: the
// getters answer 0 (no segment length, no targets) and the others do nothing.
class tHallwayLevel : public Ekr::tRefCounter
{
public:
    virtual Ekr::f32 fSegmentZero() { return 0.0f; }
    virtual Ekr::f32 fSegmentLength() { return 0.0f; }
    virtual void fSpawnSegment() {}
    virtual void fExtraMiniGamePoints(Ekr::f32 /*points*/) {}
    virtual Ekr::s32 fTargetCount() { return 0; }
    virtual Ekr::tEntity* fTarget(Ekr::s32 /*index*/) { return nullptr; }

    // The current level's script: its six functions through its hooks (the getters reading
    // their answers); without a current level, the interface's own answers.
    static Ekr::tRefCounterPtr<tHallwayLevel> fFromCurrentLevel();
};
using tHallwayLevelPtr = Ekr::tRefCounterPtr<tHallwayLevel>;

class tHallwayRocketLogic : public tDerivedLogic<tHallwayRocketLogic, tRocketLogic>
{
public:
    static const Ekr::tLogicClassToken cClassToken;
    static constexpr Ekr::s32 cEnumUnitType = 2;
    static constexpr Ekr::s32 cMarkedUnitType = 12;
    static constexpr Ekr::u32 cTutorialEvent = 22;

    // The mini-game plays its effect, rumble and tutorial event through tProjectileServices.

    tHallwayRocketLogic();
    // A null level is one without the hallway's functions.
    explicit tHallwayRocketLogic(tHallwayLevelPtr level);

    void fMoveST(Ekr::f32 frameTime) override;
    void fStep(Ekr::f32 dt) override;
    void fOnHit(Ekr::tEntity* entity) override;

    const std::vector<Ekr::f32>& fTargetZ() const noexcept { return mTargetZ; }
    Ekr::s32 fNextTarget() const noexcept { return mNextTarget; }
    Ekr::f32 fPointsMultiplier() const noexcept { return mPointsMultiplier; }
    Ekr::s32 fSegmentsSpawned() const noexcept { return mSegmentsSpawned; }

private:
    void fAppendSegmentTargets();

    tHallwayLevelPtr mLevel;
    std::vector<Ekr::f32> mTargetBaseZ;
    std::vector<Ekr::f32> mTargetZ;
    Ekr::s32 mNextTarget = 0;
    Ekr::f32 mPointsMultiplier = 1.0f;
    Ekr::f32 mSegmentLength = 0.0f;
    Ekr::f32 mNextSegmentZ = 0.0f;
    Ekr::s32 mSegmentsSpawned = 0;
};
} // namespace Gav
