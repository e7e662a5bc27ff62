#pragma once

// The one navigation system: it advances the navigation crowds of its mesh tiers and the
// pending path work once per scene-graph tick. Until navigation meshes load, there is nothing
// to advance.

#include "engine/base/core/Types.hpp"

namespace Ekr
{
template <typename T>
class tNeverDestroyed;
}

namespace Ekr::Pathfinding
{
class tNavMeshManager
{
public:
    static tNavMeshManager& fInstance() noexcept;

    // Nothing while no navigation mesh is loaded or while the scene graph is paused.
    void fUpdate(f32 step, u16 pauseMask) noexcept;

    bool fHasMesh() const noexcept { return false; }
    // Updates that found something to advance.
    u32 fUpdateCount() const noexcept { return mUpdateCount; }

private:
    friend class Ekr::tNeverDestroyed<tNavMeshManager>;
    tNavMeshManager() noexcept = default;

    u32 mUpdateCount = 0;
};
} // namespace Ekr::Pathfinding
