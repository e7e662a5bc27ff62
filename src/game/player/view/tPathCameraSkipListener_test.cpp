#include "game/player/view/tPathCameraSkipListener.hpp"

#include "game/level/tLevelLogicTestVm_test.hpp"
#include "game/player/tPlayer.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
// The cameras of one player share its listener while any holds it; a listener of a player who
// is gone never asks to skip.
TEST(PathCameraSkipListener, OnePlayersCamerasShareOneListener)
{
    const Ekr::u32 before = tPathCameraSkipListener::fCount();
    tPlayerPtr first(new tPlayer());
    const tPlayerPtr second(new tPlayer());
    {
        const tPathCameraSkipListenerPtr a = tPathCameraSkipListener::fFindOrCreate(*first);
        const tPathCameraSkipListenerPtr b = tPathCameraSkipListener::fFindOrCreate(*first);
        const tPathCameraSkipListenerPtr other = tPathCameraSkipListener::fFindOrCreate(*second);
        EXPECT_EQ(a, b);
        EXPECT_NE(a, other);
        EXPECT_EQ(tPathCameraSkipListener::fCount(), before + 2);
        EXPECT_TRUE(tPathCameraSkipListener::fIsSkipAllowed()) << "outside versus play";
        EXPECT_FALSE(a->fSkipRequested()) << "nothing pressed";

        first.fRelease();
        EXPECT_EQ(a->fPlayer(), nullptr);
        EXPECT_FALSE(a->fSkipRequested());
    }
    EXPECT_EQ(tPathCameraSkipListener::fCount(), before) << "gone with their last holder";
}
// In a versus match nobody skips a flight: the level says so, and so does every listener.
class PathCameraSkipListenerInALevel : public tLevelLogicTestVm
{
};

TEST_F(PathCameraSkipListenerInALevel, NobodySkipsInAVersusMatch)
{
    ASSERT_NE(fSpawnLevel("plain", "DevLevel()"), nullptr);
    EXPECT_TRUE(tPathCameraSkipListener::fIsSkipAllowed());
    mMode.fAdd(tGameMode::cVersus);
    tLevelLogic* const versus = fSpawnLevel("versus", "DevLevel()");
    ASSERT_EQ(tLevelLogic::fCurrent(), versus);
    EXPECT_EQ(fEval<Ekr::s32>("versus.IsFlyInSkippable()"), 0);
    EXPECT_FALSE(tPathCameraSkipListener::fIsSkipAllowed());
}
} // namespace
} // namespace Gav
