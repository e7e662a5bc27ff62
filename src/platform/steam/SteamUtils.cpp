#include "platform/steam/SteamUtils.hpp"

#include "platform/steam/SteamCallbacks.hpp"
#include "platform/steam/SteamClient.hpp"

#include <cstring>
#include <mutex>

namespace Platform::Steam
{
namespace
{
struct tUtils
{
    std::mutex mLock;
    bool mBigPicture = false;
    bool mOpen = false;
    bool mFailText = false;
    std::string mDescription;
    std::uint32_t mMaxCharacters = 0;
    std::string mEntered;
};

tUtils& fUtils()
{
    static tUtils utils;
    return utils;
}
} // namespace

bool fShowGamepadTextInput(std::int32_t, std::int32_t, const char* description, std::uint32_t maxCharacters,
                           const char*) noexcept
{
    tUtils& utils = fUtils();
    std::lock_guard lock(utils.mLock);
    if (!fIsInitialised() || !utils.mBigPicture || utils.mOpen)
    {
        return false;
    }
    utils.mOpen = true;
    utils.mDescription = description != nullptr ? description : "";
    utils.mMaxCharacters = maxCharacters;
    return true;
}

std::uint32_t fGetEnteredGamepadTextLength() noexcept
{
    tUtils& utils = fUtils();
    std::lock_guard lock(utils.mLock);
    return static_cast<std::uint32_t>(utils.mEntered.size());
}

bool fGetEnteredGamepadTextInput(char* text, std::uint32_t capacity) noexcept
{
    tUtils& utils = fUtils();
    std::lock_guard lock(utils.mLock);
    if (text == nullptr || utils.mFailText || capacity <= utils.mEntered.size())
    {
        return false;
    }
    std::memcpy(text, utils.mEntered.c_str(), utils.mEntered.size() + 1);
    return true;
}

namespace Test
{
void fSetBigPicture(bool on)
{
    tUtils& utils = fUtils();
    std::lock_guard lock(utils.mLock);
    utils.mBigPicture = on;
}

std::string fGamepadTextDescription()
{
    tUtils& utils = fUtils();
    std::lock_guard lock(utils.mLock);
    return utils.mDescription;
}

std::uint32_t fGamepadTextMaxCharacters()
{
    tUtils& utils = fUtils();
    std::lock_guard lock(utils.mLock);
    return utils.mMaxCharacters;
}

bool fDismissGamepadTextInput(bool submitted, const std::string& text)
{
    tGamepadTextInputDismissed notice;
    {
        tUtils& utils = fUtils();
        std::lock_guard lock(utils.mLock);
        if (!utils.mOpen)
        {
            return false;
        }
        utils.mOpen = false;
        if (submitted)
        {
            utils.mEntered = text;
        }
        notice.mSubmitted = submitted ? 1 : 0;
        notice.mSubmittedTextLength = submitted ? static_cast<std::uint32_t>(text.size()) : 0;
    }
    fPostCallback(notice);
    return true;
}

void fFailEnteredText(bool fail)
{
    tUtils& utils = fUtils();
    std::lock_guard lock(utils.mLock);
    utils.mFailText = fail;
}

void fResetUtils()
{
    tUtils& utils = fUtils();
    std::lock_guard lock(utils.mLock);
    utils.mBigPicture = false;
    utils.mOpen = false;
    utils.mFailText = false;
    utils.mDescription.clear();
    utils.mMaxCharacters = 0;
    utils.mEntered.clear();
}
} // namespace Test
} // namespace Platform::Steam
