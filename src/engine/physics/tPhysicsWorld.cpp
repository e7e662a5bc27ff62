#include "engine/physics/tPhysicsWorld.hpp"

namespace Ekr
{
void tPhysicsWorld::fUpdate(f32)
{
    ++mUpdateCount;
}

void tPhysicsWorld::fAppendStats(std::string& out) const
{
    out += "Physics: bodies 0, static bodies 0, islands 0, constraints 0\n";
}

void tPhysicsWorld::fRegisterWithSceneGraphs() noexcept
{
    tSceneGraphSystemMakers makers = fSceneGraphSystemMakers();
    makers.mPhysicsWorld = []() -> tScenePhysicsWorld* { return new tPhysicsWorld(); };
    fSetSceneGraphSystemMakers(makers);
}
} // namespace Ekr
