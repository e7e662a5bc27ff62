#include "platform/steam/SteamMatchmaking.hpp"

#include <map>
#include <mutex>

namespace Platform::Steam
{
namespace
{
struct tLobbyServer
{
    std::uint32_t mIp = 0;
    std::uint16_t mPort = 0;
    std::uint64_t mServer = 0;
};

struct tMatchmakingRecord
{
    std::mutex mLock;
    std::vector<std::uint64_t> mLobbyDataRequests;
    std::vector<std::string> mCalls;
    std::string mFilters;
    std::vector<std::uint64_t> mLobbyList;
    std::vector<std::uint64_t> mAnswered;
    std::map<std::uint64_t, std::map<std::string, std::string>> mData;
    std::map<std::uint64_t, tLobbyServer> mServers;
    std::uint64_t mNextCall = 0x5E00000000000001ull;
    bool mRefuse = false;

    // Main thread and locked: the next call handle, or 0 when the client refuses.
    std::uint64_t fNextCall() noexcept { return mRefuse ? 0 : mNextCall++; }
};

tMatchmakingRecord& fRecord()
{
    static tMatchmakingRecord* const record = new tMatchmakingRecord;
    return *record;
}

const char* fText(const char* text) noexcept
{
    return text != nullptr ? text : "";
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

void fAddRequestLobbyListNumericalFilter(const char* key, std::int32_t value, std::int32_t comparison)
{
    tMatchmakingRecord& record = fRecord();
    std::lock_guard lock(record.mLock);
    record.mFilters +=
        " " + std::string(fText(key)) + (comparison == cCompareEqual ? "=" : "?") + std::to_string(value);
}

void fAddRequestLobbyListNearValueFilter(const char* key, std::int32_t value)
{
    tMatchmakingRecord& record = fRecord();
    std::lock_guard lock(record.mLock);
    record.mFilters += " " + std::string(fText(key)) + "~" + std::to_string(value);
}

std::uint64_t fRequestLobbyList()
{
    tMatchmakingRecord& record = fRecord();
    std::lock_guard lock(record.mLock);
    record.mCalls.push_back("list" + record.mFilters);
    record.mFilters.clear();
    const std::uint64_t call = record.fNextCall();
    if (call != 0)
    {
        record.mAnswered = record.mLobbyList;
    }
    return call;
}

std::uint64_t fGetLobbyByIndex(std::int32_t index)
{
    tMatchmakingRecord& record = fRecord();
    std::lock_guard lock(record.mLock);
    return index >= 0 && static_cast<std::size_t>(index) < record.mAnswered.size()
               ? record.mAnswered[static_cast<std::size_t>(index)]
               : 0;
}

std::uint64_t fCreateLobby(std::int32_t type, std::int32_t maxMembers)
{
    tMatchmakingRecord& record = fRecord();
    std::lock_guard lock(record.mLock);
    record.mCalls.push_back("create " + std::to_string(type) + " " + std::to_string(maxMembers));
    return record.fNextCall();
}

std::uint64_t fJoinLobby(std::uint64_t lobby)
{
    tMatchmakingRecord& record = fRecord();
    std::lock_guard lock(record.mLock);
    record.mCalls.push_back("join " + std::to_string(lobby));
    return lobby != 0 ? record.fNextCall() : 0;
}

void fLeaveLobby(std::uint64_t lobby)
{
    tMatchmakingRecord& record = fRecord();
    std::lock_guard lock(record.mLock);
    record.mCalls.push_back("leave " + std::to_string(lobby));
}

const char* fGetLobbyData(std::uint64_t lobby, const char* key)
{
    tMatchmakingRecord& record = fRecord();
    std::lock_guard lock(record.mLock);
    const auto data = record.mData.find(lobby);
    if (data == record.mData.end() || key == nullptr)
    {
        return "";
    }
    const auto value = data->second.find(key);
    return value != data->second.end() ? value->second.c_str() : "";
}

bool fSetLobbyData(std::uint64_t lobby, const char* key, const char* value)
{
    if (lobby == 0 || key == nullptr)
    {
        return false;
    }
    tMatchmakingRecord& record = fRecord();
    std::lock_guard lock(record.mLock);
    record.mData[lobby][key] = fText(value);
    return true;
}

bool fSetLobbyType(std::uint64_t lobby, std::int32_t type)
{
    tMatchmakingRecord& record = fRecord();
    std::lock_guard lock(record.mLock);
    record.mCalls.push_back("type " + std::to_string(lobby) + " " + std::to_string(type));
    return lobby != 0;
}

void fSetLobbyGameServer(std::uint64_t lobby, std::uint32_t ip, std::uint16_t port, std::uint64_t server)
{
    tMatchmakingRecord& record = fRecord();
    std::lock_guard lock(record.mLock);
    record.mCalls.push_back("server " + std::to_string(lobby) + " " + std::to_string(ip) + ":" +
                            std::to_string(port) + " " + std::to_string(server));
    if (lobby != 0)
    {
        record.mServers[lobby] = tLobbyServer{ip, port, server};
    }
}

bool fGetLobbyGameServer(std::uint64_t lobby, std::uint32_t& ip, std::uint16_t& port, std::uint64_t& server)
{
    tMatchmakingRecord& record = fRecord();
    std::lock_guard lock(record.mLock);
    const auto found = record.mServers.find(lobby);
    if (found == record.mServers.end())
    {
        return false;
    }
    ip = found->second.mIp;
    port = found->second.mPort;
    server = found->second.mServer;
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

std::vector<std::string> fTakeMatchmakingCalls()
{
    tMatchmakingRecord& record = fRecord();
    std::lock_guard lock(record.mLock);
    std::vector<std::string> calls;
    calls.swap(record.mCalls);
    return calls;
}

void fSetLobbyList(const std::vector<std::uint64_t>& lobbies)
{
    tMatchmakingRecord& record = fRecord();
    std::lock_guard lock(record.mLock);
    record.mLobbyList = lobbies;
}

void fRefuseMatchmakingCalls(bool refuse)
{
    tMatchmakingRecord& record = fRecord();
    std::lock_guard lock(record.mLock);
    record.mRefuse = refuse;
}

void fResetMatchmaking()
{
    tMatchmakingRecord& record = fRecord();
    std::lock_guard lock(record.mLock);
    record.mLobbyDataRequests.clear();
    record.mCalls.clear();
    record.mFilters.clear();
    record.mLobbyList.clear();
    record.mAnswered.clear();
    record.mData.clear();
    record.mServers.clear();
    record.mRefuse = false;
}
} // namespace Test
} // namespace Platform::Steam
