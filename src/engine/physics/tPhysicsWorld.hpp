#pragma once

// The container in which rigid-body simulation happens. The scene graph makes one when it is
// built (handing it its run-list workers) and updates it once per unpaused tick; scripts may make
// more. Every update advances the world by one fixed step of 1/30 s, whatever the frame time, in
// this order: islands begin the step; bodies apply forces, gravity and damping and sweep their
// broad-phase boxes; the broad phase updates its pairs; pairs without an agent get one; agents
// find contacts (on the workers under `Physics_Collision_DoMT`); the contacts enter the
// manifolds; the solver works the contacts island by island; constraints are solved; bodies
// move; islands decide whether they sleep.
//
// Nothing in the step takes a lock: on the workers each agent writes only itself, and the
// solver's jobs share no body. Without workers the world steps on the calling thread, with the
// same results.

#include "engine/base/core/Types.hpp"
#include "engine/base/workers/tLogicThreadPool.hpp"
#include "engine/math/tRay.hpp"
#include "engine/math/tTriangle.hpp"
#include "engine/physics/bodies/tPhysicsSpace.hpp"
#include "engine/physics/solver/tSequentialSolver.hpp"

#include <string>

namespace Ekr
{
class tCollisionShape;
struct tCollisionPair;

// What a ray cast through the world met first: the shape, where on its surface, the surface
// normal there (facing the segment's start) and the fraction of the segment.
struct tPhysicsRayHit
{
    tCollisionShape* mShape = nullptr;
    Math::tVec3f mPoint{0.f};
    Math::tVec3f mNormal{0.f, 1.f, 0.f};
    f32 mFraction = 1.f;
};

class tPhysicsWorld : public tPhysicsSpace
{
public:
    // The world always advances by this step, whatever the frame time.
    static constexpr f32 cStep = 1.0f / 30.0f;

    // Takes `Physics_Collision_Radius` as the margin of new shapes. The workers (counted) run
    // the narrow phase and the solver; without them the world steps serially.
    explicit tPhysicsWorld(tLogicThreadPool* workers = nullptr);
    ~tPhysicsWorld() override;

    // The step given is ignored: the world takes the collision radius again, advances by
    // `cStep` and draws what the debug variables ask for.
    void fUpdate(f32 step) override;
    // One step of the given length; nothing while `Physics_Step` is off.
    void fStep(f32 step);
    // The statistics lines, while `Debug_Stats_RenderPhysicsWorld` is on.
    void fAppendStats(std::string& out) const override;
    // The statistics lines: this world's objects, then the process's live ones of the kind.
    void fStatsText(std::string& out) const;
    void fDebugDraw() const;
    // The nearest shape the segment (start and displacement) meets, without a body or an agent
    // of its own: the broad phase names the shapes whose boxes it crosses, and each is met on
    // its surface, margin included (a box with sharp edges, as boxes meet), a height field or a
    // mesh on its triangles. Ray shapes, the shapes of the body to ignore and shapes the
    // segment starts inside are passed by. Of hits at equal fractions the first found stays.
    // False when it meets none. Not locked: call it from the thread that steps the world,
    // between steps.
    bool fCastRay(const Math::tRayf& segment, tPhysicsRayHit& hit, const tBody* ignore = nullptr);

    tLogicThreadPool* fWorkers() const noexcept { return mWorkers.fGetRawPtr(); }
    u32 fUpdateCount() const noexcept { return mUpdateCount; }

    // Makes every scene graph built from now on own a world of this class.
    static void fRegisterWithSceneGraphs() noexcept;

private:
    static u32 fCollideItem(void* world, u32 index);
    // The bodies with a contact listener hear of their pairs' manifolds that hold contacts.
    static void fTellContacts(const tGrowableArray<tCollisionPair*>& active);

    tRefCounterPtr<tLogicThreadPool> mWorkers;
    tSequentialSolver mSolver;
    tGrowableArray<tSweepProxy*> mRayCandidates;
    tGrowableArray<Math::tTrianglef> mRayTriangles;
    f32 mCollideStep = cStep;
    u32 mUpdateCount = 0;
};
} // namespace Ekr
