#include "game/app/menus/tEndGameMenu.hpp"
#include "game/app/menus/tEndGameServices.hpp"

#include "game/level/data/tLevelLoadInfo.hpp"

#include <gtest/gtest.h>

#include <string>

namespace Gav
{
namespace
{
// The game as the menu sees it: a level of the given mode, a session that leaves or not, and
// the moves the menu asked for, in order.
class tGameForTheMenu final : public tEndGameServices
{
public:
    explicit tGameForTheMenu(Ekr::u8 flags, bool sessionLeaves) : mSessionLeaves(sessionLeaves)
    {
        mRecord.mGameMode.mState = tGameMode::cStateNormal;
        mRecord.mGameMode.mFlags = flags;
    }
    const tLevelLoadInfo* fCurrentLevel() const override { return &mRecord; }
    void fRequestLevelExit() override { mMoves += "exit "; }
    bool fLeaveSessionToFrontEnd() override
    {
        mMoves += "session ";
        return mSessionLeaves;
    }
    void fLoadFrontEnd() override { mMoves += "front-end "; }
    bool fHasNextLevel() const override { return mHasNextLevel; }
    void fPlayNextLevel() override { mMoves += "next "; }
    void fLoadNextCampaignLevel() override { mMoves += "campaign "; }

    tLevelLoadInfo mRecord;
    bool mHasNextLevel = true;
    bool mSessionLeaves;
    std::string mMoves;
};

// "ExitGame" tells the level first; a co-op, versus or online match whose session leaves for the
// front end needs no front-end request of its own, any other match makes one.
TEST(tEndGameServices, ExitLeavesThroughTheSessionOrTheFrontEnd)
{
    struct tCase
    {
        Ekr::u8 mFlags;
        bool mSessionLeaves;
        const char* mMoves;
    };
    const tCase cases[] = {
        {0, true, "exit front-end "},
        {tGameMode::cCoOp, true, "exit session "},
        {tGameMode::cVersus, false, "exit session front-end "},
        {tGameMode::cNetworked, true, "exit session "},
    };
    for (const tCase& c : cases)
    {
        tGameForTheMenu game(c.mFlags, c.mSessionLeaves);
        const tEndGameServices::tScoped scope(game);
        tEndGameMenu menu;
        EXPECT_EQ(menu.fExitGame(), 0);
        EXPECT_EQ(game.mMoves, c.mMoves) << "flags " << int(c.mFlags);
    }
}
// "Next level" is offered ("HasNextLevel") and starts the table's next level only in a single-player
// or co-op match of this machine's own outside the weekly war, and only where the table has a
// next level to play: a networked co-op match's next level would start on this machine alone.
TEST(tEndGameServices, NextLevelGoesOnOnlyWhereThereIsOneToPlay)
{
    struct tCase
    {
        Ekr::u8 mFlags;
        const char* mMission;
        bool mHasNextLevel;
        bool mOffered;
    };
    const tCase cases[] = {
        {0, "", true, true},
        {tGameMode::cCoOp, "", true, true},
        {0, "", false, false},
        {tGameMode::cVersus, "", true, false},
        {0, "war_dev_mission", true, false},
        {tGameMode::cCoOp | tGameMode::cNetworked, "", true, false},
    };
    for (const tCase& c : cases)
    {
        tGameForTheMenu game(c.mFlags, false);
        game.mRecord.mMissionId = Ekr::tStringPtr(c.mMission);
        game.mHasNextLevel = c.mHasNextLevel;
        const tEndGameServices::tScoped scope(game);
        tEndGameMenu menu;
        EXPECT_EQ(tEndGameMenu::fOffersNextLevel(), c.mOffered) << int(c.mFlags) << " " << c.mMission;
        menu.fPlayNextLevel();
        EXPECT_EQ(game.mMoves, c.mOffered ? "next " : "") << int(c.mFlags) << " " << c.mMission;
    }
}
} // namespace
} // namespace Gav
