#include "platform/steam/SteamUserStats.hpp"

#include "platform/steam/SteamClient.hpp"

#include <algorithm>
#include <mutex>

namespace Platform::Steam
{
namespace
{
struct tUserStats
{
    std::mutex mLock;
    std::vector<std::string> mUnlocked;
    std::uint32_t mRequests = 0;
    std::uint32_t mStores = 0;
    bool mFailStores = false;
};

tUserStats& fStats()
{
    static tUserStats* const stats = new tUserStats();
    return *stats;
}
} // namespace

bool fHasUserStats() noexcept
{
    return fIsInitialised();
}

bool fRequestCurrentStats() noexcept
{
    if (!fHasUserStats())
    {
        return false;
    }
    std::lock_guard lock(fStats().mLock);
    ++fStats().mRequests;
    return true;
}

bool fSetAchievement(const char* id)
{
    if (!fHasUserStats() || id == nullptr || *id == '\0')
    {
        return false;
    }
    tUserStats& stats = fStats();
    std::lock_guard lock(stats.mLock);
    if (std::find(stats.mUnlocked.begin(), stats.mUnlocked.end(), id) == stats.mUnlocked.end())
    {
        stats.mUnlocked.emplace_back(id);
    }
    return true;
}

bool fStoreStats() noexcept
{
    if (!fHasUserStats())
    {
        return false;
    }
    std::lock_guard lock(fStats().mLock);
    ++fStats().mStores;
    return !fStats().mFailStores;
}

bool fResetAllStats(bool achievementsToo) noexcept
{
    if (!fHasUserStats())
    {
        return false;
    }
    std::lock_guard lock(fStats().mLock);
    if (achievementsToo)
    {
        fStats().mUnlocked.clear();
    }
    return true;
}

namespace Test
{
std::vector<std::string> fUnlockedAchievements()
{
    std::lock_guard lock(fStats().mLock);
    return fStats().mUnlocked;
}

std::uint32_t fStatsRequestCount()
{
    std::lock_guard lock(fStats().mLock);
    return fStats().mRequests;
}

std::uint32_t fStatsStoreCount()
{
    std::lock_guard lock(fStats().mLock);
    return fStats().mStores;
}

void fFailStatsStores(bool fail)
{
    std::lock_guard lock(fStats().mLock);
    fStats().mFailStores = fail;
}

void fResetUserStats()
{
    tUserStats& stats = fStats();
    std::lock_guard lock(stats.mLock);
    stats.mUnlocked.clear();
    stats.mRequests = 0;
    stats.mStores = 0;
    stats.mFailStores = false;
}
} // namespace Test
} // namespace Platform::Steam
