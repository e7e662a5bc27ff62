#include "engine/user/LocalUserFrame.hpp"

#include "engine/base/devvars/tDevMenu.hpp"
#include "engine/base/devvars/tDevVarBase.hpp"
#include "engine/user/tUser.hpp"
#include "platform/steam/SteamClient.hpp"
#include "platform/steam/SteamUser.hpp"
#include "platform/window/Window.hpp"
#include "platform/xinput/XInput.hpp"

#include <gtest/gtest.h>

namespace Ekr
{
namespace
{
// The calls in the application's order, for a number of frames.
void fLocalUserTestFrames(u32 frames)
{
    for (u32 i = 0; i < frames; ++i)
    {
        fCaptureInputFrame(nullptr, 1.0f / 60.0f);
        tUser::fUpdateLocalUsers();
        fUpdateInputDevices(1.0f / 60.0f, true);
        tUser::fTickLocalUserDevMenus(1.0f / 60.0f);
    }
}

// The machine has its one local user; each development guest (Debug_Users_LocalGuests, at most
// three) adds a local user after it, a guest, and the users' start makes them anew.
TEST(LocalUserFrame, DevelopmentGuestsAreLocalUsersAfterTheFirst)
{
    Platform::Steam::Test::fReset();
    Platform::Steam::fInit();
    tDevVarBase* const guests = tDevMenu::fInstance().fFindVariable("Debug_Users_LocalGuests");
    ASSERT_NE(guests, nullptr);
    const struct
    {
        const char* mGuests;
        u32 mUsers;
    } cases[] = {{"0", 1}, {"1", 2}, {"3", 4}, {"9", 4}};
    for (const auto& c : cases)
    {
        guests->fSetItemFromText(0, c.mGuests);
        fStartLocalUsers(nullptr, nullptr, nullptr, "");
        ASSERT_EQ(tUser::fLocalUsers().fCount(), c.mUsers) << c.mGuests;
        for (u32 i = 0; i < c.mUsers; ++i)
        {
            ASSERT_TRUE(tUser::fLocalUsers()[i]) << c.mGuests;
            EXPECT_EQ(tUser::fLocalUsers()[i]->fIsGuest(), i > 0) << c.mGuests << ": user " << i;
        }
        fStopLocalUsers();
    }
    guests->fSetItemFromText(0, "0");
}

// A pad plugged in with A pressed is made by the users' scan, read by the input step, and
// taken by the profile user on the next frame.
TEST(LocalUserFrame, ProfileUserTakesAPadWhoseButtonGoesDown)
{
    Platform::Steam::Test::fReset();
    Platform::Steam::fInit();
    Platform::XInput::Test::fReset();
    fStartLocalUsers(nullptr, nullptr, nullptr, "");
    ASSERT_EQ(tUser::fLocalUsers().fCount(), 1u);
    tUser& user = *tUser::fLocalUsers()[0];
    tUser::fSetProfileUser(&user);

    Platform::XInput::Test::fSetConnected(0, true);
    Platform::XInput::tGamepad raw;
    raw.mButtons = GAMEPAD_BUTTON_A;
    Platform::XInput::Test::fSetGamepad(0, raw);
    fLocalUserTestFrames(1);
    EXPECT_EQ(user.fGamepad(), nullptr);
    ASSERT_NE(tGamepad::fSlot(0), nullptr);
    EXPECT_TRUE(tGamepad::fSlot(0)->fButtonDown(GAMEPAD_BUTTON_A));
    fLocalUserTestFrames(1);
    EXPECT_EQ(user.fGamepad(), tGamepad::fSlot(0));

    // Unplugged: the scan notices at once, and the user lets the pad go at the next frame's
    // update, which looks at the connections before scanning.
    Platform::XInput::Test::fSetConnected(0, false);
    fLocalUserTestFrames(1);
    EXPECT_FALSE(tGamepad::fSlot(0)->fConnected());
    EXPECT_EQ(user.fGamepad(), tGamepad::fSlot(0));
    fLocalUserTestFrames(1);
    EXPECT_EQ(user.fGamepad(), nullptr);

    tUser::fClearProfileUser();
    fStopLocalUsers();
    EXPECT_EQ(tUser::fLocalUsers().fCount(), 0u);
    EXPECT_EQ(tGamepad::fSlot(0), nullptr);
    Platform::XInput::Test::fReset();
    Platform::Steam::Test::fReset();
}
Platform::tLResult fLocalUserTouchProcedure(Platform::tWindow window, u32 message, Platform::tWParam wParam,
                                            Platform::tLParam lParam)
{
    if (message == Platform::cWmTouch)
    {
        tTouchDevice::fOnTouchMessage(window, wParam, lParam);
    }
    return Platform::fDefWindowProc(window, message, wParam, lParam);
}

void fLocalUserTouch(Platform::tWindow window, u32 id, u32 flags)
{
    s32 x = 20, y = 30;
    Platform::fClientToScreen(window, x, y);
    Platform::tTouchInput input{x * 100, y * 100, id, flags};
    Platform::fPostTouchInput(window, &input, 1);
    Platform::tMessage message;
    while (Platform::fPeekMessage(message))
    {
        Platform::fDispatchMessage(message);
    }
    tTouchDevice::fInstance()->fUpdate(1.0f / 60.0f, true);
}

// The local user reads the process's touch device, which hears the window from start-up to
// shutdown; a closed filter level reads the null device.
TEST(LocalUserFrame, TouchComesFromTheWindowWhileUsersExist)
{
    Platform::Steam::Test::fReset();
    Platform::Steam::fInit();
    Platform::tWindowClass windowClass;
    windowClass.mName = "LocalUserTouch";
    windowClass.mProcedure = &fLocalUserTouchProcedure;
    Platform::fRegisterWindowClass(windowClass);
    const Platform::tWindow window = Platform::fCreateWindow("LocalUserTouch", "LocalUserTouch",
                                                             Platform::cWsPopup | Platform::cWsVisible, 0);

    fStartLocalUsers(nullptr, window, nullptr, "");
    ASSERT_EQ(tUser::fLocalUsers().fCount(), 1u);
    tUser& user = *tUser::fLocalUsers()[0];
    EXPECT_EQ(&user.fRawTouch(), tTouchDevice::fInstance().fGetRawPtr());
    fLocalUserTouch(window, 3, Platform::cTouchEventDown | Platform::cTouchEventPrimary);
    EXPECT_EQ(user.fRawTouch().fHeldCount(), 1u);
    EXPECT_EQ(user.fFilteredTouch(0).fHeldCount(), 1u);
    EXPECT_EQ(&user.fFilteredTouch(1), &tTouchDevice::fNull());
    EXPECT_EQ(tTouchDevice::fNull().fHeldCount(), 0u);
    fLocalUserTouch(window, 3, Platform::cTouchEventUp);
    EXPECT_EQ(user.fRawTouch().fHeldCount(), 0u);

    fStopLocalUsers();
    fLocalUserTouch(window, 4, Platform::cTouchEventDown | Platform::cTouchEventPrimary);
    EXPECT_EQ(tTouchDevice::fInstance()->fHeldCount(), 0u);
    Platform::fDestroyWindow(window);
    Platform::fUnregisterWindowClass("LocalUserTouch");
    Platform::Steam::Test::fReset();
}
} // namespace
} // namespace Ekr
