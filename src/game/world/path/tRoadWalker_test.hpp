#pragma once

// A walking unit that owns a unit path: each act step it heads for the path's target at its
// speed (on the horizontal plane), then updates the path. It records the path's logic events
// and the path points it is told of; a walker that ends its path inside an enemy goal box's
// zone reaches the goal.

#include "game/world/path/tUnitPath.hpp"
#include "game/unit/tUnitLogic.hpp"

#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/scene/world/tPathEntity.hpp"

#include <algorithm>
#include <vector>

namespace Gav
{
class tRoadWalker : public tUnitLogic
{
public:
    void fOnSpawn() override
    {
        tUnitLogic::fOnSpawn();
        mPath.fSetOwnerEntity(fOwnerEntity());
    }
    bool fHandleLogicEvent(const Ekr::tLogicEvent& event) override
    {
        if (mPath.fSentEvent(event))
        {
            mEvents.push_back(event.mId);
        }
        return tUnitLogic::fHandleLogicEvent(event);
    }
    void fActST(Ekr::f32 frameTime) override
    {
        tUnitLogic::fActST(frameTime);
        if (mSpeed > 0.0f)
        {
            fStep(mSpeed, frameTime);
            if (mPath.fSequenceIndex() < 0 && !fReachedGoal() && fGoalBoxCheck())
            {
                fReachedEnemyGoal();
            }
        }
    }
    tUnitPath* fUnitPath() override { return &mPath; }
    // Its steps alone move it, as a soldier's do: a late start is walked in its first frame.
    bool fStepsMoveIt() const noexcept override { return true; }
    bool fOnWaypointReached(Ekr::tPathEntity* point, tPathContext* context) override
    {
        mReached.push_back(point);
        mContextPointOk = mContextPointOk && context != nullptr && context->fWaypoint() == point;
        return true;
    }
    // One step: towards the target by at most speed x dt on the horizontal plane, then the path.
    void fStep(Ekr::f32 speed, Ekr::f32 dt)
    {
        Ekr::tEntity* entity = fOwnerEntity();
        const Ekr::Math::tVec3f position = entity->fGetPosition();
        Ekr::Math::tVec3f to = mPath.fTargetPosition() - position;
        to.y = 0.0f;
        const Ekr::f32 length = to.fLength();
        const Ekr::f32 step = std::min(length, speed * fScaledFrameTime(dt));
        if (mPath.fPathMode() == tUnitPath::PATH_MODE_FOLLOW && length > 0.0f)
        {
            entity->fMoveTo(position + to * (step / length));
        }
        mPath.fUpdate(dt);
    }
    Ekr::u32 fEventCount(Ekr::u32 id) const
    {
        return static_cast<Ekr::u32>(std::count(mEvents.begin(), mEvents.end(), id));
    }

    tUnitPath mPath;
    // Walks in its act step when above 0.
    Ekr::f32 mSpeed = 0.0f;
    std::vector<Ekr::u32> mEvents;
    std::vector<Ekr::tPathEntity*> mReached;
    bool mContextPointOk = true;
};

} // namespace Gav
