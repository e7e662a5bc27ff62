#pragma once

// What a physics world holds: its four lists of objects (rigid bodies, static bodies, islands,
// constraints) with the world's own static body, and the broad phase of their shapes. Objects
// join through fAdd and leave through fRemove, which move them into and out of the world. The
// physics world builds its step on top of this.
//
// When the world goes, it takes out every object its lists still hold (each leaves as through
// fRemove), so that an object that outlives its world keeps no link into it.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/physics/bodies/tPhysicsObject.hpp"
#include "engine/physics/broadphase/tSweepAndPrune.hpp"
#include "engine/scene/render/tSceneGraphSystems.hpp"

namespace Ekr
{
class tStaticBody;

class tPhysicsSpace : public tScenePhysicsWorld
{
public:
    using tObjectList = tGrowableArray<tRefCounterPtr<tPhysicsObject>>;

    // Makes and adds the world's own static body, with no shapes.
    tPhysicsSpace();
    ~tPhysicsSpace() override;

    // Lists the object (counted) by its kind, then moves it into this world. An object listed
    // twice is moved in twice: callers add an object once.
    void fAdd(tPhysicsObject* object);
    // Moves the object out of the world, then delists it (the last of its list takes its
    // place), which may free it. An object that is not listed only leaves the world.
    void fRemove(tPhysicsObject* object);

    tSweepAndPrune& fBroadPhase() noexcept { return mBroadPhase; }
    const tSweepAndPrune& fBroadPhase() const noexcept { return mBroadPhase; }
    const tObjectList& fList(s32 kind) const noexcept { return mLists[kind]; }
    const tObjectList& fBodies() const noexcept { return mLists[tPhysicsObject::cKindRigidBody]; }
    const tObjectList& fStaticBodies() const noexcept { return mLists[tPhysicsObject::cKindStaticBody]; }
    const tObjectList& fIslands() const noexcept { return mLists[tPhysicsObject::cKindIsland]; }
    const tObjectList& fConstraints() const noexcept { return mLists[tPhysicsObject::cKindConstraint]; }
    // Where shape entities put the static geometry of the scene.
    tStaticBody* fWorldBody() const noexcept { return mWorldBody.fGetRawPtr(); }
    // How many steps the world has taken (wrapping): contacts told during a step are the
    // world's until the next one.
    u32 fStepSerial() const noexcept { return mStepSerial; }

protected:
    void fCountStep() noexcept { ++mStepSerial; }

private:
    tSweepAndPrune mBroadPhase;
    tObjectList mLists[tPhysicsObject::cKindCount];
    tRefCounterPtr<tStaticBody> mWorldBody;
    u32 mStepSerial = 0;
};
} // namespace Ekr
