#include "game/uidata/tHeroRecord.hpp"

#include "engine/resource/tables/tDataTableFile.hpp"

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

void tHeroRecord::fCountItems(const Ekr::lip::tDataTableFile* file, Ekr::u32& rows, Ekr::u32& unlocked) const
{
    static const char* const cItemTables[] = {"p0", "p1", "p2", "e0", "e1", "e2", "t0", "tu", "w", "v", "vu"};
    rows = 0;
    unlocked = 0;
    if (file == nullptr)
    {
        return;
    }
    for (const char* const name : cItemTables)
    {
        const Ekr::tStringPtr category(name);
        const Ekr::lip::tDataTable* const table = file->fFindTable(category);
        for (Ekr::u32 row = 0; table != nullptr && row < table->fRowCount(); ++row)
        {
            ++rows;
            unlocked += fIsItemUnlocked(category, table->fRowName(row)) ? 1u : 0u;
        }
    }
}

Ekr::u32 tHeroRecord::fUnlockedItemCount(const Ekr::lip::tDataTableFile* file) const
{
    Ekr::u32 rows = 0;
    Ekr::u32 unlocked = 0;
    fCountItems(file, rows, unlocked);
    return unlocked;
}

bool tHeroRecord::fIsFullyUnlocked(const Ekr::lip::tDataTableFile* file) const
{
    Ekr::u32 rows = 0;
    Ekr::u32 unlocked = 0;
    fCountItems(file, rows, unlocked);
    return rows > 0 && unlocked == rows;
}

bool tHeroRecord::fIsPartiallyUnlocked(const Ekr::lip::tDataTableFile* file) const
{
    Ekr::u32 rows = 0;
    Ekr::u32 unlocked = 0;
    fCountItems(file, rows, unlocked);
    return unlocked > 0 && unlocked < rows;
}
} // namespace Gav
