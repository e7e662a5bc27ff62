#include "platform/steam/SteamClient.hpp"
#include "platform/steam/SteamMatchmaking.hpp"

#include "platform/kernel/Environment.hpp"
#include "platform/steam/SteamCallbacks.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

namespace Platform::Steam
{
namespace
{
// An individual account of the public universe (instance 1) with account number 0; an account
// number is added to it.
constexpr tSteamId cIndividualAccountBase = 76561197960265728ull;
// A machine-identity file's first line is at most this long (the usual one is 32 hex digits).
constexpr std::size_t cMaxMachineIdentityBytes = 255;
// An answer that came with an I/O failure carries no real structure: its bytes are this.
constexpr unsigned char cUnfilledByte = 0xA5;

struct tScore
{
    tSteamId mUser = 0;
    std::int32_t mScore = 0;
    std::vector<std::int32_t> mDetails;
};

struct tBoard
{
    std::string mName;
    std::int32_t mSortMethod = cSortDescending;
    // Best first.
    std::vector<tScore> mScores;

    bool fBetter(std::int32_t a, std::int32_t b) const noexcept
    {
        return mSortMethod == cSortAscending ? a < b : a > b;
    }
    // 1-based rank of a user; 0 when the user has no score.
    std::int32_t fRankOf(tSteamId user) const noexcept
    {
        for (std::size_t i = 0; i < mScores.size(); ++i)
        {
            if (mScores[i].mUser == user)
            {
                return static_cast<std::int32_t>(i + 1);
            }
        }
        return 0;
    }
    // Keeps the better of the old and the new score; true when the score changed.
    bool fKeepBest(tSteamId user, std::int32_t score, std::vector<std::int32_t> details, bool force)
    {
        const std::int32_t rank = fRankOf(user);
        if (rank != 0)
        {
            if (!force && !fBetter(score, mScores[static_cast<std::size_t>(rank - 1)].mScore))
            {
                return false;
            }
            mScores.erase(mScores.begin() + (rank - 1));
        }
        tScore entry{user, score, std::move(details)};
        const auto at = std::find_if(mScores.begin(), mScores.end(),
                                     [&](const tScore& other) { return fBetter(score, other.mScore); });
        mScores.insert(at, std::move(entry));
        return true;
    }
};

struct tDownloadedEntry
{
    tLeaderboardEntry mEntry;
    std::vector<std::int32_t> mDetails;
};

struct tAnswer
{
    std::int32_t mCallbackId = 0;
    std::vector<unsigned char> mBytes;
    bool mIoFailure = false;
};

struct tClient
{
    std::mutex mLock;
    bool mInitialised = false;
    tApiCall mNextCall = 1;
    std::map<tLeaderboardHandle, tBoard> mBoards;
    std::set<std::string> mRefused;
    std::map<tLeaderboardEntriesHandle, std::vector<tDownloadedEntry>> mDownloads;
    tLeaderboardEntriesHandle mNextDownload = 1;
    std::map<tApiCall, tAnswer> mAnswers;
    std::map<tApiCall, tCallResultBase*> mRegistrations;
    std::map<tSteamId, std::unique_ptr<std::string>> mNames;
    std::vector<tSteamId> mFriends;
    std::uint32_t mIoFailures = 0;
    std::vector<Test::tDownloadCall> mDownloadCalls;
    std::string mUserDataFolder;
    bool mBigPicture = false;
};

tClient& fClient()
{
    // Request threads may still call in at exit: never destroyed.
    static tClient* const client = new tClient;
    return *client;
}

template <typename tResult>
tApiCall fAnswer(tClient& client, const tResult& result)
{
    const tApiCall call = client.mNextCall++;
    tAnswer& answer = client.mAnswers[call];
    answer.mCallbackId = tResult::cCallbackId;
    answer.mBytes.resize(sizeof(tResult));
    if (client.mIoFailures != 0)
    {
        --client.mIoFailures;
        answer.mIoFailure = true;
        std::memset(answer.mBytes.data(), cUnfilledByte, sizeof(tResult));
    }
    else
    {
        std::memcpy(answer.mBytes.data(), &result, sizeof(tResult));
    }
    return call;
}

tBoard* fFindBoard(tClient& client, tLeaderboardHandle handle)
{
    const auto found = client.mBoards.find(handle);
    return found != client.mBoards.end() ? &found->second : nullptr;
}

tLeaderboardHandle fFindBoardByName(tClient& client, const std::string& name)
{
    for (const auto& [handle, board] : client.mBoards)
    {
        if (board.mName == name)
        {
            return handle;
        }
    }
    return 0;
}

tLeaderboardHandle fFindOrMakeBoard(tClient& client, const std::string& name, std::int32_t sortMethod)
{
    if (const tLeaderboardHandle handle = fFindBoardByName(client, name))
    {
        return handle;
    }
    const tLeaderboardHandle handle = client.mBoards.size() + 1;
    tBoard& board = client.mBoards[handle];
    board.mName = name;
    board.mSortMethod = sortMethod;
    return handle;
}

tLeaderboardEntriesHandle fStoreDownload(tClient& client, const tBoard& board,
                                         const std::vector<std::size_t>& indices)
{
    std::vector<tDownloadedEntry> entries;
    for (const std::size_t index : indices)
    {
        const tScore& score = board.mScores[index];
        tDownloadedEntry entry;
        entry.mEntry.mSteamIdUser = score.mUser;
        entry.mEntry.mGlobalRank = static_cast<std::int32_t>(index + 1);
        entry.mEntry.mScore = score.mScore;
        entry.mEntry.mDetails = static_cast<std::int32_t>(score.mDetails.size());
        entry.mDetails = score.mDetails;
        entries.push_back(std::move(entry));
    }
    const tLeaderboardEntriesHandle handle = client.mNextDownload++;
    client.mDownloads[handle] = std::move(entries);
    return handle;
}
} // namespace

void fRegisterCallResult(tCallResultBase& receiver, tApiCall call) noexcept
{
    tClient& client = fClient();
    std::lock_guard lock(client.mLock);
    client.mRegistrations[call] = &receiver;
}

void fUnregisterCallResult(tCallResultBase& receiver, tApiCall call) noexcept
{
    tClient& client = fClient();
    std::lock_guard lock(client.mLock);
    const auto found = client.mRegistrations.find(call);
    if (found != client.mRegistrations.end() && found->second == &receiver)
    {
        client.mRegistrations.erase(found);
    }
}

bool fInit() noexcept
{
    if (Development::fSteamUnavailable())
    {
        return false;
    }
    tClient& client = fClient();
    std::lock_guard lock(client.mLock);
    client.mInitialised = true;
    return true;
}

bool fIsInitialised() noexcept
{
    tClient& client = fClient();
    std::lock_guard lock(client.mLock);
    return client.mInitialised;
}

void fRunCallbacks()
{
    tClient& client = fClient();
    // Answers are taken out under the lock and delivered outside it: a handler makes calls.
    std::vector<std::pair<tCallResultBase*, tAnswer>> ready;
    {
        std::lock_guard lock(client.mLock);
        for (auto answer = client.mAnswers.begin(); answer != client.mAnswers.end();)
        {
            const auto registration = client.mRegistrations.find(answer->first);
            if (registration == client.mRegistrations.end() ||
                registration->second->fCallbackId() != answer->second.mCallbackId)
            {
                ++answer;
                continue;
            }
            ready.emplace_back(registration->second, std::move(answer->second));
            client.mRegistrations.erase(registration);
            answer = client.mAnswers.erase(answer);
        }
    }
    for (auto& [receiver, answer] : ready)
    {
        receiver->fDeliver(answer.mBytes.data(), answer.mIoFailure);
    }
    fRunPostedCallbacks();
}

tApiCall fFindOrCreateLeaderboard(const char* name, std::int32_t sortMethod, std::int32_t)
{
    tClient& client = fClient();
    std::lock_guard lock(client.mLock);
    const std::string text = name != nullptr ? name : "";
    tLeaderboardFindResult result;
    if (!text.empty() && client.mRefused.count(text) == 0)
    {
        result.mLeaderboard = fFindOrMakeBoard(client, text, sortMethod);
        result.mLeaderboardFound = 1;
    }
    return fAnswer(client, result);
}

tApiCall fUploadLeaderboardScore(tLeaderboardHandle handle, std::int32_t uploadMethod, std::int32_t score,
                                 const std::int32_t* details, std::int32_t detailCount)
{
    tClient& client = fClient();
    std::lock_guard lock(client.mLock);
    tLeaderboardScoreUploaded result;
    result.mLeaderboard = handle;
    result.mScore = score;
    tBoard* const board = fFindBoard(client, handle);
    if (board != nullptr && detailCount >= 0 && detailCount <= cMaxScoreDetails &&
        (details != nullptr || detailCount == 0))
    {
        const tSteamId user = fCurrentUser();
        result.mGlobalRankPrevious = board->fRankOf(user);
        result.mScoreChanged =
            board->fKeepBest(user, score, std::vector<std::int32_t>(details, details + detailCount),
                             uploadMethod == cUploadForceUpdate)
                ? 1
                : 0;
        result.mGlobalRankNew = board->fRankOf(user);
        result.mSuccess = 1;
    }
    return fAnswer(client, result);
}

std::int32_t fGetLeaderboardEntryCount(tLeaderboardHandle handle)
{
    tClient& client = fClient();
    std::lock_guard lock(client.mLock);
    const tBoard* const board = fFindBoard(client, handle);
    return board != nullptr ? static_cast<std::int32_t>(board->mScores.size()) : 0;
}

tApiCall fDownloadLeaderboardEntries(tLeaderboardHandle handle, std::int32_t request, std::int32_t rangeStart,
                                     std::int32_t rangeEnd)
{
    tClient& client = fClient();
    std::lock_guard lock(client.mLock);
    client.mDownloadCalls.push_back({request, rangeStart, rangeEnd, -1});
    tLeaderboardScoresDownloaded result;
    result.mLeaderboard = handle;
    const tBoard* const board = fFindBoard(client, handle);
    if (board == nullptr)
    {
        return fAnswer(client, result);
    }
    const tSteamId self = fCurrentUser();
    std::vector<std::size_t> indices;
    const auto count = static_cast<std::int64_t>(board->mScores.size());
    std::int64_t first = rangeStart;
    std::int64_t last = rangeEnd;
    if (request == cRequestAroundUser)
    {
        const std::int32_t own = board->fRankOf(self);
        first = own == 0 ? 1 : own + static_cast<std::int64_t>(rangeStart);
        last = own == 0 ? 0 : own + static_cast<std::int64_t>(rangeEnd);
    }
    if (request == cRequestFriends)
    {
        for (std::int64_t i = 0; i < count; ++i)
        {
            const tSteamId user = board->mScores[static_cast<std::size_t>(i)].mUser;
            if (user == self ||
                std::find(client.mFriends.begin(), client.mFriends.end(), user) != client.mFriends.end())
            {
                indices.push_back(static_cast<std::size_t>(i));
            }
        }
    }
    else
    {
        for (std::int64_t rank = std::max<std::int64_t>(first, 1); rank <= std::min(last, count); ++rank)
        {
            indices.push_back(static_cast<std::size_t>(rank - 1));
        }
    }
    result.mEntries = fStoreDownload(client, *board, indices);
    result.mEntryCount = static_cast<std::int32_t>(indices.size());
    return fAnswer(client, result);
}

tApiCall fDownloadLeaderboardEntriesForUsers(tLeaderboardHandle handle, const tSteamId* users,
                                             std::int32_t userCount)
{
    tClient& client = fClient();
    std::lock_guard lock(client.mLock);
    client.mDownloadCalls.push_back({cRequestGlobal, 0, 0, userCount});
    tLeaderboardScoresDownloaded result;
    result.mLeaderboard = handle;
    const tBoard* const board = fFindBoard(client, handle);
    if (board == nullptr || users == nullptr || userCount <= 0)
    {
        return fAnswer(client, result);
    }
    std::vector<std::size_t> indices;
    for (std::size_t i = 0; i < board->mScores.size(); ++i)
    {
        if (std::find(users, users + userCount, board->mScores[i].mUser) != users + userCount)
        {
            indices.push_back(i);
        }
    }
    result.mEntries = fStoreDownload(client, *board, indices);
    result.mEntryCount = static_cast<std::int32_t>(indices.size());
    return fAnswer(client, result);
}

bool fGetDownloadedLeaderboardEntry(tLeaderboardEntriesHandle handle, std::int32_t index,
                                    tLeaderboardEntry& entry, std::int32_t* details, std::int32_t maxDetails)
{
    tClient& client = fClient();
    std::lock_guard lock(client.mLock);
    const auto found = client.mDownloads.find(handle);
    if (found == client.mDownloads.end() || index < 0 ||
        static_cast<std::size_t>(index) >= found->second.size())
    {
        return false;
    }
    const tDownloadedEntry& downloaded = found->second[static_cast<std::size_t>(index)];
    entry = downloaded.mEntry;
    const std::size_t copied =
        std::min<std::size_t>(downloaded.mDetails.size(), details != nullptr ? std::max(maxDetails, 0) : 0);
    std::copy_n(downloaded.mDetails.begin(), copied, details);
    return true;
}

const char* fGetFriendPersonaName(tSteamId user)
{
    tClient& client = fClient();
    std::lock_guard lock(client.mLock);
    const auto found = client.mNames.find(user);
    return found != client.mNames.end() ? found->second->c_str() : "";
}

tUserNumberHold::tUserNumberHold(const std::string& folder) noexcept
{
    for (std::uint32_t number = 1; number <= cUserNumbers && !folder.empty(); ++number)
    {
        char name[64];
        std::snprintf(name, sizeof(name), "/gavrolt-steam-user-%u.lock", static_cast<unsigned>(number));
        const std::string path = folder + name;
        // Only locked, never written: read access is enough. A file another user of the machine
        // made in a shared folder is opened as it is (a creating open of it may be refused there).
        int lock = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (lock < 0 && errno == ENOENT)
        {
            lock = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        }
        if (lock < 0)
        {
            continue;
        }
        if (::flock(lock, LOCK_EX | LOCK_NB) == 0)
        {
            mNumber = number;
            mLock = lock;
            return;
        }
        ::close(lock);
    }
}

tUserNumberHold::~tUserNumberHold()
{
    if (mLock >= 0)
    {
        ::close(mLock);
    }
}

tSteamId tUserNumberHold::fUserOfNumber(std::uint32_t number, const std::string& machine) noexcept
{
    // 64-bit FNV-1a of the machine's identity, its halves folded into a 32-bit account base.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : machine)
    {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    const std::uint64_t base = machine.empty() ? 0 : ((hash >> 32) ^ (hash & 0xffffffffull));
    // Account numbers run from 1 to 2^32 - 1; the numbers of one machine follow each other.
    const std::uint64_t slot = number == 0 ? 0 : number - 1;
    const std::uint64_t account = 1 + (base + slot) % 0xffffffffull;
    return cIndividualAccountBase + account;
}

std::string fMachineIdentity(const std::string& machineIdFile) noexcept
{
    std::string identity;
    if (FILE* file = machineIdFile.empty() ? nullptr : std::fopen(machineIdFile.c_str(), "rb"))
    {
        char bytes[cMaxMachineIdentityBytes + 1];
        const std::size_t read = std::fread(bytes, 1, cMaxMachineIdentityBytes, file);
        std::fclose(file);
        identity.assign(bytes, read);
        identity.resize(std::min(identity.find_first_of("\r\n"), identity.size()));
        while (!identity.empty() && (identity.back() == ' ' || identity.back() == '\t'))
        {
            identity.pop_back();
        }
        if (identity.find('\0') != std::string::npos)
        {
            identity.clear();
        }
    }
    if (identity.empty())
    {
        char host[256] = {};
        if (::gethostname(host, sizeof(host) - 1) == 0)
        {
            identity = host;
        }
    }
    return identity;
}

tSteamId fCurrentUser() noexcept
{
    // Two processes sharing a lobby folder play two users.
    if (tSteamId user = 0; Development::fSteamUser(user))
    {
        return user;
    }
    // Held for the process's life (never destroyed: the lock goes with the process).
    static const tUserNumberHold* const hold = []
    {
        std::error_code error;
        const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
        return new tUserNumberHold(error ? std::string() : folder.string());
    }();
    static const std::string machine = fMachineIdentity(cMachineIdentityFile);
    return tUserNumberHold::fUserOfNumber(hold->fNumber(), machine);
}

bool fGetUserDataFolder(char* buffer, std::size_t capacity) noexcept
{
    if (buffer == nullptr || capacity == 0)
    {
        return false;
    }
    buffer[0] = '\0';
    tClient& client = fClient();
    std::lock_guard lock(client.mLock);
    if (client.mUserDataFolder.size() >= capacity)
    {
        return false;
    }
    std::memcpy(buffer, client.mUserDataFolder.c_str(), client.mUserDataFolder.size() + 1);
    return true;
}

bool fInBigPictureMode() noexcept
{
    tClient& client = fClient();
    std::lock_guard lock(client.mLock);
    return client.mBigPicture;
}

namespace Test
{
void fSetUserDataFolder(const std::string& folder)
{
    tClient& client = fClient();
    std::lock_guard lock(client.mLock);
    client.mUserDataFolder = folder;
}

void fSetBigPictureMode(bool on)
{
    tClient& client = fClient();
    std::lock_guard lock(client.mLock);
    client.mBigPicture = on;
}

void fReset()
{
    tClient& client = fClient();
    std::lock_guard lock(client.mLock);
    client.mInitialised = false;
    client.mBoards.clear();
    client.mRefused.clear();
    client.mDownloads.clear();
    client.mAnswers.clear();
    client.mRegistrations.clear();
    client.mNames.clear();
    client.mFriends.clear();
    client.mIoFailures = 0;
    client.mDownloadCalls.clear();
    client.mUserDataFolder.clear();
    client.mBigPicture = false;
    fResetCallbacks();
    fResetMatchmaking();
}

void fSetPersonaName(tSteamId user, const std::string& utf8Name)
{
    tClient& client = fClient();
    std::lock_guard lock(client.mLock);
    client.mNames[user] = std::make_unique<std::string>(utf8Name);
}

void fRefuseLeaderboard(const char* name)
{
    tClient& client = fClient();
    std::lock_guard lock(client.mLock);
    client.mRefused.insert(name);
}

void fAddScore(const char* name, tSteamId user, std::int32_t score, const std::vector<std::int32_t>& details)
{
    tClient& client = fClient();
    std::lock_guard lock(client.mLock);
    const tLeaderboardHandle handle = fFindOrMakeBoard(client, name, cSortDescending);
    client.mBoards[handle].fKeepBest(user, score, details, false);
}

void fInjectIoFailures(std::uint32_t count)
{
    tClient& client = fClient();
    std::lock_guard lock(client.mLock);
    client.mIoFailures = count;
}

void fSetFriends(const std::vector<tSteamId>& friends)
{
    tClient& client = fClient();
    std::lock_guard lock(client.mLock);
    client.mFriends = friends;
}

std::vector<tDownloadCall> fDownloadCalls()
{
    tClient& client = fClient();
    std::lock_guard lock(client.mLock);
    return client.mDownloadCalls;
}

std::size_t fPendingAnswerCount()
{
    tClient& client = fClient();
    std::lock_guard lock(client.mLock);
    return client.mAnswers.size();
}
} // namespace Test
} // namespace Platform::Steam
