#include "game/uidata/tHeroConfigInfo.hpp"

#include "engine/resource/tables/tDataTableFile.hpp"
#include "game/uidata/tHeroTable.hpp"

#include <algorithm>

namespace Gav
{
Ekr::u32 tHeroConfigInfo::fLevel() const noexcept
{
    Ekr::u32 level = 1;
    for (const Ekr::u32 threshold : mThresholds)
    {
        if (mXP < threshold)
        {
            break;
        }
        ++level;
    }
    return level;
}

Ekr::u32 tHeroConfigInfo::fAddXP(Ekr::u32 points) noexcept
{
    // Experience saturates rather than wrapping back to level 1.
    mXP = points > 0xFFFFFFFFu - mXP ? 0xFFFFFFFFu : mXP + points;
    return fLevel();
}

Ekr::s32 tHeroConfigInfo::fTokenReward(Ekr::u32 level) const noexcept
{
    return level >= 2 && level - 2 < mTokenRewards.size() ? mTokenRewards[level - 2] : 0;
}

Ekr::s32 tHeroConfigInfo::fCategoryIndex(const Ekr::tStringPtr& category) const
{
    const auto found = mCategories.find(category);
    return found != mCategories.end() ? found->second : -1;
}

bool tHeroConfigInfo::fWantsEquip(Ekr::s32 categoryIndex) const noexcept
{
    if (categoryIndex >= 0 && categoryIndex < 3)
    {
        return mEquipment[static_cast<Ekr::u32>(categoryIndex)] == cEmptySlot;
    }
    if (categoryIndex >= 3 && categoryIndex < 5)
    {
        return mSelections[static_cast<Ekr::u32>(categoryIndex - 3)] == cEmptySlot;
    }
    return false;
}

void tHeroConfigInfo::fEquip(Ekr::s32 categoryIndex, Ekr::s32 row) noexcept
{
    if (categoryIndex >= 0 && categoryIndex < 3)
    {
        mEquipment[static_cast<Ekr::u32>(categoryIndex)] = row;
    }
    else if (categoryIndex >= 3 && categoryIndex < 5)
    {
        mSelections[static_cast<Ekr::u32>(categoryIndex - 3)] = row;
    }
}

Ekr::u32 tHeroConfigInfo::fWaveCost(Ekr::s32 index) const noexcept
{
    constexpr Ekr::s32 cWaveCostTable = 8;
    constexpr Ekr::s32 cWaveCostColumn = 4;
    const Ekr::lip::tDataTable* const table = mDataFile != nullptr ? mDataFile->fTable(cWaveCostTable) : nullptr;
    return table != nullptr ? static_cast<Ekr::u32>(std::max(table->fReadInt(index, cWaveCostColumn), 0)) : 0u;
}

void tHeroConfigInfo::fRefreshRow() noexcept
{
    const Ekr::lip::tDataTable* const table = tHeroTable::fInstance().fTable();
    const Ekr::s32 row = table != nullptr && !mHeroKey.fEmpty() ? table->fRowIndex(mHeroKey) : -1;
    if (row >= 0)
    {
        mRow = row;
    }
}

void tHeroConfigInfo::fTakeStoredKey(const Ekr::tStringPtr& key)
{
    if (key.fView() == mHeroKey.fView())
    {
        return;
    }
    const Ekr::lip::tDataTable* const table = tHeroTable::fInstance().fTable();
    const Ekr::s32 row = table != nullptr ? table->fRowIndex(key) : -1;
    if (row >= 0)
    {
        fSetRow(row, key);
    }
}

void tHeroConfigInfo::fCollectResources(Ekr::u32 kind,
                                        const std::function<void(const Ekr::tFilePathPtr&)>& add) const
{
    if (mRow < 0 || kind >= cResourceKinds)
    {
        return;
    }
    const Ekr::tFilePathPtr path =
        tHeroTable::fInstance().fPathCell(kind == 0 ? tHeroTable::cHeroTable : tHeroTable::cEkrml, mRow);
    if (!path.fEmpty())
    {
        add(path);
    }
}
} // namespace Gav
