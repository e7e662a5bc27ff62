#include "platform/steam/SteamApps.hpp"

#include "platform/steam/SteamClient.hpp"

#include <mutex>

namespace Platform::Steam
{
namespace
{
struct tAppsState
{
    std::mutex mLock;
    std::string mLanguage = "english";
};

tAppsState& fAppsState()
{
    static tAppsState* state = new tAppsState;
    return *state;
}
} // namespace

bool fHasApps() noexcept
{
    return fIsInitialised();
}

std::string fCurrentGameLanguage()
{
    if (!fHasApps())
    {
        return {};
    }
    tAppsState& state = fAppsState();
    std::lock_guard lock(state.mLock);
    return state.mLanguage;
}

namespace Test
{
void fSetGameLanguage(const std::string& language)
{
    tAppsState& state = fAppsState();
    std::lock_guard lock(state.mLock);
    state.mLanguage = language;
}
} // namespace Test
} // namespace Platform::Steam
