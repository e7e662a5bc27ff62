#include "game/uidata/tHeroRecord.hpp"

namespace Gav
{
tHeroRecord::tHeroRecord(tHeroConfigInfoPtr config)
    : mConfig(config ? config : tHeroConfigInfoPtr(new tHeroConfigInfo))
{
}

const tStatRecord* tHeroRecord::fStat(const Ekr::tStringPtr& key) const
{
    const auto found = mStats.find(key);
    return found != mStats.end() ? &found->second : nullptr;
}

Ekr::f32 tHeroRecord::fStatTotal(const Ekr::tStringPtr& key) const
{
    const tStatRecord* const stat = fStat(key);
    return stat != nullptr ? stat->mTotal : 0.0f;
}

bool tHeroRecord::fIsItemUnlocked(const Ekr::tStringPtr& category, const Ekr::tStringPtr& item) const
{
    const auto found = mUnlocks.find(category);
    if (found == mUnlocks.end())
    {
        return false;
    }
    const auto entry = found->second.mItems.find(item);
    return entry != found->second.mItems.end() && (entry->second.mFlags & tUnlockedItem::cLocked) == 0;
}

void tHeroRecord::fUnlockItem(const Ekr::tStringPtr& category, const Ekr::tStringPtr& item)
{
    tUnlockedItem& entry = mUnlocks[category].mItems[item];
    entry.mFlags &= ~tUnlockedItem::cLocked;
}
} // namespace Gav
