#pragma once

// The systems a scene graph owns whose classes live in areas built on top of the scene graph:
// the physics world, the renderer's bounding-sphere list and its visibility-set registry. The
// scene graph knows them through these interfaces and makes them with the makers registered
// here; a maker left null leaves every new scene graph without that system. The program
// registers the real makers at start-up, before it creates its scene graph.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/MathForward.hpp"

#include <string>

namespace Ekr
{
class tEntity;

// The physics world as the scene graph drives it: one update per unpaused tick.
class tScenePhysicsWorld : public tRefCounter
{
public:
    virtual void fUpdate(f32 step) = 0;
    // Appends the world's statistics lines.
    virtual void fAppendStats(std::string& out) const = 0;
};

// The renderer's mirror of the renderable spatial sets: one bounding sphere per object.
class tSceneSphereList : public tRefCounter
{
public:
    virtual void fAdd(const Math::tSphere<f32>& sphere, u32 handle, void* object, u32 kind) = 0;
    virtual void fUpdate(u32 handle, const Math::tSphere<f32>& sphere) = 0;
    virtual void fRemove(u32 handle) = 0;
};

// Named visibility sets of the level with their member entities.
class tSceneVisibilitySets : public tRefCounter
{
public:
    // Creates the set when missing; an entity already in it is ignored.
    virtual void fAddEntity(const tStringPtr& setName, tEntity* entity, bool invert) = 0;
    // A level clear drops every set.
    virtual void fClearSets() = 0;
};

struct tSceneGraphSystemMakers
{
    tScenePhysicsWorld* (*mPhysicsWorld)() = nullptr;
    tSceneSphereList* (*mSphereList)() = nullptr;
    tSceneVisibilitySets* (*mVisibilitySets)() = nullptr;
};

// Start-up only, before any scene graph exists.
void fSetSceneGraphSystemMakers(const tSceneGraphSystemMakers& makers) noexcept;
const tSceneGraphSystemMakers& fSceneGraphSystemMakers() noexcept;
} // namespace Ekr
