#include "platform/steam/SteamMatchmaking.hpp"

#include <mutex>

namespace Platform::Steam
{
namespace
{
struct tMatchmakingRecord
{
    std::mutex mLock;
    std::vector<std::uint64_t> mLobbyDataRequests;
};

tMatchmakingRecord& fRecord()
{
    static tMatchmakingRecord* const record = new tMatchmakingRecord;
    return *record;
}
} // namespace

bool fRequestLobbyData(std::uint64_t lobby) noexcept
{
    if (lobby == 0)
    {
        return false;
    }
    tMatchmakingRecord& record = fRecord();
    std::lock_guard lock(record.mLock);
    record.mLobbyDataRequests.push_back(lobby);
    return true;
}

namespace Test
{
std::vector<std::uint64_t> fTakeLobbyDataRequests()
{
    tMatchmakingRecord& record = fRecord();
    std::lock_guard lock(record.mLock);
    std::vector<std::uint64_t> requests;
    requests.swap(record.mLobbyDataRequests);
    return requests;
}
} // namespace Test
} // namespace Platform::Steam
