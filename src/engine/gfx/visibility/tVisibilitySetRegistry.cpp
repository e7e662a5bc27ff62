#include "engine/gfx/visibility/tVisibilitySetRegistry.hpp"

namespace Ekr::Gfx
{
void tVisibilitySetRegistry::fAddEntity(const tStringPtr& setName, tEntity* entity, bool invert)
{
    tSet* set = const_cast<tSet*>(fFindSet(setName));
    if (set == nullptr)
    {
        set = mSets.fPushBack(tSet{setName, {}});
        if (set == nullptr)
        {
            return;
        }
    }
    for (const tMember& member : set->mMembers)
    {
        if (member.mEntity == entity)
        {
            return;
        }
    }
    set->mMembers.fPushBack(tMember{entity, invert});
}

const tVisibilitySetRegistry::tSet* tVisibilitySetRegistry::fFindSet(const tStringPtr& name) const noexcept
{
    for (const tSet& set : mSets)
    {
        if (set.mName == name)
        {
            return &set;
        }
    }
    return nullptr;
}

void tVisibilitySetRegistry::fRegisterWithSceneGraphs() noexcept
{
    tSceneGraphSystemMakers makers = fSceneGraphSystemMakers();
    makers.mVisibilitySets = []() -> tSceneVisibilitySets* { return new tVisibilitySetRegistry(); };
    fSetSceneGraphSystemMakers(makers);
}
} // namespace Ekr::Gfx
