#pragma once

// ActionScript functions native code calls by path, such as "tEndGameRoot.fShowBlindBoxRewards":
// the path is made once into a fast name of one movie's player and kept, so that calls made
// every frame cost no look-up of the text. A function object made for one player calls only that
// player's movie; its users make a new one when their movie changes. A call runs the movie's
// function at once, which may call native functions before it returns. Main thread only.

#include "engine/base/core/Types.hpp"
#include "engine/ui/tFuiPlayer.hpp"
#include "platform/flash/FlashPlayer.hpp"

#include <string_view>

namespace Ekr
{
class tFuiFastName
{
public:
    // The fast name of the path for the player (held; none without a player).
    Platform::Flash::tFastName fCreate(std::string_view name, tFuiPlayer* player);
    Platform::Flash::tFastName fName() const noexcept { return mName; }
    tFuiPlayer* fPlayer() const noexcept { return mPlayer.fGetRawPtr(); }

protected:
    Platform::Flash::tFastName mName = 0;
    tFuiPlayerPtr mPlayer;
};

class tFuiFunction : public tFuiFastName
{
public:
    // Calls the function with the arguments; without a player nothing happens. Whatever the
    // movie answers is not looked at.
    void fExecute(const Platform::Flash::tArgument* arguments, u32 count) const;

    // Argument makers.
    static Platform::Flash::tArgument fNumber(f64 value) noexcept;
    static Platform::Flash::tArgument fBool(bool value) noexcept;
    // The text must outlive the call.
    static Platform::Flash::tArgument fString(std::string_view text) noexcept;
    static Platform::Flash::tArgument fWide(std::u16string_view text) noexcept;
    static Platform::Flash::tArgument fPath(const Platform::Flash::tValuePath& path) noexcept;
};

// A function object with its own N arguments: their types set once, their values before each
// call.
template <u32 N>
class tFuiFunctionWith : public tFuiFunction
{
public:
    Platform::Flash::tArgument mArguments[N == 0 ? 1 : N] = {};
    void fCall() const { fExecute(mArguments, N); }
};
} // namespace Ekr
