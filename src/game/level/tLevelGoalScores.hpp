#pragma once

// A player's goals of the level being played, as the level's goals read and write them while it
// runs: which of the level's two goals are complete, the rank progress and what each goal is.
// The profile's stored record of the level (tLevelScores) takes them when the level ends; the
// level reaches a player's goals through its host (none for a player without them).

#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/text/tStringPtr.hpp"

#include <string>
#include <vector>

namespace Gav
{
// What one of a level's goals is: the script that sets it up at the level's spawn and its
// function there, how many times it can be awarded, the two argument lists that function gets,
// and the texts and icons the HUD shows for it.
struct tLevelGoalDesc
{
    Ekr::tFilePathPtr mSetupScript;
    Ekr::tStringPtr mSetupFunction;
    Ekr::s32 mAwardCount = 0;
    std::vector<std::string> mArgs[2];
    Ekr::tStringPtr mNameLocId;
    Ekr::tStringPtr mProgressLocId;
    Ekr::tFilePathPtr mCompleteIconPath;
    Ekr::tFilePathPtr mIncompleteIconPath;
};

struct tLevelGoalScores
{
    static constexpr Ekr::s32 cGoalCount = 2;
    static bool fIsGoal(Ekr::s32 goal) noexcept { return goal >= 0 && goal < cGoalCount; }

    bool fGoalComplete(Ekr::s32 goal) const noexcept { return fIsGoal(goal) && mGoalComplete[goal] != 0; }
    void fSetGoalComplete(Ekr::s32 goal) noexcept
    {
        if (fIsGoal(goal))
        {
            mGoalComplete[goal] = 1;
        }
    }

    Ekr::u8 mGoalComplete[cGoalCount] = {0, 0};
    Ekr::u16 mRankProgress = 0;
    tLevelGoalDesc mGoals[cGoalCount];
};
} // namespace Gav
