#pragma once

// Progress kept against the rows of a data-table file: per table name, per row key, a small
// record whose meaning belongs to the screen that uses it (hero rewards, weekly war missions).
// Bound to a loaded table file, the progress forgets tables and rows the file no longer has
// each time it has been read or written, so it never grows with content that is gone.

#include "game/uidata/ProfileArchive.hpp"

#include <array>

namespace Ekr::lip
{
struct tDataTableFile;
}

namespace Gav
{
struct tTableProgressValue
{
    Ekr::u32 mValue = 0xFFFFFFFFu;
    std::array<Ekr::u8, 4> mBytes{};
};

// Kept against a level's row, an item is the level's stored result for one player: mStateA is a
// spare byte, mStateB the goal bits (bit n: goal n complete), mCount the rank progress, and
// mValues the results per difficulty name ("CASUAL" to "GENERAL"), each a high score (-1: none)
// and the progress of the four medal categories (0 none to 4 platinum).
struct tTableProgressItem
{
    static constexpr Ekr::u32 cDifficultyCount = 5;
    static constexpr Ekr::u32 cMedalCategoryCount = 4;
    static constexpr Ekr::u32 cMedalOverall = 3;
    static constexpr Ekr::u32 cMedalPlatinum = 4;

    // The stored name of a difficulty below cDifficultyCount.
    static const Ekr::tStringPtr& fDifficultyName(Ekr::u32 difficulty);

    // Keeps the larger of the stored and the given score (a stored -1 always gives way) and
    // returns the stored one; 0 and nothing kept for a difficulty past the last or a score of
    // 4294967295.
    Ekr::u32 fSetHighScore(Ekr::u32 difficulty, Ekr::u32 score);
    // -1 for a difficulty past the last or without a result.
    Ekr::s32 fGetHighScore(Ekr::u32 difficulty) const;
    // Raises a category's medal to the given one; out-of-range arguments change nothing.
    void fRaiseMedalProgress(Ekr::u32 difficulty, Ekr::u32 category, Ekr::u32 medal);
    // 5 for a difficulty or category past the last, 0 without a result.
    Ekr::u32 fMedalProgress(Ekr::u32 difficulty, Ekr::u32 category) const;
    bool fIsCompleteOn(Ekr::u32 difficulty) const { return fMedalProgress(difficulty, cMedalOverall) != 0; }
    // Bits above 7 are ignored (writing) and answered false (reading).
    void fSetGoalComplete(Ekr::u32 bit, bool on) noexcept;
    bool fIsGoalComplete(Ekr::u32 bit) const noexcept { return bit < 8 && (mStateB & (1u << bit)) != 0; }

    Ekr::u8 mStateA = 0;
    Ekr::u8 mStateB = 0;
    tTextMap<tTableProgressValue> mValues;
    Ekr::u16 mCount = 0;

    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        archive.fU8(mStateA);
        archive.fU8(mStateB);
        fArchiveMap(archive, mValues,
                    [&](const Ekr::tStringPtr&, tTableProgressValue& value)
                    {
                        archive.fU32(value.mValue);
                        archive.fBytes(value.mBytes.data(), 4);
                    });
        archive.fU16(mCount);
    }
};

class tTableProgress
{
public:
    using tRows = tTextMap<tTableProgressItem>;

    explicit tTableProgress(const Ekr::lip::tDataTableFile* table = nullptr) noexcept : mTable(table) {}

    // The file the progress follows; null keeps every entry.
    void fBind(const Ekr::lip::tDataTableFile* table) noexcept { mTable = table; }
    const Ekr::lip::tDataTableFile* fBoundTable() const noexcept { return mTable; }
    tTextMap<tRows>& fTables() noexcept { return mTables; }
    const tTextMap<tRows>& fTables() const noexcept { return mTables; }

    // Drops the tables and rows the bound file lacks.
    void fPrune();

    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        fArchiveMap(archive, mTables,
                    [&](const Ekr::tStringPtr&, tRows& rows)
                    {
                        fArchiveMap(archive, rows,
                                    [&](const Ekr::tStringPtr&, tTableProgressItem& item)
                                    { item.fArchive(archive); });
                    });
        fPrune();
    }

private:
    const Ekr::lip::tDataTableFile* mTable;
    tTextMap<tRows> mTables;
};
} // namespace Gav
