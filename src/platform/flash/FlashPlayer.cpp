/*
 * Runs the program-facing side of the Flash player: start and stop, libraries, players, ticking,
 * drawing, input and fonts. What lasts from fInit to shutdown hangs off gState, while generations,
 * clock and test record are plain globals that outlive it. A player handle goes through fFind to a
 * tPlayerState, which holds a copy of the movie's bytes, a tree of variable nodes, and a display
 * list that ticks, draws and takes input. Work that may run out of memory goes through fGuarded,
 * so std::bad_alloc ends there as a failed operation. Callbacks may destroy a player or ask for a
 * shutdown in the middle of a call; such frees wait until the depth counters are back at 0.
 */
#include "platform/flash/FlashPlayer.hpp"

#include "platform/flash/DisplayList.hpp"
#include "platform/flash/FlashMemory.hpp"
#include "platform/flash/FlashPlayerState.hpp"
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
using namespace Detail;

// Memory ------------------------------------------------------------------------------------------
// Every block the player keeps comes from the program's allocator, with a header that holds its
// size for the count of bytes in use.
namespace
{
// Larger than the size it stores, so that the pointer handed out keeps the alignment of the
// program's block up to 16 bytes.
constexpr std::size_t cBlockHeader = 16;

} // namespace

namespace Detail
{
// Holds the program's allocator and the count of bytes in use. It lies outside tState because the
// allocator must work before gState is built and until its destructor has run.
tMemory gMemory;
} // namespace Detail

// Asks for the header and the block together and returns the address after the header. A request
// for 100 bytes takes 116 from the program and adds 100 to mInUse; the header is not counted.
void* fFlashAllocate(std::size_t size)
{
    // Before fInit and after a shutdown there is no allocator, which counts as out of memory. The
    // second test keeps size + cBlockHeader from wrapping round to a tiny request that would
    // succeed.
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
    // memcpy stores the requested size, not the granted one, so that fFlashFree subtracts exactly
    // what is added here.
    std::memcpy(block, &size, sizeof(size));
    gMemory.mInUse += size;
    return static_cast<char*>(block) + cBlockHeader;
}

// Takes only pointers that fFlashAllocate returned, since it steps back over the header to find
// the program's own block and its size. The allocator must still be the one that gave the block.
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

namespace Detail
{
// tState is built in this static storage by fInit and destroyed by hand in fShutdownNow, so the
// object itself takes no block from the program. gState is null whenever nothing lives here.
alignas(tState) unsigned char gStateStorage[sizeof(tState)];
tState* gState = nullptr;
// Kept across start-ups, so that a handle from before a shutdown never names a later player.
std::uint16_t gGenerations[cMaxPlayers];
// One root path element for each player slot, rewritten with the new handle whenever a player is
// created there. fResolve checks the handle through fFind, so the root of a destroyed player names
// nothing.
tValuePath gRoots[cMaxPlayers];
// The clock is not part of tState: it can be set before fInit and stays set across a shutdown.
tClock gClock = nullptr;
void* gClockUser = nullptr;
std::uint32_t gFailCreations = 0;
// The record tests read: the newest operations, so that a long run keeps a bounded record.
constexpr std::size_t cMaxRecorded = 8192;
// Uses the standard allocator rather than the program's, so it can still be written once the
// program's allocator is gone, as the Shutdown entry is.
std::deque<Test::tCall> gCalls;
bool gRecording = true;

// Drops the oldest entry when the record is full, so entry 8193 pushes out entry 1. The text is
// already built when recording turns out to be off, which is why a caller on a hot path may test
// gRecording first.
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

void fRefuse(const char* operation, tPlayer player)
{
    fRecord(player, std::string("Refused ") + operation);
}

// Seconds as a double, because due times are made by adding 1 / mFrameRate to it. Without a
// program clock it is steady_clock, which never runs backwards; its starting point is arbitrary,
// so only differences mean anything.
double fNow()
{
    if (gClock != nullptr)
    {
        return gClock(gClockUser);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// False as soon as a shutdown is asked for, even if gState still exists because a callback is
// running. From then on handles find nothing and the operations that check this refuse.
bool fLive() noexcept
{
    return gState != nullptr && !gState->mShutdownPending;
}

// The generation goes in the high 16 bits and index + 1 in the low 16, so slot 2 in generation 3
// gives 0x00030003. The + 1 keeps a low half of 0 free to mean no player.
tPlayer fHandle(std::uint32_t index) noexcept
{
    return static_cast<tPlayer>(static_cast<std::uint32_t>(gGenerations[index]) << 16 | (index + 1));
}

// Checks a handle in full before touching a slot: low half not 0, index in range, generation equal
// to the slot's present one. For a low half of 0 the index wraps to a huge number, which is
// harmless because it is not used then. A player marked destroyed counts as absent even while its
// memory waits to be freed.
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

// Looks a name up without adding it. Ids start at 1 and 0 means unknown; fChild finds nothing for
// 0, so a path with a name no movie has used fails without growing the table.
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
    // Reserving first means the push_back below cannot throw. Otherwise a name could be left in
    // the map with an id that has no entry in mNames, and later ids would be off by one.
    gState->mNames.reserve(gState->mNames.size() + 1);
    // The id is the position in mNames plus one: with 4 names stored the new one gets id 5 and
    // lands at mNames[4].
    const auto [entry, added] = gState->mNameIds.emplace(
        tFlashString(name.data(), name.size()), static_cast<std::uint32_t>(gState->mNames.size() + 1));
    gState->mNames.push_back(&entry->first);
    return entry->second;
}

// The reverse of fInternName; id 0 and ids beyond the table give an empty text. The view points
// into the name table, so it must not be kept past a shutdown.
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

// The textures go back first because the display list that knows them is deleted with the state.
// Takes a player whose slot is still set, with none of its calls running.
void fFreePlayer(tPlayerState* state) noexcept
{
    gState->mPlayers[state->mIndex] = nullptr;
    fReleaseTextures(*state);
    fFlashDelete(state);
}

// Declared ahead because fSweep needs it, while its body comes after the tree functions.
void fShutdownNow() noexcept;

// Frees what was destroyed inside callbacks, and stops the player when that was asked, once no
// call of the player is running any more.
void fSweep() noexcept
{
    // A depth other than 0 means a call of the player is still on the stack and may use the states
    // freed below, so the work is left for a later sweep.
    if (gState == nullptr || gState->mDepth != 0)
    {
        return;
    }
    // The shutdown frees players waiting for their own free too, so it replaces the loop below
    // rather than following it.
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
        // mDestroyed alone is not enough: a player whose own mDepth is not 0 is still in use and
        // keeps its slot.
        if (state != nullptr && state->mDestroyed && state->mDepth == 0)
        {
            fFreePlayer(state);
            --gState->mPendingFrees;
        }
    }
}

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

// The sign is tested before the index is turned into an unsigned one, as -1 would otherwise become
// a huge position.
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
tNode* fResolve(const tValuePath* path, const char* subName, tPlayerState** owner)
{
    // A path links from its last element up to the root, but the tree is walked down from the
    // root. The chain is gathered here first and then read backwards; its fixed size also ends a
    // path whose parents form a loop.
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
    // Starts below the root, which is node 0. With three elements, chain[2] is the root and the
    // loop visits chain[1] and then chain[0]; it stops early once a step finds nothing.
    for (std::uint32_t i = count - 1; i-- > 0 && node != nullptr;)
    {
        const tValuePath& element = *chain[i];
        if (element.mKind == tValuePath::cName)
        {
            node = fChild(*state, *node, element.mName);
            // A named element may carry an index of its own, so one element can name both an array
            // and an item in it. A negative index means the named node itself.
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
    // The owner is set once the player is found, even when the node is not, so a caller can tell a
    // missing variable from a dead player. On the earlier returns it is left untouched.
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

// Clears what the former kind left behind, so a node that held a text or user data carries none of
// it after becoming a number. Booleans use mNumber too, with 0 for false.
void fSetNumber(tNode& node, eNodeKind kind, double value) noexcept
{
    node.mKind = kind;
    node.mNumber = value;
    node.mText.clear();
    node.mWide.clear();
    node.mUserData = nullptr;
}

// A path of the movie's own bytes without argument indices names the same node every time.
tNode* fMovieNodeAt(tPlayerState& state, std::string_view path, const tArgument* arguments,
                    std::int32_t count)
{
    const std::uint8_t* const text = reinterpret_cast<const std::uint8_t*>(path.data());
    const bool own =
        text >= state.mBytes.data() && text + path.size() <= state.mBytes.data() + state.mBytes.size();
    // A '$' marks an index taken from the arguments, which may name another node on each call.
    // Text from outside mBytes may be gone or changed by the next call, so its address cannot
    // serve as a key; both go to the full walk.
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
        // Keeps the node's index rather than its address, so that the entry does not depend on
        // where mNodes lies. Paths that found nothing are not kept and are tried again next time.
        state.mPathNodes.emplace(path.data(), static_cast<std::uint32_t>(node - state.mNodes.data()));
    }
    return node;
}

// Walks from node 0, one component at a time: the name to a child, then the index, if there is
// one, into that child's array. Null for text that fSplitPath rejects and for a step that finds
// nothing.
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
            // Here mIndex is the number of an argument, not of an element. That argument must
            // exist and be a finite number of at most 1e9 in size, which keeps the cast to an
            // integer defined. The cast cuts towards zero, so 2.7 picks element 2.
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

// What drawing asks of the player: variables' texts and the program's textures.
class tDrawHost final : public tDisplayList::tHost
{
public:
    explicit tDrawHost(tPlayerState& state) noexcept : mState(state) {}

    // Turns a variable into the text that drawing shows. False, with the text empty, means there
    // is nothing to show: no such node, or one that is an object, an array or another kind without
    // a text form.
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
                // Negative decimals ask for no fixed count. Below 1e15 there are at most 15 digits
                // before the point, so the buffer has room for a sign, the point and 14 decimals;
                // snprintf cuts off anything longer. With 2 decimals, 3.5 becomes "3.50".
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
                    // What is left are fractions without a fixed count, very large values,
                    // infinities and NaN. %g keeps six significant digits, so 0.25 stays "0.25"
                    // and 1234567.5 becomes "1.23457e+06".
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

    // The store is shared by the players and is null until the first font is installed.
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
        // The view need not end in a zero byte, while the callback takes a C string. The copy
        // lives until the call returns, so the callback must not keep the pointer. Running out of
        // memory here throws, and the fGuarded around the draw catches it.
        const tFlashString copy(name.data(), name.size());
        return gState->mSubstitute(gState->mTextureUser, copy.c_str(), &width, &height, &releaseData);
    }

private:
    tPlayerState& mState;
};

// The order matters: textures go back while the release callback is still in gState, and players,
// libraries and fonts are deleted while the allocator is still set, because fFlashFree calls it.
// The allocator is cleared only after the state's own destructor.
void fShutdownNow() noexcept
{
    for (tPlayerState*& state : gState->mPlayers)
    {
        if (state != nullptr)
        {
            // A player already destroyed had its generation raised by fPlayerDestroy. Here 65535
            // may wrap to 0, which the next fInit turns into 1.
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
} // namespace Detail

// Start and stop ----------------------------------------------------------------------------------
bool fInit(const tAllocator& allocator)
{
    // A shutdown that is still pending leaves gState set, so a new start from inside a callback is
    // refused as well.
    if (gState != nullptr || allocator.mAllocate == nullptr || allocator.mFree == nullptr)
    {
        fRefuse("fInit");
        return false;
    }
    // Set before the state is built, because its members may allocate while they are constructed.
    gMemory.mAllocator = allocator;
    gMemory.mInUse = 0;
    for (std::uint32_t i = 0; i < cMaxPlayers; ++i)
    {
        // Live players never have generation 0, so small plain numbers such as 1 or 2, whose high
        // half is 0, name no player. Other values are kept from earlier start-ups.
        if (gGenerations[i] == 0)
        {
            gGenerations[i] = 1;
        }
    }
    // If the constructor throws, the assignment does not happen and gState stays null; the
    // allocator is then taken back, so the next fInit starts afresh.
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
    // Marks first and sweeps second: outside callbacks the player stops before this returns,
    // inside one it stops at a later sweep. Until then the allocator and the callbacks' user data
    // must stay usable.
    gState->mShutdownPending = true;
    fSweep();
}

bool fIsRunning() noexcept
{
    return fLive();
}

// Stored in gState, as are the other callbacks and the kit, so it is forgotten at shutdown and
// must be set again after each fInit. When the player is not running the call does nothing and
// leaves no record.
void fSetExternalFunctionCallback(tExternalFunction function, void* user)
{
    if (fLive())
    {
        gState->mExternal = function;
        gState->mExternalUser = user;
    }
}

// Both callbacks share one user pointer. The release callback is also called during shutdown, so
// it must stay valid until that is over; without one, textures are not handed back.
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

// The kit stays the program's: the pointer is only kept, and shutdown does not delete it. With a
// null kit, players still tick but do not draw.
void fSetRendererKit(tRendererKit* kit)
{
    if (fLive())
    {
        gState->mKit = kit;
    }
}

// The clock must count in seconds. Due times already worked out are not converted, so after a
// switch to a clock that starts again at 0, a player due at 5000 is not ready until the new clock
// reaches 5000.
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
    // The error is empty when gFailCreations skipped the check, since the test of the counter
    // comes first.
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
        // Each refused creation uses up one forced failure, whatever else was wrong with it; at 0
        // the counter stays there.
        gFailCreations -= gFailCreations != 0 ? 1 : 0;
        fSetRefusal(refusal, fCheckRefusal(bytes, error));
        fRecord(tPlayer::cNone, std::string("LibraryRefused ") + (path != nullptr ? path : ""));
        return cNoLibrary;
    }
    tLibraryState* library = nullptr;
    const bool made = fGuarded(
        [&]
        {
            // Room is made inside the guard so that the push_back after it, which is unguarded,
            // cannot throw. The bytes are copied, so the caller may free its own after the call.
            gState->mLibraries.reserve(gState->mLibraries.size() + 1);
            library = fFlashNew<tLibraryState>();
            library->mBytes.assign(static_cast<const std::uint8_t*>(bytes),
                                   static_cast<const std::uint8_t*>(bytes) + size);
        });
    if (!made || gState->mNextLibrary == std::numeric_limits<tLibrary>::max())
    {
        // The library is null if its own block was refused and set if copying the bytes failed;
        // fFlashDelete takes either.
        fFlashDelete(library);
        fSetRefusal(refusal, made ? "no library left" : cOutOfMemory);
        return cNoLibrary;
    }
    // Ids only go up while the player runs, so the id of a destroyed library is not given out
    // again before a restart.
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
    // The caller's bytes are checked before a slot is sought or a block taken, so a bad movie
    // costs none of the program's memory. This first layout is only for the check; the player
    // makes its own below.
    if (gFailCreations != 0 || bytes == nullptr ||
        !fCheckMovie(static_cast<const std::uint8_t*>(bytes), size, layout, &error))
    {
        gFailCreations -= gFailCreations != 0 ? 1 : 0;
        fRecord(tPlayer::cNone,
                std::string("CreateRefused ") + fileName + (error.empty() ? "" : ": " + error));
        fSetRefusal(refusal, fCheckRefusal(bytes, error));
        return tPlayer::cNone;
    }
    // A destroyed player that is still running a call keeps its slot until it is freed, so it
    // counts against the limit here.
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
            // The name is copied too, so the configuration need not outlive the call.
            state->mFileName.assign(fileName);
            built = fBuildTree(*state);
            if (built)
            {
                fIndexScripts(*state);
                state->mDisplay.fBuild(state->mBytes.data(), state->mBytes.size(), state->mLayout);
            }
        });
    // Two failures end here: made is false when memory ran out, built is false when the variable
    // tree could not be made. The slot has not been filled yet, so deleting the state undoes
    // everything.
    if (!made || !built)
    {
        fFlashDelete(state);
        const char* const why = made ? "two variables of the movie clash" : cOutOfMemory;
        fRecord(tPlayer::cNone, std::string("CreateRefused ") + fileName + ": " + why);
        fSetRefusal(refusal, why);
        return tPlayer::cNone;
    }
    // From here on nothing allocates from the program, so the player can be made visible: first
    // its slot, then the handle with the slot's generation, then the root element that paths start
    // from.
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

// The generation is raised at once, so the handle is dead when this returns even if the memory has
// to wait. Called from one of the player's own callbacks, it only marks the state and leaves the
// free to fSweep.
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
    // Skips 0 when 65535 wraps, keeping the rule that live players never have generation 0.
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
        // Negative sizes become 0, and the record shows the size kept rather than the size asked
        // for.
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

// Uses fFind directly, so asking with a dead handle gives false without filling the record.
bool fPlayerReadyToTick(tPlayer player)
{
    const tPlayerState* const state = fFind(player);
    return state != nullptr && state->mInitialized && fNow() >= state->mDue;
}

// Does one frame's worth of work whether or not it is due; pacing is up to the caller, through
// fPlayerReadyToTick. A paused player still uses up its due time but keeps its frame and runs no
// scripts.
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
    // After a long stall the missed frames are dropped by counting on from now; otherwise the
    // caller would run a burst of ticks to catch up.
    if (now - state->mDue > cMaxBehindFrames * period)
    {
        state->mDue = now;
    }
    // Counts from the former due time, not from now, so small delays do not add up: at 25 frames a
    // second, a tick due at 1.00 but run at 1.01 is followed by one due at 1.04.
    state->mDue += period;
    ++state->mTicks;
    std::uint32_t next = state->mFrame;
    if (state->mPlaying)
    {
        // At frame 10 of 10 a looping movie goes to 1 and another stays at 10. Staying there
        // leaves advanced false, so the last frame's scripts are not run over and over.
        next = state->mFrame < state->mLayout.mFrameCount ? state->mFrame + 1
                                                          : (state->mLayout.mLoop ? 1 : state->mFrame);
    }
    // A looping movie of one frame runs that frame's scripts on every tick.
    const bool advanced = state->mPlaying && (next != state->mFrame || state->mLayout.mLoop);
    state->mFrame = next;
    // Tested here as well as in fRecord to spare building the text on every tick when nothing is
    // recorded.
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
        // Comes last because the scripts may call the program, which may destroy this player; the
        // state is not touched afterwards.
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
    // Drawing needs an initialised player and a kit that is inside a frame. Anything else is
    // recorded as DrawOutsideFrame and draws nothing.
    if (state->mInitialized && gState->mKit != nullptr && gState->mKit->fInFrame())
    {
        ++state->mDraws;
        fRecord(player, "Draw");
        tDrawHost host(*state);
        // Drawing calls the program for translations and textures, and those callbacks may destroy
        // the player, so the scope must cover the whole draw.
        const tRunScope running(*state);
        fGuarded([&] { state->mDisplay.fDraw(*gState->mKit, state->mWidth, state->mHeight, host); });
        return;
    }
    fRecord(player, "DrawOutsideFrame");
}

// Draws through the same display list as fPlayerDraw, but between fBeginDigest and fEndDigest, and
// returns the kit's digest. It needs no open frame and does not count as a draw. A dead handle, an
// uninitialised player or a missing kit gives 0.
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
    // fGuarded keeps an out-of-memory error from leaving this function, so fEndDigest always
    // follows fBeginDigest.
    fGuarded([&] { state->mDisplay.fDraw(kit, state->mWidth, state->mHeight, host); });
    return kit.fEndDigest();
}

// Input -------------------------------------------------------------------------------------------
void fMakeEventKey(tEvent& event, std::uint32_t type, std::uint32_t key, std::uint32_t modifiers)
{
    // Resetting the whole event first leaves no values of an earlier use in the fields that this
    // kind does not set; the dispatcher records them for every kind.
    event = tEvent();
    event.mType = type;
    event.mKey = key;
    event.mModifiers = modifiers;
}

// Carries no position, and the dispatcher passes on only whether the button went down or up. The
// pointer's place must therefore come from a mouse move sent before.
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

// Hands the event to the display list, which answers with the actions to run or 0 for none, and
// then runs them. The result is reset first, so a refused event reads as not handled.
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
                // 37 and 38 step the focus back and 39 and 40 step it forward. Only presses move
                // it; the release of an arrow goes to the branch below like any other key.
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
        // Taken before the actions run, as they may change what lies under the pointer. An event
        // also counts as handled when it set nothing off but the pointer is over a button, so that
        // holds for keys too.
        result->mHandled = actions != 0 || display.fHot() != tDisplayList::cNone ? 1 : 0;
    }
    // On a player not yet initialised the display list still follows the input, but the actions
    // are dropped.
    if (actions != 0 && state->mInitialized)
    {
        // The actions may destroy the player, and fPlayerDestroy frees at once when the player's
        // mDepth is 0. The display list is used again below, so this scope must stay open until
        // fPointerRehit has returned.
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

// Fonts -------------------------------------------------------------------------------------------
void fFontInstallTruetype(const void* bytes, std::size_t size, std::int32_t index, const char* name,
                          std::int32_t nameLength, std::uint32_t flags)
{
    if (!fLive() || bytes == nullptr)
    {
        fRefuse("fFontInstallTruetype");
        return;
    }
    // The name comes with a length and need not end in a zero byte; a null name or a length of 0
    // or less gives an empty text. The flags are only recorded.
    const std::string text(name != nullptr ? name : "", name != nullptr && nameLength > 0 ? nameLength : 0);
    fRecord(tPlayer::cNone, "FontInstall " + text + " " + std::to_string(size) + " " + std::to_string(flags));
    const bool installed = fGuarded(
        [&]
        {
            // The store is made with the first font, inside the guard. If installing then runs out
            // of memory, the store stays for the next attempt and shutdown frees it.
            if (gState->mFonts == nullptr)
            {
                gState->mFonts = fFlashNew<tFontStore>();
            }
            // A font the store turns down is recorded inside the guard, and running out of memory
            // after it, so the two failures can be told apart in the record.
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
    // Without a store no font was ever installed, so there is nothing to remove and the call is
    // not a refusal.
    if (gState->mFonts != nullptr)
    {
        gState->mFonts->fRemove(text);
    }
}

} // namespace Platform::Flash
