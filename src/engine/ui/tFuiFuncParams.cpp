/*
 * Reads the arguments of a native call one after another, each by its expected type. The arguments
 * come either from a movie's call record, which is only borrowed while the player is held by a
 * reference, or from a list in native code, which is copied into a block that copies of the reader
 * share. The typed readers go through fTake, which checks the type at the cursor mNext and steps
 * on. The first mismatch or read past the end sets the cursor to -1, and every later read then
 * fails, so arguments have to be read in their order.
 */
#include "engine/ui/tFuiFuncParams.hpp"

#include "engine/base/text/StringUtil.hpp"
#include "engine/ui/tFuiPlayer.hpp"

#include <cmath>
#include <limits>
#include <vector>

namespace Ekr
{
namespace Flash = Platform::Flash;

tFuiArgument tFuiArgument::fNumber(f64 value)
{
    tFuiArgument argument(0);
    argument.mNumber = value;
    return argument;
}

// Keeps the truth value as the number 1 or 0 under the boolean type, which is where fNextBool
// looks for it.
tFuiArgument tFuiArgument::fBool(bool value)
{
    tFuiArgument argument(value ? 1 : 0);
    argument.mType = Flash::cTypeBoolean;
    return argument;
}

tFuiArgument tFuiArgument::fWide(std::u16string_view text)
{
    tFuiArgument argument(0);
    argument.mType = Flash::cTypeStringUtf16;
    argument.mWide = text;
    return argument;
}

namespace Fui
{
// A call native code built: the arguments and a record over them, shared by copies.
struct tFuiFuncParams::tOwnedCall
{
    // The three members point into one another: mRecord at the elements of mValues, and those at
    // the texts in mArguments. Neither vector may change once the record is built.
    std::vector<tFuiArgument> mArguments;
    std::vector<Flash::tArgument> mValues;
    Flash::tCallRecord mRecord;
};

tFuiFuncParams::tFuiFuncParams(std::initializer_list<tFuiArgument> arguments)
{
    // An empty list needs no record; fCount treats a null mCall as zero arguments.
    if (arguments.size() == 0)
    {
        return;
    }
    auto owned = std::make_shared<tOwnedCall>();
    // The elements of the initializer list end with the caller's expression, so they are copied
    // first. The loop then takes text pointers from the copies, not from the list.
    owned->mArguments.assign(arguments.begin(), arguments.end());
    for (const tFuiArgument& argument : owned->mArguments)
    {
        Flash::tArgument value;
        value.mType = argument.mType;
        value.mNumber = argument.mNumber;
        if (argument.mType == Flash::cTypeStringUtf8)
        {
            value.mPointer = argument.mText.c_str();
            value.mLength = static_cast<u32>(argument.mText.size());
        }
        else if (argument.mType == Flash::cTypeStringUtf16)
        {
            value.mPointer = argument.mWide.c_str();
            // Counts 16-bit units, where the UTF-8 branch counts bytes. Neither includes the
            // terminator.
            value.mLength = static_cast<u32>(argument.mWide.size());
        }
        owned->mValues.push_back(value);
    }
    owned->mRecord.mArgumentCount = static_cast<s32>(owned->mValues.size());
    // Taken after the last push_back, because growth of the vector would move its elements.
    owned->mRecord.mArguments = owned->mValues.data();
    // Has to come before the move below, which leaves owned empty.
    mCall = &owned->mRecord;
    mOwned = std::move(owned);
}

// The record is not copied, so it has to outlive this reader and its copies. Only the player is
// kept alive, by the reference taken here.
tFuiFuncParams::tFuiFuncParams(tFuiPlayer* player, const Flash::tCallRecord* call) noexcept
    : mPlayer(player), mCall(call), mFromMovie(true)
{
    if (mPlayer != nullptr)
    {
        mPlayer->fAddRef();
    }
}

// A copy shares the record but has its own cursor, so reading from it does not advance the
// original.
tFuiFuncParams::tFuiFuncParams(const tFuiFuncParams& other) noexcept
    : mPlayer(other.mPlayer), mCall(other.mCall), mNext(other.mNext), mFromMovie(other.mFromMovie),
      mOwned(other.mOwned)
{
    if (mPlayer != nullptr)
    {
        mPlayer->fAddRef();
    }
}

tFuiFuncParams& tFuiFuncParams::operator=(const tFuiFuncParams& other) noexcept
{
    if (this != &other)
    {
        // The copy takes its reference to the new player before the old one is let go. After the
        // swap it holds the old player, and its destructor releases that one.
        tFuiFuncParams copy(other);
        std::swap(mPlayer, copy.mPlayer);
        mCall = copy.mCall;
        mNext = copy.mNext;
        mFromMovie = copy.mFromMovie;
        mOwned = std::move(copy.mOwned);
    }
    return *this;
}

tFuiFuncParams::~tFuiFuncParams()
{
    if (mPlayer != nullptr)
    {
        mPlayer->fRelease();
    }
}

// A call built natively is valid without a player or a record; one from a movie needs both. Having
// read all arguments does not make the reader invalid.
bool tFuiFuncParams::fIsValid() const noexcept
{
    return mNext != -1 && (!mFromMovie || (mPlayer != nullptr && mCall != nullptr));
}

s32 tFuiFuncParams::fCount() const noexcept
{
    return mCall != nullptr ? mCall->mArgumentCount : 0;
}

// Answers null at the end of the arguments without marking a failure, so looking ahead has no
// effect on later reads.
const Flash::tArgument* tFuiFuncParams::fPeek() const noexcept
{
    if (!fIsValid() || mNext >= fCount() || mCall->mArguments == nullptr)
    {
        return nullptr;
    }
    return &mCall->mArguments[mNext];
}

bool tFuiFuncParams::fNextIs(u32 type) noexcept
{
    if (!fIsValid())
    {
        return false;
    }
    const Flash::tArgument* const next = fPeek();
    if (next != nullptr && next->mType == type)
    {
        return true;
    }
    // Makes the failure permanent. With the arguments 1, "a", 2, reading three integers yields 1
    // and then fails twice; the 2 is never reached.
    mNext = -1;
    return false;
}

// The pointer leads into the call record and is good only as long as that is.
const Flash::tArgument* tFuiFuncParams::fTake(u32 type) noexcept
{
    if (!fNextIs(type))
    {
        return nullptr;
    }
    return &mCall->mArguments[mNext++];
}

bool tFuiFuncParams::fNextInt(u32& value) noexcept
{
    const Flash::tArgument* const argument = fTake(Flash::cTypeNumber);
    if (argument == nullptr)
    {
        return false;
    }
    // Truncation to 64 bits as the processor does it: what does not fit, NaN included, becomes
    // the lowest 64-bit value, whose low half is 0.
    const f64 number = argument->mNumber;
    // 9.2e18 lies just below 2^63, beyond which the cast would be undefined. NaN fails the
    // comparison and takes the other branch. Keeping the low 32 bits turns both -1 and 4294967295
    // into 0xFFFFFFFF, and 4294967296 into 0.
    const s64 whole = std::abs(number) < 9.2e18 ? static_cast<s64>(number) : std::numeric_limits<s64>::min();
    value = static_cast<u32>(static_cast<u64>(whole));
    return true;
}

bool tFuiFuncParams::fNextPtr(u32& value) noexcept
{
    const Flash::tArgument* const argument = fTake(Flash::cTypeNumber);
    if (argument == nullptr)
    {
        return false;
    }
    const f64 number = argument->mNumber;
    // The bounds are those of a signed 32-bit number after truncation, so -2147483648.5 still
    // fits. Unlike in fNextInt, 4294967295 does not fit and becomes 0x80000000, while -1 gives
    // 0xFFFFFFFF. NaN fails both comparisons.
    const bool fits = number > -2147483649.0 && number < 2147483648.0;
    value = fits ? static_cast<u32>(static_cast<s32>(number)) : 0x80000000u;
    return true;
}

bool tFuiFuncParams::fNextFloat(f32& value) noexcept
{
    const Flash::tArgument* const argument = fTake(Flash::cTypeNumber);
    if (argument == nullptr)
    {
        return false;
    }
    // A finite number beyond the float's range becomes an infinity of its sign.
    const f64 number = argument->mNumber;
    const f64 largest = std::numeric_limits<f32>::max();
    const f32 infinity = std::numeric_limits<f32>::infinity();
    // The range is checked first because casting a finite double outside the float's range is
    // undefined. 1e39 becomes infinity and -1e39 its negative; NaN and infinities go through the
    // cast unchanged.
    value = std::isfinite(number) && std::abs(number) > largest ? (number > 0.0 ? infinity : -infinity)
                                                                : static_cast<f32>(number);
    return true;
}

// Accepts only the boolean type: a number 1 is a mismatch and ends the reading.
bool tFuiFuncParams::fNextBool(bool& value) noexcept
{
    const Flash::tArgument* const argument = fTake(Flash::cTypeBoolean);
    if (argument == nullptr)
    {
        return false;
    }
    value = argument->mNumber != 0.0;
    return true;
}

// A missing or mistyped argument reads as false, just like a real false, but also makes later
// reads fail.
bool tFuiFuncParams::fNextBoolValue() noexcept
{
    bool value = false;
    return fNextBool(value) && value;
}

bool tFuiFuncParams::fNextCString(const char*& text) noexcept
{
    const Flash::tArgument* const argument = fTake(Flash::cTypeStringUtf8);
    if (argument == nullptr)
    {
        return false;
    }
    // The pointer is borrowed from the record and the length is dropped, so a reader of the text
    // stops at its first null character.
    text = argument->mPointer != nullptr ? static_cast<const char*>(argument->mPointer) : "";
    return true;
}

bool tFuiFuncParams::fNextWString(const char16_t*& text) noexcept
{
    const Flash::tArgument* const argument = fTake(Flash::cTypeStringUtf16);
    if (argument == nullptr)
    {
        return false;
    }
    text = argument->mPointer != nullptr ? static_cast<const char16_t*>(argument->mPointer) : u"";
    return true;
}

bool tFuiFuncParams::fNextStdString(std::string& text)
{
    const Flash::tArgument* const argument = fTake(Flash::cTypeStringUtf8);
    if (argument == nullptr)
    {
        return false;
    }
    // Uses the stored length, so null characters inside the text are kept, unlike with
    // fNextCString.
    text.assign(argument->mPointer != nullptr ? static_cast<const char*>(argument->mPointer) : "",
                argument->mPointer != nullptr ? argument->mLength : 0);
    return true;
}

bool tFuiFuncParams::fNextStringPtr(tStringPtr& text)
{
    const Flash::tArgument* const argument = fTake(Flash::cTypeStringUtf8);
    if (argument == nullptr)
    {
        return false;
    }
    text = argument->mPointer != nullptr
               ? tStringPtr(std::string_view(static_cast<const char*>(argument->mPointer), argument->mLength))
               : tStringPtr(std::string_view());
    return true;
}

bool tFuiFuncParams::fNextFilePath(tFilePathPtr& path)
{
    // Read into a local first, so path is left alone when the read fails.
    std::string copy;
    if (!fNextStdString(copy))
    {
        return false;
    }
    path = tFilePathPtr(copy);
    return true;
}

tLocalizedString tFuiFuncParams::fNextLocalizedString()
{
    tLocalizedString text;
    const Flash::tArgument* const argument = fTake(Flash::cTypeStringUtf16);
    if (argument != nullptr && argument->mPointer != nullptr)
    {
        const auto* const units = static_cast<const char16_t*>(argument->mPointer);
        const std::u16string_view view(units, argument->mLength);
        // Cuts the text at its first null character: five units "ab", null, "cd" give a length of
        // 2. Without a null, find answers npos and substr keeps the whole view.
        text.fSet(view.data(), static_cast<s32>(view.substr(0, view.find(u'\0')).size()));
    }
    return text;
}

// Gives 0 on failure, which cannot be told from a real 0; callers that need the difference use the
// form with a bool result or fHasNextInt.
s32 tFuiFuncParams::fNextInt() noexcept
{
    u32 value = 0;
    return fNextInt(value) ? static_cast<s32>(value) : 0;
}

std::string tFuiFuncParams::fNextString()
{
    std::string text;
    // The result can be ignored because a failed read leaves text empty.
    fNextStdString(text);
    return text;
}

const char* tFuiFuncParams::fNextCString() noexcept
{
    const char* text = "";
    return fNextCString(text) ? text : "";
}

tStringPtr tFuiFuncParams::fNextStringPtr()
{
    tStringPtr text;
    fNextStringPtr(text);
    return text;
}

// Lets a caller test for an optional number first, since trying to read one that is absent would
// end the reading.
bool tFuiFuncParams::fHasNextInt() const noexcept
{
    const Flash::tArgument* const next = fPeek();
    return next != nullptr && next->mType == Flash::cTypeNumber;
}

bool tFuiFuncParams::fHasNext() const noexcept
{
    return fPeek() != nullptr;
}
} // namespace Fui
} // namespace Ekr
