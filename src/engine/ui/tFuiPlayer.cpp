/*
 * Drives one movie in the Flash player: starts it, keeps the rectangle it covers in step with the
 * screen, feeds it input and calls its functions by name. Buttons and keys are first turned into
 * movie key codes through two tables, and the input events then go out through fDispatch; an input
 * without a handle or a mapping ends before that. Mouse positions are measured from the same
 * rectangle that the placement methods maintain, so a wrong rectangle also means wrong mouse
 * input. tFuiCallDesc gathers arguments in order, and fCallFunction turns them into the player's
 * own argument records.
 */
#include "engine/ui/tFuiPlayer.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/gfx/screen/tAppScreen.hpp"
#include "engine/ui/FuiServices.hpp"
#include "engine/ui/tFuiSystem.hpp"

#include <algorithm>
#include <cmath>

namespace Ekr
{
namespace Flash = Platform::Flash;

namespace
{
// Rounded slightly above 16/9, so a 16:9 buffer never compares as wider than its height times
// this: 1080 gives 1920, and 1920 x 1080 takes the branch with bars above and below, their height
// being zero.
constexpr f32 cWideAspect = 1.7777778f;

struct tKeyMapping
{
    u32 mFrom;
    u32 mTo;
};

// Gamepad button bits (the low 16 are the pad's own) to the key codes movies expect.
constexpr tKeyMapping cGamepadKeyMap[] = {
    {0x0010, 13},    {0x0020, 32},    {0x1000, 65},   {0x2000, 66},  {0x4000, 88},   {0x8000, 89},
    {0x0001, 38},    {0x0002, 40},    {0x0004, 37},   {0x0008, 39},  {0x400000, 39}, {0x800000, 38},
    {0x1000000, 37}, {0x2000000, 40}, {0x0100, 188},  {0x0200, 190}, {0x0040, 219},  {0x0080, 221},
    {0x10000, 222},  {0x20000, 186},  {0x80000, 192},
};

// Keyboard keys to the same codes, so that the keyboard drives a movie as the gamepad does.
constexpr tKeyMapping cKeyboardKeyMap[] = {
    {13, 13},  {32, 32},  {27, 32}, {98, 65},   {102, 66},  {100, 88}, {104, 89},
    {97, 186}, {99, 222}, {37, 37}, {65, 37},   {38, 38},   {87, 38},  {39, 39},
    {68, 39},  {40, 40},  {83, 40}, {103, 188}, {105, 190}, {96, 219}, {101, 221},
};

// Looks for an exact match, not for a set bit: a mask of two buttons such as 0x0030 has no entry
// and gives 0. Callers read 0 as "send nothing", so no table may map an input to 0.
template <std::size_t N>
u32 fMapKey(const tKeyMapping (&map)[N], u32 from) noexcept
{
    for (const tKeyMapping& mapping : map)
    {
        if (mapping.mFrom == from)
        {
            return mapping.mTo;
        }
    }
    return 0;
}
} // namespace

// The initialiser is positional and must follow the member order of tArgument. Each call appends,
// so the order of calls is the order in which the movie receives the arguments:
// fS32(3).fBool(true) passes the number 3, then true.
tFuiCallDesc& tFuiCallDesc::fS32(s32 value)
{
    mArguments.push_back({cS32, value, 0.0f, 0, {}, nullptr, 0});
    return *this;
}

tFuiCallDesc& tFuiCallDesc::fF32(f32 value)
{
    mArguments.push_back({cF32, 0, value, 0, {}, nullptr, 0});
    return *this;
}

tFuiCallDesc& tFuiCallDesc::fU32(u32 value)
{
    mArguments.push_back({cU32, 0, 0.0f, value, {}, nullptr, 0});
    return *this;
}

// A boolean travels in the unsigned slot as 1 or 0; fCallFunction reads it back from there.
tFuiCallDesc& tFuiCallDesc::fBool(bool value)
{
    mArguments.push_back({cBool, 0, 0.0f, value ? 1u : 0u, {}, nullptr, 0});
    return *this;
}

tFuiCallDesc& tFuiCallDesc::fString(const tStringPtr& value)
{
    mArguments.push_back({cStringPtr, 0, 0.0f, 0, value, nullptr, 0});
    return *this;
}

// Only the pointer is kept, so the text must stay alive until fCallFunction has run. The count is
// passed on as given; no terminator is looked for.
tFuiCallDesc& tFuiCallDesc::fWide(const char16_t* text, u32 count)
{
    mArguments.push_back({cWide, 0, 0.0f, 0, {}, text, count});
    return *this;
}

tFuiPlayer::tFuiPlayer(Flash::tPlayer handle, const tResourcePtr& movie) noexcept
    : mHandle(handle), mMovie(movie)
{
}

tFuiPlayer::~tFuiPlayer()
{
    tFuiSystem& system = tFuiSystem::fInstance();
    if (mHandle != Flash::tPlayer::cNone)
    {
        // Never inside a tick or a draw: the player goes at the end of the frame.
        system.fDeferPlayerDestroy(mHandle);
        mHandle = Flash::tPlayer::cNone;
    }
    // The handler was registered under this object's address, so it has to go before the object
    // does. There may be no screen any more, in which case there is nothing to take it from.
    if (Gfx::tAppScreen* const screen = system.fScreen())
    {
        screen->fRemoveResizeHandler(this);
    }
}

bool tFuiPlayer::fInitializeAndPlay()
{
    Flash::fPlayerInitializeAndTick(mHandle);
    Flash::fPlayerPlay(mHandle);
    return true;
}

// The handle is kept: a stopped player can still take input and calls, and its Flash player is
// given up only by the destructor.
void tFuiPlayer::fStop()
{
    if (mHandle != Flash::tPlayer::cNone)
    {
        tFuiSystem::fInstance().fRemoveActivePlayer(this);
    }
}

// Placement ------------------------------------------------------------------------------------------
void tFuiPlayer::fSetDisplaySize(f32 width, f32 height)
{
    // An equal size returns before the Flash player is told anything. Code that moves an edge
    // before calling this must therefore keep the opposite edge in step, or the comparison sees a
    // size the movie never had.
    if (mRect.mRight - mRect.mLeft == width && mRect.mBottom - mRect.mTop == height)
    {
        return;
    }
    mRect.mRight = mRect.mLeft + width;
    mRect.mBottom = mRect.mTop + height;
    if (mHandle != Flash::tPlayer::cNone)
    {
        // The rectangle keeps the fractional size and only the Flash player gets whole pixels: a
        // width of 639.5 is sent as 640.
        Flash::fPlayerSetDisplaySize(mHandle, static_cast<s32>(std::floor(width + 0.5f)),
                                     static_cast<s32>(std::floor(height + 0.5f)));
    }
}

void tFuiPlayer::fSetPosition(f32 x, f32 y)
{
    const f32 width = mRect.mRight - mRect.mLeft;
    const f32 height = mRect.mBottom - mRect.mTop;
    mRect.mLeft = x;
    mRect.mTop = y;
    mRect.mRight = x + width;
    mRect.mBottom = y + height;
}

// Whichever side is too long for 16:9 is cut down and the other kept whole. The edges not assigned
// in a branch rely on a new tRect being zero.
Math::tRect tFuiPlayer::fFitArea(s32 width, s32 height) noexcept
{
    Math::tRect area;
    const f32 wide = static_cast<f32>(height) * cWideAspect;
    if (static_cast<f32>(width) > wide)
    {
        // The size is rounded but the offset truncated, so an odd spare pixel ends up on the
        // right: 1366 x 768 gives a width of 1365 and a left edge of 0.
        const s32 w = static_cast<s32>(wide + 0.5f);
        area.mLeft = static_cast<f32>(static_cast<s32>(static_cast<f32>(width - w) * 0.5f));
        area.mRight = area.mLeft + static_cast<f32>(w);
        area.mBottom = static_cast<f32>(height);
    }
    else
    {
        const s32 h = static_cast<s32>(static_cast<f32>(width) / cWideAspect + 0.5f);
        area.mTop = static_cast<f32>(static_cast<s32>(static_cast<f32>(height - h) * 0.5f));
        area.mRight = static_cast<f32>(width);
        area.mBottom = area.mTop + static_cast<f32>(h);
    }
    return area;
}

// Which half of a split screen the movie has is stored nowhere; it is read from where the old
// rectangle stood. The rectangle must therefore still be the one from the previous layout when
// this runs.
void tFuiPlayer::fOnScreenResize(u32 screenWidth, u32 screenHeight)
{
    const f32 width = static_cast<f32>(screenWidth);
    const f32 height = static_cast<f32>(screenHeight);
    const f32 w0 = mRect.mRight - mRect.mLeft;
    const f32 h0 = mRect.mBottom - mRect.mTop;
    // A rectangle more than twice as wide as high is the upper or lower half of a split screen:
    // the 16:9 area's half, the lower one when it stood below the middle.
    if (mSplitScreenHalf && w0 > 2.0f * h0)
    {
        // The limit lies below half the height so that bars do not confuse the halves: for halves
        // 360 high it is 170, so an upper half pushed down to 152 by a bar still counts as upper,
        // and its partner at 512 as lower.
        const bool lower = mRect.mTop > h0 * 0.5f - 10.0f;
        if (width > height * cWideAspect)
        {
            const s32 m = static_cast<s32>(height * cWideAspect + 0.5f);
            mRect.mLeft = static_cast<f32>(static_cast<s32>((width - static_cast<f32>(m)) * 0.5f));
            mRect.mTop = lower ? static_cast<f32>(static_cast<s32>(height * 0.5f)) : 0.0f;
            fSetDisplaySize(static_cast<f32>(m), static_cast<f32>(static_cast<s32>(height * 0.5f)));
        }
        else
        {
            const s32 m = static_cast<s32>(width / cWideAspect + 0.5f);
            // Integer division gives both halves the same height: an area 721 high makes two
            // halves of 360 and leaves the last row uncovered.
            const s32 half = m / 2;
            mRect.mLeft = 0.0f;
            mRect.mTop = static_cast<f32>(static_cast<s32>((height - static_cast<f32>(m)) * 0.5f) +
                                          (lower ? half : 0));
            fSetDisplaySize(width, static_cast<f32>(half));
        }
        return;
    }
    // A rectangle taller than wide is half of a split screen.
    const f32 factor = w0 > h0 ? 1.0f : 0.5f;
    // The same test across the screen. For halves 960 wide the limit is 470: a left half standing
    // at 320 beside a bar stays left, a right half at 1600 is shifted again. The shift is taken
    // from the whole screen width, not from the 16:9 area.
    const f32 shift = mRect.mLeft > w0 * 0.5f - 10.0f ? width * factor : 0.0f;
    if (width > height * cWideAspect)
    {
        const s32 m = static_cast<s32>(height * cWideAspect + 0.5f);
        // All four edges move with the old size w0 x h0 kept, so that fSetDisplaySize compares
        // against the true old size and tells the Flash player exactly when it changes.
        mRect.mTop = 0.0f;
        mRect.mBottom = h0;
        mRect.mLeft = static_cast<f32>(static_cast<s32>((width - static_cast<f32>(m)) * 0.5f)) + shift;
        mRect.mRight = mRect.mLeft + w0;
        fSetDisplaySize(static_cast<f32>(m) * factor, height);
    }
    else
    {
        const s32 m = static_cast<s32>(width / cWideAspect + 0.5f);
        mRect.mLeft = shift;
        mRect.mRight = shift + w0;
        mRect.mTop = static_cast<f32>(static_cast<s32>((height - static_cast<f32>(m)) * 0.5f));
        mRect.mBottom = mRect.mTop + h0;
        fSetDisplaySize(width * factor, static_cast<f32>(m));
    }
}

// Input ----------------------------------------------------------------------------------------------
u32 tFuiPlayer::fGamepadKeyCode(u32 button) noexcept
{
    return fMapKey(cGamepadKeyMap, button);
}

u32 tFuiPlayer::fKeyboardKeyCode(u32 key) noexcept
{
    return fMapKey(cKeyboardKeyMap, key);
}

// The player's answer is dropped, so callers cannot learn whether the movie used the event. The
// handle is not checked here; each caller has done so.
void tFuiPlayer::fDispatch(const Flash::tEvent& event) const
{
    Flash::tEventResult result;
    Flash::fPlayerDispatchEvent(mHandle, event, &result);
}

void tFuiPlayer::fOnGamepadButton(u32 button, bool pressed)
{
    const u32 code = fGamepadKeyCode(button);
    if (mHandle != Flash::tPlayer::cNone && code != 0)
    {
        fOnKeyEvent(code, pressed ? Flash::cEventKeyDown : Flash::cEventKeyUp);
    }
}

void tFuiPlayer::fOnKeyboardKey(u32 key, bool pressed)
{
    const u32 code = fKeyboardKeyCode(key);
    if (mHandle != Flash::tPlayer::cNone && code != 0)
    {
        fOnKeyEvent(code, pressed ? Flash::cEventKeyDown : Flash::cEventKeyUp);
    }
}

// Takes a code that is already the movie's, with no table lookup. It checks the handle itself
// because it can also be called directly.
void tFuiPlayer::fOnKeyEvent(u32 key, u32 type)
{
    if (mHandle == Flash::tPlayer::cNone)
    {
        return;
    }
    Flash::tEvent event;
    Flash::fMakeEventKey(event, type, key, 0);
    fDispatch(event);
}

void tFuiPlayer::fOnMouseButton(u32 button, bool pressed)
{
    // Indexed by button, then by pressed, so the release event comes first in each row. The check
    // on the button number below keeps the index inside the table.
    static constexpr u32 cTypes[3][2] = {{Flash::cEventLeftUp, Flash::cEventLeftDown},
                                         {Flash::cEventMiddleUp, Flash::cEventMiddleDown},
                                         {Flash::cEventRightUp, Flash::cEventRightDown}};
    if (mHandle == Flash::tPlayer::cNone || button > 2)
    {
        return;
    }
    Flash::tEvent event;
    Flash::fMakeEventMouseButton(event, cTypes[button][pressed ? 1 : 0]);
    fDispatch(event);
}

void tFuiPlayer::fOnMouseMove(f32 x, f32 y)
{
    if (mHandle == Flash::tPlayer::cNone)
    {
        return;
    }
    // NaN goes to the rectangle's first edge.
    const f32 heldX = std::isnan(x) ? mRect.mLeft : std::clamp(x, mRect.mLeft, mRect.mRight);
    // std::clamp would hand a NaN straight back, and converting that to an integer is undefined,
    // hence the separate case. Both ends are included: in a rectangle from 100 to 740, an x of 800
    // is held at 740 and sent as 640, the full width.
    const f32 heldY = std::isnan(y) ? mRect.mTop : std::clamp(y, mRect.mTop, mRect.mBottom);
    Flash::tEvent event;
    Flash::fMakeEventMouseMove(event, static_cast<s32>(heldX - mRect.mLeft),
                               static_cast<s32>(heldY - mRect.mTop));
    fDispatch(event);
}

void tFuiPlayer::fOnMouseWheel(s16 delta)
{
    if (mHandle == Flash::tPlayer::cNone)
    {
        return;
    }
    Flash::tEvent event;
    // Clamped as s32, then narrowed; the result fits s16 by its range. A delta of 300 is sent as
    // 120, one of 60 unchanged.
    Flash::fMakeEventMouseWheel(event, static_cast<s16>(std::clamp<s32>(delta, -120, 120)));
    fDispatch(event);
}

// Values ---------------------------------------------------------------------------------------------
bool tFuiPlayer::fMakeValuePath(std::string_view text, tFuiValuePath& path) const
{
    if (mHandle == Flash::tPlayer::cNone)
    {
        return false;
    }
    const Flash::tValuePath* const root = Flash::fPlayerRootPath(mHandle);
    // A missing root ends the test before fBuild, leaving the caller's path untouched.
    return root != nullptr && path.fBuild(root, text);
}

bool tFuiPlayer::fSetUserData(std::string_view text, void* data) const
{
    tFuiValuePath path;
    return fMakeValuePath(text, path) && path.fSetUserData(data);
}

void* tFuiPlayer::fGetUserData(std::string_view text) const
{
    tFuiValuePath path;
    return fMakeValuePath(text, path) ? path.fGetUserData() : nullptr;
}

// Only the call that allocates reports `made`, so its caller has to build the paths at once; later
// callers are told they exist already.
tFuiValuePath* tFuiPlayer::fValuePaths(bool& made)
{
    made = false;
    if (!mValuePaths)
    {
        mValuePaths.reset(new tFuiValuePath[cValuePathCount]);
        mValuePathCount = cValuePathCount;
        made = true;
    }
    return mValuePaths.get();
}

// Calls ----------------------------------------------------------------------------------------------
bool tFuiPlayer::fCallFunction(const tFuiCallDesc& call)
{
    static tDevVarEnum report("Fui_Errors_FuiCallFunctionFailed", cFuiErrorWarning, fFuiErrorLevels());
    static_cast<void>(report);
    // The records built here only point at text owned by the call description or its caller, which
    // is enough because they are used before this method returns.
    std::vector<Flash::tArgument> arguments(call.mArguments.size());
    for (std::size_t i = 0; i < call.mArguments.size(); ++i)
    {
        const tFuiCallDesc::tArgument& from = call.mArguments[i];
        Flash::tArgument& to = arguments[i];
        switch (from.mKind)
        {
            case tFuiCallDesc::cS32:
            case tFuiCallDesc::cF32:
            case tFuiCallDesc::cU32:
                // The three number kinds all become f64, which holds every s32, u32 and f32
                // exactly, so 4294967295 arrives unrounded.
                to.mType = Flash::cTypeNumber;
                to.mNumber = from.mKind == tFuiCallDesc::cS32   ? static_cast<f64>(from.mS32)
                             : from.mKind == tFuiCallDesc::cF32 ? static_cast<f64>(from.mF32)
                                                                : static_cast<f64>(from.mU32);
                break;
            case tFuiCallDesc::cBool:
                to.mType = Flash::cTypeBoolean;
                to.mNumber = from.mU32 != 0 ? 1.0 : 0.0;
                break;
            case tFuiCallDesc::cStringPtr:
            {
                // A null string is sent as an empty one, so the movie gets a string argument
                // either way.
                const std::string_view text =
                    from.mString.fNull() ? std::string_view("") : from.mString.fView();
                to.mType = Flash::cTypeStringUtf8;
                to.mPointer = text.data();
                to.mLength = static_cast<u32>(text.size());
                break;
            }
            case tFuiCallDesc::cWide:
                to.mType = Flash::cTypeStringUtf16;
                // The pointer is never null, even for an empty or missing text, and a null text
                // forces the length to 0 whatever count was given.
                to.mPointer = from.mWideCount != 0 && from.mWide != nullptr ? from.mWide : u"";
                to.mLength = from.mWide != nullptr ? from.mWideCount : 0;
                break;
        }
    }
    const std::string_view name = call.mName.fNull() ? std::string_view() : call.mName.fView();
    const Flash::tFastName fastName = Flash::fPlayerCreateFastName(
        mHandle, name.data() != nullptr ? name.data() : "", static_cast<s32>(name.size()));
    return Flash::fPlayerCallFunction(mHandle, nullptr, fastName, static_cast<s32>(arguments.size()),
                                      arguments.data()) == Flash::cSuccess;
}
} // namespace Ekr
