#pragma once

// A level with path points and waypoints on them, walking units (tRoadWalker), ground boxes and
// goal boxes.

#include "game/level/tLevelLogicTestVm_test.hpp"
#include "game/world/path/tUnitPath.hpp"
#include "game/world/breakable/tGoalBoxLogic.hpp"
#include "game/world/path/tRoadWalker_test.hpp"
#include "game/world/path/tWaypointLogic.hpp"

#include "engine/scene/shapes/tBoxEntity.hpp"

#include <vector>

namespace Gav
{
class tRoadTestLevel : public tLevelLogicTestVm
{
public:
    // The ground tag of the walking and driving units' probes.
    static constexpr Ekr::u32 cTagGround = 1u << 0;

protected:
    void SetUp() override
    {
        tLevelLogicTestVm::SetUp();
        tWaypointLogic::fExportScriptInterface(fVm());
        tUnitPath::fExportScriptInterface(fVm());
        tUnitLogic::fExportScriptInterface(fVm());
        mLevel = fSpawnLevel("level", "DevLevel()");
        ASSERT_NE(mLevel, nullptr);
    }
    void TearDown() override
    {
        fRun("unit <- null; path <- null;");
        mWalkers.clear();
        mPoints.clear();
        mKept.clear();
        tLevelLogicTestVm::TearDown();
    }

    // A path point below the root (or the parent); with a waypoint logic unless told otherwise.
    Ekr::tPathEntity* fPoint(const char* name, const Ekr::Math::tVec3f& position, bool waypoint = true,
                             Ekr::tEntity* parent = nullptr)
    {
        Ekr::tRefCounterPtr<Ekr::tPathEntity> point(new Ekr::tPathEntity());
        if (name != nullptr)
        {
            point->fSetName(Ekr::tStringPtr(name));
        }
        point->fMoveTo(position);
        if (waypoint)
        {
            point->fAcquireLogic(new tWaypointLogic());
        }
        point->fAttachAndSpawn(parent != nullptr ? parent : &mSceneGraph->fRootEntity());
        mPoints.push_back(point);
        return point.fGetRawPtr();
    }
    static tWaypointLogic& fWaypoint(Ekr::tPathEntity* point) { return *tWaypointLogic::fFromEntity(point); }

    // A walker spawned at the position.
    tRoadWalker* fWalker(const Ekr::Math::tVec3f& position)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        entity->fMoveTo(position);
        tRoadWalker* walker = new tRoadWalker();
        entity->fAcquireLogic(walker);
        entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        mWalkers.push_back(entity);
        return walker;
    }
    // An entry without a random lane, so that targets are the points themselves.
    static tPathSequenceEntry fEntry(Ekr::tPathEntity* start, Ekr::f32 distance = -1.0f)
    {
        tPathSequenceEntry entry;
        entry.mPath = tPathEntityRef(start);
        entry.mDistance = distance;
        entry.mRandomLane = 0;
        return entry;
    }
    // Steps until the walker's path stops or the step cap runs out; the steps taken.
    static Ekr::u32 fWalk(tRoadWalker& walker, Ekr::u32 cap, Ekr::f32 speed = 10.0f, Ekr::f32 dt = 0.1f)
    {
        Ekr::u32 steps = 0;
        while (steps < cap && walker.mPath.fPathMode() == tUnitPath::PATH_MODE_FOLLOW)
        {
            walker.fStep(speed, dt);
            ++steps;
        }
        return steps;
    }

    // Ground over the box, tagged as ground.
    void fGround(const Ekr::Math::tVec3f& lo, const Ekr::Math::tVec3f& hi)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> box(new Ekr::tBoxEntity(Ekr::Math::tAabbf(lo, hi), false));
        box->fAddGameTags(cTagGround);
        box->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        mKept.push_back(box);
    }
    // A goal box of team 0 whose zone covers the box.
    void fGoalBox(const Ekr::Math::tVec3f& lo, const Ekr::Math::tVec3f& hi)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        entity->fSetName(Ekr::tStringPtr("goalBox"));
        Ekr::tRefCounterPtr<Ekr::tEntity> zone(new Ekr::tBoxEntity(Ekr::Math::tAabbf(lo, hi), false));
        zone->fSetName(Ekr::tStringPtr("zone"));
        zone->fReparent(entity.fGetRawPtr());
        tGoalBoxLogic* goalBox = new tGoalBoxLogic();
        goalBox->fSetTeam(TEAM_0);
        goalBox->fSetUnitType(UNIT_TYPE_TOY_BOX);
        entity->fAcquireLogic(goalBox);
        entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        mLevel->fRegisterGoalBox(entity.fGetRawPtr());
        mKept.push_back(entity);
    }

    tLevelLogic* mLevel = nullptr;
    std::vector<Ekr::tRefCounterPtr<Ekr::tPathEntity>> mPoints;
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mWalkers;
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mKept;
};
} // namespace Gav
