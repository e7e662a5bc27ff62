#pragma once

// The systems a scene graph owns whose classes live in areas built on top of the scene graph:
// the physics world, the renderer's bounding-sphere list and its visibility groups. The
// scene graph knows them through these interfaces and makes them with the makers registered
// here; a maker left null leaves every new scene graph without that system. The program
// registers the real makers at start-up, before it creates its scene graph.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/MathForward.hpp"
#include "engine/scene/render/tVisibilitySetRef.hpp"

#include <string>

namespace Ekr
{
class tEntity;
class tLogicThreadPool;

// The physics world as the scene graph drives it: one update per unpaused tick.
class tScenePhysicsWorld : public tRefCounter
{
public:
    virtual void fUpdate(f32 step) = 0;
    // Appends the world's statistics lines when they are asked for.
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

// What a visibility group shows and hides: the renderable part of an entity.
class tVisibilityGroupMember
{
public:
    virtual void fSetGroupHidden(bool hidden) = 0;

protected:
    ~tVisibilityGroupMember() = default;
};

// The level's visibility groups: named groups of renderables shown and hidden together, by
// script or by conditions on the viewer (volumes holding it).
class tSceneVisibilitySets : public tRefCounter
{
public:
    // The condition holds while its volume holds the viewer (while it does not when negated).
    // Makes the group when missing; a condition already in it is ignored. The group keeps a
    // hold on the condition until the level is cleared, through its counter (the entity's own,
    // which this layer cannot reach from the entity).
    virtual void fAddCondition(tEntity& condition, tThreadSafeRefCounter& counter, const tStringPtr& groupName,
                               bool negate) = 0;
    // Files the object in the group of each name of the set, making the groups that are
    // missing, and gives it each group's state at once. An object already in a group stays
    // there once.
    virtual void fAddObject(tVisibilityGroupMember& object, const Gfx::tVisibilitySetRef& groups) = 0;
    // Takes the object out of the groups of the names that exist. The object must leave
    // before it is destroyed.
    virtual void fRemoveObject(tVisibilityGroupMember& object, const Gfx::tVisibilitySetRef& groups) = 0;
    // Shows or hides the named group (made when missing, so that it holds for members still
    // to come); a change tells every member, hidden when the group is hidden.
    virtual void fSetGroupVisible(const tStringPtr& name, bool visible) = 0;
    // A level clear drops every group.
    virtual void fClear() = 0;
    // Whether a condition's volume holds the viewer.
    using tContainsViewer = bool (*)(const tEntity& volume, const Math::tVector3<f32>& viewer);
    // Every group is shown when one of its conditions holds for the viewer, else hidden (a
    // group without conditions too).
    virtual void fUpdate(const Math::tVector3<f32>& viewer, tContainsViewer contains) = 0;
};

struct tSceneGraphSystemMakers
{
    // Given the scene graph's run-list workers, which the world may use in its step.
    tScenePhysicsWorld* (*mPhysicsWorld)(tLogicThreadPool* workers) = nullptr;
    tSceneSphereList* (*mSphereList)() = nullptr;
    tSceneVisibilitySets* (*mVisibilitySets)() = nullptr;
};

// Start-up only, before any scene graph exists.
void fSetSceneGraphSystemMakers(const tSceneGraphSystemMakers& makers) noexcept;
const tSceneGraphSystemMakers& fSceneGraphSystemMakers() noexcept;
} // namespace Ekr
