#pragma once

// What the parts of the Flash player stand-in share: the players' and libraries' state, the
// process-wide state behind the interface, and the helpers every part reaches it through.

#include "platform/flash/DisplayList.hpp"
#include "platform/flash/FlashMemory.hpp"
#include "platform/flash/FlashPlayer.hpp"
#include "platform/flash/FontStore.hpp"
#include "platform/flash/MovieFile.hpp"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Platform::Flash::Detail
{
struct tMemory
{
    tAllocator mAllocator;
    std::size_t mInUse = 0;
};

struct tNameHash
{
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept
    {
        return std::hash<std::string_view>()(text);
    }
};
struct tNameEqual
{
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept { return a == b; }
};

// Players and the rest ---------------------------------------------------------------------------
constexpr std::uint32_t cMaxPlayers = 1024;
constexpr std::uint32_t cMaxCallDepth = 16;
constexpr std::uint32_t cMaxPathElements = 64;
constexpr double cMaxBehindFrames = 4.0;

enum class eNodeKind : std::uint8_t
{
    cUndefined,
    cObject,
    cArray,
    cNumber,
    cBool,
    cText,
    cWide,
    cUserData,
};

struct tNode
{
    std::uint32_t mName = 0;
    eNodeKind mKind = eNodeKind::cUndefined;
    double mNumber = 0.0;
    void* mUserData = nullptr;
    tFlashString mText;
    tFlashWide mWide;
    tFlashVector<std::uint32_t> mChildren;
};

struct tScriptEntry
{
    std::uint32_t mKey = 0;
    std::size_t mOffset = 0;
};

struct tPlayerState
{
    std::uint32_t mIndex = 0;
    tFlashVector<std::uint8_t> mBytes;
    tMovieLayout mLayout;
    tFlashVector<tNode> mNodes;
    tFlashVector<tScriptEntry> mFunctions;
    tFlashVector<tScriptEntry> mFrames;
    tFlashString mFileName;
    std::int32_t mWidth = 0;
    std::int32_t mHeight = 0;
    bool mInitialized = false;
    bool mPlaying = false;
    bool mDestroyed = false;
    std::uint32_t mFrame = 0;
    double mDue = 0.0;
    std::uint32_t mTicks = 0;
    std::uint32_t mDraws = 0;
    std::uint32_t mInitializations = 0;
    std::uint32_t mDepth = 0;
    // The nodes of the movie's own paths (scripts' reads and sets without argument indices), by
    // where the path lies in the movie: the tree's shape never changes once built.
    std::unordered_map<const char*, std::uint32_t, std::hash<const char*>, std::equal_to<const char*>,
                       tFlashAllocator<std::pair<const char* const, std::uint32_t>>>
        mPathNodes;
    // The interned names of the native functions the scripts call, by the same key.
    std::unordered_map<const char*, std::uint32_t, std::hash<const char*>, std::equal_to<const char*>,
                       tFlashAllocator<std::pair<const char* const, std::uint32_t>>>
        mNativeNames;
    tDisplayList mDisplay;
};

struct tLibraryState
{
    tLibrary mId = cNoLibrary;
    tFlashVector<std::uint8_t> mBytes;
};

struct tState
{
    tExternalFunction mExternal = nullptr;
    void* mExternalUser = nullptr;
    tSubstituteTexture mSubstitute = nullptr;
    tReleaseTexture mRelease = nullptr;
    void* mTextureUser = nullptr;
    tTranslate mTranslate = nullptr;
    void* mTranslateUser = nullptr;
    tFreeTranslation mFreeTranslation = nullptr;
    void* mFreeTranslationUser = nullptr;
    tRendererKit* mKit = nullptr;
    tFontStore* mFonts = nullptr;
    tFlashVector<tPlayerState*> mPlayers = tFlashVector<tPlayerState*>(cMaxPlayers, nullptr);
    tFlashVector<tLibraryState*> mLibraries;
    tLibrary mNextLibrary = 0;
    std::unordered_map<tFlashString, std::uint32_t, tNameHash, tNameEqual,
                       tFlashAllocator<std::pair<const tFlashString, std::uint32_t>>>
        mNameIds;
    tFlashVector<const tFlashString*> mNames;
    std::uint32_t mDepth = 0;
    bool mShutdownPending = false;
    // Players destroyed while a call of theirs ran, still to be freed.
    std::uint32_t mPendingFrees = 0;
};

extern tMemory gMemory;
extern tState* gState;
extern std::uint16_t gGenerations[cMaxPlayers];
extern tValuePath gRoots[cMaxPlayers];
extern std::uint32_t gFailCreations;
extern std::deque<Test::tCall> gCalls;
extern bool gRecording;

void fRecord(tPlayer player, std::string text);
void fRefuse(const char* operation, tPlayer player = tPlayer::cNone);
bool fLive() noexcept;
tPlayer fHandle(std::uint32_t index) noexcept;
tPlayerState* fFind(tPlayer player) noexcept;
tPlayerState* fFindOrRefuse(tPlayer player, const char* operation);
std::uint32_t fInternName(std::string_view name);
std::string_view fNameText(std::uint32_t id) noexcept;
void fGiveBackTexture(void* releaseData, void* texture);
void fSweep() noexcept;

// A running call of a player: while one runs, a destroyed player or a shutdown waits.
class tRunScope
{
public:
    explicit tRunScope(tPlayerState& state) noexcept : mState(state)
    {
        ++mState.mDepth;
        ++gState->mDepth;
    }
    ~tRunScope()
    {
        --mState.mDepth;
        --gState->mDepth;
        fSweep();
    }
    tRunScope(const tRunScope&) = delete;
    tRunScope& operator=(const tRunScope&) = delete;

private:
    tPlayerState& mState;
};

tNode* fChild(tPlayerState& state, tNode& parent, std::uint32_t name) noexcept;
tNode* fResolve(const tValuePath* path, const char* subName, tPlayerState** owner = nullptr);
bool fIsLeaf(const tNode* node) noexcept;
void fSetNumber(tNode& node, eNodeKind kind, double value) noexcept;

// A variable named by a dotted path with indices; argument indices from the call's arguments.
tNode* fNodeAt(tPlayerState& state, std::string_view path, const tArgument* arguments, std::int32_t count);
tNode* fMovieNodeAt(tPlayerState& state, std::string_view path, const tArgument* arguments,
                    std::int32_t count);

// Building a player and running its scripts (FlashPlayerScripts.cpp).
bool fBuildTree(tPlayerState& state);
void fIndexScripts(tPlayerState& state);
void fRunActions(tPlayerState& state, std::size_t offset, const tArgument* arguments, std::int32_t count);
void fRunFrame(tPlayerState& state);
void fSetFromArgument(tNode& node, const tArgument& value);

// The installed run-time translation of a string id into `text`; false when there is none or
// it gives none.
template <typename tText>
bool fRunTranslation(std::string_view id, tText& text)
{
    text.clear();
    if (gState->mTranslate == nullptr)
    {
        return false;
    }
    char* translated = nullptr;
    std::uint32_t length = 0;
    const std::string terminated(id);
    if (!gState->mTranslate(gState->mTranslateUser, terminated.c_str(),
                            static_cast<std::uint32_t>(terminated.size()), &translated, &length))
    {
        return false;
    }
    if (translated != nullptr)
    {
        text.assign(translated, length);
    }
    if (gState->mFreeTranslation != nullptr)
    {
        gState->mFreeTranslation(gState->mFreeTranslationUser, translated, length);
    }
    return true;
}

// Runs an operation that allocates; false when memory ran out.
template <typename tFunction>
bool fGuarded(tFunction&& function)
{
    try
    {
        function();
        return true;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}
} // namespace Platform::Flash::Detail
