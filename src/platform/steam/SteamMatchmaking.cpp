#include "platform/steam/SteamMatchmaking.hpp"

#include "platform/kernel/Environment.hpp"
#include "platform/steam/SteamCallbacks.hpp"
#include "platform/steam/SteamClient.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string_view>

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

// One lobby of the shared folder.
struct tStoredLobby
{
    std::int32_t mType = cLobbyPrivate;
    std::int32_t mMaxMembers = 0;
    std::uint64_t mOwner = 0;
    std::vector<std::uint64_t> mMembers;
    std::map<std::string, std::string> mData;
    bool mHasServer = false;
    tLobbyServer mServer;
};

struct tListFilter
{
    std::string mKey;
    std::int32_t mValue = 0;
    std::int32_t mComparison = cCompareEqual;
    bool mNear = false;
};

// Steam's own bounds on lobby data, and on a file a lobby can take.
constexpr std::size_t cMaxKeyLength = 255;
constexpr std::size_t cMaxValueLength = 8192;
constexpr std::uintmax_t cMaxLobbyFileSize = 256 * 1024;
constexpr std::size_t cMaxLobbyMembers = 250;
// Lobby-enter responses: entered, no such lobby, full.
constexpr std::uint32_t cEnterSuccess = 1;
constexpr std::uint32_t cEnterDoesntExist = 2;
constexpr std::uint32_t cEnterFull = 4;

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
    std::vector<tListFilter> mListFilters;
    // A test's folder, in place of the variable's; "unset" when it set none.
    bool mFolderSet = false;
    std::string mFolder;
    std::uint32_t mNextLobby = 1;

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

// Locked: the shared folder, "" when lobbies are not shared.
std::string fFolder(const tMatchmakingRecord& record)
{
    if (record.mFolderSet)
    {
        return record.mFolder;
    }
    std::string folder;
    return Platform::Development::fSteamLobbyFolder(folder) ? folder : std::string();
}

std::filesystem::path fLobbyPath(const std::string& folder, std::uint64_t lobby)
{
    return std::filesystem::path(folder) / ("lobby-" + std::to_string(lobby) + ".txt");
}

std::string fToHex(const std::string& text)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(text.size() * 2);
    for (unsigned char c : text)
    {
        hex.push_back(digits[c >> 4]);
        hex.push_back(digits[c & 15]);
    }
    return hex;
}

bool fFromHex(const std::string& hex, std::size_t limit, std::string& text)
{
    if (hex.size() % 2 != 0 || hex.size() / 2 > limit)
    {
        return false;
    }
    text.clear();
    for (std::size_t i = 0; i < hex.size(); i += 2)
    {
        int value = 0;
        for (std::size_t j = 0; j < 2; ++j)
        {
            const char c = hex[i + j];
            const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (digit < 0)
            {
                return false;
            }
            value = value * 16 + digit;
        }
        text.push_back(static_cast<char>(value));
    }
    return true;
}

bool fReadUnsigned(std::istringstream& line, std::uint64_t& value)
{
    std::string word;
    if (!(line >> word) || word.empty() || word.size() > 20 ||
        word.find_first_not_of("0123456789") != std::string::npos)
    {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    value = std::strtoull(word.c_str(), &end, 10);
    return errno == 0 && end != nullptr && *end == '\0';
}

// False for a missing, oversized or malformed file.
bool fLoadLobby(const std::string& folder, std::uint64_t lobby, tStoredLobby& stored)
{
    std::error_code error;
    const std::filesystem::path path = fLobbyPath(folder, lobby);
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > cMaxLobbyFileSize)
    {
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        return false;
    }
    stored = tStoredLobby();
    std::string text;
    while (std::getline(file, text))
    {
        std::istringstream line(text);
        std::string tag;
        line >> tag;
        std::uint64_t a = 0;
        std::uint64_t b = 0;
        std::uint64_t c = 0;
        if (tag == "type" && fReadUnsigned(line, a) && a <= cLobbyInvisible)
        {
            stored.mType = static_cast<std::int32_t>(a);
        }
        else if (tag == "max" && fReadUnsigned(line, a) && a <= cMaxLobbyMembers)
        {
            stored.mMaxMembers = static_cast<std::int32_t>(a);
        }
        else if (tag == "owner" && fReadUnsigned(line, a))
        {
            stored.mOwner = a;
        }
        else if (tag == "member" && fReadUnsigned(line, a) && stored.mMembers.size() < cMaxLobbyMembers)
        {
            stored.mMembers.push_back(a);
        }
        else if (tag == "server" && fReadUnsigned(line, a) && fReadUnsigned(line, b) &&
                 fReadUnsigned(line, c) && a <= 0xFFFFFFFFull && b <= 0xFFFFull)
        {
            stored.mHasServer = true;
            stored.mServer = tLobbyServer{static_cast<std::uint32_t>(a), static_cast<std::uint16_t>(b), c};
        }
        else if (tag == "data")
        {
            std::string key;
            std::string value;
            std::string hexKey;
            std::string hexValue;
            line >> hexKey >> hexValue;
            if (!fFromHex(hexKey, cMaxKeyLength, key) || key.empty() ||
                !fFromHex(hexValue, cMaxValueLength, value))
            {
                return false;
            }
            stored.mData[key] = value;
        }
        else
        {
            return false;
        }
    }
    return true;
}

// Held around each change of a shared lobby, from the read of its file to the write of the new
// one: the games sharing the folder are other processes, and a change read before another's
// write and written after it would drop that one (a joiner's membership, the host's data).
class tFolderLock
{
public:
    explicit tFolderLock(const std::string& folder)
        : mFile(::open((std::filesystem::path(folder) / "lobbies.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC,
                       0600))
    {
        while (mFile >= 0 && ::flock(mFile, LOCK_EX) != 0 && errno == EINTR)
        {
        }
    }
    ~tFolderLock()
    {
        if (mFile >= 0)
        {
            ::close(mFile);
        }
    }
    tFolderLock(const tFolderLock&) = delete;
    tFolderLock& operator=(const tFolderLock&) = delete;

private:
    int mFile;
};

// Written whole to a fresh file that then takes the lobby's name, so that a reader never sees half.
bool fSaveLobby(const std::string& folder, std::uint64_t lobby, const tStoredLobby& stored)
{
    std::ostringstream text;
    text << "type " << stored.mType << "\nmax " << stored.mMaxMembers << "\nowner " << stored.mOwner << "\n";
    for (std::uint64_t member : stored.mMembers)
    {
        text << "member " << member << "\n";
    }
    if (stored.mHasServer)
    {
        text << "server " << stored.mServer.mIp << " " << stored.mServer.mPort << " "
             << stored.mServer.mServer << "\n";
    }
    for (const auto& [key, value] : stored.mData)
    {
        text << "data " << fToHex(key) << " " << fToHex(value) << "\n";
    }
    const std::filesystem::path path = fLobbyPath(folder, lobby);
    std::filesystem::path temporary = path;
    temporary += ".new" + std::to_string(::getpid());
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!(file << text.str()) || !file.flush())
        {
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error)
    {
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

bool fIsMember(const tStoredLobby& stored, std::uint64_t user)
{
    return std::find(stored.mMembers.begin(), stored.mMembers.end(), user) != stored.mMembers.end();
}

bool fPassesFilters(const tStoredLobby& stored, const std::vector<tListFilter>& filters)
{
    if (stored.mType != cLobbyPublic && stored.mType != cLobbyFriendsOnly)
    {
        return false;
    }
    if (stored.mMembers.empty() || static_cast<std::int32_t>(stored.mMembers.size()) >= stored.mMaxMembers)
    {
        return false;
    }
    for (const tListFilter& filter : filters)
    {
        if (filter.mNear)
        {
            continue;
        }
        const auto found = stored.mData.find(filter.mKey);
        if (found == stored.mData.end())
        {
            return false;
        }
        char* end = nullptr;
        errno = 0;
        const long long value = std::strtoll(found->second.c_str(), &end, 10);
        if (errno != 0 || end == found->second.c_str() || *end != '\0')
        {
            return false;
        }
        const long long wanted = filter.mValue;
        const bool passes = filter.mComparison == cCompareEqual                  ? value == wanted
                            : filter.mComparison == cCompareNotEqual             ? value != wanted
                            : filter.mComparison == cCompareLessThan             ? value < wanted
                            : filter.mComparison == cCompareEqualToOrLessThan    ? value <= wanted
                            : filter.mComparison == cCompareGreaterThan          ? value > wanted
                            : filter.mComparison == cCompareEqualToOrGreaterThan ? value >= wanted
                                                                                 : false;
        if (!passes)
        {
            return false;
        }
    }
    return true;
}

// The distance of a lobby from the near filters; lobbies without the key come last.
long long fNearDistance(const tStoredLobby& stored, const std::vector<tListFilter>& filters)
{
    long long distance = 0;
    for (const tListFilter& filter : filters)
    {
        if (!filter.mNear)
        {
            continue;
        }
        const auto found = stored.mData.find(filter.mKey);
        char* end = nullptr;
        const long long value =
            found != stored.mData.end() ? std::strtoll(found->second.c_str(), &end, 10) : 0;
        if (found == stored.mData.end() || end == found->second.c_str() || *end != '\0')
        {
            distance += 1ll << 40;
            continue;
        }
        distance += std::llabs(std::clamp(value, -(1ll << 31), 1ll << 31) - filter.mValue);
    }
    return distance;
}

// The lobbies of the folder a search of these filters finds, nearest first.
std::vector<std::uint64_t> fSearchFolder(const std::string& folder, const std::vector<tListFilter>& filters)
{
    std::vector<std::pair<long long, std::uint64_t>> found;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        const std::string name = it->path().filename().string();
        if (name.rfind("lobby-", 0) != 0 || name.size() < 11 || name.compare(name.size() - 4, 4, ".txt") != 0)
        {
            continue;
        }
        const std::string digits = name.substr(6, name.size() - 10);
        if (digits.empty() || digits.size() > 20 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
        {
            continue;
        }
        const std::uint64_t lobby = std::strtoull(digits.c_str(), nullptr, 10);
        tStoredLobby stored;
        if (lobby != 0 && fLoadLobby(folder, lobby, stored) && fPassesFilters(stored, filters))
        {
            found.emplace_back(fNearDistance(stored, filters), lobby);
        }
        if (found.size() >= 50)
        {
            break;
        }
    }
    std::sort(found.begin(), found.end());
    std::vector<std::uint64_t> lobbies;
    for (const auto& item : found)
    {
        lobbies.push_back(item.second);
    }
    return lobbies;
}

void fPostEnter(std::uint64_t lobby, std::uint32_t response)
{
    tLobbyEnter enter;
    enter.mLobby = lobby;
    enter.mResponse = response;
    Test::fPostCallback(enter);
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
    const std::string folder = fFolder(record);
    if (!folder.empty())
    {
        tStoredLobby stored;
        tLobbyDataUpdate update;
        update.mLobby = lobby;
        update.mMember = lobby;
        update.mSuccess = fLoadLobby(folder, lobby, stored) ? 1 : 0;
        Test::fPostCallback(update);
    }
    return true;
}

void fAddRequestLobbyListNumericalFilter(const char* key, std::int32_t value, std::int32_t comparison)
{
    tMatchmakingRecord& record = fRecord();
    std::lock_guard lock(record.mLock);
    record.mFilters +=
        " " + std::string(fText(key)) + (comparison == cCompareEqual ? "=" : "?") + std::to_string(value);
    record.mListFilters.push_back(tListFilter{fText(key), value, comparison, false});
}

void fAddRequestLobbyListNearValueFilter(const char* key, std::int32_t value)
{
    tMatchmakingRecord& record = fRecord();
    std::lock_guard lock(record.mLock);
    record.mFilters += " " + std::string(fText(key)) + "~" + std::to_string(value);
    record.mListFilters.push_back(tListFilter{fText(key), value, cCompareEqual, true});
}

std::uint64_t fRequestLobbyList()
{
    tMatchmakingRecord& record = fRecord();
    std::lock_guard lock(record.mLock);
    record.mCalls.push_back("list" + record.mFilters);
    record.mFilters.clear();
    std::vector<tListFilter> filters;
    filters.swap(record.mListFilters);
    const std::uint64_t call = record.fNextCall();
    if (call == 0)
    {
        return 0;
    }
    const std::string folder = fFolder(record);
    if (folder.empty())
    {
        record.mAnswered = record.mLobbyList;
        return call;
    }
    record.mAnswered = fSearchFolder(folder, filters);
    tLobbyMatchList list;
    list.mLobbiesMatching = static_cast<std::uint32_t>(record.mAnswered.size());
    Test::fPostCallback(list);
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
    const std::uint64_t call = record.fNextCall();
    const std::string folder = fFolder(record);
    if (call == 0 || folder.empty())
    {
        return call;
    }
    tStoredLobby stored;
    stored.mType = type;
    stored.mMaxMembers = std::clamp<std::int32_t>(maxMembers, 0, static_cast<std::int32_t>(cMaxLobbyMembers));
    stored.mOwner = fCurrentUser();
    stored.mMembers.push_back(stored.mOwner);
    // A lobby id of this process: the process id beside a counter.
    const std::uint64_t lobby = 0x0186000000000000ull |
                                (static_cast<std::uint64_t>(::getpid() & 0xFFFFFF) << 20) |
                                (record.mNextLobby++ & 0xFFFFF);
    tLobbyCreated created;
    created.mResult = fSaveLobby(folder, lobby, stored) ? 1 : 2;
    created.mLobby = created.mResult == 1 ? lobby : 0;
    Test::fPostCallback(created);
    if (created.mResult == 1)
    {
        fPostEnter(lobby, cEnterSuccess);
    }
    return call;
}

std::uint64_t fJoinLobby(std::uint64_t lobby)
{
    tMatchmakingRecord& record = fRecord();
    std::lock_guard lock(record.mLock);
    record.mCalls.push_back("join " + std::to_string(lobby));
    const std::uint64_t call = lobby != 0 ? record.fNextCall() : 0;
    const std::string folder = fFolder(record);
    if (call == 0 || folder.empty())
    {
        return call;
    }
    const tFolderLock changing(folder);
    tStoredLobby stored;
    if (!fLoadLobby(folder, lobby, stored))
    {
        fPostEnter(lobby, cEnterDoesntExist);
        return call;
    }
    const std::uint64_t user = fCurrentUser();
    if (!fIsMember(stored, user))
    {
        if (static_cast<std::int32_t>(stored.mMembers.size()) >= stored.mMaxMembers)
        {
            fPostEnter(lobby, cEnterFull);
            return call;
        }
        stored.mMembers.push_back(user);
        if (!fSaveLobby(folder, lobby, stored))
        {
            fPostEnter(lobby, cEnterDoesntExist);
            return call;
        }
    }
    fPostEnter(lobby, cEnterSuccess);
    return call;
}

void fLeaveLobby(std::uint64_t lobby)
{
    tMatchmakingRecord& record = fRecord();
    std::lock_guard lock(record.mLock);
    record.mCalls.push_back("leave " + std::to_string(lobby));
    const std::string folder = fFolder(record);
    if (folder.empty() || lobby == 0)
    {
        return;
    }
    const tFolderLock changing(folder);
    tStoredLobby stored;
    if (!fLoadLobby(folder, lobby, stored))
    {
        return;
    }
    const std::uint64_t user = fCurrentUser();
    stored.mMembers.erase(std::remove(stored.mMembers.begin(), stored.mMembers.end(), user),
                          stored.mMembers.end());
    std::error_code error;
    if (stored.mMembers.empty())
    {
        std::filesystem::remove(fLobbyPath(folder, lobby), error);
        return;
    }
    if (stored.mOwner == user)
    {
        stored.mOwner = stored.mMembers.front();
    }
    fSaveLobby(folder, lobby, stored);
}

const char* fGetLobbyData(std::uint64_t lobby, const char* key)
{
    tMatchmakingRecord& record = fRecord();
    std::lock_guard lock(record.mLock);
    const std::string folder = fFolder(record);
    if (!folder.empty() && key != nullptr)
    {
        // The text returned lives in the record, as without a folder.
        tStoredLobby stored;
        const bool known = fLoadLobby(folder, lobby, stored);
        const auto value = stored.mData.find(key);
        std::string& kept = record.mData[lobby][key];
        kept = known && value != stored.mData.end() ? value->second : std::string();
        return kept.c_str();
    }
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
    const std::string folder = fFolder(record);
    if (!folder.empty())
    {
        // Only the owner writes a shared lobby's data, within Steam's bounds.
        const tFolderLock changing(folder);
        tStoredLobby stored;
        const std::string text = fText(value);
        if (!fLoadLobby(folder, lobby, stored) || stored.mOwner != fCurrentUser() ||
            std::string_view(key).size() > cMaxKeyLength || std::string_view(key).empty() ||
            text.size() > cMaxValueLength)
        {
            return false;
        }
        stored.mData[key] = text;
        return fSaveLobby(folder, lobby, stored);
    }
    record.mData[lobby][key] = fText(value);
    return true;
}

bool fSetLobbyType(std::uint64_t lobby, std::int32_t type)
{
    tMatchmakingRecord& record = fRecord();
    std::lock_guard lock(record.mLock);
    record.mCalls.push_back("type " + std::to_string(lobby) + " " + std::to_string(type));
    const std::string folder = fFolder(record);
    if (!folder.empty() && lobby != 0)
    {
        const tFolderLock changing(folder);
        tStoredLobby stored;
        if (!fLoadLobby(folder, lobby, stored) || stored.mOwner != fCurrentUser() || type < cLobbyPrivate ||
            type > cLobbyInvisible)
        {
            return false;
        }
        stored.mType = type;
        return fSaveLobby(folder, lobby, stored);
    }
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
    const std::string folder = fFolder(record);
    if (folder.empty() || lobby == 0)
    {
        return;
    }
    const tFolderLock changing(folder);
    tStoredLobby stored;
    if (fLoadLobby(folder, lobby, stored) && stored.mOwner == fCurrentUser())
    {
        stored.mHasServer = true;
        stored.mServer = tLobbyServer{ip, port, server};
        if (fSaveLobby(folder, lobby, stored))
        {
            tLobbyGameCreated created;
            created.mLobby = lobby;
            created.mGameServer = server;
            created.mIp = ip;
            created.mPort = port;
            Test::fPostCallback(created);
        }
    }
}

bool fGetLobbyGameServer(std::uint64_t lobby, std::uint32_t& ip, std::uint16_t& port, std::uint64_t& server)
{
    tMatchmakingRecord& record = fRecord();
    std::lock_guard lock(record.mLock);
    const std::string folder = fFolder(record);
    if (!folder.empty())
    {
        tStoredLobby stored;
        if (!fLoadLobby(folder, lobby, stored) || !stored.mHasServer)
        {
            return false;
        }
        ip = stored.mServer.mIp;
        port = stored.mServer.mPort;
        server = stored.mServer.mServer;
        return true;
    }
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

std::string fLobbyFolder()
{
    tMatchmakingRecord& record = fRecord();
    std::lock_guard lock(record.mLock);
    return fFolder(record);
}

void fUseLobbyFolder(const std::string& folder)
{
    tMatchmakingRecord& record = fRecord();
    std::lock_guard lock(record.mLock);
    record.mFolderSet = true;
    record.mFolder = folder;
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
    record.mListFilters.clear();
    record.mFolderSet = false;
    record.mFolder.clear();
}

void fSetLobbyFolder(const std::string& folder)
{
    fUseLobbyFolder(folder);
}
} // namespace Test
} // namespace Platform::Steam
