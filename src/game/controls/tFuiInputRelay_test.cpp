#include "game/controls/tFuiInputRelay.hpp"

#include "engine/input/tGamepad.hpp"
#include "engine/input/tKeyboard.hpp"
#include "engine/input/tMouse.hpp"
#include "engine/ui/tFuiCanvas.hpp"
#include "engine/ui/tFuiDataStore.hpp"
#include "engine/ui/tFuiNativeFunctions.hpp"
#include "engine/ui/tFuiTest_test.hpp"
#include "game/controls/tGameController.hpp"
#include "game/controls/tFakeGameControllerServices_test.hpp"
#include "game/controls/tMenuPlayer_test.hpp"
#include "game/profile/tUserProfile.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::u32;

constexpr u32 cUI = tGameController::cProfileUI;
constexpr u32 cAccept = 0;
constexpr u32 cMoveUp = 47;
constexpr u32 cReturn = 13;

// A menu movie whose four input functions hand their arguments to a native recorder.
constexpr const char* cRelayMovie = R"(
movie tRelayRoot
rate 30
frames 2 loop
function OnPlayerInputStart
  call tRelayTest.fSeen "start" $*
end
function fGameController_Down
  call tRelayTest.fSeen "down" $*
end
function fGameController_Up
  call tRelayTest.fSeen "up" $*
end
function gStickInputFunc
  call tRelayTest.fSeen "stick" $*
end
)";

std::vector<std::string>& fSeen()
{
    static std::vector<std::string> seen;
    return seen;
}

// "start 0", "down 0 256", "stick 0.00 1.00 0.00 0.00".
void fRecord(Ekr::Fui::tFuiFuncParams& params)
{
    std::string line = params.fNextString();
    const bool stick = line == "stick";
    while (params.fHasNext())
    {
        char text[32];
        if (stick)
        {
            Ekr::f32 value = 0.0f;
            params.fNextFloat(value);
            std::snprintf(text, sizeof(text), " %.2f", value);
        }
        else
        {
            u32 value = 0;
            params.fNextInt(value);
            std::snprintf(text, sizeof(text), " %u", value);
        }
        line += text;
    }
    fSeen().push_back(line);
}

// A player whose mouse stands still and whose controller has the keyboard's UI bindings.
struct tRelayPlayer : tMenuPlayer
{
    tRelayPlayer()
    {
        Ekr::tMouseState still;
        mMouse->fPushState(still);
        mMouse->fPushState(still);
        mController.fSetMode(tGameController::cModeKeyboardMouse);
        mController.fSetKeyboardBinding(cUI, cAccept, cReturn);
        mController.fSetKeyboardBinding(cUI, cMoveUp, 'W');
    }
    // The keys held in the previous and in this frame.
    void fKeys(std::initializer_list<u32> before, std::initializer_list<u32> now)
    {
        Ekr::tKeyStates states = {};
        for (const u32 key : before)
        {
            states.mDownBefore[key] = 1;
        }
        for (const u32 key : now)
        {
            states.mDown[key] = 1;
        }
        mKeyboard->fSetState(states);
    }
};

class tFuiInputRelayTest : public Ekr::tFuiTest
{
protected:
    void SetUp() override
    {
        tFuiTest::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        Ekr::tFuiNativeFunctions::fInstance().fInsert("tRelayTest.fSeen", &fRecord);
        fSeen().clear();
        fWriteMovie("gui/flash/relay.swf", cRelayMovie);
        mCanvas.reset(new Ekr::Gui::tFuiCanvas);
        mCanvas->fLoadAndPlayMovie(Ekr::tFilePathPtr("gui/flash/relay.swf"), 1);
        ASSERT_NE(mCanvas->fMovie(), nullptr);
        mRelay.reset(new tFuiInputRelay(mCanvas.get()));
        mRelay->fBindFunctions();
        mFirst = new tRelayPlayer;
        mSecond = new tRelayPlayer;
        // The players' places in the application's list.
        tRelayPlayer* const first = mFirst.fGetRawPtr();
        tRelayPlayer* const second = mSecond.fGetRawPtr();
        mServices.mPlayerIndex = [first, second](const void* owner) {
            return owner == first ? 0 : owner == second ? 1 : -1;
        };
    }
    void TearDown() override
    {
        if (mRelay)
        {
            mRelay->fClearPlayers();
            mRelay->fUnbindFunctions();
        }
        mRelay.reset();
        mCanvas.reset();
        Ekr::tFuiNativeFunctions::fInstance().fRemove("tRelayTest.fSeen");
        tGameController::fForgetDefaultGameController();
        tFuiTest::TearDown();
    }
    // The movie of that text in the canvas, shown at 1280 x 720, the relay bound to it.
    void fLoadMovie(const char* text)
    {
        mRelay->fUnbindFunctions();
        fWriteMovie("gui/flash/buttons.swf", text);
        mCanvas->fLoadAndPlayMovie(Ekr::tFilePathPtr("gui/flash/buttons.swf"), 1);
        ASSERT_NE(mCanvas->fMovie(), nullptr);
        mCanvas->fMovie()->fSetDisplaySize(1280.0f, 720.0f);
        mRelay->fBindFunctions();
    }
    // What the movie heard in one tick.
    std::vector<std::string> fTick(bool withoutPlayers = false)
    {
        fSeen().clear();
        mRelay->fTick(withoutPlayers);
        return fSeen();
    }
    using tLines = std::vector<std::string>;

    std::unique_ptr<Ekr::Gui::tFuiCanvas> mCanvas;
    std::unique_ptr<tFuiInputRelay> mRelay;
    Ekr::tRefCounterPtr<tRelayPlayer> mFirst;
    Ekr::tRefCounterPtr<tRelayPlayer> mSecond;
    // The application's list of players.
    tFakeGameControllerServices mServices;
};

// The press that opened the screen is not relayed; then each listed player's actions follow its
// announcement, in list order, and the first player is announced again at the end.
TEST_F(tFuiInputRelayTest, PlayersAreRelayedInOrderAfterTheOpeningFrame)
{
    mRelay->fAddPlayer(*mFirst, mFirst->mController);
    mRelay->fAddPlayer(*mSecond, mSecond->mController);
    mRelay->fAddPlayer(*mFirst, mFirst->mController);
    EXPECT_EQ(mRelay->fPlayerCount(), 2u) << "a player is listed once";
    EXPECT_EQ(mFirst->fRefCount(), 2) << "the relay holds its players";

    mRelay->fSetActive(true, false);
    mFirst->fKeys({}, {cReturn});
    EXPECT_EQ(fTick(), tLines{}) << "the opening frame";
    mFirst->fKeys({cReturn}, {cReturn});
    EXPECT_EQ(fTick(), (tLines{"start 0", "start 1", "start 0"})) << "held, not down";
    mFirst->fKeys({cReturn}, {});
    mSecond->fKeys({}, {cReturn});
    EXPECT_EQ(fTick(), (tLines{"start 0", "up 0 256", "start 1", "down 0 256", "start 0"}));
    EXPECT_TRUE(mRelay->fAnyPlayerButtonDown(cUI, cAccept));
    EXPECT_FALSE(mSecond->mController.fButtonDown(cUI, cAccept)) << "gameplay at the base level sees nothing";

    // A player missing from the application's list is announced as -1, an unsigned number.
    mServices.mPlayerIndex = [](const void*) { return -1; };
    mFirst->fKeys({}, {});
    mSecond->fKeys({}, {});
    EXPECT_EQ(fTick(), (tLines{"start 4294967295", "start 4294967295", "start 0"}));

    // The movie paused: nothing is relayed.
    Ekr::tFuiSystem::fInstance().fSetMoviePaused(mCanvas->fMovie(), true);
    mSecond->fKeys({}, {cReturn});
    EXPECT_EQ(fTick(), tLines{});
    Ekr::tFuiSystem::fInstance().fSetMoviePaused(mCanvas->fMovie(), false);
    // Nor to a movie loaded hidden.
    mCanvas->fMovie()->mDrawEnabled = 0;
    EXPECT_EQ(fTick(), tLines{});
    mCanvas->fMovie()->mDrawEnabled = 1;

    mRelay->fClearPlayers();
    EXPECT_EQ(mFirst->fRefCount(), 1);
    EXPECT_EQ(mRelay->fPlayer(0), nullptr);
    EXPECT_FALSE(mRelay->fActive());
}

// Activation holds a level of each user (the warning level for warning dialogs) and
// deactivation gives it back; a player added while active gets one at once.
TEST_F(tFuiInputRelayTest, ActivationHoldsTheUsersFilterLevels)
{
    mRelay->fAddPlayer(*mFirst, mFirst->mController);
    mRelay->fSetActive(true, true);
    EXPECT_EQ(mRelay->fLevel(0), -1);
    EXPECT_EQ(mFirst->mUser->fWarningInputFilterCount(), 1);
    mRelay->fSetActive(true, true);
    EXPECT_EQ(mFirst->mUser->fWarningInputFilterCount(), 1) << "already active";
    mRelay->fSetActive(false, false);
    EXPECT_EQ(mFirst->mUser->fWarningInputFilterCount(), 0);
    EXPECT_EQ(mRelay->fLevel(0), 0);

    mRelay->fSetActive(true, false);
    const Ekr::s32 level = mRelay->fLevel(0);
    EXPECT_GT(level, 0);
    EXPECT_EQ(mFirst->mUser->fInputFilterLevel(), level);
    mRelay->fAddPlayer(*mSecond, mSecond->mController);
    EXPECT_EQ(mSecond->mUser->fInputFilterLevel(), mRelay->fLevel(1));
    EXPECT_GT(mRelay->fLevel(1), 0);
    mRelay->fSetActive(false, false);
    EXPECT_EQ(mFirst->mUser->fInputFilterLevel(), 0);
    EXPECT_EQ(mSecond->mUser->fInputFilterLevel(), 0);
}

// A stick held pushed is reported every frame, and once more as it comes to rest.
TEST_F(tFuiInputRelayTest, SticksAreReportedUntilTheyRest)
{
    mRelay->fAddPlayer(*mFirst, mFirst->mController);
    mRelay->fSetActive(true, false);
    fTick();
    // The key is MOVE_UP (code 303) and, alone, starts MOVE_MINMAG and MOVE_MAXMAG (305, 306).
    mFirst->fKeys({}, {'W'});
    EXPECT_EQ(fTick(), (tLines{"start 0", "down 0 303", "down 0 305", "down 0 306",
                               "stick 0.00 1.00 0.00 0.00", "start 0"}));
    mFirst->fKeys({'W'}, {'W'});
    EXPECT_EQ(fTick(), (tLines{"start 0", "stick 0.00 1.00 0.00 0.00", "start 0"}));
    mFirst->fKeys({'W'}, {});
    EXPECT_EQ(fTick(), (tLines{"start 0", "up 0 303", "up 0 305", "up 0 306", "stick 0.00 0.00 0.00 0.00",
                               "start 0"}));
    mFirst->fKeys({}, {});
    EXPECT_EQ(fTick(), (tLines{"start 0", "start 0"}));

    // The mouse goes to the movie as events.
    Ekr::tMouseState state;
    state.mX = 10;
    state.mY = 20;
    state.mDeltaX = 10;
    state.mFlags = Ekr::tMouseState::cLeft;
    mFirst->mMouse->fPushState(state);
    Platform::Flash::Test::fClearCalls();
    fTick();
    const std::vector<std::string> calls = fCallsOf(Ekr::tFuiPlayerPtr(mCanvas->fMovie()));
    std::vector<std::string> events;
    for (const std::string& call : calls)
    {
        if (call.rfind("Event ", 0) == 0)
        {
            events.push_back(call.substr(0, call.find(' ', 6)));
        }
    }
    // The move first, so that the press lands where the pointer now is.
    EXPECT_EQ(events, (std::vector<std::string>{"Event " + std::to_string(Platform::Flash::cEventMouseMove),
                                                "Event " + std::to_string(Platform::Flash::cEventLeftDown)}))
        << "the move and the left button's press";
}

// Before any player exists, the default bindings are relayed from the shared keyboard; with no
// defaults loaded there are none, and without a movie nothing is relayed.
TEST_F(tFuiInputRelayTest, WithoutPlayersTheDefaultBindingsAreRelayed)
{
    Ekr::tKeyboard& keyboard = Ekr::tKeyboard::fInstance();
    const Ekr::tKeyStates saved = keyboard.fTables();
    Ekr::tKeyStates states = {};
    states.mDown[cReturn] = 1;
    keyboard.fSetState(states);
    EXPECT_EQ(fTick(true), tLines{}) << "no defaults loaded";
    tGameController::fLoadDefaultGameController().fSetKeyboardBinding(cUI, cAccept, cReturn);
    EXPECT_EQ(fTick(true), tLines{"down 0 256"});
    mRelay->fSetActive(true, false);
    EXPECT_EQ(fTick(true), tLines{}) << "the opening frame";
    tFuiInputRelay unbound;
    fSeen().clear();
    unbound.fTick(true);
    EXPECT_EQ(fSeen(), tLines{}) << "no canvas";

    // A closed screen's relay keeps no movie and calls nothing.
    fTick(true);
    const Ekr::s32 held = mCanvas->fMovie()->fRefCount();
    mRelay->fUnbindFunctions();
    EXPECT_EQ(mCanvas->fMovie()->fRefCount(), held - 4) << "the four calls let the movie go";
    EXPECT_EQ(fTick(true), tLines{});
    keyboard.fSetState(saved);
}

// A results screen's two buttons on the 1280 x 720 stage, each telling the recorder it was
// pressed.
constexpr const char* cButtonsMovie = R"(
movie tRelayRoot
rate 30
frames 2 loop
stage 1280 720
button retry x=100 y=100 w=200 h=100 up=#202020 do
  call tRelayTest.fSeen "retry"
end
button leave x=700 y=100 w=200 h=100 up=#202020 do
  call tRelayTest.fSeen "leave"
end
function OnPlayerInputStart
end
function fGameController_Down
end
function fGameController_Up
end
function gStickInputFunc
end
)";

// The menus' accept presses the movie's focused button (the first, until a direction or the
// pointer moves the focus) and their directions move the focus, through a listed player's
// bindings (A and D here); with nobody listed, through the default bindings on the shared
// keyboard (Return and the right arrow) and on every gamepad (A and the d-pad), and the shared
// mouse's click presses the button under the pointer.
TEST_F(tFuiInputRelayTest, TheAcceptAndTheDirectionsPressAndMoveTheMoviesButtons)
{
    constexpr u32 cRightArrow = 39;
    fLoadMovie(cButtonsMovie);
    ASSERT_FALSE(HasFatalFailure());

    mFirst->mController.fSetKeyboardBinding(cUI, cAccept, 'A');
    mFirst->mController.fSetKeyboardBinding(cUI, tGameController::cMenuRight, 'D');
    mRelay->fAddPlayer(*mFirst, mFirst->mController);
    const auto fTap = [this](u32 key)
    {
        tLines seen;
        mFirst->fKeys({}, {key});
        for (const std::string& line : fTick())
        {
            seen.push_back(line);
        }
        mFirst->fKeys({key}, {});
        for (const std::string& line : fTick())
        {
            seen.push_back(line);
        }
        return seen;
    };
    EXPECT_EQ(fTap('A'), tLines{"retry"}) << "the first button, pressed on the release";
    EXPECT_EQ(fTap('D'), tLines{});
    EXPECT_EQ(fTap(cReturn), tLines{}) << "Return is no accept of this player's";
    EXPECT_EQ(fTap('A'), tLines{"leave"});
    // Each direction as its own: left and up move back, down and right on.
    mFirst->mController.fSetKeyboardBinding(cUI, tGameController::cMenuLeft, 'J');
    mFirst->mController.fSetKeyboardBinding(cUI, tGameController::cMenuUp, 'I');
    mFirst->mController.fSetKeyboardBinding(cUI, tGameController::cMenuDown, 'K');
    const std::pair<u32, const char*> directions[] = {
        {'J', "retry"}, {'K', "leave"}, {'I', "retry"}, {'D', "leave"}};
    for (const auto& [key, pressed] : directions)
    {
        EXPECT_EQ(fTap(key), tLines{}) << char(key);
        EXPECT_EQ(fTap('A'), tLines{pressed}) << "after " << char(key);
    }

    // The left button as this player's accept too: a press on "retry" dragged off it and let go
    // there presses nothing, as a pointer's press does not; one let go on it presses it once.
    mFirst->mController.fSetMouseBinding(cUI, cAccept, 0);
    mFirst->fKeys({}, {});
    const auto fMouse = [this](Ekr::s16 x, Ekr::s16 y, bool down)
    {
        Ekr::tMouseState state;
        state.mX = x;
        state.mY = y;
        state.mDeltaX = static_cast<Ekr::s16>(x - mFirst->mMouse->fNewestState().mX);
        state.mDeltaY = static_cast<Ekr::s16>(y - mFirst->mMouse->fNewestState().mY);
        state.mFlags = down ? Ekr::tMouseState::cLeft : 0;
        mFirst->mMouse->fPushState(state);
        return fTick();
    };
    EXPECT_EQ(fMouse(200, 150, false), tLines{});
    EXPECT_EQ(fMouse(200, 150, true), tLines{});
    EXPECT_EQ(fMouse(600, 150, true), tLines{});
    EXPECT_EQ(fMouse(600, 150, false), tLines{}) << "let go off the button";
    EXPECT_EQ(fMouse(200, 150, false), tLines{});
    EXPECT_EQ(fMouse(200, 150, true), tLines{});
    EXPECT_EQ(fMouse(200, 150, false), tLines{"retry"});
    mRelay->fClearPlayers();

    Ekr::tKeyboard& keyboard = Ekr::tKeyboard::fInstance();
    const Ekr::tKeyStates saved = keyboard.fTables();
    tGameController& defaults = tGameController::fLoadDefaultGameController();
    defaults.fSetKeyboardBinding(cUI, cAccept, cReturn);
    defaults.fSetKeyboardBinding(cUI, tGameController::cMenuRight, cRightArrow);
    const auto fTapShared = [&](u32 key)
    {
        tLines seen;
        Ekr::tKeyStates states = {};
        states.mDown[key] = 1;
        keyboard.fSetState(states);
        seen = fTick(true);
        states = {};
        states.mDownBefore[key] = 1;
        keyboard.fSetState(states);
        for (const std::string& line : fTick(true))
        {
            seen.push_back(line);
        }
        return seen;
    };
    // The focus stays with the movie: on "leave", and past it there is none.
    EXPECT_EQ(fTapShared(cRightArrow), tLines{});
    EXPECT_EQ(fTapShared(cReturn), tLines{"leave"});
    keyboard.fSetState({});

    // The shared mouse on "retry" (its middle, 200, 150), pressed and let go.
    Ekr::tMouse& mouse = Ekr::tMouse::fInstance();
    Ekr::tMouseState state;
    state.mX = 200;
    state.mY = 150;
    state.mDeltaX = 5;
    mouse.fPushState(state);
    EXPECT_EQ(fTick(true), tLines{});
    state.mDeltaX = 0;
    state.mFlags = Ekr::tMouseState::cLeft;
    mouse.fPushState(state);
    EXPECT_EQ(fTick(true), tLines{});
    state.mFlags = 0;
    mouse.fPushState(state);
    EXPECT_EQ(fTick(true), tLines{"retry"});
    mouse.fPushState(Ekr::tMouseState{});
    mouse.fPushState(Ekr::tMouseState{});
    keyboard.fSetState(saved);

    // A gamepad's, by the default bindings too: its d-pad left moves the focus from "retry"
    // (the button last under the pointer) to nothing before it, right to "leave", and A presses.
    constexpr u32 cPadA = 0x1000;
    defaults.fSetGamepadBinding(cUI, cAccept, static_cast<Ekr::s32>(cPadA));
    defaults.fSetGamepadBinding(cUI, tGameController::cMenuLeft, Ekr::GAMEPAD_BUTTON_DPAD_LEFT);
    defaults.fSetGamepadBinding(cUI, tGameController::cMenuRight, Ekr::GAMEPAD_BUTTON_DPAD_RIGHT);
    Ekr::tRefCounterPtr<Ekr::tGamepad> pad(new Ekr::tGamepad(nullptr, 2));
    pad->fSetConnected(true);
    const auto fTapPad = [&](u32 button)
    {
        Ekr::tGamepadState held;
        held.mButtons = button;
        pad->fPushState(held);
        tLines seen = fTick(true);
        pad->fPushState(Ekr::tGamepadState{});
        for (const std::string& line : fTick(true))
        {
            seen.push_back(line);
        }
        return seen;
    };
    EXPECT_EQ(fTapPad(Ekr::GAMEPAD_BUTTON_DPAD_LEFT), tLines{});
    EXPECT_EQ(fTapPad(Ekr::GAMEPAD_BUTTON_DPAD_RIGHT), tLines{});
    EXPECT_EQ(fTapPad(cPadA), tLines{"leave"});
}

// The movie hears where the pointer is, not only where it moves to: a pointer resting on a button
// when the relay starts (the movie knew nothing of it) or that moved in a frame the relay skipped
// (the one after it was activated) is there for a click without a move, also for a movie loaded
// in the first one's place; a listed player whose mouse has no pointer in the window (a gamepad's
// player) takes nothing of the other's point.
TEST_F(tFuiInputRelayTest, AClickWithoutAMoveFindsTheButtonUnderTheRestingPointer)
{
    const auto fLoadButtons = [this] { fLoadMovie(cButtonsMovie); };
    fLoadButtons();
    // The first player's mouse, inside the window at the point, the button held or not; its
    // movement from its last state.
    const auto fAt = [this](Ekr::s16 x, Ekr::s16 y, bool down)
    {
        Ekr::tMouseState state;
        state.mX = x;
        state.mY = y;
        state.mDeltaX = static_cast<Ekr::s16>(x - mFirst->mMouse->fNewestState().mX);
        state.mDeltaY = static_cast<Ekr::s16>(y - mFirst->mMouse->fNewestState().mY);
        state.mFlags =
            static_cast<Ekr::u16>(Ekr::tMouseState::cInside | (down ? Ekr::tMouseState::cLeft : 0));
        mFirst->mMouse->fPushState(state);
        return fTick();
    };
    const auto fClick = [&](Ekr::s16 x, Ekr::s16 y)
    {
        tLines seen = fAt(x, y, true);
        for (const std::string& line : fAt(x, y, false))
        {
            seen.push_back(line);
        }
        return seen;
    };
    // On "retry" (its middle, 200, 150) before anyone is listed: nothing reaches the movie.
    fAt(200, 150, false);
    EXPECT_EQ(fTick(), tLines{});
    mRelay->fAddPlayer(*mFirst, mFirst->mController);
    mRelay->fSetActive(true, false);
    EXPECT_EQ(fAt(200, 150, false), tLines{}) << "the opening frame";
    EXPECT_EQ(fClick(200, 150), (tLines{"retry"})) << "the pointer resting there since before";

    // Onto "leave" (800, 150) in the frame the relay skips as it opens again.
    mRelay->fSetActive(false, false);
    mRelay->fSetActive(true, false);
    EXPECT_EQ(fAt(800, 150, false), tLines{}) << "the opening frame";
    EXPECT_EQ(fAt(800, 150, false), tLines{});
    EXPECT_EQ(fClick(800, 150), (tLines{"leave"})) << "moved in the skipped frame";

    // A second player whose mouse is nowhere in the window: while the first one's rests, the
    // movie hears no move.
    mRelay->fAddPlayer(*mSecond, mSecond->mController);
    Platform::Flash::Test::fClearCalls();
    fAt(800, 150, false);
    fAt(800, 150, false);
    std::size_t moves = 0;
    for (const std::string& call : fCallsOf(Ekr::tFuiPlayerPtr(mCanvas->fMovie())))
    {
        moves +=
            call.rfind("Event " + std::to_string(Platform::Flash::cEventMouseMove) + " ", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(moves, 0u);
    EXPECT_EQ(fClick(800, 150), (tLines{"leave"}));

    // The same movie loaded again knows nothing of the pointer; it hears it again.
    fLoadButtons();
    EXPECT_EQ(fAt(800, 150, false), tLines{});
    EXPECT_EQ(fClick(800, 150), (tLines{"leave"})) << "a movie loaded under the resting pointer";
}

// A key pressed in the frame in which the movie first hears of a pointer resting in the window
// (the screen has just come, the pointer lies off its buttons) keeps the focus it moved shown: the
// pointer's move shows the look of the button under it and of no other, so it reaches the movie
// before the frame's keys. For a listed player and for the shared keyboard and mouse.
TEST_F(tFuiInputRelayTest, TheRestingPointerReachesTheMovieBeforeTheKeysOfItsFrame)
{
    constexpr u32 cRightArrow = 39;
    fLoadMovie(cButtonsMovie);
    ASSERT_FALSE(HasFatalFailure());
    // Where the movie heard the pointer's move and the right arrow's press in the last tick.
    const auto fOrder = [this]
    {
        const std::vector<std::string> calls = fCallsOf(Ekr::tFuiPlayerPtr(mCanvas->fMovie()));
        std::size_t move = calls.size();
        std::size_t key = calls.size();
        for (std::size_t i = 0; i < calls.size(); ++i)
        {
            const auto fIs = [&](u32 type, const std::string& rest)
            { return calls[i].rfind("Event " + std::to_string(type) + " " + rest, 0) == 0; };
            move = fIs(Platform::Flash::cEventMouseMove, "") && move == calls.size() ? i : move;
            key =
                fIs(Platform::Flash::cEventKeyDown, std::to_string(cRightArrow) + " ") && key == calls.size()
                    ? i
                    : key;
        }
        return std::pair{move, key};
    };
    Ekr::tMouseState resting;
    resting.mX = 600;
    resting.mY = 400;
    resting.mFlags = Ekr::tMouseState::cInside;

    mFirst->mController.fSetKeyboardBinding(cUI, tGameController::cMenuRight, cRightArrow);
    mFirst->mMouse->fPushState(resting);
    mFirst->mMouse->fPushState(resting);
    mRelay->fAddPlayer(*mFirst, mFirst->mController);
    mRelay->fSetActive(true, false);
    fTick();
    Platform::Flash::Test::fClearCalls();
    mFirst->fKeys({}, {cRightArrow});
    fTick();
    const auto [playerMove, playerKey] = fOrder();
    EXPECT_LT(playerMove, playerKey) << "a listed player's";
    mFirst->fKeys({}, {});
    mRelay->fClearPlayers();

    mRelay->fBindFunctions();
    tGameController::fLoadDefaultGameController().fSetKeyboardBinding(cUI, tGameController::cMenuRight,
                                                                      cRightArrow);
    Ekr::tMouse& mouse = Ekr::tMouse::fInstance();
    Ekr::tKeyboard& keyboard = Ekr::tKeyboard::fInstance();
    const Ekr::tKeyStates saved = keyboard.fTables();
    mouse.fPushState(resting);
    mouse.fPushState(resting);
    mRelay->fSetActive(true, false);
    fTick(true);
    Platform::Flash::Test::fClearCalls();
    Ekr::tKeyStates states = {};
    states.mDown[cRightArrow] = 1;
    keyboard.fSetState(states);
    fTick(true);
    const auto [sharedMove, sharedKey] = fOrder();
    EXPECT_LT(sharedMove, sharedKey) << "the shared keyboard's and mouse's";
    keyboard.fSetState(saved);
    mouse.fPushState(Ekr::tMouseState{});
    mouse.fPushState(Ekr::tMouseState{});
}

// The UI's view: the translator's event codes, the controller's binding calls and the profile's
// inversion.
TEST_F(tFuiInputRelayTest, TheUiCallsTheControllerByName)
{
    tGameController::fExportFuiInterface();
    Ekr::tFuiDataStore& store = Ekr::tFuiDataStore::fInstance();
    Ekr::tDataStoreResult result;
    ASSERT_TRUE(store.fExecute("GameControllerTranslator", "EventInputCode", {0}, result));
    EXPECT_EQ(result.mInt, 256);
    ASSERT_TRUE(store.fExecute("GameControllerTranslator", "EventInputCode", {69}, result));
    EXPECT_EQ(result.mInt, 325);

    tGameController& ctl = mFirst->mController;
    const Ekr::tDataStoreObject object = store.fObject(&ctl, tGameController::cDataStoreName);
    const auto call = [&](const char* function, Ekr::Fui::tFuiFuncParams args)
    {
        result = Ekr::tDataStoreResult();
        EXPECT_TRUE(Ekr::tFuiDataStore::fExecute(object, function, args, result)) << function;
        return result;
    };
    EXPECT_EQ(call("GameControlsCount", {}).mInt, 70);
    EXPECT_EQ(call("GetMouseBinding", {7, 0}).mInt, 3);
    EXPECT_EQ(call("SetKeyboardBinding", {6, 69, 32}).mInt, 1);
    EXPECT_EQ(call("SetKeyboardBinding", {7, 0, 32}).mInt, 0);
    EXPECT_EQ(call("GetKeyboardBinding", {6, 69}).mInt, 32);
    EXPECT_EQ(std::u16string(call("GameControlsKeyboardBinding", {6, 69}).mText.fView()), u"Space");
    EXPECT_EQ(std::u16string(call("KeyboardtButtonToAscii", {38}).mText.fView()), u"Up");
    call("SetMouseSensitivity", {2, Ekr::tFuiArgument::fNumber(0.25)});
    EXPECT_FLOAT_EQ(call("GetMouseSensitivity", {2}).mFloat, 0.25f);
    call("SetMouseInverted", {2, 1});
    EXPECT_EQ(call("GetMouseInverted", {2}).mInt, 1);
    EXPECT_EQ(call("IsUsingGamePad", {}).mInt, 0);
    // The engine's gamepad names run "START", "SELECT", "A", ...
    EXPECT_EQ(call("GamepadButtonToIndex", {static_cast<Ekr::s32>(Ekr::GAMEPAD_BUTTON_A)}).mInt, 2);
    EXPECT_EQ(call("GamepadButtonToIndex", {3}).mInt, -1);
    EXPECT_EQ(call("GamepadIndexToButton", {2}).mInt, static_cast<Ekr::s32>(Ekr::GAMEPAD_BUTTON_A));
    EXPECT_EQ(call("GamepadIndexToButton", {28}).mInt, 0);
    EXPECT_EQ(call("CaptureNextKeyPress", {}).mInt, 1);
    EXPECT_TRUE(ctl.fCapturing());
    call("ClearGameControlsBindings", {});
    EXPECT_EQ(ctl.fGetKeyboardBinding(6, 69), 0);

    tUserProfile& profile = mFirst->mProfile;
    profile.fSetSetting(static_cast<tUserProfile::eSetting>(13), true);
    profile.fCommitSettings();
    const Ekr::tDataStoreObject profileObject = store.fObject(&profile, "class Gav::tUserProfile");
    ASSERT_TRUE(Ekr::tFuiDataStore::fExecute(profileObject, "inversion", {7}, result));
    EXPECT_EQ(result.mInt, 1) << "an unknown control profile reads setting 13";
    ASSERT_TRUE(Ekr::tFuiDataStore::fExecute(profileObject, "inversion", {6}, result));
    EXPECT_EQ(result.mInt, 0) << "the menus' profile is never inverted";
    ASSERT_TRUE(Ekr::tFuiDataStore::fExecute(profileObject, "inversion", {0}, result));
    EXPECT_EQ(result.mInt, 0);
}
} // namespace
} // namespace Gav
