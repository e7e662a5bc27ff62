#pragma once

// The container in which rigid-body simulation happens. The scene graph makes one when it is
// built and updates it once per unpaused tick. Bodies, the broad phase and the solver join it
// with the physics world's own work; until then an update has nothing to advance.

#include "engine/base/core/Types.hpp"
#include "engine/scene/render/tSceneGraphSystems.hpp"

#include <string>

namespace Ekr
{
class tPhysicsWorld : public tScenePhysicsWorld
{
public:
    // The world always advances by this step, whatever the frame time.
    static constexpr f32 cStep = 1.0f / 30.0f;

    tPhysicsWorld() noexcept = default;

    // The step given is ignored: the world advances by `cStep`.
    void fUpdate(f32 step) override;
    void fAppendStats(std::string& out) const override;
    u32 fUpdateCount() const noexcept { return mUpdateCount; }

    // Makes every scene graph built from now on own a world of this class.
    static void fRegisterWithSceneGraphs() noexcept;

private:
    u32 mUpdateCount = 0;
};
} // namespace Ekr
