#include "game/controls/tFuiInputRelay.hpp"

#include "engine/input/tGamepad.hpp"
#include "engine/input/tKeyboard.hpp"
#include "engine/input/tMouse.hpp"
#include "engine/ui/tFuiCanvas.hpp"
#include "engine/ui/tFuiSystem.hpp"
#include "game/controls/tGameController.hpp"
#include "game/controls/tGameControllerServices.hpp"
#include "game/flags/GameFlags.hpp"

namespace Gav
{
using namespace Ekr;

namespace
{
constexpr u32 cUI = tGameController::cProfileUI;

// The canvas's movie while it plays (paused movies are out of the system's active list).
tFuiPlayer* fActiveMovie(Gui::tFuiCanvas* canvas) noexcept
{
    tFuiPlayer* const movie = canvas != nullptr ? canvas->fMovie() : nullptr;
    // A movie loaded hidden (the results screen during play, the pause screen while the match
    // runs) takes no input: its buttons would answer clicks nobody can see.
    if (movie == nullptr || movie->mDrawEnabled == 0)
    {
        return nullptr;
    }
    for (const tFuiPlayerPtr& active : tFuiSystem::fInstance().fActivePlayers())
    {
        if (active.fGetRawPtr() == movie)
        {
            return movie;
        }
    }
    return nullptr;
}

f32 fLengthSquared(const Math::tVec2f& v) noexcept
{
    return v.x * v.x + v.y * v.y;
}

// The menu actions that reach the movie's buttons as keys (Return and the arrows, which the
// movie's key map keeps as they are, and Escape, which it hears as its back key, 32): the accept
// presses the focused button, the directions move the focus and the cancel clicks the button
// that is a screen's way back.
struct tMenuKey
{
    u32 mAction;
    u32 mKey;
};
constexpr tMenuKey cMenuKeys[] = {
    {GAME_CONTROLS_MENU_ACCEPT, 13}, {GAME_CONTROLS_MENU_LEFT, 37}, {GAME_CONTROLS_MENU_UP, 38},
    {GAME_CONTROLS_MENU_RIGHT, 39},  {GAME_CONTROLS_MENU_DOWN, 40}, {GAME_CONTROLS_MENU_CANCEL, 27},
};
} // namespace

// The mouse's frame to the movie as events; the Flash layer holds positions inside the movie.
void tFuiInputRelay::fRelayMouse(tFuiPlayer& movie, const tMouse& mouse)
{
    // The move goes first: a press or release seen in the same frame as a move happens where
    // the pointer now is (the movie's buttons take the pointer's last position). The movie also
    // hears where a pointer inside the window is whenever it has not heard of that point, moved
    // or not: a pointer that moved in a frame nobody's mouse reached the movie (before anyone
    // joined, in the frame after the players changed, while another screen held the input) or that
    // rests where it was when the movie came would leave the movie's buttons lit for the old
    // point, and a click there would press nothing.
    const tMouseState& now = mouse.fNewestState();
    const bool moved = now.mDeltaX != 0 || now.mDeltaY != 0;
    const bool unheard =
        mouse.fCursorInside() && (mPointerHeard == 0 || now.mX != mPointerX || now.mY != mPointerY);
    if (moved || unheard)
    {
        movie.fOnMouseMove(static_cast<f32>(now.mX), static_cast<f32>(now.mY));
        mPointerHeard = 1;
        mPointerX = now.mX;
        mPointerY = now.mY;
    }
    for (u32 button = 0; button < MOUSE_BUTTON_COUNT; ++button)
    {
        if (mouse.fButtonDown(button))
        {
            movie.fOnMouseButton(button, true);
        }
        else if (mouse.fButtonUp(button))
        {
            movie.fOnMouseButton(button, false);
        }
    }
    // The wheel's movement this frame (its running total would scroll every frame).
    if (now.mWheelDelta != 0)
    {
        movie.fOnMouseWheel(now.mWheelDelta);
    }
}

void tFuiInputRelay::fBindFunctions()
{
    tFuiPlayer* const movie = mCanvas != nullptr ? mCanvas->fMovie() : nullptr;
    mStickFunction.fBind(movie, "gStickInputFunc");
    mDownFunction.fBind(movie, "fGameController_Down");
    mUpFunction.fBind(movie, "fGameController_Up");
    mPlayerStartFunction.fBind(movie, "OnPlayerInputStart");
    // A movie just loaded knows nothing of the pointer.
    mPointerHeard = 0;
}

void tFuiInputRelay::fUnbindFunctions() noexcept
{
    mStickFunction.fUnbind();
    mDownFunction.fUnbind();
    mUpFunction.fUnbind();
    mPlayerStartFunction.fUnbind();
    mPointerHeard = 0;
}

void tFuiInputRelay::fAddPlayer(tThreadSafeRefCounter& player, tGameController& controller)
{
    for (const tRelayPlayer& entry : mPlayers)
    {
        if (entry.mPlayer.fGetRawPtr() == &player)
        {
            return;
        }
    }
    tUser* const user = controller.fUser();
    if (user == nullptr)
    {
        return;
    }
    tRelayPlayer entry;
    entry.mPlayer = &player;
    entry.mController = &controller;
    if (mActive != 0)
    {
        entry.mLevel = user->fIncInputFilterLevel();
    }
    mPlayers.fPushBack(entry);
}

void tFuiInputRelay::fClearPlayers()
{
    fSetActive(false, false);
    mPlayers.fSetCount(0);
}

tThreadSafeRefCounter* tFuiInputRelay::fPlayer(u32 index) const noexcept
{
    return index < mPlayers.fCount() ? mPlayers[index].mPlayer.fGetRawPtr() : nullptr;
}

s32 tFuiInputRelay::fLevel(u32 index) const noexcept
{
    return index < mPlayers.fCount() ? mPlayers[index].mLevel : 0;
}

void tFuiInputRelay::fSetActive(bool active, bool warning)
{
    if ((mActive != 0) == active)
    {
        return;
    }
    if (active)
    {
        if (mSkipFrames == 0)
        {
            mSkipFrames = 1;
        }
        for (tRelayPlayer& entry : mPlayers)
        {
            tUser* const user = entry.mController->fUser();
            if (entry.mLevel == 0 && user != nullptr)
            {
                entry.mLevel = warning ? user->fIncWarningInputFilterLevel() : user->fIncInputFilterLevel();
            }
        }
    }
    else
    {
        for (tRelayPlayer& entry : mPlayers)
        {
            tUser* const user = entry.mController->fUser();
            if (entry.mLevel != 0 && user != nullptr)
            {
                user->fDecInputFilterLevel(entry.mLevel);
            }
            entry.mLevel = 0;
        }
    }
    mActive = active ? 1 : 0;
}

bool tFuiInputRelay::fAnyPlayerButtonDown(u32 profile, u32 action) const noexcept
{
    for (const tRelayPlayer& entry : mPlayers)
    {
        if (entry.mController->fButtonDown(profile, action, fLevelOf(entry)))
        {
            return true;
        }
    }
    return false;
}

void tFuiInputRelay::fTick(bool withoutPlayers)
{
    if (mSkipFrames > 0)
    {
        --mSkipFrames;
        return;
    }
    if (fActiveMovie(mCanvas) == nullptr)
    {
        return;
    }
    if (withoutPlayers)
    {
        fRelayDefaults();
        return;
    }
    for (const tRelayPlayer& entry : mPlayers)
    {
        fRelayPlayer(entry);
    }
    mPlayerStartFunction.fCallUInt(0);
}

void tFuiInputRelay::fRelayPlayer(const tRelayPlayer& entry)
{
    tGameController& ctl = *entry.mController;
    const s32 level = fLevelOf(entry);
    const s32 index = tGameControllerServices::fGet().fPlayerIndex(ctl.fOwner());
    mPlayerStartFunction.fCallUInt(static_cast<u32>(index));

    for (u32 action = 0; action < tGameController::cActionCount; ++action)
    {
        const f32 code = static_cast<f32>(tGameController::fEventInputCode(static_cast<s32>(action)));
        if (ctl.fButtonDown(cUI, action, level))
        {
            mDownFunction.fCall2(0.0f, code);
        }
        if (ctl.fButtonUp(cUI, action, level))
        {
            mUpFunction.fCall2(0.0f, code);
        }
    }

    tUser* const user = ctl.fUser();
    tFuiPlayer* const movie = fActiveMovie(mCanvas);
    // The pointer before the keys: a pointer the movie hears of for the first time (resting where
    // it was as the screen came) must not take the look of a button a key focused in this frame.
    if (user != nullptr && movie != nullptr)
    {
        fRelayMouse(*movie, user->fFilteredMouse(level));
    }
    if (movie != nullptr)
    {
        const tMouse& mouse = user != nullptr ? user->fFilteredMouse(level) : tMouse::fNull();
        for (const tMenuKey& menuKey : cMenuKeys)
        {
            // An action of a mouse button reaches the movie as the pointer's press and release
            // (above), which a press dragged off its button leaves without a click.
            const s32 button = ctl.fGetMouseBinding(cUI, menuKey.mAction);
            if (button != tGameController::cNoMouseButton &&
                (mouse.fButtonDown(static_cast<u32>(button)) || mouse.fButtonUp(static_cast<u32>(button))))
            {
                continue;
            }
            if (ctl.fButtonDown(cUI, menuKey.mAction, level))
            {
                movie->fOnKeyboardKey(menuKey.mKey, true);
            }
            if (ctl.fButtonUp(cUI, menuKey.mAction, level))
            {
                movie->fOnKeyboardKey(menuKey.mKey, false);
            }
        }
    }

    // The sticks at the level held for the player (the base level reads nothing while the
    // relay holds the input); the releases let the movie see them come to rest.
    const Math::tVec2f move = ctl.fMoveStick(cUI, level);
    const Math::tVec2f aim = ctl.fAimStick(cUI, level);
    if (ctl.fButtonUp(cUI, tGameController::cMoveMinMag, level) ||
        ctl.fButtonUp(cUI, tGameController::cAimMinMag, level) || fLengthSquared(move) > 0.001f ||
        fLengthSquared(aim) > 0.0001f)
    {
        mStickFunction.fCall4(move.x, move.y, aim.x, aim.y);
    }
}

void tFuiInputRelay::fRelayDefaults()
{
    const tGameController& defaults = tGameController::fDefaultGameController();
    const tKeyboard& keyboard = tKeyboard::fInstance();
    tFuiPlayer* const movie = fActiveMovie(mCanvas);
    // The shared mouse, as nobody's player's, before the keys (as fRelayPlayer does).
    if (movie != nullptr)
    {
        fRelayMouse(*movie, tMouse::fInstance());
    }
    // The movie's own key for the action, when it has one.
    const auto fMenuKeyOf = [](u32 action) -> u32
    {
        for (const tMenuKey& menuKey : cMenuKeys)
        {
            if (menuKey.mAction == action)
            {
                return menuKey.mKey;
            }
        }
        return 0;
    };
    for (u32 action = 0; action < tGameController::cActionCount; ++action)
    {
        const f32 code = static_cast<f32>(tGameController::fEventInputCode(static_cast<s32>(action)));
        const u32 pad = static_cast<u32>(defaults.fGetGamepadBinding(cUI, action));
        const s32 key = defaults.fGetKeyboardBinding(cUI, action);
        const u32 menuKey = movie != nullptr ? fMenuKeyOf(action) : 0;
        const auto fDown = [&]
        {
            mDownFunction.fCall2(0.0f, code);
            if (menuKey != 0)
            {
                movie->fOnKeyboardKey(menuKey, true);
            }
        };
        const auto fUp = [&]
        {
            mUpFunction.fCall2(0.0f, code);
            if (menuKey != 0)
            {
                movie->fOnKeyboardKey(menuKey, false);
            }
        };
        if (pad != 0)
        {
            for (const tGamepad* gamepad : tGamepad::fAllGamepads())
            {
                if (gamepad->fButtonDown(pad))
                {
                    fDown();
                }
                if (gamepad->fButtonUp(pad))
                {
                    fUp();
                }
            }
        }
        if (key != tGameController::cNoKey)
        {
            if (keyboard.fButtonDown(static_cast<u32>(key)))
            {
                fDown();
            }
            if (keyboard.fButtonUp(static_cast<u32>(key)))
            {
                fUp();
            }
        }
    }
}
} // namespace Gav
