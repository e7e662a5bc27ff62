#pragma once

// The stored result of one level for one player: per difficulty a high score and the progress of
// the four medal categories, the set of completed goals (decorations) and a rank-progress number
// kept for script. The level-progress trackers keep one per level and the profile saves them;
// scripts see them as the class "LevelScores". A new record is all zero. Difficulties past
// GENERAL, categories past OVERALL and goal bits past 7 are ignored by writers and answered
// neutrally by readers (-1, 5, false).

#include "game/uidata/ProfileArchive.hpp"

#include <array>

namespace Ekr
{
class tScriptVm;
}

namespace Gav
{
struct tLevelScores
{
    static constexpr Ekr::u32 cDifficultyCount = 5;
    static constexpr Ekr::u32 cMedalCategoryCount = 4;
    static constexpr Ekr::u32 cMedalOverall = 3;
    static constexpr Ekr::u32 cMedalPlatinum = 4;
    static constexpr Ekr::u32 cGoalBitCount = 8;

    // One difficulty's result: the high score (4294967295 for none, read back as -1) and the
    // four medal-progress values by MEDAL.
    struct tResult
    {
        Ekr::u32 mValue = 0xFFFFFFFFu;
        std::array<Ekr::u8, 4> mBytes{};
    };

    // The stored name of a difficulty below cDifficultyCount ("CASUAL" to "GENERAL").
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
    // A difficulty past the last answers medal 5, so it counts as complete.
    bool fIsCompleteOn(Ekr::u32 difficulty) const { return fMedalProgress(difficulty, cMedalOverall) != 0; }
    void fSetGoalComplete(Ekr::u32 bit, bool on) noexcept;
    bool fIsGoalComplete(Ekr::u32 bit) const noexcept
    {
        return bit < cGoalBitCount && (mStateB & (1u << bit)) != 0;
    }
    Ekr::u16 fRankProgress() const noexcept { return mCount; }
    void fSetRankProgress(Ekr::u16 progress) noexcept { mCount = progress; }

    // The script class "LevelScores": an empty record from its constructor, "GetHighScore",
    // "IsGoalComplete", "MedalProgress" and the property "RankProgress".
    static void fExportScriptInterface(Ekr::tScriptVm& vm);

    // A spare byte kept with the record.
    Ekr::u8 mStateA = 0;
    // The goal bits: bit n set, goal n of the level complete.
    Ekr::u8 mStateB = 0;
    // The results by difficulty name, made on a difficulty's first write.
    tTextMap<tResult> mValues;
    // The rank progress.
    Ekr::u16 mCount = 0;

    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        archive.fU8(mStateA);
        archive.fU8(mStateB);
        fArchiveMap(archive, mValues,
                    [&](const Ekr::tStringPtr&, tResult& value)
                    {
                        archive.fU32(value.mValue);
                        archive.fBytes(value.mBytes.data(), 4);
                    });
        archive.fU16(mCount);
    }
};
} // namespace Gav
