#pragma once

// The Flash player stand-in: the operations the engine's Flash UI layer calls, answered as the
// engine expects, over movies of our own form (MovieFile.hpp). Main thread only.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Flash
{
class tRendererKit;

// Results, in the player's numbering: 0 success, 1xx warnings, 4xx and up errors.
using tResult = std::int32_t;
constexpr tResult cSuccess = 0;
constexpr tResult cErrorMisc = 400;
constexpr tResult cErrorProgramFlow = 402;
constexpr tResult cErrorCreate = 406;
constexpr tResult cErrorValuePath = 408;
constexpr tResult cErrorInvalidPlayer = 501;
constexpr tResult cErrorInvalidArgument = 502;
constexpr tResult cErrorUndefinedEntity = 504;
constexpr tResult cErrorOutOfMemory = 1001;

// Value types, in the player's numbering.
constexpr std::uint32_t cTypeUndefined = 1;
constexpr std::uint32_t cTypeNull = 2;
constexpr std::uint32_t cTypeBoolean = 3;
constexpr std::uint32_t cTypeNumber = 4;
constexpr std::uint32_t cTypeStringUtf8 = 5;
constexpr std::uint32_t cTypeStringUtf16 = 6;
constexpr std::uint32_t cTypeFastName = 7;
constexpr std::uint32_t cTypeValuePath = 8;

// A player: 0 is none. Players are 32-bit handles (index and generation), libraries and fast
// names 32-bit numbers, and an argument carries its type, a number, a pointer and a length; no
// native address is ever a value of a movie. A handle of a destroyed player, and every call
// after `fShutdown`, is refused (false, null, an error result) and recorded.
enum class tPlayer : std::uint32_t
{
    cNone = 0,
};
using tLibrary = std::int32_t;
constexpr tLibrary cNoLibrary = -1;
// A name made for calls by path: 0 is none.
using tFastName = std::uint32_t;

// One argument of a call, either way: its type and, by type, a number (numbers; booleans as 0
// or 1), a text and its length (UTF-8 in bytes, UTF-16 in units; the text is followed by a
// terminator the length does not count) or a value path.
struct tArgument
{
    std::uint32_t mType = cTypeUndefined;
    std::uint32_t mLength = 0;
    double mNumber = 0.0;
    const void* mPointer = nullptr;
};

// A call of a native function by a movie: the name (UTF-8, terminated) and the arguments.
struct tCallRecord
{
    const char* mName = nullptr;
    std::uint32_t mNameLength = 0;
    std::int32_t mArgumentCount = 0;
    const tArgument* mArguments = nullptr;
};

// One element of a path to a movie variable: a root, a name under its parent (with an array
// index when `mIndex` is 0 or more), or an element of its parent array. Elements refer to
// their parents by address; the program keeps them.
struct tValuePath
{
    enum eKind : std::uint32_t
    {
        cUnset,
        cRoot,
        cName,
        cArrayElement,
    };
    const tValuePath* mParent = nullptr;
    eKind mKind = cUnset;
    tPlayer mPlayer = tPlayer::cNone;
    std::uint32_t mName = 0;
    std::int32_t mIndex = -1;
};

// Events, in the player's numbering.
constexpr std::uint32_t cEventLeftDown = 1;
constexpr std::uint32_t cEventLeftUp = 2;
constexpr std::uint32_t cEventRightDown = 3;
constexpr std::uint32_t cEventRightUp = 4;
constexpr std::uint32_t cEventMiddleDown = 5;
constexpr std::uint32_t cEventMiddleUp = 6;
constexpr std::uint32_t cEventMouseMove = 7;
constexpr std::uint32_t cEventMouseWheel = 8;
constexpr std::uint32_t cEventKeyUp = 9;
constexpr std::uint32_t cEventKeyDown = 10;

struct tEvent
{
    std::uint32_t mType = 0;
    std::uint32_t mKey = 0;
    std::uint32_t mModifiers = 0;
    std::int32_t mX = 0;
    std::int32_t mY = 0;
    std::int32_t mWheel = 0;
};
struct tEventResult
{
    std::uint32_t mHandled = 0;
};

// The program's memory: `mAllocate` answers a block of at least the size (null when it
// cannot) and the size it granted.
struct tAllocator
{
    void* mUser = nullptr;
    void* (*mAllocate)(void* user, std::size_t size, std::size_t* granted) = nullptr;
    void (*mFree)(void* user, void* block) = nullptr;
};

// Start and stop --------------------------------------------------------------------------------
// Every block the player keeps comes from the allocator given here; a refused block fails the
// operation that needed it (cErrorOutOfMemory, false or null). What tests read (the record of
// calls) is kept apart from it. False (nothing started) without both callbacks, or while the
// player runs already.
bool fInit(const tAllocator& allocator);
// Destroys every player and library and forgets the callbacks and the kit.
void fShutdown();
bool fIsRunning() noexcept;

// What a movie asks of the program comes through the callbacks it installs: native functions
// the movie's scripts call, fonts, texture substitutions and translations. Callbacks arrive on
// the calling thread, inside ticks, calls and draws, and may call back in: a movie's call depth
// is limited to 16, and a player destroyed or the player shut down inside a callback goes once
// the outermost call returns.
//
// A movie called a native function; the answer tells whether it was handled.
using tExternalFunction = bool (*)(void* user, tPlayer player, const tCallRecord& call);
void fSetExternalFunctionCallback(tExternalFunction function, void* user);
// A movie's bitmap of a name may be replaced: the callback answers a texture of the renderer
// kit (null: none) with its size and the data its release gets back.
using tSubstituteTexture = void* (*)(void* user, const char* name, std::int32_t* width, std::int32_t* height,
                                     void** releaseData);
using tReleaseTexture = void (*)(void* user, void* releaseData, void* texture);
void fSetTextureSubstitutionCallbacks(tSubstituteTexture substitute, tReleaseTexture release, void* user);
// A text field's string id may be translated: the callback answers a UTF-8 block it owns (or
// null) and its byte length, which the free callback gets back.
using tTranslate = bool (*)(void* user, const char* source, std::uint32_t sourceLength, char** text,
                            std::uint32_t* length);
using tFreeTranslation = void (*)(void* user, char* text, std::uint32_t length);
void fSetRuntimeTranslationFunction(tTranslate translate, void* user, tFreeTranslation free, void* freeUser);
// The renderer kit players draw through (null: none).
void fSetRendererKit(tRendererKit* kit);
// Seconds from any fixed point; null restores the steady clock. `fClockNow` reads the clock in
// force.
using tClock = double (*)(void* user);
void fSetClock(tClock clock, void* user);
double fClockNow();

// Libraries -------------------------------------------------------------------------------------
// A library from a movie's bytes (copied), or cNoLibrary; then `refusal`, when given, says why.
tLibrary fLibraryCreateFromMemory(const char* path, const void* bytes, std::size_t size, std::uint32_t flags,
                                  std::string* refusal = nullptr);
void fLibraryDestroy(tLibrary library);

// Players ---------------------------------------------------------------------------------------
struct tPlayerConfig
{
    const char* mFileName = nullptr;
};
// A player of the movie in the bytes (copied), or none when they are no movie this player
// plays or memory runs out; then `refusal`, when given, says why in words a person reads (the
// text the record's "CreateRefused" line gives after the file name).
tPlayer fPlayerCreateFromMemory(const void* bytes, std::size_t size, const tPlayerConfig& config,
                                std::string* refusal = nullptr);
void fPlayerDestroy(tPlayer player);
void fPlayerSetDisplaySize(tPlayer player, std::int32_t width, std::int32_t height);
// Initialises the movie and runs its first frame.
void fPlayerInitializeAndTick(tPlayer player);
void fPlayerPlay(tPlayer player);
void fPlayerPause(tPlayer player);
// Whether a frame of the movie's rate is due on the player's clock (`fSetClock`). A player that
// falls more than four frames behind drops the backlog, so catching up after a pause costs at
// most a few ticks.
bool fPlayerReadyToTick(tPlayer player);
// Runs one frame: the next frame's scripts while playing.
void fPlayerTick(tPlayer player);
// Draws into the renderer kit's target; counted only inside a frame of the kit.
void fPlayerDraw(tPlayer player);
// The digest of what `fPlayerDraw` would draw now at that tile origin, drawing nothing (the
// kit's `fBeginDigest`): a movie whose digest is the one of its last drawing draws the same
// pixels again. 0 for a player that draws nothing (none, not initialised, no kit).
std::uint64_t fPlayerDrawDigest(tPlayer player, std::int32_t tileX, std::int32_t tileY);

// Input -----------------------------------------------------------------------------------------
void fMakeEventKey(tEvent& event, std::uint32_t type, std::uint32_t key, std::uint32_t modifiers);
void fMakeEventMouseButton(tEvent& event, std::uint32_t type);
void fMakeEventMouseMove(tEvent& event, std::int32_t x, std::int32_t y);
void fMakeEventMouseWheel(tEvent& event, std::int16_t delta);
void fPlayerDispatchEvent(tPlayer player, const tEvent& event, tEventResult* result);

// Values ----------------------------------------------------------------------------------------
// The root of a player's variables, or null. The element stays valid for the life of the
// program; it answers nothing once its player is gone.
const tValuePath* fPlayerRootPath(tPlayer player);
// Makes `element` the name under `parent`; false for a parent that is no path of a live player
// or a malformed name. The variable need not exist yet: writes check that.
bool fValuePathMakeNameRef(tValuePath& element, const tValuePath* parent, std::string_view name);
// Makes `element` the element of the array at `parent`.
bool fValuePathMakeArrayRef(tValuePath& element, const tValuePath* parent, std::int32_t index);
void fValuePathSetArrayIndex(tValuePath& element, std::int32_t index);
// Writes the variable at the path (and `subName` under it, when given); false when it does not
// resolve to a variable the movie defines, or names an object or an array.
bool fValueSetS32(const tValuePath& path, const char* subName, std::int32_t value);
bool fValueSetU32(const tValuePath& path, const char* subName, std::uint32_t value);
bool fValueSetF64(const tValuePath& path, const char* subName, double value);
// The number at the path (or at its child of that name); false when it holds none.
bool fValueGetF64(const tValuePath& path, const char* subName, double& value);
bool fValueSetStringUtf8(const tValuePath& path, const char* subName, const char* text, std::int32_t length);
bool fValueSetStringUtf16(const tValuePath& path, const char* subName, const char16_t* text,
                          std::int32_t length);
// Opaque data of the program kept with a variable; a movie never reads it.
bool fValueSetUserData(const tValuePath& path, const char* subName, void* data);
tResult fValueGetUserData(const tValuePath& path, const char* subName, void** data);

// Calls -----------------------------------------------------------------------------------------
tFastName fPlayerCreateFastName(tPlayer player, const char* name, std::int32_t length);
// Runs the movie's function of the name with the arguments; a name the movie does not define
// is recorded and answered cErrorUndefinedEntity. The result value is not given.
tResult fPlayerCallFunction(tPlayer player, tArgument* result, tFastName name, std::int32_t count,
                            const tArgument* arguments);

// Fonts -----------------------------------------------------------------------------------------
void fFontInstallTruetype(const void* bytes, std::size_t size, std::int32_t index, const char* name,
                          std::int32_t nameLength, std::uint32_t flags);
void fFontRemove(const char* name, std::int32_t nameLength, std::uint32_t flags);

namespace Test
{
// One recorded operation: the player it concerns (none for the others) and its text, such as
// "Tick 2", "Call tEndGameRoot.fShow 1", "CallUndefined tX.fY 0", "Native Log.fLogWarning 1",
// "Event 10 65 0 0 0", "Draw", "DrawOutsideFrame", "FontInstall Font_Simple_Med 1024 0" or
// "Refused fPlayerTick".
struct tCall
{
    tPlayer mPlayer = tPlayer::cNone;
    std::string mText;
};
// The newest 8192 operations.
std::vector<tCall> fCalls();
// The texts recorded for the player, in order.
std::vector<std::string> fCallsOf(tPlayer player);
void fClearCalls();
// Recording is on at start; benchmarks switch it off.
void fSetRecording(bool on);

// What a player's variables hold; false when the path names no such value.
bool fReadNumber(tPlayer player, std::string_view path, double& value);
bool fReadBool(tPlayer player, std::string_view path, bool& value);
bool fReadString(tPlayer player, std::string_view path, std::string& value);
bool fReadWide(tPlayer player, std::string_view path, std::u16string& value);
// cTypeUndefined ... cTypeStringUtf16, 10 array, 11 object; 0 when the path names nothing.
std::uint32_t fTypeOf(tPlayer player, std::string_view path);

std::uint32_t fTicks(tPlayer player);
std::uint32_t fDraws(tPlayer player);
std::uint32_t fInitializations(tPlayer player);
std::uint32_t fFrame(tPlayer player);
// The frame of the clip at the display path (from 1); 0 when the path names no object.
std::uint32_t fClipFrame(tPlayer player, std::string_view path);
// Whether the object at the display path is set visible (its parents aside); false for no object.
bool fObjectVisible(tPlayer player, std::string_view path);
// Where the object at a display path stands on its parent, its scale and opacity, whether it
// shows (set visible, as are its parents, in the frames of the clips it lies in) and its own
// text (UTF-8; a text field's, empty for other kinds); false when the path names no object.
struct tObjectState
{
    float mX = 0.0f;
    float mY = 0.0f;
    float mScaleX = 1.0f;
    float mScaleY = 1.0f;
    float mAlpha = 1.0f;
    bool mShown = false;
    std::string mText;
};
bool fObjectState(tPlayer player, std::string_view path, tObjectState& state);
bool fDisplaySize(tPlayer player, std::int32_t& width, std::int32_t& height);
std::uint32_t fLivePlayers();
std::uint32_t fLiveLibraries();
// Bytes taken from the program's allocator and not yet given back.
std::size_t fBytesInUse();
// The next `count` player (or library) creations fail.
void fFailCreations(std::uint32_t count);

// Drive the program's callbacks as a movie would.
void* fSubstituteTexture(const char* name, std::int32_t& width, std::int32_t& height, void*& releaseData);
void fReleaseTexture(void* releaseData, void* texture);
// The translation of the source (its block freed through the program at once); false when no
// callback is installed or it refused.
bool fTranslate(std::string_view source, std::string& translation);
} // namespace Test
} // namespace Platform::Flash
