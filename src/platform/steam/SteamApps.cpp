#include "platform/steam/SteamApps.hpp"

#include "platform/steam/SteamClient.hpp"

#include <map>
#include <mutex>

namespace Platform::Steam
{
namespace
{
struct tAppsState
{
    std::mutex mLock;
    std::string mLanguage = "english";
    std::vector<tDlcItem> mDlcItems;
    bool mFailDlcQueries = false;
    // Calls not yet answered, and whether they were polled once.
    std::map<tApiCall, bool> mDlcCalls;
    tApiCall mNextCall = 0x10000;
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

tApiCall fRequestDlcList()
{
    if (!fHasApps())
    {
        return cInvalidApiCall;
    }
    tAppsState& state = fAppsState();
    std::lock_guard lock(state.mLock);
    const tApiCall call = state.mNextCall++;
    state.mDlcCalls[call] = false;
    return call;
}

eCallState fPollDlcList(tApiCall call, std::vector<tDlcItem>& items)
{
    tAppsState& state = fAppsState();
    std::lock_guard lock(state.mLock);
    const auto found = state.mDlcCalls.find(call);
    if (found == state.mDlcCalls.end())
    {
        return eCallState::cUnknown;
    }
    if (!found->second)
    {
        found->second = true;
        return eCallState::cPending;
    }
    state.mDlcCalls.erase(found);
    if (state.mFailDlcQueries)
    {
        return eCallState::cFailed;
    }
    items = state.mDlcItems;
    return eCallState::cSucceeded;
}

namespace Test
{
void fSetDlcItems(const std::vector<tDlcItem>& items)
{
    tAppsState& state = fAppsState();
    std::lock_guard lock(state.mLock);
    state.mDlcItems = items;
}

void fFailDlcQueries(bool fail)
{
    tAppsState& state = fAppsState();
    std::lock_guard lock(state.mLock);
    state.mFailDlcQueries = fail;
}

void fResetApps()
{
    tAppsState& state = fAppsState();
    std::lock_guard lock(state.mLock);
    state.mDlcItems.clear();
    state.mFailDlcQueries = false;
    state.mDlcCalls.clear();
}

void fSetGameLanguage(const std::string& language)
{
    tAppsState& state = fAppsState();
    std::lock_guard lock(state.mLock);
    state.mLanguage = language;
}
} // namespace Test
} // namespace Platform::Steam
