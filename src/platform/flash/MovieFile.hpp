#pragma once

// The movie form of the Flash player stand-in: the bytes a ".swfb" resource carries, our own
// layout (the player's file format is its implementer's choice). A movie names its root object,
// plays at a frame rate through a number of frames (looping or stopping on the last), defines
// the variables of its tree (numbers, booleans, texts, arrays of a fixed length, objects) and
// the functions native code calls by path, and runs scripted actions on frames and in those
// functions: call a native function with arguments, set a variable or add to it. tools/swfc
// writes it from the text form in data/; tests build movies with `fWriteMovie`.
//
// Layout, little-endian, every field written on its own:
//   "FUIM", u32 version (3), f32 frame rate, u32 frame count, u32 flags (bit 0: loop),
//   text root, f32 stage width, f32 stage height,
//   u32 variable count, each: text path, u8 kind, value (number f64 | bool u8 | text | wide |
//       array u32 length | object nothing),
//   u32 function count, each: text path, actions,
//   u32 frame-script count, each: u32 frame (1 to the frame count), actions,
//   u32 display-object count, each: text name, u32 parent (an earlier or later object's index,
//       or cNoParent for the stage), u8 kind, f32 x, y, scale x, scale y, rotation (degrees),
//       alpha, u8 visible, f32 colour multiply r g b a, f32 colour add r g b a (0 to 1),
//       u32 first and last frame of its parent clip it shows on (0 0: every frame), then by kind:
//       rectangle: f32 width, height, u32 fill, u32 outline (RGBA, r in the low byte), f32
//           outline width, f32 corner radius (0: square corners);
//       line: f32 end x, end y, u32 colour, f32 width;
//       bitmap: text texture name, f32 width, height;
//       text: text font name, f32 size, u32 colour, u8 alignment (0 left, 1 centre, 2 right),
//           u8 flags (bit 0 word wrap; bits 1 to 3 the decimals + 1 a variable's number is shown
//           with, rounded, 0 as the number is; bit 4 the content is a string id, shown as the
//           run-time translation gives it), f32 width, height, text content, text variable path
//           (empty: none);
//       button: f32 width, height, u32 up, over, down colours, u32 key (a key code whose
//           press clicks the button while it shows, 0: none), actions run on a click;
//       clip: u32 frame count, u8 flags (bit 0 loop, bit 1 its children are cut to its box),
//           f32 width, height,
// and nothing after it. Actions: u32 count, each u8 operation, text target, u32 value count,
// values: u8 kind, then number f64 | bool u8 | text | wide | argument u32 | all-arguments
// nothing | variable text. A text is a u32 byte count and UTF-8 bytes; a wide text a u32 unit
// count and UTF-16 units.
//
// A variable path is dotted names ("dataStorePtr.intResult"); a set target may end its
// components with an index, "[3]", or the index a call argument gives, "[$0]".
//
// Display objects form a tree under the stage; the check refuses a parent out of range, a
// cycle, a tree deeper than cMaxDisplayDepth and more objects than the bytes pay for. A display
// path is the dotted names from the stage down ("menu.play").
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
constexpr std::uint32_t cMovieVersion = 3;
constexpr std::uint32_t cNoParent = 0xFFFFFFFFu;
constexpr std::uint32_t cMaxDisplayDepth = 32;
constexpr float cMaxCoordinate = 1.0e6f;

// Limits that keep what a movie makes in proportion to its bytes.
constexpr std::uint32_t cMaxNameBytes = 255;
constexpr std::uint32_t cMaxTextBytes = 65536;
constexpr std::uint32_t cMaxPathComponents = 16;
constexpr std::uint32_t cMaxActionValues = 32;
constexpr std::uint32_t cMaxFrames = 1000000;
constexpr float cMaxFrameRate = 1000.0f;
constexpr std::int32_t cMaxDecimals = 6;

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
    // Shows or hides the display object at the target path.
    cShow = 3,
    cHide = 4,
    // The clip at the target path goes to the frame its one value gives, plays or stops.
    cGoto = 5,
    cPlay = 6,
    cStop = 7,
    // Sets a property of a display object, the target being its path and the property's name
    // ("menu.play.alpha"): x, y, scaleX, scaleY, rotation, alpha, visible or text.
    cSetProperty = 8,
    // Adds the one value (a number) to the number at the target path; a target that holds no
    // number takes the value.
    cAdd = 9,
    // The button at the target path takes the focus (Enter presses it) and shows it lit.
    cFocus = 10,
};

enum class eDisplayKind : std::uint8_t
{
    cRectangle = 1,
    cLine = 2,
    cBitmap = 3,
    cText = 4,
    cButton = 5,
    cClip = 6,
};

enum class eTextAlign : std::uint8_t
{
    cLeft = 0,
    cCentre = 1,
    cRight = 2,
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

struct tDisplayObject
{
    std::string mName;
    std::uint32_t mParent = cNoParent;
    eDisplayKind mKind = eDisplayKind::cRectangle;
    float mX = 0.0f;
    float mY = 0.0f;
    float mScaleX = 1.0f;
    float mScaleY = 1.0f;
    float mRotation = 0.0f;
    float mAlpha = 1.0f;
    bool mVisible = true;
    float mMultiply[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float mAdd[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    std::uint32_t mFirstFrame = 0;
    std::uint32_t mLastFrame = 0;
    // Rectangles, bitmaps, text fields, buttons and clips: the box; lines: the end point.
    float mWidth = 0.0f;
    float mHeight = 0.0f;
    // Rectangles: fill and outline; lines and text: the colour; buttons: the up look.
    std::uint32_t mFill = 0;
    std::uint32_t mOutline = 0;
    float mOutlineWidth = 0.0f;
    float mRadius = 0.0f;
    // Buttons: the over and down looks, and the key whose press clicks the button while it
    // shows (32, the key Escape and a gamepad's Back reach a movie as, for a screen's way back;
    // 0 for none).
    std::uint32_t mOver = 0;
    std::uint32_t mDown = 0;
    std::uint32_t mKey = 0;
    // Bitmaps: the texture name; text: the font name.
    std::string mResource;
    float mFontSize = 0.0f;
    eTextAlign mAlign = eTextAlign::cLeft;
    bool mWrap = false;
    // Text: the decimals a variable's number is shown with (at most cMaxDecimals), rounded;
    // -1 as the number is.
    std::int32_t mDecimals = -1;
    // Text: the content is a string id, shown in the language the run-time translation gives.
    bool mTranslate = false;
    std::string mText;
    std::string mVariable;
    // Clips.
    std::uint32_t mFrameCount = 1;
    bool mLoop = false;
    bool mCut = false;
    // Buttons: run on a click.
    std::vector<tMovieAction> mActions;
};

// A movie as its writers build it.
struct tMovieDesc
{
    std::string mRoot;
    float mStageWidth = 1280.0f;
    float mStageHeight = 720.0f;
    float mFrameRate = 30.0f;
    std::uint32_t mFrameCount = 1;
    bool mLoop = false;
    std::vector<tMovieVariable> mVariables;
    std::vector<tMovieScript> mFunctions;
    std::vector<tMovieScript> mFrames;
    std::vector<tDisplayObject> mObjects;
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
    std::size_t mObjects = 0;
    std::uint32_t mObjectCount = 0;
    float mStageWidth = 0.0f;
    float mStageHeight = 0.0f;
    // Tree nodes the variables make (objects on their paths and array elements included).
    std::uint32_t mNodeCount = 0;
};

// Checks every field of the bytes: the header, each limit, the path and action forms, the
// frames in range, the display tree, nothing left over, and at most one node per byte (plus a
// few) for the variables. False with the reason when anything is wrong.
bool fCheckMovie(const std::uint8_t* bytes, std::size_t size, tMovieLayout& layout, std::string* error);

// The properties a set-property action or a value path may name on a display object.
enum class eProperty : std::uint8_t
{
    cNone,
    cX,
    cY,
    cScaleX,
    cScaleY,
    cRotation,
    cAlpha,
    cVisible,
    cText,
    // A bitmap's texture, by name.
    cTexture,
};
eProperty fPropertyOf(std::string_view name) noexcept;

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
