#pragma once

// The Steam client's user statistics as the engine uses them: ask for the current statistics,
// unlock an achievement by its id, store the statistics, and reset every statistic (with the
// achievements when asked). The interface exists while the client is initialised; without it
// every call answers false. The stand-in keeps the unlocked achievements in memory.

#include <cstdint>
#include <string>
#include <vector>

namespace Platform::Steam
{
// Whether the user-stats interface exists (the client is initialised).
bool fHasUserStats() noexcept;
bool fRequestCurrentStats() noexcept;
// False for an empty or unknown-to-the-client id, and without the interface.
bool fSetAchievement(const char* id);
bool fStoreStats() noexcept;
bool fResetAllStats(bool achievementsToo) noexcept;

namespace Test
{
// The achievements unlocked since the last reset, in unlock order, each once.
std::vector<std::string> fUnlockedAchievements();
// How often the statistics were requested and stored since the last reset.
std::uint32_t fStatsRequestCount();
std::uint32_t fStatsStoreCount();
// Store calls answer false from now on (until the next reset).
void fFailStatsStores(bool fail);
void fResetUserStats();
} // namespace Test
} // namespace Platform::Steam
