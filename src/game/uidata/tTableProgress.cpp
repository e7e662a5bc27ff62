#include "game/uidata/tTableProgress.hpp"

#include "engine/resource/tables/tDataTableFile.hpp"

#include <algorithm>

namespace Gav
{
const Ekr::tStringPtr& tTableProgressItem::fDifficultyName(Ekr::u32 difficulty)
{
    static const Ekr::tStringPtr* const cNames = new Ekr::tStringPtr[cDifficultyCount]{
        Ekr::tStringPtr("CASUAL"), Ekr::tStringPtr("NORMAL"), Ekr::tStringPtr("HARD"),
        Ekr::tStringPtr("ELITE"), Ekr::tStringPtr("GENERAL")};
    return cNames[difficulty < cDifficultyCount ? difficulty : 0];
}

Ekr::u32 tTableProgressItem::fSetHighScore(Ekr::u32 difficulty, Ekr::u32 score)
{
    if (difficulty >= cDifficultyCount || score == 0xFFFFFFFFu)
    {
        return 0;
    }
    tTableProgressValue& result = mValues[fDifficultyName(difficulty)];
    if (result.mValue == 0xFFFFFFFFu || result.mValue < score)
    {
        result.mValue = score;
    }
    return result.mValue;
}

Ekr::s32 tTableProgressItem::fGetHighScore(Ekr::u32 difficulty) const
{
    if (difficulty >= cDifficultyCount)
    {
        return -1;
    }
    const auto found = mValues.find(fDifficultyName(difficulty));
    return found != mValues.end() ? static_cast<Ekr::s32>(found->second.mValue) : -1;
}

void tTableProgressItem::fRaiseMedalProgress(Ekr::u32 difficulty, Ekr::u32 category, Ekr::u32 medal)
{
    if (difficulty >= cDifficultyCount || category >= cMedalCategoryCount || medal > cMedalPlatinum)
    {
        return;
    }
    Ekr::u8& stored = mValues[fDifficultyName(difficulty)].mBytes[category];
    stored = std::max(stored, static_cast<Ekr::u8>(medal));
}

Ekr::u32 tTableProgressItem::fMedalProgress(Ekr::u32 difficulty, Ekr::u32 category) const
{
    if (difficulty >= cDifficultyCount || category >= cMedalCategoryCount)
    {
        return cMedalPlatinum + 1;
    }
    const auto found = mValues.find(fDifficultyName(difficulty));
    return found != mValues.end() ? found->second.mBytes[category] : 0;
}

void tTableProgressItem::fSetGoalComplete(Ekr::u32 bit, bool on) noexcept
{
    if (bit >= 8)
    {
        return;
    }
    const Ekr::u8 mask = static_cast<Ekr::u8>(1u << bit);
    mStateB = static_cast<Ekr::u8>(on ? (mStateB | mask) : (mStateB & ~mask));
}

void tTableProgress::fPrune()
{
    if (mTable == nullptr)
    {
        return;
    }
    for (auto table = mTables.begin(); table != mTables.end();)
    {
        const Ekr::lip::tDataTable* const rows = mTable->fFindTable(table->first);
        if (rows == nullptr)
        {
            table = mTables.erase(table);
            continue;
        }
        for (auto row = table->second.begin(); row != table->second.end();)
        {
            row = rows->fRowIndex(row->first) < 0 ? table->second.erase(row) : std::next(row);
        }
        ++table;
    }
}
} // namespace Gav
