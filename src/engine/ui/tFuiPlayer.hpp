#pragma once

// One loaded Flash movie: its player in the Flash player, whether it is drawn, the movie
// resource it plays, the value paths the UI data store writes its answers through, and the
// rectangle of the back buffer it covers (top, left, bottom, right; left and top are the tile
// origin it is drawn at and the offset taken off mouse positions, width and height its display
// size). It follows the screen's size through a resize handler. A player is counted; when the
// last reference goes, its Flash player lives on until the end of the frame (Flash players are
// destroyed only then, never inside a tick or a draw). Main thread only.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/tRect.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/ui/tFuiValuePath.hpp"
#include "platform/flash/FlashPlayer.hpp"

#include <memory>
#include <string_view>
#include <vector>

namespace Ekr
{
class tFuiPlayer;
using tFuiPlayerPtr = tRefCounterPtr<tFuiPlayer>;

// A one-off call by name: the function and its arguments by kind.
struct tFuiCallDesc
{
    enum eKind : u32
    {
        cS32,
        cF32,
        cU32,
        cBool,
        cStringPtr,
        cWide,
    };
    struct tArgument
    {
        eKind mKind = cS32;
        s32 mS32 = 0;
        f32 mF32 = 0.0f;
        u32 mU32 = 0;
        tStringPtr mString;
        const char16_t* mWide = nullptr;
        u32 mWideCount = 0;
    };
    tStringPtr mName;
    std::vector<tArgument> mArguments;

    tFuiCallDesc& fS32(s32 value);
    tFuiCallDesc& fF32(f32 value);
    tFuiCallDesc& fU32(u32 value);
    tFuiCallDesc& fBool(bool value);
    tFuiCallDesc& fString(const tStringPtr& value);
    tFuiCallDesc& fWide(const char16_t* text, u32 count);
};

class tFuiPlayer : public tRefCounter
{
public:
    // The 26 paths of the data store's answers.
    static constexpr u32 cValuePathCount = 26;

    // Made by the Flash-UI system, which registers the resize handler with its screen.
    tFuiPlayer(Platform::Flash::tPlayer handle, const tResourcePtr& movie) noexcept;
    ~tFuiPlayer() override;
    tFuiPlayer(const tFuiPlayer&) = delete;
    tFuiPlayer& operator=(const tFuiPlayer&) = delete;

    Platform::Flash::tPlayer fHandle() const noexcept { return mHandle; }
    bool fIsLoaded() const noexcept { return mHandle != Platform::Flash::tPlayer::cNone; }
    const tResourcePtr& fMovie() const noexcept { return mMovie; }
    const Math::tRect& fRect() const noexcept { return mRect; }

    // The player is drawn only while this is non-zero (1 at construction).
    u32 mDrawEnabled = 1;

    // Runs the movie's initialisation and first frame, then plays it; true.
    bool fInitializeAndPlay();
    // Takes a player with a handle out of the system's active list.
    void fStop();

    // Placement ------------------------------------------------------------------------------------
    // Nothing when the rectangle has that size already; otherwise right and bottom follow and
    // the player's display size becomes the rounded size.
    void fSetDisplaySize(f32 width, f32 height);
    // Moves the rectangle, its size kept.
    void fSetPosition(f32 x, f32 y);
    // The screen's back buffer became W x H: the 16:9 area is fitted again, a portrait rectangle
    // (half of a split screen) at half the width, shifted by half the screen when it stood on
    // the right; the half of a split screen one above the other (a rectangle more than twice as
    // wide as high, of a movie marked as a split-screen half) at half the area's height, in its
    // lower half when it stood below the middle.
    void fOnScreenResize(u32 width, u32 height);
    // Whether the movie is one player's half of a split screen (a full-screen movie on a very
    // wide screen is as wide, and stays whole).
    void fSetSplitScreenHalf(bool half) noexcept { mSplitScreenHalf = half; }
    // The 16:9 area inside a back buffer, centred with bars on the long sides (top, left,
    // bottom, right).
    static Math::tRect fFitArea(s32 width, s32 height) noexcept;

    // Input ----------------------------------------------------------------------------------------
    void fOnGamepadButton(u32 button, bool pressed);
    void fOnKeyboardKey(u32 key, bool pressed);
    void fOnKeyEvent(u32 key, u32 type);
    // Button 0 is the left, 1 the middle, 2 the right button.
    void fOnMouseButton(u32 button, bool pressed);
    // A position in back-buffer pixels, held inside the player's rectangle.
    void fOnMouseMove(f32 x, f32 y);
    void fOnMouseWheel(s16 delta);
    // The key code a gamepad button or a keyboard key sends; 0 when it sends none.
    static u32 fGamepadKeyCode(u32 button) noexcept;
    static u32 fKeyboardKeyCode(u32 key) noexcept;

    // Values ---------------------------------------------------------------------------------------
    // Builds the path of a dotted text under the movie's root; false without a player or for a
    // text with no component (the path is then left as it was), or one that does not resolve.
    bool fMakeValuePath(std::string_view text, tFuiValuePath& path) const;
    bool fSetUserData(std::string_view path, void* data) const;
    void* fGetUserData(std::string_view path) const;
    // The data store's answer paths: cValuePathCount paths, made empty on first use (`made`
    // tells the data store to build them) and kept until the player goes.
    tFuiValuePath* fValuePaths(bool& made);

    // Calls ----------------------------------------------------------------------------------------
    // A call by name without a kept fast name; true when the player answers success.
    bool fCallFunction(const tFuiCallDesc& call);

private:
    void fDispatch(const Platform::Flash::tEvent& event) const;

    Platform::Flash::tPlayer mHandle;
    tResourcePtr mMovie;
    std::unique_ptr<tFuiValuePath[]> mValuePaths;
    u32 mValuePathCount = 0;
    Math::tRect mRect;
    bool mSplitScreenHalf = false;
};
} // namespace Ekr
