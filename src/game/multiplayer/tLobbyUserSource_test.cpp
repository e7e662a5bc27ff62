/*
 * Checks the user source against real tUser objects: one test follows the reference count through
 * acquire, swap and release, the other runs the sign-in states 0 to 5 through fIsSignedInOnline.
 */
#include "game/multiplayer/tLobbyUserSource.hpp"

#include "engine/user/tUser.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
Ekr::tRefCounterPtr<Ekr::tUser> fUserSignedIn(Ekr::s32 state)
{
    Ekr::tUserInfo info;
    info.mIsLocal = 1;
    info.mSignInState = state;
    return Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(info));
}

// The source holds the manager's current user with one reference of its own, however often it
// is asked, and swaps it for the manager's next user.
TEST(LobbyUserSource, AcquireHoldsTheCurrentUserOnce)
{
    tLobbyUserSource source;
    EXPECT_EQ(source.fAcquire().GetCode(), nimbral::EResult::Failed) << "no user yet";
    EXPECT_FALSE(source.fIsSignedInOnline());

    const Ekr::tRefCounterPtr<Ekr::tUser> first = fUserSignedIn(4);
    const Ekr::tRefCounterPtr<Ekr::tUser> second = fUserSignedIn(1);
    // The test's own pointer already counts, so the later checks compare with this starting number
    // instead of a fixed one.
    const Ekr::s32 alone = first->fRefCount();
    source.fSetUser(first.fGetRawPtr());
    EXPECT_EQ(source.fAcquire().GetCode(), nimbral::EResult::Ok);
    EXPECT_EQ(source.fAcquire().GetCode(), nimbral::EResult::Ok);
    EXPECT_EQ(first->fRefCount(), alone + 1);
    EXPECT_TRUE(source.fIsSignedInOnline());

    source.fSetUser(second.fGetRawPtr());
    EXPECT_EQ(source.fHeldUser(), first.fGetRawPtr()) << "held until asked again";
    EXPECT_EQ(source.fAcquire().GetCode(), nimbral::EResult::Ok);
    EXPECT_EQ(first->fRefCount(), alone);
    EXPECT_EQ(source.fHeldUser(), second.fGetRawPtr());

    EXPECT_EQ(source.fReleaseUser().GetCode(), nimbral::EResult::Ok);
    EXPECT_EQ(source.fHeldUser(), nullptr);
    EXPECT_EQ(second->fRefCount(), alone);
    // The holder is empty and the set user is null, so fAcquire finds them equal and skips the
    // swap; the empty holder alone makes it Failed.
    source.fSetUser(nullptr);
    EXPECT_EQ(source.fAcquire().GetCode(), nimbral::EResult::Failed);
}

TEST(LobbyUserSource, OnlineMeansSignInStateTwoOrFour)
{
    // State 3 lies between the two online ones and 5 above them, so a range test such as "at least
    // 2" would fail here.
    const struct
    {
        Ekr::s32 mState;
        bool mOnline;
    } cases[] = {{0, false}, {1, false}, {2, true}, {3, false}, {4, true}, {5, false}};
    for (const auto& test : cases)
    {
        const Ekr::tRefCounterPtr<Ekr::tUser> user = fUserSignedIn(test.mState);
        tLobbyUserSource source;
        source.fSetUser(user.fGetRawPtr());
        // This has to come first: fIsSignedInOnline looks at the held user, not at the one merely
        // set.
        ASSERT_EQ(source.fAcquire().GetCode(), nimbral::EResult::Ok);
        EXPECT_EQ(source.fIsSignedInOnline(), test.mOnline) << test.mState;
    }
}
} // namespace
} // namespace Gav
