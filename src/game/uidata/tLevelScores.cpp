/*
 * Keeps the best score and medals of a level by difficulty and hands them to script. Writers check
 * their arguments and then create the map entry under the difficulty's name, while readers only
 * search, so asking about an unplayed difficulty adds nothing to what is saved. The free functions
 * at the end adapt script's signed integers to the unsigned members.
 */
#include "game/uidata/tLevelScores.hpp"

#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

#include <algorithm>

namespace Gav
{
const Ekr::tStringPtr& tLevelScores::fDifficultyName(Ekr::u32 difficulty)
{
    // The array is never deleted, so the returned references stay valid during static destruction.
    static const Ekr::tStringPtr* const cNames = new Ekr::tStringPtr[cDifficultyCount]{
        Ekr::tStringPtr("CASUAL"), Ekr::tStringPtr("NORMAL"), Ekr::tStringPtr("HARD"),
        Ekr::tStringPtr("ELITE"), Ekr::tStringPtr("GENERAL")};
    return cNames[difficulty < cDifficultyCount ? difficulty : 0];
}

Ekr::u32 tLevelScores::fSetHighScore(Ekr::u32 difficulty, Ekr::u32 score)
{
    if (difficulty >= cDifficultyCount || score == 0xFFFFFFFFu)
    {
        return 0;
    }
    tResult& result = mValues[fDifficultyName(difficulty)];
    // The none mark is the largest u32, so no score compares above it and it needs its own test.
    // After 100, a score of 50 leaves and returns 100.
    if (result.mValue == 0xFFFFFFFFu || result.mValue < score)
    {
        result.mValue = score;
    }
    return result.mValue;
}

Ekr::s32 tLevelScores::fGetHighScore(Ekr::u32 difficulty) const
{
    if (difficulty >= cDifficultyCount)
    {
        return -1;
    }
    const auto found = mValues.find(fDifficultyName(difficulty));
    return found != mValues.end() ? static_cast<Ekr::s32>(found->second.mValue) : -1;
}

void tLevelScores::fRaiseMedalProgress(Ekr::u32 difficulty, Ekr::u32 category, Ekr::u32 medal)
{
    if (difficulty >= cDifficultyCount || category >= cMedalCategoryCount || medal > cMedalPlatinum)
    {
        return;
    }
    // Indexing creates a missing entry with no score, so a difficulty known only by a medal still
    // reads -1 as its high score.
    Ekr::u8& stored = mValues[fDifficultyName(difficulty)].mBytes[category];
    stored = std::max(stored, static_cast<Ekr::u8>(medal));
}

Ekr::u32 tLevelScores::fMedalProgress(Ekr::u32 difficulty, Ekr::u32 category) const
{
    if (difficulty >= cDifficultyCount || category >= cMedalCategoryCount)
    {
        return cMedalPlatinum + 1;
    }
    const auto found = mValues.find(fDifficultyName(difficulty));
    return found != mValues.end() ? found->second.mBytes[category] : 0;
}

void tLevelScores::fSetGoalComplete(Ekr::u32 bit, bool on) noexcept
{
    if (bit >= 8)
    {
        return;
    }
    // Goals 1 and 7 together give 0x82; clearing 7 leaves 0x02.
    const Ekr::u8 mask = static_cast<Ekr::u8>(1u << bit);
    mStateB = static_cast<Ekr::u8>(on ? (mStateB | mask) : (mStateB & ~mask));
}

namespace
{
// Script integers are signed: a negative argument is past every range.
Ekr::s32 fScriptHighScore(tLevelScores& scores, Ekr::s32 difficulty)
{
    // -1 becomes 4294967295, which fails the range test and reads as -1.
    return scores.fGetHighScore(static_cast<Ekr::u32>(difficulty));
}
Ekr::s32 fScriptIsGoalComplete(tLevelScores& scores, Ekr::s32 bit)
{
    return scores.fIsGoalComplete(static_cast<Ekr::u32>(bit)) ? 1 : 0;
}
Ekr::s32 fScriptMedalProgress(tLevelScores& scores, Ekr::s32 difficulty, Ekr::s32 category)
{
    return static_cast<Ekr::s32>(
        scores.fMedalProgress(static_cast<Ekr::u32>(difficulty), static_cast<Ekr::u32>(category)));
}
Ekr::s32 fScriptRankProgress(tLevelScores& scores)
{
    return scores.fRankProgress();
}
void fScriptSetRankProgress(tLevelScores& scores, Ekr::s32 progress)
{
    // Only the low 16 bits are kept: 65537 reads back as 1.
    scores.fSetRankProgress(static_cast<Ekr::u16>(progress));
}
} // namespace

void tLevelScores::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    Ekr::tScriptClass<tLevelScores> binder(vm.fVm());
    binder.fFunc("GetHighScore", &fScriptHighScore)
        .fFunc("IsGoalComplete", &fScriptIsGoalComplete)
        .fFunc("MedalProgress", &fScriptMedalProgress)
        .fProp("RankProgress", &fScriptRankProgress, &fScriptSetRankProgress);
    vm.fRootTable().fBind("LevelScores", binder);
}
} // namespace Gav
