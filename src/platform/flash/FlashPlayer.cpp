#include "platform/flash/FlashPlayer.hpp"

#include "platform/flash/DisplayList.hpp"
#include "platform/flash/FlashMemory.hpp"
#include "platform/flash/FontStore.hpp"
#include "platform/flash/MovieFile.hpp"
#include "platform/flash/RendererKit.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <limits>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

namespace Platform::Flash
{
// Memory ------------------------------------------------------------------------------------------
// Every block the player keeps comes from the program's allocator, with a header that holds its
// size for the count of bytes in use.
namespace
{
constexpr std::size_t cBlockHeader = 16;

struct tMemory
{
    tAllocator mAllocator;
    std::size_t mInUse = 0;
};
tMemory gMemory;

} // namespace

void* fFlashAllocate(std::size_t size)
{
    if (gMemory.mAllocator.mAllocate == nullptr ||
        size > std::numeric_limits<std::size_t>::max() - cBlockHeader)
    {
        throw std::bad_alloc();
    }
    std::size_t granted = 0;
    void* const block = gMemory.mAllocator.mAllocate(gMemory.mAllocator.mUser, size + cBlockHeader, &granted);
    if (block == nullptr)
    {
        throw std::bad_alloc();
    }
    std::memcpy(block, &size, sizeof(size));
    gMemory.mInUse += size;
    return static_cast<char*>(block) + cBlockHeader;
}

void fFlashFree(void* pointer) noexcept
{
    if (pointer == nullptr)
    {
        return;
    }
    char* const block = static_cast<char*>(pointer) - cBlockHeader;
    std::size_t size = 0;
    std::memcpy(&size, block, sizeof(size));
    gMemory.mInUse -= size;
    gMemory.mAllocator.mFree(gMemory.mAllocator.mUser, block);
}

namespace
{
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

alignas(tState) unsigned char gStateStorage[sizeof(tState)];
tState* gState = nullptr;
// Kept across start-ups, so that a handle from before a shutdown never names a later player.
std::uint16_t gGenerations[cMaxPlayers];
tValuePath gRoots[cMaxPlayers];
tClock gClock = nullptr;
void* gClockUser = nullptr;
std::uint32_t gFailCreations = 0;
// The record tests read: the newest operations, so that a long run keeps a bounded record.
constexpr std::size_t cMaxRecorded = 8192;
std::deque<Test::tCall> gCalls;
bool gRecording = true;

void fRecord(tPlayer player, std::string text)
{
    if (!gRecording)
    {
        return;
    }
    if (gCalls.size() == cMaxRecorded)
    {
        gCalls.pop_front();
    }
    gCalls.push_back({player, std::move(text)});
}

void fRefuse(const char* operation, tPlayer player = tPlayer::cNone)
{
    fRecord(player, std::string("Refused ") + operation);
}

double fNow()
{
    if (gClock != nullptr)
    {
        return gClock(gClockUser);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool fLive() noexcept
{
    return gState != nullptr && !gState->mShutdownPending;
}

tPlayer fHandle(std::uint32_t index) noexcept
{
    return static_cast<tPlayer>(static_cast<std::uint32_t>(gGenerations[index]) << 16 | (index + 1));
}

tPlayerState* fFind(tPlayer player) noexcept
{
    if (!fLive())
    {
        return nullptr;
    }
    const std::uint32_t value = static_cast<std::uint32_t>(player);
    const std::uint32_t index = (value & 0xFFFFu) - 1;
    if ((value & 0xFFFFu) == 0 || index >= cMaxPlayers || (value >> 16) != gGenerations[index])
    {
        return nullptr;
    }
    tPlayerState* const state = gState->mPlayers[index];
    return state != nullptr && !state->mDestroyed ? state : nullptr;
}

// The player of the handle, or null with the refusal recorded.
tPlayerState* fFindOrRefuse(tPlayer player, const char* operation)
{
    tPlayerState* const state = fFind(player);
    if (state == nullptr)
    {
        fRefuse(operation, player);
    }
    return state;
}

std::uint32_t fFindName(std::string_view name) noexcept
{
    if (gState == nullptr)
    {
        return 0;
    }
    const auto found = gState->mNameIds.find(name);
    return found != gState->mNameIds.end() ? found->second : 0;
}

// Throws when memory runs out.
std::uint32_t fInternName(std::string_view name)
{
    if (const std::uint32_t id = fFindName(name))
    {
        return id;
    }
    gState->mNames.reserve(gState->mNames.size() + 1);
    const auto [entry, added] = gState->mNameIds.emplace(
        tFlashString(name.data(), name.size()), static_cast<std::uint32_t>(gState->mNames.size() + 1));
    gState->mNames.push_back(&entry->first);
    return entry->second;
}

std::string_view fNameText(std::uint32_t id) noexcept
{
    return id != 0 && id <= gState->mNames.size() ? std::string_view(*gState->mNames[id - 1])
                                                  : std::string_view();
}

// Gives the program back one texture it substituted for a bitmap.
void fGiveBackTexture(void* releaseData, void* texture)
{
    if (gState->mRelease != nullptr)
    {
        gState->mRelease(gState->mTextureUser, releaseData, texture);
    }
}

// Gives the program back the textures it substituted for the player's bitmaps.
void fReleaseTextures(tPlayerState& state) noexcept
{
    state.mDisplay.fReleaseTextures(&fGiveBackTexture);
}

void fFreePlayer(tPlayerState* state) noexcept
{
    gState->mPlayers[state->mIndex] = nullptr;
    fReleaseTextures(*state);
    fFlashDelete(state);
}

void fShutdownNow() noexcept;

// Frees what was destroyed inside callbacks, and stops the player when that was asked, once no
// call of the player is running any more.
void fSweep() noexcept
{
    if (gState == nullptr || gState->mDepth != 0)
    {
        return;
    }
    if (gState->mShutdownPending)
    {
        fShutdownNow();
        return;
    }
    if (gState->mPendingFrees == 0)
    {
        return;
    }
    for (tPlayerState* state : gState->mPlayers)
    {
        if (state != nullptr && state->mDestroyed && state->mDepth == 0)
        {
            fFreePlayer(state);
            --gState->mPendingFrees;
        }
    }
}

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

// The tree ---------------------------------------------------------------------------------------
tNode* fChild(tPlayerState& state, tNode& parent, std::uint32_t name) noexcept
{
    if (parent.mKind != eNodeKind::cObject || name == 0)
    {
        return nullptr;
    }
    for (const std::uint32_t child : parent.mChildren)
    {
        if (state.mNodes[child].mName == name)
        {
            return &state.mNodes[child];
        }
    }
    return nullptr;
}

tNode* fElement(tPlayerState& state, tNode& parent, std::int64_t index) noexcept
{
    if (parent.mKind != eNodeKind::cArray || index < 0 ||
        index >= static_cast<std::int64_t>(parent.mChildren.size()))
    {
        return nullptr;
    }
    return &state.mNodes[parent.mChildren[static_cast<std::size_t>(index)]];
}

// The node a path names, or null. The elements are the program's; a chain without a root, or
// longer than cMaxPathElements, names nothing.
tNode* fResolve(const tValuePath* path, const char* subName, tPlayerState** owner = nullptr)
{
    const tValuePath* chain[cMaxPathElements];
    std::uint32_t count = 0;
    for (const tValuePath* at = path; at != nullptr;
         at = at->mKind == tValuePath::cRoot ? nullptr : at->mParent)
    {
        if (count == cMaxPathElements || at->mKind == tValuePath::cUnset)
        {
            return nullptr;
        }
        chain[count++] = at;
    }
    if (count == 0 || chain[count - 1]->mKind != tValuePath::cRoot)
    {
        return nullptr;
    }
    tPlayerState* const state = fFind(chain[count - 1]->mPlayer);
    if (state == nullptr)
    {
        return nullptr;
    }
    tNode* node = &state->mNodes[0];
    for (std::uint32_t i = count - 1; i-- > 0 && node != nullptr;)
    {
        const tValuePath& element = *chain[i];
        if (element.mKind == tValuePath::cName)
        {
            node = fChild(*state, *node, element.mName);
            if (node != nullptr && element.mIndex >= 0)
            {
                node = fElement(*state, *node, element.mIndex);
            }
        }
        else
        {
            node = element.mKind == tValuePath::cArrayElement ? fElement(*state, *node, element.mIndex)
                                                              : nullptr;
        }
    }
    if (node != nullptr && subName != nullptr)
    {
        node = fChild(*state, *node, fFindName(subName));
    }
    if (owner != nullptr)
    {
        *owner = state;
    }
    return node;
}

bool fIsLeaf(const tNode* node) noexcept
{
    return node != nullptr && node->mKind != eNodeKind::cObject && node->mKind != eNodeKind::cArray;
}

void fSetNumber(tNode& node, eNodeKind kind, double value) noexcept
{
    node.mKind = kind;
    node.mNumber = value;
    node.mText.clear();
    node.mWide.clear();
    node.mUserData = nullptr;
}

// A variable named by a dotted path with indices; argument indices from the call's arguments.
tNode* fNodeAt(tPlayerState& state, std::string_view path, const tArgument* arguments, std::int32_t count);

// A path of the movie's own bytes without argument indices names the same node every time.
tNode* fMovieNodeAt(tPlayerState& state, std::string_view path, const tArgument* arguments,
                    std::int32_t count)
{
    const std::uint8_t* const text = reinterpret_cast<const std::uint8_t*>(path.data());
    const bool own =
        text >= state.mBytes.data() && text + path.size() <= state.mBytes.data() + state.mBytes.size();
    if (!own || path.find('$') != std::string_view::npos)
    {
        return fNodeAt(state, path, arguments, count);
    }
    const auto found = state.mPathNodes.find(path.data());
    if (found != state.mPathNodes.end())
    {
        return &state.mNodes[found->second];
    }
    tNode* const node = fNodeAt(state, path, arguments, count);
    if (node != nullptr)
    {
        state.mPathNodes.emplace(path.data(), static_cast<std::uint32_t>(node - state.mNodes.data()));
    }
    return node;
}

tNode* fNodeAt(tPlayerState& state, std::string_view path, const tArgument* arguments, std::int32_t count)
{
    tPathComponents components;
    if (!fSplitPath(path, true, components))
    {
        return nullptr;
    }
    tNode* node = &state.mNodes[0];
    for (std::uint32_t i = 0; i < components.mCount && node != nullptr; ++i)
    {
        const tPathComponent& component = components.mItems[i];
        node = fChild(state, *node, fFindName(component.mName));
        if (node == nullptr || !component.mHasIndex)
        {
            continue;
        }
        std::int64_t index = component.mIndex;
        if (component.mIndexIsArgument)
        {
            const std::int32_t argument = static_cast<std::int32_t>(component.mIndex);
            if (argument >= count || arguments[argument].mType != cTypeNumber ||
                !std::isfinite(arguments[argument].mNumber) || std::abs(arguments[argument].mNumber) > 1e9)
            {
                return nullptr;
            }
            index = static_cast<std::int64_t>(arguments[argument].mNumber);
        }
        node = fElement(state, *node, index);
    }
    return node;
}

// Building a player -----------------------------------------------------------------------------
std::u16string_view fWideView(const std::uint8_t* units, std::uint32_t count, tFlashWide& out)
{
    out.resize(count);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        out[i] = static_cast<char16_t>(units[2 * i] | units[2 * i + 1] << 8);
    }
    return out;
}

// Adds the movie's variables to the tree; false when two of them clash. Throws when memory runs
// out.
bool fBuildTree(tPlayerState& state)
{
    state.mNodes.reserve(state.mLayout.mNodeCount);
    state.mNodes.emplace_back();
    state.mNodes[0].mKind = eNodeKind::cObject;
    tMovieCursor cursor(state.mBytes.data(), state.mBytes.size());
    cursor.fSeek(state.mLayout.mVariables);
    std::uint32_t count = 0;
    cursor.fU32(count);
    for (std::uint32_t v = 0; v < count; ++v)
    {
        std::string_view path;
        std::uint8_t kind = 0;
        cursor.fText(path, 1024);
        cursor.fU8(kind);
        tPathComponents components;
        fSplitPath(path, false, components);
        std::uint32_t node = 0;
        for (std::uint32_t c = 0; c < components.mCount; ++c)
        {
            const std::uint32_t name = fInternName(components.mItems[c].mName);
            const bool last = c + 1 == components.mCount;
            const tNode* const existing = fChild(state, state.mNodes[node], name);
            if (existing != nullptr)
            {
                if (last || existing->mKind != eNodeKind::cObject)
                {
                    return false;
                }
                node = static_cast<std::uint32_t>(existing - state.mNodes.data());
                continue;
            }
            if (state.mNodes[node].mKind != eNodeKind::cObject)
            {
                return false;
            }
            const std::uint32_t added = static_cast<std::uint32_t>(state.mNodes.size());
            state.mNodes.emplace_back();
            state.mNodes[added].mName = name;
            state.mNodes[added].mKind = eNodeKind::cObject;
            state.mNodes[node].mChildren.push_back(added);
            node = added;
        }
        tNode& leaf = state.mNodes[node];
        switch (static_cast<eVariableKind>(kind))
        {
            case eVariableKind::cNumber:
                cursor.fF64(leaf.mNumber);
                leaf.mKind = eNodeKind::cNumber;
                break;
            case eVariableKind::cBool:
            {
                std::uint8_t value = 0;
                cursor.fU8(value);
                fSetNumber(leaf, eNodeKind::cBool, value);
                break;
            }
            case eVariableKind::cText:
            {
                std::string_view text;
                cursor.fText(text, cMaxTextBytes);
                leaf.mKind = eNodeKind::cText;
                leaf.mText.assign(text.data(), text.size());
                break;
            }
            case eVariableKind::cWide:
            {
                const std::uint8_t* units = nullptr;
                std::uint32_t unitCount = 0;
                cursor.fWide(units, unitCount, cMaxTextBytes);
                leaf.mKind = eNodeKind::cWide;
                fWideView(units, unitCount, leaf.mWide);
                break;
            }
            case eVariableKind::cArray:
            {
                std::uint32_t length = 0;
                cursor.fU32(length);
                state.mNodes[node].mKind = eNodeKind::cArray;
                state.mNodes[node].mChildren.reserve(length);
                for (std::uint32_t i = 0; i < length; ++i)
                {
                    const std::uint32_t added = static_cast<std::uint32_t>(state.mNodes.size());
                    state.mNodes.emplace_back();
                    state.mNodes[node].mChildren.push_back(added);
                }
                break;
            }
            case eVariableKind::cObject:
                break;
        }
    }
    return !cursor.fFailed();
}

// Skips one value of an action.
void fSkipValue(tMovieCursor& cursor)
{
    std::uint8_t kind = 0;
    cursor.fU8(kind);
    double number = 0.0;
    std::uint8_t byte = 0;
    std::uint32_t word = 0;
    std::string_view text;
    const std::uint8_t* units = nullptr;
    switch (static_cast<eValueKind>(kind))
    {
        case eValueKind::cNumber:
            cursor.fF64(number);
            break;
        case eValueKind::cBool:
            cursor.fU8(byte);
            break;
        case eValueKind::cText:
        case eValueKind::cVariable:
            cursor.fText(text, cMaxTextBytes);
            break;
        case eValueKind::cWide:
            cursor.fWide(units, word, cMaxTextBytes);
            break;
        case eValueKind::cArgument:
            cursor.fU32(word);
            break;
        case eValueKind::cAllArguments:
            break;
    }
}

void fSkipActions(tMovieCursor& cursor)
{
    std::uint32_t count = 0;
    cursor.fU32(count);
    for (std::uint32_t i = 0; i < count && !cursor.fFailed(); ++i)
    {
        std::uint8_t op = 0;
        std::string_view target;
        std::uint32_t values = 0;
        cursor.fU8(op);
        cursor.fText(target, 1024);
        cursor.fU32(values);
        for (std::uint32_t v = 0; v < values && !cursor.fFailed(); ++v)
        {
            fSkipValue(cursor);
        }
    }
}

// The functions (first of a path wins) and the frame scripts, sorted for the look-ups. Throws
// when memory runs out.
void fIndexScripts(tPlayerState& state)
{
    tMovieCursor cursor(state.mBytes.data(), state.mBytes.size());
    cursor.fSeek(state.mLayout.mFunctions);
    std::uint32_t count = 0;
    cursor.fU32(count);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        std::string_view path;
        cursor.fText(path, 1024);
        state.mFunctions.push_back({fInternName(path), cursor.fOffset()});
        fSkipActions(cursor);
    }
    cursor.fU32(count);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        std::uint32_t frame = 0;
        cursor.fU32(frame);
        state.mFrames.push_back({frame, cursor.fOffset()});
        fSkipActions(cursor);
    }
    const auto byKey = [](const tScriptEntry& a, const tScriptEntry& b) { return a.mKey < b.mKey; };
    const auto sameKey = [](const tScriptEntry& a, const tScriptEntry& b) { return a.mKey == b.mKey; };
    // The first function of a path wins.
    std::stable_sort(state.mFunctions.begin(), state.mFunctions.end(), byKey);
    state.mFunctions.erase(std::unique(state.mFunctions.begin(), state.mFunctions.end(), sameKey),
                           state.mFunctions.end());
    std::stable_sort(state.mFrames.begin(), state.mFrames.end(), byKey);
}

// Running scripts --------------------------------------------------------------------------------
// The arguments of one native call a script makes, with the texts they point at.
class tCallArguments
{
public:
    static constexpr std::int32_t cCapacity = cMaxActionValues * 2;

    // At most `texts` texts will be copied: their storage is reserved at the first, so that none
    // moves while the call is built.
    explicit tCallArguments(std::size_t texts) noexcept : mTextRoom(texts) {}

    const tArgument* fItems() const noexcept { return reinterpret_cast<const tArgument*>(mStorage); }
    std::int32_t fCount() const noexcept { return mCount; }
    void fAdd(const tArgument& argument) noexcept
    {
        if (mCount < cCapacity)
        {
            new (mStorage + sizeof(tArgument) * static_cast<std::size_t>(mCount++)) tArgument(argument);
        }
    }
    tFlashString& fNewText()
    {
        if (mTexts.capacity() == 0)
        {
            mTexts.reserve(mTextRoom);
        }
        return mTexts.emplace_back();
    }
    tFlashWide& fNewWide()
    {
        if (mWides.capacity() == 0)
        {
            mWides.reserve(mTextRoom);
        }
        return mWides.emplace_back();
    }

private:
    // Left uninitialised: only the arguments added are ever read.
    alignas(tArgument) unsigned char mStorage[sizeof(tArgument) * cCapacity];
    std::int32_t mCount = 0;
    std::size_t mTextRoom;
    tFlashVector<tFlashString> mTexts;
    tFlashVector<tFlashWide> mWides;
};

void fAddArgument(tCallArguments& call, const tArgument& argument)
{
    call.fAdd(argument);
}

// The value of a variable as an argument (texts copied: the callback may change the variable).
tArgument fNodeArgument(const tNode* node, tCallArguments& call)
{
    tArgument argument;
    if (node == nullptr)
    {
        return argument;
    }
    switch (node->mKind)
    {
        case eNodeKind::cNumber:
        case eNodeKind::cBool:
            argument.mType = node->mKind == eNodeKind::cNumber ? cTypeNumber : cTypeBoolean;
            argument.mNumber = node->mNumber;
            break;
        case eNodeKind::cText:
            argument.mType = cTypeStringUtf8;
            argument.mPointer = call.fNewText().assign(node->mText.data(), node->mText.size()).c_str();
            argument.mLength = static_cast<std::uint32_t>(node->mText.size());
            break;
        case eNodeKind::cWide:
            argument.mType = cTypeStringUtf16;
            argument.mPointer = call.fNewWide().assign(node->mWide.data(), node->mWide.size()).c_str();
            argument.mLength = static_cast<std::uint32_t>(node->mWide.size());
            break;
        default:
            argument.mType = node->mKind == eNodeKind::cUndefined ? cTypeUndefined : cTypeNull;
            break;
    }
    return argument;
}

tArgument fTextArgument(const tArgument& text, tCallArguments& call)
{
    tArgument argument = text;
    if (text.mPointer == nullptr)
    {
        argument.mLength = 0;
    }
    if (text.mType == cTypeStringUtf8)
    {
        argument.mPointer =
            call.fNewText()
                .assign(text.mPointer != nullptr ? static_cast<const char*>(text.mPointer) : "",
                        argument.mLength)
                .c_str();
    }
    else
    {
        argument.mPointer =
            call.fNewWide()
                .assign(text.mPointer != nullptr ? static_cast<const char16_t*>(text.mPointer) : u"",
                        argument.mLength)
                .c_str();
    }
    return argument;
}

tArgument fPathArgument(const tValuePath* path, tCallArguments& call)
{
    return fNodeArgument(path != nullptr ? fResolve(path, nullptr) : nullptr, call);
}

// Reads one value of an action as arguments of a call (the all-arguments kind adds several).
void fReadValue(tPlayerState& state, tMovieCursor& cursor, const tArgument* arguments, std::int32_t count,
                tCallArguments& call)
{
    std::uint8_t kind = 0;
    cursor.fU8(kind);
    tArgument argument;
    switch (static_cast<eValueKind>(kind))
    {
        case eValueKind::cNumber:
            argument.mType = cTypeNumber;
            cursor.fF64(argument.mNumber);
            break;
        case eValueKind::cBool:
        {
            std::uint8_t value = 0;
            cursor.fU8(value);
            argument.mType = cTypeBoolean;
            argument.mNumber = value;
            break;
        }
        case eValueKind::cText:
        {
            std::string_view text;
            cursor.fText(text, cMaxTextBytes);
            argument.mType = cTypeStringUtf8;
            argument.mPointer = call.fNewText().assign(text.data(), text.size()).c_str();
            argument.mLength = static_cast<std::uint32_t>(text.size());
            break;
        }
        case eValueKind::cWide:
        {
            const std::uint8_t* units = nullptr;
            std::uint32_t unitCount = 0;
            cursor.fWide(units, unitCount, cMaxTextBytes);
            argument.mType = cTypeStringUtf16;
            argument.mPointer = fWideView(units, unitCount, call.fNewWide()).data();
            argument.mLength = unitCount;
            break;
        }
        case eValueKind::cArgument:
        {
            std::uint32_t index = 0;
            cursor.fU32(index);
            if (index < static_cast<std::uint32_t>(count))
            {
                argument = arguments[index];
            }
            break;
        }
        case eValueKind::cAllArguments:
            for (std::int32_t i = 0; i < count; ++i)
            {
                fAddArgument(call, arguments[i]);
            }
            return;
        case eValueKind::cVariable:
        {
            std::string_view path;
            cursor.fText(path, 1024);
            argument = fNodeArgument(fMovieNodeAt(state, path, nullptr, 0), call);
            break;
        }
    }
    fAddArgument(call, argument);
}

void fSetFromArgument(tNode& node, const tArgument& value)
{
    switch (value.mType)
    {
        case cTypeNumber:
        case cTypeBoolean:
            fSetNumber(node, value.mType == cTypeNumber ? eNodeKind::cNumber : eNodeKind::cBool,
                       value.mNumber);
            break;
        case cTypeStringUtf8:
        {
            tFlashString text(static_cast<const char*>(value.mPointer), value.mLength);
            fSetNumber(node, eNodeKind::cText, 0.0);
            node.mText.swap(text);
            break;
        }
        case cTypeStringUtf16:
        {
            tFlashWide text(static_cast<const char16_t*>(value.mPointer), value.mLength);
            fSetNumber(node, eNodeKind::cWide, 0.0);
            node.mWide.swap(text);
            break;
        }
        default:
            fSetNumber(node, eNodeKind::cUndefined, 0.0);
            break;
    }
}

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

// The display path an action names when it holds an index: a component's index ("dot[3]", "dot[$0]") joins
// its decimal digits to the component's name ("dot3"), so that a movie reaches one of a row of objects by a
// call's argument. False when an argument index names no whole number from 0.
bool fDisplayPath(std::string_view target, const tArgument* arguments, std::int32_t count, tFlashString& path)
{
    path.clear();
    tPathComponents components;
    if (!fSplitPath(target, true, components))
    {
        return false;
    }
    for (std::uint32_t i = 0; i < components.mCount; ++i)
    {
        const tPathComponent& component = components.mItems[i];
        if (i != 0)
        {
            path.push_back('.');
        }
        path.append(component.mName.data(), component.mName.size());
        if (!component.mHasIndex)
        {
            continue;
        }
        double index = component.mIndex;
        if (component.mIndexIsArgument)
        {
            const std::int32_t argument = static_cast<std::int32_t>(component.mIndex);
            if (argument >= count || arguments[argument].mType != cTypeNumber ||
                !(arguments[argument].mNumber >= 0.0 && arguments[argument].mNumber <= 1e9) ||
                arguments[argument].mNumber != std::floor(arguments[argument].mNumber))
            {
                return false;
            }
            index = arguments[argument].mNumber;
        }
        char digits[16];
        std::snprintf(digits, sizeof(digits), "%.0f", index);
        path.append(digits);
    }
    return true;
}

// A display action of a script: a path the display list lacks does nothing.
void fDisplayAction(tPlayerState& state, eActionOp kind, std::string_view named, const tArgument* arguments,
                    std::int32_t count, const tCallArguments& call)
{
    tDisplayList& display = state.mDisplay;
    tFlashString path;
    const bool indexed = named.find('[') != std::string_view::npos;
    if (indexed && !fDisplayPath(named, arguments, count, path))
    {
        return;
    }
    const std::string_view target = indexed ? std::string_view(path.data(), path.size()) : named;
    if (kind == eActionOp::cSetProperty)
    {
        const std::size_t dot = target.rfind('.');
        const std::uint32_t object = display.fFind(target.substr(0, dot));
        if (object != tDisplayList::cNone && call.fCount() == 1)
        {
            const eProperty property = fPropertyOf(target.substr(dot + 1));
            if (property == eProperty::cTexture)
            {
                display.fSetTexture(object, call.fItems()[0], &fGiveBackTexture);
            }
            else
            {
                display.fSetProperty(object, property, call.fItems()[0]);
            }
        }
        return;
    }
    const std::uint32_t object = display.fFind(target);
    switch (kind)
    {
        case eActionOp::cShow:
        case eActionOp::cHide:
            display.fSetVisible(object, kind == eActionOp::cShow);
            break;
        case eActionOp::cGoto:
            if (call.fCount() == 1 && call.fItems()[0].mType == cTypeNumber)
            {
                display.fGoto(object, call.fItems()[0].mNumber);
            }
            break;
        case eActionOp::cPlay:
        case eActionOp::cStop:
            display.fSetPlaying(object, kind == eActionOp::cPlay);
            break;
        case eActionOp::cFocus:
            display.fFocus(object);
            break;
        default:
            break;
    }
}

// Runs the actions at the offset. Stops when the player is destroyed or stopped meanwhile.
// Throws when memory runs out.
void fRunActions(tPlayerState& state, std::size_t offset, const tArgument* arguments, std::int32_t count)
{
    tMovieCursor cursor(state.mBytes.data(), state.mBytes.size());
    cursor.fSeek(offset);
    std::uint32_t actions = 0;
    cursor.fU32(actions);
    for (std::uint32_t a = 0; a < actions && !cursor.fFailed(); ++a)
    {
        if (state.mDestroyed || gState->mShutdownPending)
        {
            return;
        }
        std::uint8_t op = 0;
        std::string_view target;
        std::uint32_t values = 0;
        cursor.fU8(op);
        cursor.fText(target, 1024);
        cursor.fU32(values);
        // Each value adds at most one text.
        tCallArguments call(values);
        for (std::uint32_t v = 0; v < values; ++v)
        {
            fReadValue(state, cursor, arguments, count, call);
        }
        const tPlayer handle = fHandle(state.mIndex);
        const eActionOp kind = static_cast<eActionOp>(op);
        if (kind == eActionOp::cSet || kind == eActionOp::cAdd)
        {
            tNode* const node = fMovieNodeAt(state, target, arguments, count);
            if (fIsLeaf(node) && call.fCount() == 1)
            {
                const tArgument& value = call.fItems()[0];
                const bool number = value.mType == cTypeNumber || value.mType == cTypeBoolean;
                if (kind == eActionOp::cSet || !number)
                {
                    fSetFromArgument(*node, value);
                }
                else
                {
                    fSetNumber(*node, eNodeKind::cNumber,
                               (node->mKind == eNodeKind::cNumber ? node->mNumber : 0.0) + value.mNumber);
                }
            }
            continue;
        }
        if (kind != eActionOp::cCallNative)
        {
            fDisplayAction(state, kind, target, arguments, count, call);
            continue;
        }
        // The name as the callback gets it, terminated: the interned copy, found once per action.
        auto known = state.mNativeNames.find(target.data());
        if (known == state.mNativeNames.end())
        {
            known = state.mNativeNames.emplace(target.data(), fInternName(target)).first;
        }
        const std::string_view name = fNameText(known->second);
        if (gRecording)
        {
            fRecord(handle, "Native " + std::string(target) + " " + std::to_string(call.fCount()));
        }
        if (gState->mExternal != nullptr)
        {
            tCallRecord record;
            record.mName = name.data();
            record.mNameLength = static_cast<std::uint32_t>(name.size());
            record.mArgumentCount = call.fCount();
            record.mArguments = call.fItems();
            gState->mExternal(gState->mExternalUser, handle, record);
        }
    }
}

// Runs the scripts of the player's current frame.
void fRunFrame(tPlayerState& state)
{
    const tRunScope running(state);
    const auto byKey = [](const tScriptEntry& entry, std::uint32_t key) { return entry.mKey < key; };
    for (auto at = std::lower_bound(state.mFrames.begin(), state.mFrames.end(), state.mFrame, byKey);
         at != state.mFrames.end() && at->mKey == state.mFrame && !state.mDestroyed &&
         !gState->mShutdownPending;
         ++at)
    {
        fRunActions(state, at->mOffset, nullptr, 0);
    }
}

// What drawing asks of the player: variables' texts and the program's textures.
class tDrawHost final : public tDisplayList::tHost
{
public:
    explicit tDrawHost(tPlayerState& state) noexcept : mState(state) {}

    bool fVariableText(std::string_view path, std::int32_t decimals, tFlashString& text) override
    {
        const tNode* const node = fMovieNodeAt(mState, path, nullptr, 0);
        text.clear();
        if (node == nullptr)
        {
            return false;
        }
        switch (node->mKind)
        {
            case eNodeKind::cText:
                text.assign(node->mText.data(), node->mText.size());
                return true;
            case eNodeKind::cWide:
                fAppendUtf8(node->mWide.data(), node->mWide.size(), text);
                return true;
            case eNodeKind::cNumber:
            {
                char digits[32];
                const double value = node->mNumber;
                if (decimals >= 0 && std::isfinite(value) && std::abs(value) < 1e15)
                {
                    std::snprintf(digits, sizeof(digits), "%.*f", static_cast<int>(decimals), value);
                }
                // Whole numbers without a point, as a movie shows them.
                else if (std::isfinite(value) && value == std::floor(value) && std::abs(value) < 1e15)
                {
                    std::snprintf(digits, sizeof(digits), "%.0f", value);
                }
                else
                {
                    std::snprintf(digits, sizeof(digits), "%g", value);
                }
                text.assign(digits);
                return true;
            }
            case eNodeKind::cBool:
                text.assign(node->mNumber != 0.0 ? "true" : "false");
                return true;
            default:
                return false;
        }
    }

    bool fTranslation(std::string_view id, tFlashString& text) override { return fRunTranslation(id, text); }

    tFontStore* fFonts() override { return gState->mFonts; }

    void* fTexture(std::string_view name, std::int32_t& width, std::int32_t& height,
                   void*& releaseData) override
    {
        width = 0;
        height = 0;
        releaseData = nullptr;
        if (gState->mSubstitute == nullptr)
        {
            return nullptr;
        }
        const tFlashString copy(name.data(), name.size());
        return gState->mSubstitute(gState->mTextureUser, copy.c_str(), &width, &height, &releaseData);
    }

private:
    tPlayerState& mState;
};

void fShutdownNow() noexcept
{
    for (tPlayerState*& state : gState->mPlayers)
    {
        if (state != nullptr)
        {
            if (!state->mDestroyed)
            {
                gGenerations[state->mIndex] = static_cast<std::uint16_t>(gGenerations[state->mIndex] + 1);
            }
            fReleaseTextures(*state);
            fFlashDelete(state);
            state = nullptr;
        }
    }
    for (tLibraryState* library : gState->mLibraries)
    {
        fFlashDelete(library);
    }
    fFlashDelete(gState->mFonts);
    gState->~tState();
    gState = nullptr;
    gMemory.mAllocator = tAllocator();
    fRecord(tPlayer::cNone, "Shutdown");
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
} // namespace

// Start and stop ----------------------------------------------------------------------------------
bool fInit(const tAllocator& allocator)
{
    if (gState != nullptr || allocator.mAllocate == nullptr || allocator.mFree == nullptr)
    {
        fRefuse("fInit");
        return false;
    }
    gMemory.mAllocator = allocator;
    gMemory.mInUse = 0;
    for (std::uint32_t i = 0; i < cMaxPlayers; ++i)
    {
        if (gGenerations[i] == 0)
        {
            gGenerations[i] = 1;
        }
    }
    const bool made = fGuarded([] { gState = new (gStateStorage) tState(); });
    if (!made)
    {
        gMemory.mAllocator = tAllocator();
        fRefuse("fInit");
        return false;
    }
    fRecord(tPlayer::cNone, "Init");
    return true;
}

void fShutdown()
{
    if (!fLive())
    {
        fRefuse("fShutdown");
        return;
    }
    gState->mShutdownPending = true;
    fSweep();
}

bool fIsRunning() noexcept
{
    return fLive();
}

void fSetExternalFunctionCallback(tExternalFunction function, void* user)
{
    if (fLive())
    {
        gState->mExternal = function;
        gState->mExternalUser = user;
    }
}

void fSetTextureSubstitutionCallbacks(tSubstituteTexture substitute, tReleaseTexture release, void* user)
{
    if (fLive())
    {
        gState->mSubstitute = substitute;
        gState->mRelease = release;
        gState->mTextureUser = user;
    }
}

void fSetRuntimeTranslationFunction(tTranslate translate, void* user, tFreeTranslation free, void* freeUser)
{
    if (fLive())
    {
        gState->mTranslate = translate;
        gState->mTranslateUser = user;
        gState->mFreeTranslation = free;
        gState->mFreeTranslationUser = freeUser;
    }
}

void fSetRendererKit(tRendererKit* kit)
{
    if (fLive())
    {
        gState->mKit = kit;
    }
}

void fSetClock(tClock clock, void* user)
{
    gClock = clock;
    gClockUser = user;
}

double fClockNow()
{
    return fNow();
}

namespace
{
// Why a creation was refused, for the caller that asked.
constexpr const char* cNotStarted = "the player is not started";
constexpr const char* cOutOfMemory = "out of memory";

void fSetRefusal(std::string* refusal, std::string_view why)
{
    if (refusal != nullptr)
    {
        refusal->assign(why);
    }
}

// The reason of a refusal before any block was taken: no bytes, the check's own reason, or a
// creation a test made fail.
std::string fCheckRefusal(const void* bytes, const std::string& error)
{
    if (bytes == nullptr)
    {
        return "no bytes";
    }
    return error.empty() ? std::string("the creation failed") : error;
}
} // namespace

// Libraries ---------------------------------------------------------------------------------------
tLibrary fLibraryCreateFromMemory(const char* path, const void* bytes, std::size_t size, std::uint32_t,
                                  std::string* refusal)
{
    if (!fLive())
    {
        fRefuse("fLibraryCreateFromMemory");
        fSetRefusal(refusal, cNotStarted);
        return cNoLibrary;
    }
    tMovieLayout layout;
    std::string error;
    if (gFailCreations != 0 || bytes == nullptr ||
        !fCheckMovie(static_cast<const std::uint8_t*>(bytes), size, layout, &error))
    {
        gFailCreations -= gFailCreations != 0 ? 1 : 0;
        fSetRefusal(refusal, fCheckRefusal(bytes, error));
        fRecord(tPlayer::cNone, std::string("LibraryRefused ") + (path != nullptr ? path : ""));
        return cNoLibrary;
    }
    tLibraryState* library = nullptr;
    const bool made = fGuarded(
        [&]
        {
            gState->mLibraries.reserve(gState->mLibraries.size() + 1);
            library = fFlashNew<tLibraryState>();
            library->mBytes.assign(static_cast<const std::uint8_t*>(bytes),
                                   static_cast<const std::uint8_t*>(bytes) + size);
        });
    if (!made || gState->mNextLibrary == std::numeric_limits<tLibrary>::max())
    {
        fFlashDelete(library);
        fSetRefusal(refusal, made ? "no library left" : cOutOfMemory);
        return cNoLibrary;
    }
    library->mId = gState->mNextLibrary++;
    gState->mLibraries.push_back(library);
    fRecord(tPlayer::cNone, std::string("LibraryCreate ") + (path != nullptr ? path : ""));
    return library->mId;
}

void fLibraryDestroy(tLibrary id)
{
    if (!fLive())
    {
        fRefuse("fLibraryDestroy");
        return;
    }
    auto& libraries = gState->mLibraries;
    const auto found = std::find_if(libraries.begin(), libraries.end(),
                                    [id](const tLibraryState* l) { return l->mId == id; });
    if (found == libraries.end())
    {
        fRefuse("fLibraryDestroy");
        return;
    }
    fFlashDelete(*found);
    libraries.erase(found);
    fRecord(tPlayer::cNone, "LibraryDestroy " + std::to_string(id));
}

// Players -----------------------------------------------------------------------------------------
tPlayer fPlayerCreateFromMemory(const void* bytes, std::size_t size, const tPlayerConfig& config,
                                std::string* refusal)
{
    if (!fLive())
    {
        fRefuse("fPlayerCreateFromMemory");
        fSetRefusal(refusal, cNotStarted);
        return tPlayer::cNone;
    }
    const char* const fileName = config.mFileName != nullptr ? config.mFileName : "";
    tMovieLayout layout;
    std::string error;
    if (gFailCreations != 0 || bytes == nullptr ||
        !fCheckMovie(static_cast<const std::uint8_t*>(bytes), size, layout, &error))
    {
        gFailCreations -= gFailCreations != 0 ? 1 : 0;
        fRecord(tPlayer::cNone,
                std::string("CreateRefused ") + fileName + (error.empty() ? "" : ": " + error));
        fSetRefusal(refusal, fCheckRefusal(bytes, error));
        return tPlayer::cNone;
    }
    const auto slot = std::find(gState->mPlayers.begin(), gState->mPlayers.end(), nullptr);
    if (slot == gState->mPlayers.end())
    {
        fRecord(tPlayer::cNone, std::string("CreateRefused ") + fileName + ": no player left");
        fSetRefusal(refusal, "no player left");
        return tPlayer::cNone;
    }
    tPlayerState* state = nullptr;
    bool built = false;
    const bool made = fGuarded(
        [&]
        {
            state = fFlashNew<tPlayerState>();
            state->mBytes.assign(static_cast<const std::uint8_t*>(bytes),
                                 static_cast<const std::uint8_t*>(bytes) + size);
            // The layout's root text lies in the player's own copy.
            fCheckMovie(state->mBytes.data(), state->mBytes.size(), state->mLayout, nullptr);
            state->mFileName.assign(fileName);
            built = fBuildTree(*state);
            if (built)
            {
                fIndexScripts(*state);
                state->mDisplay.fBuild(state->mBytes.data(), state->mBytes.size(), state->mLayout);
            }
        });
    if (!made || !built)
    {
        fFlashDelete(state);
        const char* const why = made ? "two variables of the movie clash" : cOutOfMemory;
        fRecord(tPlayer::cNone, std::string("CreateRefused ") + fileName + ": " + why);
        fSetRefusal(refusal, why);
        return tPlayer::cNone;
    }
    state->mIndex = static_cast<std::uint32_t>(slot - gState->mPlayers.begin());
    *slot = state;
    const tPlayer handle = fHandle(state->mIndex);
    tValuePath& root = gRoots[state->mIndex];
    root = tValuePath();
    root.mKind = tValuePath::cRoot;
    root.mPlayer = handle;
    fRecord(handle, std::string("Create ") + fileName);
    return handle;
}

void fPlayerDestroy(tPlayer player)
{
    tPlayerState* const state = fFindOrRefuse(player, "fPlayerDestroy");
    if (state == nullptr)
    {
        return;
    }
    fRecord(player, "Destroy");
    state->mDestroyed = true;
    gGenerations[state->mIndex] = static_cast<std::uint16_t>(gGenerations[state->mIndex] + 1);
    if (gGenerations[state->mIndex] == 0)
    {
        gGenerations[state->mIndex] = 1;
    }
    if (state->mDepth == 0)
    {
        fFreePlayer(state);
    }
    else
    {
        ++gState->mPendingFrees;
    }
}

void fPlayerSetDisplaySize(tPlayer player, std::int32_t width, std::int32_t height)
{
    if (tPlayerState* const state = fFindOrRefuse(player, "fPlayerSetDisplaySize"))
    {
        state->mWidth = std::max(width, 0);
        state->mHeight = std::max(height, 0);
        fRecord(player,
                "DisplaySize " + std::to_string(state->mWidth) + " " + std::to_string(state->mHeight));
    }
}

void fPlayerInitializeAndTick(tPlayer player)
{
    tPlayerState* const state = fFindOrRefuse(player, "fPlayerInitializeAndTick");
    if (state == nullptr)
    {
        return;
    }
    ++state->mInitializations;
    state->mInitialized = true;
    state->mFrame = 1;
    state->mDue = fNow() + 1.0 / state->mLayout.mFrameRate;
    fRecord(player, "InitializeAndTick");
    fGuarded([state] { fRunFrame(*state); });
}

void fPlayerPlay(tPlayer player)
{
    if (tPlayerState* const state = fFindOrRefuse(player, "fPlayerPlay"))
    {
        state->mPlaying = true;
        fRecord(player, "Play");
    }
}

void fPlayerPause(tPlayer player)
{
    if (tPlayerState* const state = fFindOrRefuse(player, "fPlayerPause"))
    {
        state->mPlaying = false;
        fRecord(player, "Pause");
    }
}

bool fPlayerReadyToTick(tPlayer player)
{
    const tPlayerState* const state = fFind(player);
    return state != nullptr && state->mInitialized && fNow() >= state->mDue;
}

void fPlayerTick(tPlayer player)
{
    tPlayerState* const state = fFind(player);
    if (state == nullptr || !state->mInitialized)
    {
        fRefuse("fPlayerTick", player);
        return;
    }
    const double period = 1.0 / state->mLayout.mFrameRate;
    const double now = fNow();
    if (now - state->mDue > cMaxBehindFrames * period)
    {
        state->mDue = now;
    }
    state->mDue += period;
    ++state->mTicks;
    std::uint32_t next = state->mFrame;
    if (state->mPlaying)
    {
        next = state->mFrame < state->mLayout.mFrameCount ? state->mFrame + 1
                                                          : (state->mLayout.mLoop ? 1 : state->mFrame);
    }
    // A looping movie of one frame runs that frame's scripts on every tick.
    const bool advanced = state->mPlaying && (next != state->mFrame || state->mLayout.mLoop);
    state->mFrame = next;
    if (gRecording)
    {
        fRecord(player, "Tick " + std::to_string(next));
    }
    if (state->mPlaying)
    {
        state->mDisplay.fTick();
    }
    if (advanced)
    {
        fGuarded([state] { fRunFrame(*state); });
    }
}

void fPlayerDraw(tPlayer player)
{
    tPlayerState* const state = fFindOrRefuse(player, "fPlayerDraw");
    if (state == nullptr)
    {
        return;
    }
    if (state->mInitialized && gState->mKit != nullptr && gState->mKit->fInFrame())
    {
        ++state->mDraws;
        fRecord(player, "Draw");
        tDrawHost host(*state);
        const tRunScope running(*state);
        fGuarded([&] { state->mDisplay.fDraw(*gState->mKit, state->mWidth, state->mHeight, host); });
        return;
    }
    fRecord(player, "DrawOutsideFrame");
}

std::uint64_t fPlayerDrawDigest(tPlayer player, std::int32_t tileX, std::int32_t tileY)
{
    tPlayerState* const state = fFindOrRefuse(player, "fPlayerDrawDigest");
    if (state == nullptr || !state->mInitialized || gState->mKit == nullptr)
    {
        return 0;
    }
    tRendererKit& kit = *gState->mKit;
    tDrawHost host(*state);
    const tRunScope running(*state);
    kit.fBeginDigest(tileX, tileY);
    fGuarded([&] { state->mDisplay.fDraw(kit, state->mWidth, state->mHeight, host); });
    return kit.fEndDigest();
}

// Input -------------------------------------------------------------------------------------------
void fMakeEventKey(tEvent& event, std::uint32_t type, std::uint32_t key, std::uint32_t modifiers)
{
    event = tEvent();
    event.mType = type;
    event.mKey = key;
    event.mModifiers = modifiers;
}

void fMakeEventMouseButton(tEvent& event, std::uint32_t type)
{
    event = tEvent();
    event.mType = type;
}

void fMakeEventMouseMove(tEvent& event, std::int32_t x, std::int32_t y)
{
    event = tEvent();
    event.mType = cEventMouseMove;
    event.mX = x;
    event.mY = y;
}

void fMakeEventMouseWheel(tEvent& event, std::int16_t delta)
{
    event = tEvent();
    event.mType = cEventMouseWheel;
    event.mWheel = delta;
}

void fPlayerDispatchEvent(tPlayer player, const tEvent& event, tEventResult* result)
{
    if (result != nullptr)
    {
        *result = tEventResult();
    }
    if (fFindOrRefuse(player, "fPlayerDispatchEvent") == nullptr)
    {
        return;
    }
    fRecord(player, "Event " + std::to_string(event.mType) + " " + std::to_string(event.mKey) + " " +
                        std::to_string(event.mX) + " " + std::to_string(event.mY) + " " +
                        std::to_string(event.mWheel));
    tPlayerState* const state = fFind(player);
    tDisplayList& display = state->mDisplay;
    std::size_t actions = 0;
    switch (event.mType)
    {
        case cEventMouseMove:
            display.fPointerMove(static_cast<float>(event.mX), static_cast<float>(event.mY), state->mWidth,
                                 state->mHeight);
            break;
        case cEventLeftDown:
        case cEventLeftUp:
            actions = display.fPointerButton(event.mType == cEventLeftDown);
            break;
        case cEventKeyDown:
        case cEventKeyUp:
            // Enter, and the gamepad's A as the key map gives it, press the focused button; the
            // arrows (the d-pad's as the key map gives them) move the focus.
            if (event.mKey == 13 || event.mKey == 65)
            {
                actions = display.fPressFocused(event.mType == cEventKeyDown);
            }
            else if (event.mType == cEventKeyDown && event.mKey >= 37 && event.mKey <= 40)
            {
                display.fMoveFocus(event.mKey == 37 || event.mKey == 38 ? -1 : 1);
            }
            else
            {
                // Another key clicks the shown button it is the key of (the back key, 32, a
                // screen's way back).
                actions = display.fPressKey(event.mKey, event.mType == cEventKeyDown);
            }
            break;
        default:
            break;
    }
    if (result != nullptr)
    {
        result->mHandled = actions != 0 || display.fHot() != tDisplayList::cNone ? 1 : 0;
    }
    if (actions != 0 && state->mInitialized)
    {
        const tRunScope running(*state);
        fGuarded([&] { fRunActions(*state, actions, nullptr, 0); });
        // A click's actions may have hidden the button under the pointer or shown another
        // there: the next click must not press a button nobody sees.
        if (event.mType == cEventLeftUp)
        {
            display.fPointerRehit();
        }
    }
}

// Values ------------------------------------------------------------------------------------------
const tValuePath* fPlayerRootPath(tPlayer player)
{
    const tPlayerState* const state = fFindOrRefuse(player, "fPlayerRootPath");
    return state != nullptr ? &gRoots[state->mIndex] : nullptr;
}

bool fValuePathMakeNameRef(tValuePath& element, const tValuePath* parent, std::string_view name)
{
    tPlayerState* owner = nullptr;
    tNode* const node = parent != nullptr ? fResolve(parent, nullptr, &owner) : nullptr;
    std::uint32_t id = 0;
    if (node == nullptr || name.empty() || name.size() > cMaxNameBytes ||
        !fGuarded([&] { id = fInternName(name); }) || fChild(*owner, *node, id) == nullptr)
    {
        return false;
    }
    element = tValuePath();
    element.mParent = parent;
    element.mKind = tValuePath::cName;
    element.mPlayer = fHandle(owner->mIndex);
    element.mName = id;
    return true;
}

bool fValuePathMakeArrayRef(tValuePath& element, const tValuePath* parent, std::int32_t index)
{
    tPlayerState* owner = nullptr;
    const tNode* const node = parent != nullptr ? fResolve(parent, nullptr, &owner) : nullptr;
    if (node == nullptr || node->mKind != eNodeKind::cArray)
    {
        return false;
    }
    element = tValuePath();
    element.mParent = parent;
    element.mKind = tValuePath::cArrayElement;
    element.mPlayer = fHandle(owner->mIndex);
    element.mIndex = index;
    return true;
}

void fValuePathSetArrayIndex(tValuePath& element, std::int32_t index)
{
    if (element.mKind == tValuePath::cName || element.mKind == tValuePath::cArrayElement)
    {
        element.mIndex = index;
    }
}

bool fValueSetS32(const tValuePath& path, const char* subName, std::int32_t value)
{
    return fValueSetF64(path, subName, value);
}

bool fValueSetU32(const tValuePath& path, const char* subName, std::uint32_t value)
{
    return fValueSetF64(path, subName, value);
}

bool fValueSetF64(const tValuePath& path, const char* subName, double value)
{
    tNode* const node = fResolve(&path, subName);
    if (!fIsLeaf(node))
    {
        return false;
    }
    fSetNumber(*node, eNodeKind::cNumber, value);
    return true;
}

bool fValueGetF64(const tValuePath& path, const char* subName, double& value)
{
    const tNode* const node = fResolve(&path, subName);
    if (node == nullptr || node->mKind != eNodeKind::cNumber)
    {
        return false;
    }
    value = node->mNumber;
    return true;
}

bool fValueSetStringUtf8(const tValuePath& path, const char* subName, const char* text, std::int32_t length)
{
    tNode* const node = fResolve(&path, subName);
    if (!fIsLeaf(node) || (text == nullptr && length != 0))
    {
        return false;
    }
    tArgument value;
    value.mType = cTypeStringUtf8;
    value.mPointer = text != nullptr ? text : "";
    value.mLength =
        static_cast<std::uint32_t>(length < 0 ? std::strlen(text) : static_cast<std::size_t>(length));
    return fGuarded([&] { fSetFromArgument(*node, value); });
}

bool fValueSetStringUtf16(const tValuePath& path, const char* subName, const char16_t* text,
                          std::int32_t length)
{
    tNode* const node = fResolve(&path, subName);
    if (!fIsLeaf(node) || (text == nullptr && length != 0))
    {
        return false;
    }
    tArgument value;
    value.mType = cTypeStringUtf16;
    value.mPointer = text != nullptr ? text : u"";
    value.mLength = static_cast<std::uint32_t>(length < 0 ? std::char_traits<char16_t>::length(text)
                                                          : static_cast<std::size_t>(length));
    return fGuarded([&] { fSetFromArgument(*node, value); });
}

bool fValueSetUserData(const tValuePath& path, const char* subName, void* data)
{
    tNode* const node = fResolve(&path, subName);
    if (!fIsLeaf(node))
    {
        return false;
    }
    fSetNumber(*node, eNodeKind::cUserData, 0.0);
    node->mUserData = data;
    return true;
}

tResult fValueGetUserData(const tValuePath& path, const char* subName, void** data)
{
    const tNode* const node = fResolve(&path, subName);
    if (data == nullptr)
    {
        return cErrorInvalidArgument;
    }
    *data = nullptr;
    if (node == nullptr || node->mKind != eNodeKind::cUserData)
    {
        return cErrorValuePath;
    }
    *data = node->mUserData;
    return cSuccess;
}

// Calls -------------------------------------------------------------------------------------------
tFastName fPlayerCreateFastName(tPlayer player, const char* name, std::int32_t length)
{
    if (fFindOrRefuse(player, "fPlayerCreateFastName") == nullptr || name == nullptr)
    {
        return 0;
    }
    const std::size_t size = length < 0 ? std::strlen(name) : static_cast<std::size_t>(length);
    if (size == 0 || size > 1024)
    {
        return 0;
    }
    tFastName id = 0;
    fGuarded([&] { id = fInternName(std::string_view(name, size)); });
    return id;
}

tResult fPlayerCallFunction(tPlayer player, tArgument* result, tFastName name, std::int32_t count,
                            const tArgument* arguments)
{
    if (result != nullptr)
    {
        *result = tArgument();
    }
    tPlayerState* const state = fFindOrRefuse(player, "fPlayerCallFunction");
    if (state == nullptr)
    {
        return cErrorInvalidPlayer;
    }
    const std::string_view text = fNameText(name);
    if (text.empty() || count < 0 || (count > 0 && arguments == nullptr))
    {
        fRecord(player, "CallRefused " + std::string(text));
        return cErrorInvalidArgument;
    }
    const auto found =
        std::lower_bound(state->mFunctions.begin(), state->mFunctions.end(), name,
                         [](const tScriptEntry& entry, tFastName key) { return entry.mKey < key; });
    if (found == state->mFunctions.end() || found->mKey != name)
    {
        fRecord(player, "CallUndefined " + std::string(text) + " " + std::to_string(count));
        return cErrorUndefinedEntity;
    }
    if (state->mDepth >= cMaxCallDepth)
    {
        fRecord(player, "CallTooDeep " + std::string(text));
        return cErrorProgramFlow;
    }
    if (gRecording)
    {
        fRecord(player, "Call " + std::string(text) + " " + std::to_string(count));
    }
    const std::size_t offset = found->mOffset;
    const tRunScope running(*state);
    return fGuarded(
               [&]
               {
                   // A value path passes the value it names, as a movie reads it.
                   tCallArguments values(static_cast<std::size_t>(count));
                   for (std::int32_t i = 0; i < count; ++i)
                   {
                       const tArgument& argument = arguments[i];
                       if (argument.mType == cTypeValuePath)
                       {
                           fAddArgument(
                               values,
                               fPathArgument(static_cast<const tValuePath*>(argument.mPointer), values));
                       }
                       else if (argument.mType == cTypeStringUtf8 || argument.mType == cTypeStringUtf16)
                       {
                           // Copied with a terminator, as every text a movie hands on.
                           fAddArgument(values, fTextArgument(argument, values));
                       }
                       else
                       {
                           fAddArgument(values, argument);
                       }
                   }
                   fRunActions(*state, offset, values.fItems(), values.fCount());
               })
               ? cSuccess
               : cErrorOutOfMemory;
}

// Fonts -------------------------------------------------------------------------------------------
void fFontInstallTruetype(const void* bytes, std::size_t size, std::int32_t index, const char* name,
                          std::int32_t nameLength, std::uint32_t flags)
{
    if (!fLive() || bytes == nullptr)
    {
        fRefuse("fFontInstallTruetype");
        return;
    }
    const std::string text(name != nullptr ? name : "", name != nullptr && nameLength > 0 ? nameLength : 0);
    fRecord(tPlayer::cNone, "FontInstall " + text + " " + std::to_string(size) + " " + std::to_string(flags));
    const bool installed = fGuarded(
        [&]
        {
            if (gState->mFonts == nullptr)
            {
                gState->mFonts = fFlashNew<tFontStore>();
            }
            if (!gState->mFonts->fInstall(text, bytes, size, index))
            {
                fRecord(tPlayer::cNone, "FontRefused " + text);
            }
        });
    if (!installed)
    {
        fRecord(tPlayer::cNone, "FontRefused " + text + ": out of memory");
    }
}

void fFontRemove(const char* name, std::int32_t nameLength, std::uint32_t flags)
{
    if (!fLive())
    {
        fRefuse("fFontRemove");
        return;
    }
    const std::string text(name != nullptr ? name : "", name != nullptr && nameLength > 0 ? nameLength : 0);
    fRecord(tPlayer::cNone, "FontRemove " + text + " " + std::to_string(flags));
    if (gState->mFonts != nullptr)
    {
        gState->mFonts->fRemove(text);
    }
}

// Tests -------------------------------------------------------------------------------------------
namespace Test
{
namespace
{
const tNode* fReadNode(tPlayer player, std::string_view path)
{
    tPlayerState* const state = fFind(player);
    return state != nullptr ? fNodeAt(*state, path, nullptr, 0) : nullptr;
}

// The node at the path when it holds a value of the kind.
const tNode* fReadNode(tPlayer player, std::string_view path, eNodeKind kind)
{
    const tNode* const node = fReadNode(player, path);
    return node != nullptr && node->mKind == kind ? node : nullptr;
}
} // namespace

std::vector<tCall> fCalls()
{
    return std::vector<tCall>(gCalls.begin(), gCalls.end());
}

std::vector<std::string> fCallsOf(tPlayer player)
{
    std::vector<std::string> texts;
    for (const tCall& call : gCalls)
    {
        if (call.mPlayer == player)
        {
            texts.push_back(call.mText);
        }
    }
    return texts;
}

void fClearCalls()
{
    gCalls.clear();
}

void fSetRecording(bool on)
{
    gRecording = on;
}

bool fReadNumber(tPlayer player, std::string_view path, double& value)
{
    const tNode* const node = fReadNode(player, path, eNodeKind::cNumber);
    if (node != nullptr)
    {
        value = node->mNumber;
    }
    return node != nullptr;
}

bool fReadBool(tPlayer player, std::string_view path, bool& value)
{
    const tNode* const node = fReadNode(player, path, eNodeKind::cBool);
    if (node != nullptr)
    {
        value = node->mNumber != 0.0;
    }
    return node != nullptr;
}

bool fReadString(tPlayer player, std::string_view path, std::string& value)
{
    const tNode* const node = fReadNode(player, path, eNodeKind::cText);
    if (node != nullptr)
    {
        value.assign(node->mText.data(), node->mText.size());
    }
    return node != nullptr;
}

bool fReadWide(tPlayer player, std::string_view path, std::u16string& value)
{
    const tNode* const node = fReadNode(player, path, eNodeKind::cWide);
    if (node != nullptr)
    {
        value.assign(node->mWide.data(), node->mWide.size());
    }
    return node != nullptr;
}

std::uint32_t fTypeOf(tPlayer player, std::string_view path)
{
    const tNode* const node = fReadNode(player, path);
    if (node == nullptr)
    {
        return 0;
    }
    switch (node->mKind)
    {
        case eNodeKind::cObject:
            return 11;
        case eNodeKind::cArray:
            return 10;
        case eNodeKind::cNumber:
            return cTypeNumber;
        case eNodeKind::cBool:
            return cTypeBoolean;
        case eNodeKind::cText:
            return cTypeStringUtf8;
        case eNodeKind::cWide:
            return cTypeStringUtf16;
        case eNodeKind::cUserData:
            return cTypeNull;
        case eNodeKind::cUndefined:
            break;
    }
    return cTypeUndefined;
}

std::uint32_t fTicks(tPlayer player)
{
    const tPlayerState* const state = fFind(player);
    return state != nullptr ? state->mTicks : 0;
}

std::uint32_t fDraws(tPlayer player)
{
    const tPlayerState* const state = fFind(player);
    return state != nullptr ? state->mDraws : 0;
}

std::uint32_t fInitializations(tPlayer player)
{
    const tPlayerState* const state = fFind(player);
    return state != nullptr ? state->mInitializations : 0;
}

std::uint32_t fFrame(tPlayer player)
{
    const tPlayerState* const state = fFind(player);
    return state != nullptr ? state->mFrame : 0;
}

std::uint32_t fClipFrame(tPlayer player, std::string_view path)
{
    const tPlayerState* const state = fFind(player);
    return state != nullptr ? state->mDisplay.fClipFrame(state->mDisplay.fFind(path)) : 0;
}

bool fObjectVisible(tPlayer player, std::string_view path)
{
    const tPlayerState* const state = fFind(player);
    return state != nullptr && state->mDisplay.fVisible(state->mDisplay.fFind(path));
}

bool fObjectState(tPlayer player, std::string_view path, tObjectState& out)
{
    const tPlayerState* const state = fFind(player);
    return state != nullptr &&
           state->mDisplay.fState(state->mDisplay.fFind(path), out.mX, out.mY, out.mScaleX, out.mScaleY,
                                  out.mAlpha, out.mShown, out.mText);
}

bool fDisplaySize(tPlayer player, std::int32_t& width, std::int32_t& height)
{
    const tPlayerState* const state = fFind(player);
    if (state == nullptr)
    {
        return false;
    }
    width = state->mWidth;
    height = state->mHeight;
    return true;
}

std::uint32_t fLivePlayers()
{
    if (!fLive())
    {
        return 0;
    }
    return static_cast<std::uint32_t>(std::count_if(gState->mPlayers.begin(), gState->mPlayers.end(),
                                                    [](const tPlayerState* s)
                                                    { return s != nullptr && !s->mDestroyed; }));
}

std::uint32_t fLiveLibraries()
{
    return fLive() ? static_cast<std::uint32_t>(gState->mLibraries.size()) : 0;
}

std::size_t fBytesInUse()
{
    return gMemory.mInUse;
}

void fFailCreations(std::uint32_t count)
{
    gFailCreations = count;
}

void* fSubstituteTexture(const char* name, std::int32_t& width, std::int32_t& height, void*& releaseData)
{
    width = 0;
    height = 0;
    releaseData = nullptr;
    if (!fLive() || gState->mSubstitute == nullptr)
    {
        return nullptr;
    }
    return gState->mSubstitute(gState->mTextureUser, name, &width, &height, &releaseData);
}

void fReleaseTexture(void* releaseData, void* texture)
{
    if (fLive() && gState->mRelease != nullptr)
    {
        gState->mRelease(gState->mTextureUser, releaseData, texture);
    }
}

bool fTranslate(std::string_view source, std::string& translation)
{
    translation.clear();
    return fLive() && fRunTranslation(source, translation);
}
} // namespace Test
} // namespace Platform::Flash
