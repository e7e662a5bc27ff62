#include "game/player/view/tPathCameraSkipListener.hpp"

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
} // namespace
} // namespace Gav
