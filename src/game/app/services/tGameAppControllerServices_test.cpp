#include "game/app/tGameAppServices.hpp"

#include "engine/base/files/FileSystem.hpp"
#include "engine/input/tGamepad.hpp"
#include "engine/user/tUser.hpp"
#include "game/app/tGameApp.hpp"
#include "game/controls/tFakeGameControllerServices_test.hpp"
#include "game/controls/tGameController.hpp"
#include "game/controls/tGameControllerServices.hpp"
#include "game/player/tPlayer.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
// The application answers the controllers while it lives: the first local player is the
// primary one, on keyboard and mouse and following the device it uses; a later player keeps the
// gamepad; players are found in the list; each player's bindings are written to the user
// folder; the mode's notices go to the application, not to what answered before it.
TEST(tGameAppControllerServices, TheApplicationAnswersThePlayersControllers)
{
    {
        // What answered before the application: it records the notices it is given.
        const tFakeGameControllerServices hooks;
        tGameApp app;
        tGameControllerServices& services = tGameControllerServices::fGet();
        ASSERT_FALSE(tGameApp::fUserFolder().fEmpty());
        EXPECT_EQ(services.fUserSettingsFolder(), tGameApp::fUserFolder());
        const Ekr::tFilePathPtr file = Ekr::tFilePathPtr::fConstructPath(
            tGameApp::fUserFolder(), Ekr::tFilePathPtr(tGameController::cBindingsFileName));
        Ekr::FileSystem::fDeleteFile(file);

        const Ekr::tRefCounterPtr<Ekr::tUser> first(new Ekr::tUser(false));
        const Ekr::tRefCounterPtr<Ekr::tUser> second(new Ekr::tUser(false));
        app.fJoinLocalPlayer(first);
        app.fJoinLocalPlayer(second);
        tPlayer* const primary = app.fPlayer(0);
        tPlayer* const other = app.fPlayer(1);
        ASSERT_TRUE(primary != nullptr && other != nullptr);
        EXPECT_TRUE(primary->fGameController().fIsKeyboardMouse());
        EXPECT_TRUE(other->fGameController().fIsUsingGamePad());
        EXPECT_EQ(services.fPlayerIndex(other), 1);
        EXPECT_EQ(services.fPlayerIndex(nullptr), -1);
        EXPECT_TRUE(Ekr::FileSystem::fFileExists(file)) << "the bindings are written back at once";
        Ekr::s32 width = 0;
        Ekr::s32 height = 0;
        EXPECT_FALSE(services.fScreenSize(width, height)) << "no screen yet";

        // The player's tick updates its controller: a gamepad press switches the primary player.
        const Ekr::tRefCounterPtr<Ekr::tGamepad> pad(new Ekr::tGamepad(nullptr, 2));
        pad->fSetConnected(true);
        ASSERT_TRUE(first->fBindGamepad(pad.fGetRawPtr()));
        Ekr::tGamepadState state;
        state.mButtons = Ekr::GAMEPAD_BUTTON_A;
        pad->fPushState(state);
        app.fOnPlayerTick(1.0f / 60.0f);
        EXPECT_TRUE(primary->fGameController().fIsUsingGamePad());
        EXPECT_TRUE(other->fGameController().fIsUsingGamePad());
        EXPECT_EQ(hooks.mRecordedInputConfigChanged, 0u);
        EXPECT_TRUE(hooks.mRecordedMovieCalls.empty());
        first->fBindGamepad(nullptr);
    }
    EXPECT_FALSE(tGameControllerServices::fIsInstalled()) << "the application's services go with it";
    EXPECT_TRUE(tGameControllerServices::fGet().fUserSettingsFolder().fEmpty());
}
} // namespace
} // namespace Gav
