#include "game/uidata/tHeroConfigInfo.hpp"

#include "engine/resource/tables/tDataTableFile.hpp"
#include "game/uidata/tHeroTable.hpp"

#include <algorithm>

namespace Gav
{
namespace
{
const Ekr::lip::tDataTableFile* gExperienceTable = nullptr;

const Ekr::lip::tDataTable* fExperienceSheet(Ekr::s32 index) noexcept
{
    return gExperienceTable != nullptr ? gExperienceTable->fTable(index) : nullptr;
}
} // namespace

void tHeroConfigInfo::fSetExperienceTable(const Ekr::lip::tDataTableFile* file) noexcept
{
    gExperienceTable = file;
}

const Ekr::lip::tDataTableFile* tHeroConfigInfo::fExperienceTable() noexcept
{
    return gExperienceTable;
}

Ekr::u32 tHeroConfigInfo::fLevel() const noexcept
{
    const Ekr::lip::tDataTable* const levels = fExperienceSheet(0);
    if (levels == nullptr || levels->fColCount() == 0)
    {
        return 1;
    }
    // Row i holds the experience from level i + 1 to the next; the last row's leads nowhere.
    Ekr::u32 level = 1;
    Ekr::u64 needed = 0;
    for (Ekr::u32 row = 0; row + 1 < levels->fRowCount(); ++row)
    {
        needed += static_cast<Ekr::u32>(levels->fReadInt(static_cast<Ekr::s32>(row), 0));
        if (mXP < needed)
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

Ekr::u32 tHeroConfigInfo::fAddKillXP(const Ekr::tStringPtr& unitType, Ekr::u32 kills) noexcept
{
    const Ekr::lip::tDataTable* const awards = fExperienceSheet(1);
    const Ekr::s32 row = awards != nullptr && !unitType.fEmpty() ? awards->fRowIndex(unitType) : -1;
    if (row < 0 || awards->fColCount() == 0)
    {
        return fLevel();
    }
    const Ekr::u64 points = static_cast<Ekr::u64>(static_cast<Ekr::u32>(awards->fReadInt(row, 0))) * kills;
    return fAddXP(points > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<Ekr::u32>(points));
}

Ekr::s32 tHeroConfigInfo::fTokenReward(Ekr::u32 level) const noexcept
{
    const Ekr::lip::tDataTable* const levels = fExperienceSheet(0);
    if (level < 2 || levels == nullptr || levels->fColCount() < 2 || level > levels->fRowCount())
    {
        return 0;
    }
    return levels->fReadInt(static_cast<Ekr::s32>(level - 1), 1);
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
