#pragma once

// The Steam client as the engine sees it: start-up, the once-a-frame callback pump, call
// results for asynchronous calls, leaderboards, persona names and the user's data folder.
//
// No Steam client exists on this machine, so this is a stand-in that behaves as a logged-on client
// with in-memory leaderboards. Asynchronous calls answer at the next `fRunCallbacks` after a call
// result was registered for them, always on the thread that pumps (the main thread). In a
// development program (Platform::fDevelopmentBuild) start-up fails when the environment variable
// GAVROLT_STEAM_UNAVAILABLE is set to a non-empty value, as it does when no client runs. Calls may
// come from any thread; the client's state is kept under one lock.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Platform::Steam
{
using tApiCall = std::uint64_t;
using tSteamId = std::uint64_t;
using tLeaderboardHandle = std::uint64_t;
using tLeaderboardEntriesHandle = std::uint64_t;

inline constexpr tApiCall cInvalidApiCall = 0;
inline constexpr const char* cUnavailableVariable = "GAVROLT_STEAM_UNAVAILABLE";
// The logged-on user's id in decimal, in place of the stand-in's own.
inline constexpr const char* cUserVariable = "GAVROLT_STEAM_USER";
// The most detail values a score carries.
inline constexpr std::int32_t cMaxScoreDetails = 64;

enum eSortMethod : std::int32_t
{
    cSortAscending = 1,
    cSortDescending = 2,
};
enum eDisplayType : std::int32_t
{
    cDisplayNumeric = 1,
};
enum eUploadMethod : std::int32_t
{
    cUploadKeepBest = 1,
    cUploadForceUpdate = 2,
};
enum eDataRequest : std::int32_t
{
    cRequestGlobal = 0,
    cRequestAroundUser = 1,
    cRequestFriends = 2,
};

// Call-result structures and their callback ids.
struct tLeaderboardFindResult
{
    static constexpr std::int32_t cCallbackId = 1104;
    tLeaderboardHandle mLeaderboard = 0;
    std::uint8_t mLeaderboardFound = 0;
};
struct tLeaderboardScoresDownloaded
{
    static constexpr std::int32_t cCallbackId = 1105;
    tLeaderboardHandle mLeaderboard = 0;
    tLeaderboardEntriesHandle mEntries = 0;
    std::int32_t mEntryCount = 0;
};
struct tLeaderboardScoreUploaded
{
    static constexpr std::int32_t cCallbackId = 1106;
    std::uint8_t mSuccess = 0;
    tLeaderboardHandle mLeaderboard = 0;
    std::int32_t mScore = 0;
    std::uint8_t mScoreChanged = 0;
    std::int32_t mGlobalRankNew = 0;
    std::int32_t mGlobalRankPrevious = 0;
};
struct tLeaderboardEntry
{
    tSteamId mSteamIdUser = 0;
    std::int32_t mGlobalRank = 0;
    std::int32_t mScore = 0;
    // The detail values the score carries (a caller may take fewer).
    std::int32_t mDetails = 0;
};

// Receives the answer of one asynchronous call. `fDeliver` runs inside `fRunCallbacks`; the
// registration is gone by then, so a handler may register the object again for a new call.
class tCallResultBase
{
public:
    virtual ~tCallResultBase() = default;
    virtual void fDeliver(const void* result, bool ioFailure) = 0;
    virtual std::int32_t fCallbackId() const noexcept = 0;
};

// Registration is locked: a request thread registers while the main thread pumps.
void fRegisterCallResult(tCallResultBase& receiver, tApiCall call) noexcept;
void fUnregisterCallResult(tCallResultBase& receiver, tApiCall call) noexcept;

// A call result bound to a member function of its owner, registered while bound.
template <typename tResult, typename tOwner>
class tCallResult final : public tCallResultBase
{
public:
    using tHandler = void (tOwner::*)(const tResult* result, bool ioFailure);

    tCallResult() noexcept = default;
    ~tCallResult() override { fCancel(); }
    tCallResult(const tCallResult&) = delete;
    tCallResult& operator=(const tCallResult&) = delete;

    // Binds the call, replacing a call bound earlier.
    void fSet(tApiCall call, tOwner* owner, tHandler handler) noexcept
    {
        fCancel();
        mOwner = owner;
        mHandler = handler;
        mCall = call;
        if (call != cInvalidApiCall)
        {
            fRegisterCallResult(*this, call);
        }
    }
    void fCancel() noexcept
    {
        if (mCall != cInvalidApiCall)
        {
            fUnregisterCallResult(*this, mCall);
            mCall = cInvalidApiCall;
        }
    }
    bool fIsActive() const noexcept { return mCall != cInvalidApiCall; }

    void fDeliver(const void* result, bool ioFailure) override
    {
        mCall = cInvalidApiCall;
        (mOwner->*mHandler)(static_cast<const tResult*>(result), ioFailure);
    }
    std::int32_t fCallbackId() const noexcept override { return tResult::cCallbackId; }

private:
    tOwner* mOwner = nullptr;
    tHandler mHandler = nullptr;
    tApiCall mCall = cInvalidApiCall;
};

// Start-up; false when no client runs.
bool fInit() noexcept;
bool fIsInitialised() noexcept;
// Delivers every answered call whose call result is registered, then the notices posted for
// the callbacks registered by id (SteamCallbacks.hpp); main thread.
void fRunCallbacks();

// User statistics.
tApiCall fFindOrCreateLeaderboard(const char* name, std::int32_t sortMethod, std::int32_t displayType);
tApiCall fUploadLeaderboardScore(tLeaderboardHandle board, std::int32_t uploadMethod, std::int32_t score,
                                 const std::int32_t* details, std::int32_t detailCount);
std::int32_t fGetLeaderboardEntryCount(tLeaderboardHandle board);
// Ranks are 1-based; around the user they count from the user's own rank.
tApiCall fDownloadLeaderboardEntries(tLeaderboardHandle board, std::int32_t request, std::int32_t rangeStart,
                                     std::int32_t rangeEnd);
tApiCall fDownloadLeaderboardEntriesForUsers(tLeaderboardHandle board, const tSteamId* users,
                                             std::int32_t userCount);
// False for an unknown handle or an index out of range. Copies at most `maxDetails` values.
bool fGetDownloadedLeaderboardEntry(tLeaderboardEntriesHandle entries, std::int32_t index,
                                    tLeaderboardEntry& entry, std::int32_t* details, std::int32_t maxDetails);

// Friends: the UTF-8 persona name of a user ("" for an unknown one). The text stays valid until
// that user's name is set again.
const char* fGetFriendPersonaName(tSteamId user);

// The user: the logged-on user and the per-user data folder, an operating-system path (empty
// unless one was set: this machine has no Steam folder). False, with an empty text, when the
// buffer cannot hold the folder.
//
// The logged-on user is the one GAVROLT_STEAM_USER names in a development program; without one each
// running game is a user of its own, as accounts signed in on different machines, or two on one
// machine, would be, so that games of two machines and two games of one machine can play each
// other. The user is that of the machine (fMachineIdentity) and of the number the game holds among
// the games running on it (tUserNumberHold, in the machine's temporary folder; the first number
// where none can be held): the same machine's first game is the same user from run to run.
tSteamId fCurrentUser() noexcept;
bool fGetUserDataFolder(char* buffer, std::size_t capacity) noexcept;
// Whether the client shows its big-picture (television) mode.
bool fInBigPictureMode() noexcept;

// The file that names the machine (its first line).
inline constexpr const char* cMachineIdentityFile = "/etc/machine-id";
// The identity of the machine: the first line of `machineIdFile` (at most 255 bytes, trailing
// blanks dropped), or the host name where the file is missing, unreadable or empty; "" where
// neither is known.
std::string fMachineIdentity(const std::string& machineIdFile) noexcept;

// A running game's hold on a user number of the machine: the lowest number from 1 to
// cUserNumbers that no other hold of any process has, by a lock on the file
// "gavrolt-steam-user-N.lock" of the folder; 0 when none could be held (the folder cannot be
// read, or every number is held). The number is released with the hold or the process's end.
class tUserNumberHold
{
public:
    static constexpr std::uint32_t cUserNumbers = 64;
    explicit tUserNumberHold(const std::string& folder) noexcept;
    ~tUserNumberHold();
    tUserNumberHold(const tUserNumberHold&) = delete;
    tUserNumberHold& operator=(const tUserNumberHold&) = delete;
    std::uint32_t fNumber() const noexcept { return mNumber; }
    // The user of a number of a machine: an individual account whose number comes from the
    // machine's identity (a 64-bit FNV-1a hash, its two halves xored) plus the number less one,
    // kept within 1 to 2^32 - 1; the users of one machine's numbers are thus all different. 0 is
    // taken as 1. Without an identity the first number is account 1 (76561197960265729).
    static tSteamId fUserOfNumber(std::uint32_t number, const std::string& machine) noexcept;

private:
    std::uint32_t mNumber = 0;
    int mLock = -1;
};

// For tests and tools that stand in for the service's side.
namespace Test
{
// Forgets every board, answer, registration (call results and callbacks by id), posted
// notice, name, lobby and recorded call; start-up is undone, the user-data folder is empty again and
// big-picture mode off.
void fReset();
void fSetUserDataFolder(const std::string& folder);
void fSetBigPictureMode(bool on);
void fSetPersonaName(tSteamId user, const std::string& utf8Name);
// A board name that cannot be found nor made.
void fRefuseLeaderboard(const char* name);
// Puts a score on a board, as another user's upload would (kept if better).
void fAddScore(const char* board, tSteamId user, std::int32_t score,
               const std::vector<std::int32_t>& details);
// The next `count` answers are delivered flagged as I/O failures, with no structure.
void fInjectIoFailures(std::uint32_t count);
// Users the current user counts as friends.
void fSetFriends(const std::vector<tSteamId>& friends);

struct tDownloadCall
{
    std::int32_t mRequest = 0;
    std::int32_t mRangeStart = 0;
    std::int32_t mRangeEnd = 0;
    // For downloads by user id.
    std::int32_t mUserCount = -1;
};
std::vector<tDownloadCall> fDownloadCalls();
// Answers that wait for a registration or for the next pump.
std::size_t fPendingAnswerCount();
} // namespace Test
} // namespace Platform::Steam
