#include "game/app/users/GamepadDispatch.hpp"

#include <gtest/gtest.h>

#include <string>

namespace Gav
{
namespace
{
using Ekr::tGamepad;
using Ekr::tRefCounterPtr;
using Ekr::tUser;

// Local users made for each test and the record of the dispatch's one call.
class GamepadDispatch : public ::testing::Test
{
protected:
    ~GamepadDispatch() override
    {
        tUser::fClearProfileUser();
        tUser::fLocalUserList().fSetCount(0);
    }

    tRefCounterPtr<tUser> fAddUser()
    {
        tRefCounterPtr<tUser> user(new tUser(tUser::fLocalUsers().fCount() != 0));
        tUser::fLocalUserList().fPushBack(user);
        return user;
    }

    static tRefCounterPtr<tGamepad> fPad(bool connected, tUser* owner = nullptr)
    {
        tRefCounterPtr<tGamepad> pad(owner != nullptr ? new tGamepad(owner, 2) : new tGamepad(0, 2));
        pad->fSetConnected(connected);
        return pad;
    }

    // "user:<index in the list>" or "none", one entry per call.
    std::string fDispatch(tGamepad& gamepad)
    {
        std::string calls;
        fDispatchGamepadToUser(
            gamepad,
            [&](tGamepad& pad, tUser& user)
            {
                EXPECT_EQ(&pad, &gamepad);
                for (Ekr::u32 i = 0; i < tUser::fLocalUsers().fCount(); ++i)
                {
                    if (tUser::fLocalUsers()[i].fGetRawPtr() == &user)
                    {
                        calls += "user:" + std::to_string(i) + " ";
                    }
                }
            },
            [&](tGamepad& pad)
            {
                EXPECT_EQ(&pad, &gamepad);
                calls += "none ";
            });
        return calls;
    }
};

TEST_F(GamepadDispatch, BindingAndConnectionDecideFirst)
{
    tRefCounterPtr<tUser> first = fAddUser();
    tRefCounterPtr<tUser> reserved = fAddUser();
    // Disconnected: nobody, even for a gamepad reserved for a user.
    tRefCounterPtr<tGamepad> unplugged = fPad(false, reserved.fGetRawPtr());
    EXPECT_EQ(fDispatch(*unplugged), "none ");

    // Reserved: its user, without any user being asked (the free first user would take it).
    tRefCounterPtr<tGamepad> pad = fPad(true, reserved.fGetRawPtr());
    EXPECT_EQ(fDispatch(*pad), "user:1 ");
    EXPECT_EQ(first->fGamepad(), nullptr);
    EXPECT_EQ(reserved->fGamepad(), nullptr);
}

TEST_F(GamepadDispatch, OnlyUsersWithoutAGamepadAreAsked)
{
    tRefCounterPtr<tUser> holder = fAddUser();
    tRefCounterPtr<tUser> free = fAddUser();
    tRefCounterPtr<tGamepad> held = fPad(true);
    ASSERT_TRUE(holder->fBindGamepad(held.fGetRawPtr()));
    // The holder would take the new gamepad if it were asked; it is not.
    tRefCounterPtr<tGamepad> joining = fPad(true);
    EXPECT_EQ(fDispatch(*joining), "user:1 ");
    EXPECT_EQ(holder->fGamepad(), held.fGetRawPtr());
    EXPECT_EQ(free->fGamepad(), joining.fGetRawPtr());
}

TEST_F(GamepadDispatch, NobodyTakesItOnce)
{
    tRefCounterPtr<tGamepad> pad = fPad(true);
    EXPECT_EQ(fDispatch(*pad), "none ") << "no local users";

    // The profile user holds it: every other user refuses it.
    tRefCounterPtr<tUser> profile = fAddUser();
    fAddUser();
    fAddUser();
    ASSERT_TRUE(profile->fBindGamepad(pad.fGetRawPtr()));
    tUser::fSetProfileUser(profile.fGetRawPtr());
    EXPECT_EQ(fDispatch(*pad), "none ");
    EXPECT_EQ(profile->fGamepad(), pad.fGetRawPtr());
}
} // namespace
} // namespace Gav
