// The two sticks of a player and the stick actions, from a gamepad or emulated from keyboard and
// mouse: the movement keys are the movement stick, mouse motion the aim stick, the cursor at the
// screen's edge scrolls the strategy camera. Also the cursor in the UI's 1280 x 720 space.

#include "game/controls/tGameController.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/input/tGamepad.hpp"
#include "engine/input/tKeyboard.hpp"
#include "engine/input/tMouse.hpp"
#include "game/profile/tUserProfile.hpp"
#include "game/controls/tGameControllerServices.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Gav
{
using namespace Ekr;
using Math::tVec2f;

namespace
{
// The two divisors of fMouseAsStick, in units of mouse motion per frame. The camera's is twice as
// large, so the same slow motion deflects its stick half as far.
tDevVarFloat gMouseMaxDeltaDefault("Input_GameController_MouseMaxDeltaDefault", 50.0f);
tDevVarFloat gMouseMaxDeltaCamera("Input_GameController_MouseMaxDeltaCamera", 100.0f);
// The gain of the mouse stick is sensitivity x range + floor. The defaults run from 1 at
// sensitivity 0 to 19 at 1, and a sensitivity of 0.5 gives 0.5 x 18 + 1 = 10. The floor keeps the
// mouse working at sensitivity 0.
tDevVarFloat gMouseSensFloor("Input_GameController_MouseSensFloor", 1.0f);
tDevVarFloat gMouseSensRange("Input_GameController_MouseSensRange", 18.0f);

// Compared with squared lengths throughout, so it cuts off sticks shorter than about 0.00035.
constexpr f32 cEpsilon = 1.1920929e-07f;
// Action numbers, also the indices of the bindings. fEmulatedEdge tests 49 to 56 as one range, so
// these must stay contiguous and in this order.
constexpr u32 cMoveLeft = 45;
constexpr u32 cMoveRight = 46;
constexpr u32 cMoveUp = 47;
constexpr u32 cMoveDown = 48;
constexpr u32 cMoveMinMag = 49;
constexpr u32 cMoveMaxMag = 50;
constexpr u32 cAimMinMag = 51;
constexpr u32 cAimMaxMag = 52;
constexpr u32 cAimLeft = 53;
constexpr u32 cAimRight = 54;
constexpr u32 cAimUp = 55;
constexpr u32 cAimDown = 56;

// One size for every controller, zero until fSetScreenSize is called. fEdgeScroll and fUIMousePos
// both have to cope with zero.
s32 gScreenWidth = 0;
s32 gScreenHeight = 0;

// A vector of nearly no length comes back unchanged instead of being divided by zero, so callers
// get either length 1 or practically 0.
tVec2f fNormalised(tVec2f v) noexcept
{
    const f32 length = v.fLength();
    return length > 1e-6f || length < -1e-6f ? tVec2f(v.x / length, v.y / length) : v;
}

// Four keys as a stick, tested in the order up, down, left, right, a later one overwriting.
tVec2f fFourKeys(const tKeyboard& keyboard, const s32 (&keys)[4]) noexcept
{
    tVec2f v(0.0f, 0.0f);
    // Key 0 means unbound and never counts as pressed. A key that went down this frame counts like
    // one that is held.
    const auto pressed = [&](s32 key)
    {
        return key != 0 &&
               (keyboard.fButtonDown(static_cast<u32>(key)) || keyboard.fButtonHeld(static_cast<u32>(key)));
    };
    if (pressed(keys[0]))
    {
        v.y = 1.0f;
    }
    if (pressed(keys[1]))
    {
        v.y = -1.0f;
    }
    if (pressed(keys[2]))
    {
        v.x = -1.0f;
    }
    if (pressed(keys[3]))
    {
        v.x = 1.0f;
    }
    // Scales diagonals back to length 1: up and right give (1, 1), of length 1.414, which becomes
    // (0.707, 0.707).
    const f32 length = v.fLength();
    return length > 1e-6f ? tVec2f(v.x / length, v.y / length) : v;
}

tVec2f fMotion(const tMouseState& state) noexcept
{
    return tVec2f(static_cast<f32>(state.mDeltaX), static_cast<f32>(state.mDeltaY));
}
} // namespace

void tGameController::fSetScreenSize(s32 width, s32 height) noexcept
{
    gScreenWidth = width;
    gScreenHeight = height;
}

// When the services have no size to give, the last known one stays in force.
void tGameController::fRefreshScreenSize()
{
    s32 width = 0;
    s32 height = 0;
    if (tGameControllerServices::fGet().fScreenSize(width, height))
    {
        fSetScreenSize(width, height);
    }
}

tVec2f tGameController::fKeysAsStick(u32 profile, s32 level) const noexcept
{
    const tUser* const user = fUser();
    if (user == nullptr || !fIsKeyboardMouse())
    {
        return tVec2f(0.0f, 0.0f);
    }
    // fFourKeys takes the keys by position, so this order of up, down, left, right must match its
    // tests. fEmulatedEdge uses another order for fMoveKeyEdge.
    const s32 keys[4] = {fGetKeyboardBinding(profile, cMoveUp), fGetKeyboardBinding(profile, cMoveDown),
                         fGetKeyboardBinding(profile, cMoveLeft), fGetKeyboardBinding(profile, cMoveRight)};
    return fFourKeys(user->fFilteredKeyboard(level), keys);
}

tVec2f tGameController::fMouseAsStick(u32 profile, s32 level) const noexcept
{
    const tUser* const user = fUser();
    if (user == nullptr || !fIsKeyboardMouse())
    {
        return tVec2f(0.0f, 0.0f);
    }
    const tVec2f d = fMotion(user->fFilteredMouse(level).fNewestState());
    const f32 maxDelta =
        profile == cProfileCamera ? gMouseMaxDeltaCamera.fValue() : gMouseMaxDeltaDefault.fValue();
    const f32 gain = fGetMouseSensitivity(profile) * gMouseSensRange.fValue() + gMouseSensFloor.fValue();
    // Up to maxDelta the stick grows linearly with the motion; beyond it the motion is divided by
    // its own length, so the result is never longer than the gain. At gain 10 and divisor 50, a
    // motion of 25 gives 5, and motions of 50 and 100 both give 10.
    const f32 scale = std::max(maxDelta, d.fLength());
    // Reached only by a still mouse with a divisor of zero or less, where the division below would
    // yield NaN.
    if (scale <= 0.0f)
    {
        return tVec2f(0.0f, 0.0f);
    }
    // Mouse y grows downwards and stick y upwards, hence the sign.
    return tVec2f(d.x / scale * gain, -d.y / scale * gain);
}

// Adds the push of the screen's edge to the stick passed in and returns whether it did; on false
// the stick is untouched. The push points from the screen's centre to the cursor, so it can take
// any angle and not just the four directions.
bool tGameController::fEdgeScroll(s32 level, tVec2f& stick) const noexcept
{
    const tUser* const user = fUser();
    if (user == nullptr)
    {
        return false;
    }
    const tMouseState& state = user->fFilteredMouse(level).fNewestState();
    const f32 x = static_cast<f32>(state.mX);
    const f32 y = static_cast<f32>(state.mY);
    const f32 w = static_cast<f32>(gScreenWidth);
    const f32 h = static_cast<f32>(gScreenHeight);
    if (x < 0.0f || x > w || y < 0.0f || y > h)
    {
        return false;
    }
    // The band is 5% of the width on all four sides, the top and bottom too: 96 pixels on a 1920 x
    // 1080 screen, so the right band starts at x = 1824 and the bottom one at y = 984.
    const f32 m = 0.05f * w;
    if (!(w - m <= x || h - m <= y || (0.0f < x && x <= m) || (0.0f < y && y <= m)))
    {
        return false;
    }
    tVec2f e(x - w / 2.0f, -(y - h / 2.0f));
    const f32 length = e.fLength();
    // A screen size still at zero with the cursor at (0, 0) passes the tests above and ends here,
    // before the division.
    if (length <= 0.0f)
    {
        return false;
    }
    e = tVec2f(e.x / length, e.y / length);
    const tVec2f sum(stick.x + e.x, stick.y + e.y);
    const f32 sumLength = sum.fLength();
    // Keys and edge together still give length 1. If they cancel out, the zero sum is kept as it
    // is.
    stick = sumLength > 0.0f ? tVec2f(sum.x / sumLength, sum.y / sumLength) : sum;
    return true;
}

tVec2f tGameController::fMoveStick(u32 profile, s32 level) const noexcept
{
    const tUser* const user = fUser();
    if (user == nullptr || fUserProfile() == nullptr)
    {
        return tVec2f(0.0f, 0.0f);
    }
    tVec2f v = fKeysAsStick(profile, level);
    if (profile == cProfileCamera && fIsKeyboardMouse())
    {
        fEdgeScroll(level, v);
    }
    // Keys and edge scrolling come first. Outside keyboard mode both contribute nothing, so v is
    // zero and the gamepad is read below.
    if (v.fLengthSquared() > cEpsilon)
    {
        return v;
    }
    if (fIsUsingGamePad())
    {
        const tGamepad& pad = user->fFilteredGamepad(level);
        return fSouthpaw(profile) ? pad.fRightStick() : pad.fLeftStick();
    }
    return tVec2f(0.0f, 0.0f);
}

// Has to choose its source exactly as fMoveStick does, or direction and magnitude would come from
// different devices. Keys and edge scrolling give 1; the gamepad reports its own magnitude.
f32 tGameController::fMoveStickMagnitude(u32 profile, s32 level) const noexcept
{
    const tUser* const user = fUser();
    if (user == nullptr || fUserProfile() == nullptr)
    {
        return 0.0f;
    }
    tVec2f v = fKeysAsStick(profile, level);
    if (profile == cProfileCamera && fIsKeyboardMouse())
    {
        fEdgeScroll(level, v);
    }
    if (v.fLengthSquared() > cEpsilon)
    {
        return v.fLength();
    }
    if (fIsUsingGamePad())
    {
        const tGamepad& pad = user->fFilteredGamepad(level);
        return fSouthpaw(profile) ? pad.fRightMagnitude() : pad.fLeftMagnitude();
    }
    return 0.0f;
}

bool tGameController::fInversion(const tUserProfile& userProfile, u32 profile) noexcept
{
    return userProfile.fGetSetting(fInversionSetting(profile));
}

tVec2f tGameController::fAimStick(u32 profile, s32 level) const noexcept
{
    const tUser* const user = fUser();
    const tUserProfile* const userProfile = fUserProfile();
    if (user == nullptr || userProfile == nullptr)
    {
        return tVec2f(0.0f, 0.0f);
    }
    const bool inverted = fInversion(*userProfile, profile);
    if (fIsUsingGamePad())
    {
        const tGamepad& pad = user->fFilteredGamepad(level);
        // The aim stick is whichever stick fMoveStick does not take, so southpaw swaps the two.
        tVec2f g = fSouthpaw(profile) ? pad.fLeftStick() : pad.fRightStick();
        if (inverted)
        {
            g.y = -g.y;
        }
        return g;
    }
    tVec2f m = fMouseAsStick(profile, level);
    if (profile == cProfileCamera)
    {
        // For the camera the wheel replaces vertical mouse motion. It is the raw wheel delta,
        // without divisor or gain, while x keeps the scaled motion.
        m.y = static_cast<f32>(user->fFilteredMouse(level).fNewestState().mWheelDelta);
    }
    if (m.fLengthSquared() > cEpsilon)
    {
        // The mouse's own inversion and the user profile's setting cancel each other when both are
        // on.
        return tVec2f(m.x, fGetMouseInverted(profile) != inverted ? -m.y : m.y);
    }
    return tVec2f(0.0f, 0.0f);
}

f32 tGameController::fAimStickMagnitude(u32 profile, s32 level) const noexcept
{
    const tUser* const user = fUser();
    if (user == nullptr || fUserProfile() == nullptr)
    {
        return 0.0f;
    }
    if (fIsUsingGamePad())
    {
        const tGamepad& pad = user->fFilteredGamepad(level);
        return fSouthpaw(profile) ? pad.fLeftMagnitude() : pad.fRightMagnitude();
    }
    tVec2f m = fMouseAsStick(profile, level);
    if (profile == cProfileCamera)
    {
        m.y = static_cast<f32>(user->fFilteredMouse(level).fNewestState().mWheelDelta);
    }
    // Inversion is left out because a change of sign does not alter the length.
    return m.fLength();
}

// Needs no user profile and ignores southpaw: menus take the left stick. In keyboard mode the
// gamepad still answers while no menu key is pressed.
tVec2f tGameController::fMenuStick(s32 level) const noexcept
{
    const tUser* const user = fUser();
    if (user == nullptr)
    {
        return tVec2f(0.0f, 0.0f);
    }
    if (fIsKeyboardMouse())
    {
        const s32 keys[4] = {
            fGetKeyboardBinding(cProfileUI, cMenuUp), fGetKeyboardBinding(cProfileUI, cMenuDown),
            fGetKeyboardBinding(cProfileUI, cMenuLeft), fGetKeyboardBinding(cProfileUI, cMenuRight)};
        const tVec2f v = fFourKeys(user->fFilteredKeyboard(level), keys);
        if (v.fLengthSquared() > 0.0f)
        {
            return v;
        }
    }
    return user->fFilteredGamepad(level).fLeftStick();
}

namespace
{
// The movement keys' edge: a key that went down (or came up) while none of the other three is
// held, and the vector of the keys passing that test.
template <typename tEdge>
f32 fMoveKeyEdge(const tKeyboard& keyboard, const s32 (&keys)[4], tEdge edge) noexcept
{
    // Left, right, up, down, matching the order in which fEmulatedEdge fills keys.
    static constexpr f32 cDirections[4][2] = {{-1.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, -1.0f}};
    tVec2f v(0.0f, 0.0f);
    for (u32 i = 0; i < 4; ++i)
    {
        if (keys[i] == 0 || !edge(keyboard, static_cast<u32>(keys[i])))
        {
            continue;
        }
        // Only a change with the other three keys up counts. Going from left to left and up starts
        // nothing new, and releasing left while up is held ends nothing.
        bool otherHeld = false;
        for (u32 j = 0; j < 4; ++j)
        {
            otherHeld =
                otherHeld || (j != i && keys[j] != 0 && keyboard.fButtonHeld(static_cast<u32>(keys[j])));
        }
        if (!otherHeld)
        {
            v = tVec2f(v.x + cDirections[i][0], v.y + cDirections[i][1]);
        }
    }
    // The result is practically 0 or 1. The thresholds for cMoveMinMag and cMoveMaxMag therefore
    // agree for keys, which have no half deflection.
    return fNormalised(v).fLengthSquared();
}
} // namespace

bool tGameController::fEmulatedButtonDown(u32 profile, u32 action, s32 level) const noexcept
{
    return fEmulatedEdge(profile, action, level, true);
}

bool tGameController::fEmulatedButtonUp(u32 profile, u32 action, s32 level) const noexcept
{
    return fEmulatedEdge(profile, action, level, false);
}

bool tGameController::fEmulatedEdge(u32 profile, u32 action, s32 level, bool down) const noexcept
{
    const tUser* const user = fUser();
    // The four movement directions, 45 to 48, lie below the range and are not emulated here.
    if (user == nullptr || !fIsKeyboardMouse() || action < cMoveMinMag || action > cAimDown)
    {
        return false;
    }
    if (action == cMoveMinMag || action == cMoveMaxMag)
    {
        const s32 keys[4] = {fGetKeyboardBinding(profile, cMoveLeft),
                             fGetKeyboardBinding(profile, cMoveRight), fGetKeyboardBinding(profile, cMoveUp),
                             fGetKeyboardBinding(profile, cMoveDown)};
        const tKeyboard& keyboard = user->fFilteredKeyboard(level);
        const f32 length =
            down
                ? fMoveKeyEdge(keyboard, keys, [](const tKeyboard& k, u32 key) { return k.fButtonDown(key); })
                : fMoveKeyEdge(keyboard, keys, [](const tKeyboard& k, u32 key) { return k.fButtonUp(key); });
        return action == cMoveMinMag ? length > cEpsilon : length > 0.95f;
    }
    const tMouse& mouse = user->fFilteredMouse(level);
    tVec2f now = fMotion(mouse.fNewestState());
    tVec2f before = fMotion(mouse.fPreviousState());
    if (action == cAimMinMag)
    {
        // A start needs a still mouse before; an end a motion with both components before.
        return down ? before.x == 0.0f && before.y == 0.0f && now.fLengthSquared() > cEpsilon
                    : before.x != 0.0f && before.y != 0.0f && now.fLengthSquared() <= cEpsilon;
    }
    // The other ends are the starts seen backwards in time.
    if (!down)
    {
        // For example, a motion of x = 3 followed by 0 becomes 0 followed by 3, which cAimRight
        // below recognises as a start; in real time it is the end.
        std::swap(now, before);
    }
    switch (action)
    {
        case cAimMaxMag:
            // Any motion of a pixel or more normalises to length 1, so this tells a still mouse
            // from a moving one.
            return fNormalised(before).fLengthSquared() < 0.95f && fNormalised(now).fLengthSquared() > 0.95f;
        case cAimLeft:
            return before.x >= 0.0f && now.x < 0.0f;
        case cAimRight:
            return before.x <= 0.0f && now.x > 0.0f;
        // Raw mouse y is negative when moving up, unlike the stick's y from fMouseAsStick.
        case cAimUp:
            return before.y >= 0.0f && now.y < 0.0f;
        default:
            return before.y <= 0.0f && now.y > 0.0f;
    }
}

tVec2f tGameController::fUIMousePos(s32 level) const noexcept
{
    const tUser* const user = fUser();
    if (user == nullptr)
    {
        return tVec2f(0.0f, 0.0f);
    }
    const tMouseState& state = user->fFilteredMouse(level).fNewestState();
    const f32 w = static_cast<f32>(gScreenWidth);
    const f32 h = static_cast<f32>(gScreenHeight);
    f32 x0 = 0.0f;
    f32 x1 = w;
    f32 y0 = 0.0f;
    f32 y1 = h;
    // Fits the largest 16:9 area into the screen, centred. A 1920 x 1200 screen gets bars of 60
    // pixels above and below (y from 60 to 1140); 2560 x 1080 gets bars of 320 at the sides.
    if (w <= h * 1.7777778f)
    {
        y0 = std::trunc((h - w / 1.7777778f) * 0.5f);
        y1 = std::trunc(w / 1.7777778f + y0);
    }
    else
    {
        x0 = std::trunc((w - h * 1.7777778f) * 0.5f);
        x1 = std::trunc(h * 1.7777778f + x0);
    }
    // Covers the time before a screen size is known, when the divisions below would be by zero.
    if (x1 - x0 <= 0.0f || y1 - y0 <= 0.0f)
    {
        return tVec2f(0.0f, 0.0f);
    }
    // Not clamped: a cursor over a bar gives coordinates below 0 or beyond 1280 x 720.
    return tVec2f(1280.0f / (x1 - x0) * (static_cast<f32>(state.mX) - x0),
                  720.0f / (y1 - y0) * (static_cast<f32>(state.mY) - y0));
}

// Raw mouse motion, not scaled to the 1280 x 720 space of fUIMousePos.
tVec2f tGameController::fUIMouseDelta(s32 level) const noexcept
{
    const tUser* const user = fUser();
    return user != nullptr ? fMotion(user->fFilteredMouse(level).fNewestState()) : tVec2f(0.0f, 0.0f);
}

bool tGameController::fUIMouseHeld(u32 button, s32 level) const noexcept
{
    const tUser* const user = fUser();
    return user != nullptr && user->fFilteredMouse(level).fButtonHeld(button);
}

// A click is the release of the button, so a press alone does not count.
bool tGameController::fUIMouseClicked(u32 button, s32 level) const noexcept
{
    const tUser* const user = fUser();
    return user != nullptr && user->fFilteredMouse(level).fButtonUp(button);
}
} // namespace Gav
