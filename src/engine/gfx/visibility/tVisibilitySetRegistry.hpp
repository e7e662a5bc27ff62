#pragma once

// The level's named visibility sets with their member entities. Until the renderer draws by
// them, the registry records the sets and their members.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/scene/render/tSceneGraphSystems.hpp"

namespace Ekr::Gfx
{
class tVisibilitySetRegistry : public tSceneVisibilitySets
{
public:
    struct tMember
    {
        tEntity* mEntity;
        bool mInvert;
    };
    struct tSet
    {
        tStringPtr mName;
        tGrowableArray<tMember> mMembers;
        // As a visibility group: shown until hidden, and the members that follow it.
        bool mVisible = true;
        tGrowableArray<tVisibilityGroupMember*> mGroupMembers;
    };

    void fAddEntity(const tStringPtr& setName, tEntity* entity, bool invert) override;
    void fAddGroupMember(tVisibilityGroupMember& member, const tVisibilitySetRef& groups) override;
    void fRemoveGroupMember(tVisibilityGroupMember& member, const tVisibilitySetRef& groups) override;
    void fSetGroupVisible(const tStringPtr& name, bool visible) override;
    void fClearSets() override { mSets.fSetCount(0); }
    void fUpdateForEye(const Math::tVector3<f32>& eye, tContainsEye contains) override;

    u32 fSetCount() const noexcept { return mSets.fCount(); }
    // Null when no set has the name.
    const tSet* fFindSet(const tStringPtr& name) const noexcept;

    // Makes every scene graph built from now on own a registry of this class.
    static void fRegisterWithSceneGraphs() noexcept;

private:
    // Null only when the set cannot be made.
    tSet* fFindOrAddSet(const tStringPtr& name);

    tGrowableArray<tSet> mSets;
};
} // namespace Ekr::Gfx
