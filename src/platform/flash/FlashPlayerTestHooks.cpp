#include "platform/flash/FlashPlayer.hpp"

#include "platform/flash/FlashPlayerState.hpp"

#include <string>
#include <vector>

// What tests read of the player stand-in: its record of operations and its players' state.

namespace Platform::Flash
{
using namespace Detail;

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
