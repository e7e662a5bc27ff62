#pragma once

// The scene's visibility groups: named groups of renderables shown or hidden together. A group
// is shown or hidden by script, or follows the viewer: each update shows a group while one of
// its conditions holds (a volume holding the viewer, or not holding it when negated) and hides
// every group whose conditions all fail, a group without conditions too.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/scene/render/tSceneGraphSystems.hpp"

namespace Ekr::Gfx
{
class tVisibilityGroup : public tRefCounter
{
public:
    struct tCondition
    {
        bool mNegate;
        tEntity* mObject;
        // Keeps the object alive while the group holds it.
        tRefCounterPtr<tThreadSafeRefCounter> mHold;
    };

    explicit tVisibilityGroup(const tStringPtr& name) : mName(name) {}

    bool mVisible = true;
    tStringPtr mName;
    // Members leave their groups before they are destroyed.
    tGrowableArray<tVisibilityGroupMember*> mMembers;
    tGrowableArray<tCondition> mConditions;
};

class tVisibilityGroupSet : public tSceneVisibilitySets
{
public:
    // Null when no group has the name and none is to be made (or it cannot be made); a new
    // group is visible.
    tVisibilityGroup* fFindGroup(const tStringPtr& name, bool create);
    const tVisibilityGroup* fFindGroup(const tStringPtr& name) const noexcept;

    void fAddCondition(tEntity& condition, tThreadSafeRefCounter& counter, const tStringPtr& groupName,
                       bool negate) override;
    void fAddObject(tVisibilityGroupMember& object, const tVisibilitySetRef& groups) override;
    void fRemoveObject(tVisibilityGroupMember& object, const tVisibilitySetRef& groups) override;
    void fSetGroupVisible(const tStringPtr& name, bool visible) override;
    // Nothing when unchanged; else every member is told it is hidden when the group is.
    void fSetVisible(tVisibilityGroup& group, bool visible);
    void fUpdate(const Math::tVector3<f32>& viewer, tContainsViewer contains) override;
    void fClear() override { mGroups.fSetCount(0); }

    u32 fGroupCount() const noexcept { return mGroups.fCount(); }

    // Makes every scene graph built from now on own a set of this class.
    static void fRegisterWithSceneGraphs() noexcept;

private:
    tGrowableArray<tRefCounterPtr<tVisibilityGroup>> mGroups;
};
} // namespace Ekr::Gfx
