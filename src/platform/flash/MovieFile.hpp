#pragma once

// The movie form of the Flash player stand-in: the bytes a ".swfb" resource carries, our own
// layout (the player's file format is its implementer's choice). A movie names its root object,
// plays at a frame rate through a number of frames (looping or stopping on the last), defines
// the variables of its tree (numbers, booleans, texts, arrays of a fixed length, objects) and
// the functions native code calls by path, and runs scripted actions on frames and in those
// functions: call a native function with arguments, or set a variable. tools/swfc writes it from
// the text form in data/; tests build movies with `fWriteMovie`.
//
// Layout, little-endian, every field written on its own:
//   "FUIM", u32 version (1), f32 frame rate, u32 frame count, u32 flags (bit 0: loop),
//   text root,
//   u32 variable count, each: text path, u8 kind, value (number f64 | bool u8 | text | wide |
//       array u32 length | object nothing),
//   u32 function count, each: text path, actions,
//   u32 frame-script count, each: u32 frame (1 to the frame count), actions,
// and nothing after it. Actions: u32 count, each u8 operation, text target, u32 value count,
// values: u8 kind, then number f64 | bool u8 | text | wide | argument u32 | all-arguments
// nothing | variable text. A text is a u32 byte count and UTF-8 bytes; a wide text a u32 unit
// count and UTF-16 units.
//
// A variable path is dotted names ("dataStorePtr.intResult"); a set target may end its
// components with an index, "[3]", or the index a call argument gives, "[$0]".
//
// The bytes are outside input: `tMovieCursor` reads them without ever reading past the end,
// and the player checks a whole movie (`fCheckMovie`) before it uses any of it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Flash
{
constexpr std::uint32_t cMovieVersion = 1;

// Limits that keep what a movie makes in proportion to its bytes.
constexpr std::uint32_t cMaxNameBytes = 255;
constexpr std::uint32_t cMaxTextBytes = 65536;
constexpr std::uint32_t cMaxPathComponents = 16;
constexpr std::uint32_t cMaxActionValues = 32;
constexpr std::uint32_t cMaxFrames = 1000000;
constexpr float cMaxFrameRate = 1000.0f;

enum class eVariableKind : std::uint8_t
{
    cNumber = 1,
    cBool = 2,
    cText = 3,
    cWide = 4,
    cArray = 5,
    cObject = 6,
};

enum class eActionOp : std::uint8_t
{
    // Calls the native function named by the target with the values.
    cCallNative = 1,
    // Sets the variable at the target path to the one value.
    cSet = 2,
};

enum class eValueKind : std::uint8_t
{
    cNumber = 1,
    cBool = 2,
    cText = 3,
    cWide = 4,
    // Argument n of the function call that runs the action (undefined when the call has fewer).
    cArgument = 5,
    // Every argument of that call, in order.
    cAllArguments = 6,
    // The current value of a variable of the movie.
    cVariable = 7,
};

struct tMovieValue
{
    eValueKind mKind = eValueKind::cNumber;
    double mNumber = 0.0;
    bool mBool = false;
    std::string mText;
    std::u16string mWide;
    std::uint32_t mArgument = 0;
};

struct tMovieAction
{
    eActionOp mOp = eActionOp::cCallNative;
    std::string mTarget;
    std::vector<tMovieValue> mValues;
};

struct tMovieVariable
{
    std::string mPath;
    eVariableKind mKind = eVariableKind::cNumber;
    double mNumber = 0.0;
    bool mBool = false;
    std::string mText;
    std::u16string mWide;
    std::uint32_t mLength = 0;
};

struct tMovieScript
{
    // The function's path, for a function.
    std::string mPath;
    // The frame, for a frame script.
    std::uint32_t mFrame = 0;
    std::vector<tMovieAction> mActions;
};

// A movie as its writers build it.
struct tMovieDesc
{
    std::string mRoot;
    float mFrameRate = 30.0f;
    std::uint32_t mFrameCount = 1;
    bool mLoop = false;
    std::vector<tMovieVariable> mVariables;
    std::vector<tMovieScript> mFunctions;
    std::vector<tMovieScript> mFrames;
};

std::vector<std::uint8_t> fWriteMovie(const tMovieDesc& movie);

// Reads the fields of a movie's bytes in order; every read past the end, or of a value out of
// its limits, fails and leaves the cursor failed.
class tMovieCursor
{
public:
    tMovieCursor(const std::uint8_t* bytes, std::size_t size) noexcept : mBytes(bytes), mSize(size) {}

    bool fFailed() const noexcept { return mFailed; }
    bool fAtEnd() const noexcept { return mAt == mSize; }
    std::size_t fOffset() const noexcept { return mAt; }
    std::size_t fLeft() const noexcept { return mSize - mAt; }
    void fSeek(std::size_t offset) noexcept;
    bool fFail() noexcept
    {
        mFailed = true;
        return false;
    }

    bool fU8(std::uint8_t& value) noexcept;
    bool fU32(std::uint32_t& value) noexcept;
    bool fF32(float& value) noexcept;
    bool fF64(double& value) noexcept;
    // A text of at most `maximum` bytes, viewed where it lies.
    bool fText(std::string_view& text, std::uint32_t maximum) noexcept;
    // A wide text of at most `maximum` units; `units` points at the first unit's bytes.
    bool fWide(const std::uint8_t*& units, std::uint32_t& count, std::uint32_t maximum) noexcept;
    // A count whose elements take at least `minimumBytes` each: more than the bytes left could
    // hold fails.
    bool fCount(std::uint32_t& count, std::uint32_t minimumBytes) noexcept;

private:
    const std::uint8_t* mBytes;
    std::size_t mSize;
    std::size_t mAt = 0;
    bool mFailed = false;
};

// The start of each part of a checked movie.
struct tMovieLayout
{
    float mFrameRate = 0.0f;
    std::uint32_t mFrameCount = 0;
    bool mLoop = false;
    std::string_view mRoot;
    std::size_t mVariables = 0;
    std::size_t mFunctions = 0;
    std::size_t mFrames = 0;
    // Tree nodes the variables make (objects on their paths and array elements included).
    std::uint32_t mNodeCount = 0;
};

// Checks every field of the bytes: the header, each limit, the path and action forms, the
// frames in range, nothing left over, and at most one node per byte (plus a few) for the
// variables. False with the reason when anything is wrong.
bool fCheckMovie(const std::uint8_t* bytes, std::size_t size, tMovieLayout& layout, std::string* error);

// One component of a path: its name and its index ("[3]" gives 3, "[$2]" argument 2).
struct tPathComponent
{
    std::string_view mName;
    bool mHasIndex = false;
    bool mIndexIsArgument = false;
    std::uint32_t mIndex = 0;
};
struct tPathComponents
{
    tPathComponent mItems[cMaxPathComponents];
    std::uint32_t mCount = 0;
};
// Splits a path into its components; false when it is malformed: empty, an empty component or
// one longer than cMaxNameBytes, an unclosed, empty or non-decimal index, an argument index where
// `allowArgumentIndex` is false, or more than cMaxPathComponents components.
bool fSplitPath(std::string_view path, bool allowArgumentIndex, tPathComponents& components) noexcept;
} // namespace Platform::Flash
