#pragma once

// The arguments of a call of a native function, read one by one with type checks. A call from a
// movie carries the player that made it and the player's call record; native code (direct
// requests, tests) builds the same from a list of numbers and texts. Each reader checks the next
// argument's type: a wrong type, or reading past the last argument, fails the reader for the
// rest of the call, so that a native function reads either all it expects or nothing it can
// trust. A call from a movie that no player owns has no player and fails every read.
//
// Texts read are valid while the call runs. Main thread only.

#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/localisation/tLocalizedString.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "platform/flash/FlashPlayer.hpp"

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

namespace Ekr
{
class tFuiPlayer;

// One argument native code passes: a number (whole numbers convert), a UTF-8 text, or, through
// the factories, a boolean or a UTF-16 text.
struct tFuiArgument
{
    tFuiArgument(s32 value) : mType(Platform::Flash::cTypeNumber), mNumber(value) {}
    tFuiArgument(const char* text)
        : mType(Platform::Flash::cTypeStringUtf8), mText(text != nullptr ? text : "")
    {
    }
    static tFuiArgument fNumber(f64 value);
    static tFuiArgument fBool(bool value);
    static tFuiArgument fWide(std::u16string_view text);

    u32 mType;
    f64 mNumber = 0.0;
    std::string mText;
    std::u16string mWide;
};

namespace Fui
{
class tFuiFuncParams
{
public:
    // No arguments.
    tFuiFuncParams() noexcept = default;
    tFuiFuncParams(std::initializer_list<tFuiArgument> arguments);
    // A call from a movie: the player (one reference held; null when no player owns the movie)
    // and its call record, which outlives the reader.
    tFuiFuncParams(tFuiPlayer* player, const Platform::Flash::tCallRecord* call) noexcept;
    tFuiFuncParams(const tFuiFuncParams& other) noexcept;
    tFuiFuncParams& operator=(const tFuiFuncParams& other) noexcept;
    ~tFuiFuncParams();

    // A call built natively is valid without a player; a movie's call needs one.
    bool fIsValid() const noexcept;
    s32 fCount() const noexcept;
    tFuiPlayer* fPlayer() const noexcept { return mPlayer; }
    bool fFromMovie() const noexcept { return mFromMovie; }
    // Whether the next argument has the type; false fails the reader.
    bool fNextIs(u32 type) noexcept;

    // A number truncated to 64 bits, the low 32 kept (4294967295 keeps its bits; beyond the
    // 64-bit range, and NaN, give 0).
    bool fNextInt(u32& value) noexcept;
    // A number truncated to a signed 32-bit value; beyond that range, and NaN, give 0x80000000.
    bool fNextPtr(u32& value) noexcept;
    bool fNextFloat(f32& value) noexcept;
    bool fNextBool(bool& value) noexcept;
    // False also when the read fails.
    bool fNextBoolValue() noexcept;
    bool fNextCString(const char*& text) noexcept;
    bool fNextWString(const char16_t*& text) noexcept;
    bool fNextStdString(std::string& text);
    bool fNextStringPtr(tStringPtr& text);
    bool fNextFilePath(tFilePathPtr& path);
    // Empty when the read fails.
    tLocalizedString fNextLocalizedString();
    // A debugging hook for a request that cannot be served; it writes nothing.
    void fDumpArguments(const char* separator) const noexcept { static_cast<void>(separator); }

    // Readers that answer the value, 0 or the empty text when the read fails.
    s32 fNextInt() noexcept;
    std::string fNextString();
    const char* fNextCString() noexcept;
    tStringPtr fNextStringPtr();
    // Peeks, failing nothing: whether a number comes next, whether anything does.
    bool fHasNextInt() const noexcept;
    bool fHasNext() const noexcept;

private:
    struct tOwnedCall;
    const Platform::Flash::tArgument* fTake(u32 type) noexcept;
    const Platform::Flash::tArgument* fPeek() const noexcept;

    tFuiPlayer* mPlayer = nullptr;
    const Platform::Flash::tCallRecord* mCall = nullptr;
    s32 mNext = 0;
    bool mFromMovie = false;
    std::shared_ptr<const tOwnedCall> mOwned;
};
} // namespace Fui

// The name the engine's callers have long used.
using tFuiFunctionArgs = Fui::tFuiFuncParams;
} // namespace Ekr
