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

    tLevelLoadInfo mRecord;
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
} // namespace
} // namespace Gav
