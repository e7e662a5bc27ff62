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
#include "engine/physics/bodies/tPhysicsSpace.hpp"
#include "engine/physics/solver/tSequentialSolver.hpp"

#include <string>

namespace Ekr
{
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

    tLogicThreadPool* fWorkers() const noexcept { return mWorkers.fGetRawPtr(); }
    u32 fUpdateCount() const noexcept { return mUpdateCount; }

    // Makes every scene graph built from now on own a world of this class.
    static void fRegisterWithSceneGraphs() noexcept;

private:
    static u32 fCollideItem(void* world, u32 index);

    tRefCounterPtr<tLogicThreadPool> mWorkers;
    tSequentialSolver mSolver;
    f32 mCollideStep = cStep;
    u32 mUpdateCount = 0;
};
} // namespace Ekr
