/*
 * Implements a lobby record: the level to play, four seats, the hosting machine and the countdown.
 * The per-player setters find their seat by machine and local index through fFindSlot; their
 * result says whether the seat was found or, for team and account status, whether the value
 * changed. Level setters write into the level data and then, on the machine that hosts the
 * session, have tLobbyServices send it on. The export functions at the end register the level,
 * seat and lobby classes with tFuiDataStore, whose callbacks work on the live records rather than
 * on copies.
 */
#include "game/uidata/tLobbyInfo.hpp"

#include "engine/base/localisation/tLocMgr.hpp"
#include "engine/ui/tFuiDataStore.hpp"
#include "game/uidata/tLobbyServices.hpp"

#include <algorithm>
#include <cstddef>

namespace Gav
{
// Read through mValue at each use, so a changed value counts from the next call to fFreeSlots or
// fFreeTeamSeats.
Ekr::tDevVarS32 gNetworkMaxPlayerCount("Network_MaxPlayerCount", 4);
// fReset copies this into a record's countdown, so a later change leaves a countdown already set
// as it is.
Ekr::tDevVarS32 gNetworkLobbyEnterMapTimeS("Network_LobbyEnterMapTimeS", 85);
Ekr::tDevVarS32 gNetworkReturnToLobbyTimeS("Network_ReturnToLobbyTimeS", 15);

// tLevelData -----------------------------------------------------------------------------------

void tLevelData::fReset() noexcept
{
    // The drawn values have to outlive the reset: assigning a default tLevelData overwrites every
    // member, so they are set aside first and put back afterwards.
    Ekr::s32 drawn[3] = {mDrawn[0], mDrawn[1], mDrawn[2]};
    *this = tLevelData();
    std::copy(std::begin(drawn), std::end(drawn), std::begin(mDrawn));
}

// In co-op the name comes from the chosen level and the index is ignored; otherwise the index
// picks one of the map ids, looked up in the head-to-head table.
Ekr::tLocalizedString tLevelData::fMapName(Ekr::s32 index) const
{
    Ekr::tStringPtr row;
    if (fIsCoop())
    {
        row = tLobbyServices::fGet().fLevelRowName(mLevelTableIndex, mLevelRow);
    }
    else
    {
        // The sign is tested before the cast, since -1 as an unsigned value would be 4294967295.
        // Negative indices take the same way out as an entry holding -1.
        const Ekr::s32 id = index >= 0 ? fMapId(static_cast<Ekr::u32>(index)) : -1;
        if (id == -1)
        {
            // No map at this index: return before asking for a row, so the level table never sees
            // row -1.
            return Ekr::tLocalizedString::fEmptyString();
        }
        row = tLobbyServices::fGet().fLevelRowName(cHeadToHeadTable, id);
    }
    return Ekr::tLocMgr::fInstance().fLocString(row);
}

// The values are stored on a client as well as on the host; only the sending depends on hosting.
// The result is true in both cases, so it does not tell whether anything was sent.
bool tLevelData::fSetLevel(Ekr::s32 row, Ekr::s32 tableIndex, Ekr::s32 medal, Ekr::u8 decorationBits)
{
    mLevelRow = row;
    mLevelTableIndex = tableIndex;
    mMedal = medal;
    mDecorationBits = decorationBits;
    tLobbyServices& services = tLobbyServices::fGet();
    if (services.fHostsGameSession())
    {
        services.fBroadcastLevelData();
    }
    return true;
}

bool tLevelData::fSetLevelWithKeys(Ekr::s32 row, Ekr::s32 tableIndex, Ekr::u8 decorationBits,
                                   const Ekr::tStringPtr& warKey, const Ekr::tStringPtr& weekKey)
{
    // The keys go in before fSetLevel because that call broadcasts on the host: stored afterwards,
    // they would miss this send. The medal is passed as 0, which clears an earlier one.
    mKeys[cKeyWar] = warKey;
    mKeys[cKeyWeek] = weekKey;
    return fSetLevel(row, tableIndex, 0, decorationBits);
}

namespace
{
// Stores a customise value on the host and sends the level data on; 0 on a client.
template <typename tValue>
Ekr::s32 fSetOnHost(tValue& field, const tValue& value)
{
    tLobbyServices& services = tLobbyServices::fGet();
    if (!services.fHostsGameSession())
    {
        // A client leaves the field untouched, so its copy does not drift from the host's through
        // a local edit.
        return 0;
    }
    field = value;
    // Sent after the store so that the new value goes out. There is no comparison with the old
    // value, so setting the same one again sends again.
    services.fBroadcastLevelData();
    return 1;
}
} // namespace

Ekr::s32 tLevelData::fSetMapIdCustomize(Ekr::s32 mapId)
{
    return fSetOnHost(mCustomise[cCustomiseMapId], mapId);
}

// Stored as given, with no range check here. A reset level holds 1 in this field.
Ekr::s32 tLevelData::fSetToyBoxHP(Ekr::s32 percent)
{
    return fSetOnHost(mCustomise[cCustomiseGoalBoxHitPoints], percent);
}

Ekr::s32 tLevelData::fSetStartingMoney(Ekr::s32 money)
{
    return fSetOnHost(mCustomise[cCustomiseStartingMoney], money);
}

// The theme sits among the keys, not the customise numbers, which is why fSetOnHost is a template:
// here it assigns a string pointer instead of an integer.
Ekr::s32 tLevelData::fSetTheme(const Ekr::tStringPtr& theme)
{
    return fSetOnHost(mKeys[cKeyTheme], theme);
}

// tLobbySlot -----------------------------------------------------------------------------------

void tLobbySlot::fSet(Ekr::s32 machine, Ekr::u8 localIndex, const tIdentity* identity,
                      const tHeroConfigInfoPtr& hero, const std::u16string& name, Ekr::s32 accountStatus,
                      Ekr::u64 userId, Ekr::u64 machineId, Ekr::s32 reserved, Ekr::s32 reservationMs,
                      Ekr::s32 voiceId1, Ekr::s32 voiceId2)
{
    // Three similar ids land in differently named fields: machine is the index that fFindSlot
    // compares, userId goes to mGroupId and machineId to mOwnerId, which fAllOnOneMachine reads.
    // Team, ready flag and map vote are not set here and keep their values.
    mMachineId = machine;
    mLocalIndex = localIndex;
    // Without an identity the user ids, the local flag and the user name stay as they were, while
    // everything below is still overwritten.
    if (identity != nullptr)
    {
        mPlatformUserId = identity->mPlatformUserId;
        mSecondUserId = identity->mSecondUserId;
        mUserValues[cLocalFlagValue] = identity->mLocalFlag;
        mUserName = identity->mName;
    }
    mHeroConfig = hero;
    mDisplayName = name;
    mAccountStatus = accountStatus;
    mGroupId = userId;
    mOwnerId = machineId;
    mReserved = reserved;
    mReservationMs = reservationMs;
    // Packs two 32-bit ids into one, voiceId2 in the high half. Each goes through u32 first so
    // that a negative value is not sign-extended: voiceId1 = -1 with voiceId2 = 1 gives
    // 0x1FFFFFFFF, whereas a direct widening of -1 would set the whole high half.
    mChatterId = static_cast<Ekr::s64>((static_cast<Ekr::u64>(static_cast<Ekr::u32>(voiceId2)) << 32) |
                                       static_cast<Ekr::u32>(voiceId1));
}

bool tLobbySlot::fIsLocal() const
{
    // The occupied test comes first, so a free seat is answered without asking the services about
    // its user id.
    return fIsOccupied() && tLobbyServices::fGet().fIsLocalUser(mPlatformUserId);
}

Ekr::s32 tLobbySlot::fHeroLevel() const noexcept
{
    // A seat may have no hero configuration; it then reports level 0, just as fCurrentHeroKey
    // below returns a default key.
    return mHeroConfig ? static_cast<Ekr::s32>(mHeroConfig->fExperienceLevel()) : 0;
}

Ekr::tStringPtr tLobbySlot::fCurrentHeroKey() const
{
    return mHeroConfig ? mHeroConfig->fHeroKey() : Ekr::tStringPtr();
}

Ekr::s32 tLobbySlot::fVoiceChatState() const
{
    // Asks with the packed id that fSet builds from the two voice ids.
    return tLobbyServices::fGet().fVoiceChatState(mChatterId);
}

// tLobbyInfo -----------------------------------------------------------------------------------

void tLobbyInfo::fReset() noexcept
{
    // The level's own reset keeps its drawn values, so these survive a lobby reset too.
    mLevelData.fReset();
    for (tLobbySlot& slot : mSlots)
    {
        // A reset seat has its ready flag at 1, unlike a seat of a newly made record, where it is
        // 0. Code that tests readiness must allow for both.
        slot.fReset();
    }
    mHostMachineId = -1;
    // Here too a reset record differs from a new one, whose countdown is 0: with the default
    // setting it becomes 85.
    mCountdownSeconds = gNetworkLobbyEnterMapTimeS.mValue;
    mCountdownElapsed = 0;
}

void tLobbyInfo::fCopy(const tLobbyInfo& other)
{
    // The assignment below takes over every member, the tag included, so the tag is saved and
    // restored. A party record filled from a game record remains a party record.
    const Ekr::u8 tag = mRecordNumber;
    *this = other;
    mRecordNumber = tag;
}

bool tLobbyInfo::fAllSlotsSet() const noexcept
{
    for (const tLobbySlot& slot : mSlots)
    {
        // Goes by the machine index, not by fIsOccupied: a seat reserved for a user with no
        // machine yet does not hold the others up. A lobby without machines therefore counts as
        // set.
        if (slot.mMachineId != -1 && slot.mReady == 0)
        {
            return false;
        }
    }
    return true;
}

Ekr::s32 tLobbyInfo::fPlayerCount() const noexcept
{
    // Occupied is decided by the seat's ids, so a seat with just a machine index is not counted.
    return static_cast<Ekr::s32>(std::count_if(std::begin(mSlots), std::end(mSlots),
                                               [](const tLobbySlot& slot) { return slot.fIsOccupied(); }));
}

Ekr::s32 tLobbyInfo::fFreeSlots() const noexcept
{
    const Ekr::s32 capacity = mLevelData.fIsOnlineCoopMode() ? 2 : gNetworkMaxPlayerCount.mValue;
    // The clamp matters because fAddPlayer does not look at the mode: three seated players in
    // online co-op would give 2 - 3 = -1, reported as 0.
    return std::max(capacity - fPlayerCount(), 0);
}

Ekr::s32 tLobbyInfo::fFreeTeamSeats(Ekr::s32 team) const noexcept
{
    Ekr::s32 capacity = gNetworkMaxPlayerCount.mValue;
    if (mLevelData.fIsOnlineRankedMode())
    {
        // Integer division: a setting of 4 gives 2 seats a team, and 5 would also give 2.
        capacity /= 2;
    }
    else if (mLevelData.fIsOnlineCoopMode())
    {
        // Both co-op players belong to team 0, so any other team has no room.
        capacity = team == 0 ? 2 : 0;
    }
    return std::max(capacity - fTeamCount(team), 0);
}

Ekr::s32 tLobbyInfo::fTeamCount(Ekr::s32 team) const noexcept
{
    // The occupied test is needed because free seats carry a team value too: a reset seat is on
    // team 2 and would otherwise be counted there.
    return static_cast<Ekr::s32>(std::count_if(std::begin(mSlots), std::end(mSlots), [team](const tLobbySlot& slot)
                                               { return slot.fIsOccupied() && slot.mTeam == team; }));
}

// Seats are filled in index order by the first free one. Neither the mode's capacity nor a user
// who already has a seat is checked, so a caller that cares asks fFreeSlots or fFindByUserId
// beforehand.
Ekr::u32 tLobbyInfo::fAddPlayer(const tLobbySlot& record, bool host)
{
    for (Ekr::u32 i = 0; i < cSlotCount; ++i)
    {
        if (!mSlots[i].fIsOccupied())
        {
            mSlots[i].fCopy(record);
            if (host)
            {
                // Set only once a seat is found, so a full lobby keeps its host. With `host` false
                // the current host also stays.
                mHostMachineId = record.mMachineId;
            }
            return i;
        }
    }
    return cNoSlot;
}

bool tLobbyInfo::fHasReservation(Ekr::u64 userId) const noexcept
{
    // Seats without a platform user hold id 0, so 0 is ruled out rather than matched against them.
    return userId != 0 && std::any_of(std::begin(mSlots), std::end(mSlots), [userId](const tLobbySlot& slot)
                                      { return slot.mPlatformUserId == userId && slot.mReserved != 0; });
}

// Unlike fAddPlayer this leaves the host alone and never falls back to a free seat: a user without
// a reservation gets cNoSlot, and the caller decides what comes next.
Ekr::u32 tLobbyInfo::fFillReservation(const tLobbySlot& record)
{
    if (record.mPlatformUserId == 0)
    {
        return cNoSlot;
    }
    for (Ekr::u32 i = 0; i < cSlotCount; ++i)
    {
        if (mSlots[i].mPlatformUserId == record.mPlatformUserId && mSlots[i].mReserved != 0)
        {
            mSlots[i].fCopy(record);
            return i;
        }
    }
    return cNoSlot;
}

Ekr::u32 tLobbyInfo::fFindSlot(Ekr::s32 machine, Ekr::u32 localIndex) const noexcept
{
    // Machine -1 marks a seat no machine holds. Without this condition a search for -1 and local
    // index 0 could return such a seat, and the setters would write into it.
    for (Ekr::u32 i = 0; i < cSlotCount && machine != -1; ++i)
    {
        if (mSlots[i].mMachineId == machine && mSlots[i].mLocalIndex == localIndex)
        {
            return i;
        }
    }
    return cNoSlot;
}

bool tLobbyInfo::fUpdateSlot(const tLobbySlot& record)
{
    // The record names its own seat by machine and local index, so this refreshes a player already
    // seated but cannot add one or move one to another machine.
    const Ekr::u32 at = fFindSlot(record.mMachineId, record.mLocalIndex);
    if (at == cNoSlot)
    {
        return false;
    }
    mSlots[at].fCopy(record);
    return true;
}

bool tLobbyInfo::fSetTeam(Ekr::s32 machine, Ekr::u32 localIndex, Ekr::s32 team) noexcept
{
    const Ekr::u32 at = fFindSlot(machine, localIndex);
    // An unchanged team also gives false, so true means that something really changed. Room on the
    // new team is not checked here.
    if (at == cNoSlot || mSlots[at].mTeam == team)
    {
        return false;
    }
    mSlots[at].mTeam = team;
    return true;
}

bool tLobbyInfo::fSetHero(Ekr::s32 machine, Ekr::u32 localIndex, const tHeroConfigInfoPtr& hero)
{
    const Ekr::u32 at = fFindSlot(machine, localIndex);
    if (at == cNoSlot)
    {
        return false;
    }
    // Returns true even for the hero already set, unlike fSetTeam. A null pointer is accepted and
    // makes the seat report level 0.
    mSlots[at].mHeroConfig = hero;
    return true;
}

bool tLobbyInfo::fSetName(Ekr::s32 machine, Ekr::u32 localIndex, const std::u16string& name)
{
    const Ekr::u32 at = fFindSlot(machine, localIndex);
    if (at == cNoSlot)
    {
        return false;
    }
    mSlots[at].mDisplayName = name;
    return true;
}

bool tLobbyInfo::fSetOrviaAccountStatus(Ekr::s32 machine, Ekr::u32 localIndex, Ekr::s32 status) noexcept
{
    const Ekr::u32 at = fFindSlot(machine, localIndex);
    // As in fSetTeam, false covers both a missing seat and a status that is already stored.
    if (at == cNoSlot || mSlots[at].mAccountStatus == status)
    {
        return false;
    }
    mSlots[at].mAccountStatus = status;
    return true;
}

bool tLobbyInfo::fSetVote(Ekr::s32 machine, Ekr::u32 localIndex, Ekr::s32 mapIndex) noexcept
{
    const Ekr::u32 at = fFindSlot(machine, localIndex);
    if (at == cNoSlot)
    {
        return false;
    }
    // Replaces an earlier vote; -1 is the value for no vote, as fClearVotes and a reset leave it.
    mSlots[at].mMapVote = mapIndex;
    return true;
}

void tLobbyInfo::fClearVotes() noexcept
{
    for (tLobbySlot& slot : mSlots)
    {
        slot.mMapVote = -1;
    }
}

bool tLobbyInfo::fSwapSlots(Ekr::u32 a, Ekr::u32 b) noexcept
{
    // The range tests stand first because mSlots[a] is read last. Only seat a must have a machine;
    // seat b may be free, so swapping seats 0 and 2 with just 0 taken moves the player to seat 2.
    if (a >= cSlotCount || b >= cSlotCount || mSlots[a].mMachineId == -1)
    {
        return false;
    }
    if (a != b)
    {
        // The whole seats change places, with their ready flags, votes and reservations. Equal
        // indices skip this yet still count as done.
        std::swap(mSlots[a], mSlots[b]);
    }
    return true;
}

bool tLobbyInfo::fRemoveMachine(Ekr::s32 machine) noexcept
{
    bool any = false;
    for (tLobbySlot& slot : mSlots)
    {
        // The -1 test protects reserved seats: they may have no machine yet, and asking to remove
        // -1 would otherwise wipe them along with their reservation.
        if (machine != -1 && slot.mMachineId == machine)
        {
            // Frees all seats of the machine, as several local players can share one.
            // mHostMachineId is not changed here.
            slot.fReset();
            any = true;
        }
    }
    return any;
}

bool tLobbyInfo::fRemovePlayer(Ekr::s32 machine, Ekr::u32 localIndex) noexcept
{
    bool any = false;
    for (tLobbySlot& slot : mSlots)
    {
        // The local index narrows this to one player; others on the same machine keep their seats.
        if (machine != -1 && slot.mMachineId == machine && slot.mLocalIndex == localIndex)
        {
            slot.fReset();
            any = true;
        }
    }
    return any;
}

const tLobbySlot* tLobbyInfo::fSlotOfMachine(Ekr::s32 machine) const noexcept
{
    // A machine can hold several seats; the one with the lowest index is returned. The pointer
    // leads into mSlots, so a later swap or reset changes what it shows.
    const auto at = std::find_if(std::begin(mSlots), std::end(mSlots),
                                 [machine](const tLobbySlot& slot) { return slot.mMachineId == machine; });
    return at != std::end(mSlots) ? &*at : nullptr;
}

const tLobbySlot* tLobbyInfo::fFindByUserId(Ekr::u64 userId) const noexcept
{
    const auto at = std::find_if(std::begin(mSlots), std::end(mSlots),
                                 [userId](const tLobbySlot& slot) { return slot.mPlatformUserId == userId; });
    return at != std::end(mSlots) ? &*at : nullptr;
}

bool tLobbyInfo::fAllOnOneMachine() const noexcept
{
    Ekr::u64 first = 0;
    for (const tLobbySlot& slot : mSlots)
    {
        // An owner id of 0 means none is known, so the seat has no say. A lobby where all are 0
        // gives true.
        if (slot.mOwnerId == 0)
        {
            continue;
        }
        if (first != 0 && slot.mOwnerId != first)
        {
            return false;
        }
        // The first nonzero id becomes the one the rest must match. Ids 0, 77, 78, 77 set it at
        // the second seat and fail at the third.
        first = slot.mOwnerId;
    }
    return true;
}

void tLobbyInfo::fClearReady() noexcept
{
    for (tLobbySlot& slot : mSlots)
    {
        slot.mReady = 0;
    }
}

void tLobbyInfo::fSetMachineReady(Ekr::s32 machine) noexcept
{
    for (tLobbySlot& slot : mSlots)
    {
        // Marks every seat of the machine at once and keeps the flags of the others.
        slot.mReady = slot.mMachineId == machine ? 1 : slot.mReady;
    }
}

Ekr::u32 tLobbyInfo::fIsMachineReady(Ekr::s32 machine) const noexcept
{
    // The machine's first seat answers for it, which fits fSetMachineReady marking all its seats
    // together. A machine without a seat is not ready.
    const tLobbySlot* slot = fSlotOfMachine(machine);
    return slot != nullptr ? static_cast<Ekr::u32>(slot->mReady) : 0;
}

bool tLobbyInfo::fAllMachinesReady() const noexcept
{
    return fAllSlotsSet();
}

void tLobbyInfo::fAddCountdownTime(Ekr::u32 seconds, Ekr::u32 cap) noexcept
{
    const Ekr::u32 length = static_cast<Ekr::u32>(mCountdownSeconds) + seconds;
    // The cap applies to the new total, not to the addition: 10 s plus 30 s with a cap of 35 gives
    // 35. A countdown already above the cap is therefore shortened to it. The elapsed part stays.
    mCountdownSeconds = static_cast<Ekr::s32>(std::min(cap, length));
}

Ekr::s32 tLobbyInfo::fLobbyEnterMapTime() noexcept
{
    return gNetworkLobbyEnterMapTimeS.mValue;
}

Ekr::s32 tLobbyInfo::fReturnToLobbyTime() noexcept
{
    return gNetworkReturnToLobbyTimeS.mValue;
}

// The UI classes -------------------------------------------------------------------------------

namespace
{
using Ekr::tDataStoreFunction;
using Ekr::tDataStoreObject;
using Ekr::tFuiFunctionArgs;

// The store hands instances over as void*, so the cast is unchecked: these helpers fit only
// functions registered under the matching class name.
tLevelData& fLevel(void* level)
{
    return *static_cast<tLevelData*>(level);
}

tLobbySlot& fSlot(void* slot)
{
    return *static_cast<tLobbySlot*>(slot);
}

// Wraps a getter that takes no arguments from the UI. A plain function pointer is enough since the
// lambdas passed in capture nothing, and the closure holds its own copy of it.
tDataStoreFunction fIntOfSlot(const char* name, Ekr::s32 (*get)(const tLobbySlot&))
{
    return {name, tDataStoreFunction::tIntFunction([get](void* slot, tFuiFunctionArgs&) { return get(fSlot(slot)); })};
}

tDataStoreFunction fIntOfLevel(const char* name, Ekr::s32 (*get)(const tLevelData&))
{
    return {name,
            tDataStoreFunction::tIntFunction([get](void* level, tFuiFunctionArgs&) { return get(fLevel(level)); })};
}

// The UI asks for these entries by their string names, so renaming one breaks the screens that use
// it. "machineId" is the text of mOwnerId, not of mMachineId; as text it can exceed the range of
// an int.
void fExportSlot()
{
    Ekr::tDataStoreClass& slot = Ekr::tFuiDataStore::fInstance().fRegisterClass(tLobbySlot::cDataStoreName);
    // The plain fields are given as byte offsets inside tLobbySlot; offsetof keeps these right
    // when members are moved.
    slot.fAddIntMember("teamId", static_cast<std::ptrdiff_t>(offsetof(tLobbySlot, mTeam)))
        .fAddIntMember("isReserved", static_cast<std::ptrdiff_t>(offsetof(tLobbySlot, mReserved)))
        .fAddFunction(fIntOfSlot("reservedTimeInSec", [](const tLobbySlot& s) { return s.fReservedTimeInSec(); }))
        .fAddFunction(fIntOfSlot("heroLevel", [](const tLobbySlot& s) { return s.fHeroLevel(); }))
        .fAddFunction(fIntOfSlot("mapIndexVoted", [](const tLobbySlot& s) { return s.mMapVote; }))
        .fAddFunction(fIntOfSlot("isLocal", [](const tLobbySlot& s) { return s.fIsLocal() ? 1 : 0; }))
        .fAddFunction(fIntOfSlot("isOccupied", [](const tLobbySlot& s) { return s.fIsOccupied() ? 1 : 0; }))
        .fAddFunction(fIntOfSlot("voiceChatState", [](const tLobbySlot& s) { return s.fVoiceChatState(); }))
        .fAddFunction(fIntOfSlot("orviaAccountStatus", [](const tLobbySlot& s) { return s.mAccountStatus; }))
        .fAddFunction({"name", tDataStoreFunction::tTextFunction(
                                   [](void* s, tFuiFunctionArgs&)
                                   {
                                       Ekr::tLocalizedString text;
                                       const std::u16string& name = fSlot(s).mDisplayName;
                                       // Passes the length along with the characters, so the text
                                       // does not depend on a terminator being searched for.
                                       text.fSet(name.c_str(), static_cast<Ekr::s32>(name.size()));
                                       return text;
                                   })})
        .fAddFunction({"machineId", tDataStoreFunction::tStringFunction([](void* s, tFuiFunctionArgs&)
                                                                        { return fSlot(s).fMachineIdText(); })})
        .fAddFunction({"currentHeroKey",
                       tDataStoreFunction::tStringFunction([](void* s, tFuiFunctionArgs&)
                                                           { return std::string(fSlot(s).fCurrentHeroKey().fView()); })});
}

// The getters can be used on every machine. The "Set" entries go through the host check and return
// 1 when the value was stored, 0 on a client, so the UI can tell that its change was refused.
void fExportLevel()
{
    Ekr::tDataStoreClass& level = Ekr::tFuiDataStore::fInstance().fRegisterClass(tLevelData::cDataStoreName);
    level
        .fAddFunction({"MapID", tDataStoreFunction::tIntFunction(
                                    [](void* l, tFuiFunctionArgs& args)
                                    {
                                        const Ekr::s32 index = args.fNextInt();
                                        // Filters negative indices before the unsigned cast, as
                                        // fMapName does, and answers -1 for them.
                                        return index >= 0 ? fLevel(l).fMapId(static_cast<Ekr::u32>(index)) : -1;
                                    })})
        .fAddFunction({"MapName", tDataStoreFunction::tTextFunction([](void* l, tFuiFunctionArgs& args)
                                                                    { return fLevel(l).fMapName(args.fNextInt()); })})
        .fAddFunction(fIntOfLevel("IsOnlineMode", [](const tLevelData& d) { return d.fIsOnlineMode() ? 1 : 0; }))
        .fAddFunction(
            fIntOfLevel("IsOnlineRankedMode", [](const tLevelData& d) { return d.fIsOnlineRankedMode() ? 1 : 0; }))
        .fAddFunction(
            fIntOfLevel("IsOfflineCoopMode", [](const tLevelData& d) { return d.fIsOfflineCoopMode() ? 1 : 0; }))
        .fAddFunction(fIntOfLevel("IsOnlineCoopMode", [](const tLevelData& d) { return d.fIsOnlineCoopMode() ? 1 : 0; }))
        .fAddFunction(fIntOfLevel("IsCustomizeMode", [](const tLevelData& d) { return d.fIsCustomizeMode() ? 1 : 0; }))
        .fAddFunction(fIntOfLevel("GetMapIdCustomize",
                                  [](const tLevelData& d) { return d.mCustomise[tLevelData::cCustomiseMapId]; }))
        .fAddFunction(fIntOfLevel("GetToyBoxHP", [](const tLevelData& d)
                                  { return d.mCustomise[tLevelData::cCustomiseGoalBoxHitPoints]; }))
        .fAddFunction(fIntOfLevel("GetStartingMoney",
                                  [](const tLevelData& d) { return d.mCustomise[tLevelData::cCustomiseStartingMoney]; }))
        .fAddFunction({"GetTheme", tDataStoreFunction::tStringFunction(
                                       [](void* l, tFuiFunctionArgs&)
                                       { return std::string(fLevel(l).mKeys[tLevelData::cKeyTheme].fView()); })})
        .fAddFunction({"SetMapIdCustomize", tDataStoreFunction::tIntFunction(
                                                [](void* l, tFuiFunctionArgs& args)
                                                { return fLevel(l).fSetMapIdCustomize(args.fNextInt()); })})
        .fAddFunction({"SetToyBoxHP", tDataStoreFunction::tIntFunction([](void* l, tFuiFunctionArgs& args)
                                                                       { return fLevel(l).fSetToyBoxHP(args.fNextInt()); })})
        .fAddFunction({"SetStartingMoney", tDataStoreFunction::tIntFunction(
                                               [](void* l, tFuiFunctionArgs& args)
                                               { return fLevel(l).fSetStartingMoney(args.fNextInt()); })})
        .fAddFunction({"SetTheme", tDataStoreFunction::tIntFunction(
                                       [](void* l, tFuiFunctionArgs& args)
                                       { return fLevel(l).fSetTheme(Ekr::tStringPtr(args.fNextString())); })});
}
} // namespace

void tLevelData::fExportFuiInterface()
{
    fExportLevel();
}

void tLobbySlot::fExportFuiInterface()
{
    fExportSlot();
}

void tLobbyInfo::fExportFuiInterface()
{
    // "LevelData" and "PlayerData" below return objects of these two classes by name, so both are
    // registered along with the lobby.
    tLevelData::fExportFuiInterface();
    tLobbySlot::fExportFuiInterface();
    Ekr::tFuiDataStore& store = Ekr::tFuiDataStore::fInstance();
    store.fRegisterClass(cDataStoreName)
        .fAddFunction({"PlayerData", tDataStoreFunction::tObjectFunction(
                                         [](void* lobby, tFuiFunctionArgs& args)
                                         {
                                             const Ekr::s32 index = args.fNextInt();
                                             // A negative index is caught here and one from 4 on
                                             // by fPlayerData; both end as null.
                                             tLobbySlot* slot = index >= 0 ? static_cast<tLobbyInfo*>(lobby)->fPlayerData(
                                                                                 static_cast<Ekr::u32>(index))
                                                                           : nullptr;
                                             // With a null slot the UI still gets an object, but
                                             // one whose instance is null, so a bad index is not a
                                             // failed request.
                                             return Ekr::tFuiDataStore::fInstance().fObject(slot,
                                                                                            tLobbySlot::cDataStoreName);
                                         })})
        .fAddFunction({"LevelData", tDataStoreFunction::tObjectFunction(
                                        [](void* lobby, tFuiFunctionArgs&)
                                        {
                                            // Points at the level data inside the lobby, so a
                                            // "Set" call made on this object changes the lobby's
                                            // own level.
                                            return Ekr::tFuiDataStore::fInstance().fObject(
                                                &static_cast<tLobbyInfo*>(lobby)->fLevelData(),
                                                tLevelData::cDataStoreName);
                                        })})
        .fAddFunction({"PlayerCount", tDataStoreFunction::tIntFunction(
                                          [](void* lobby, tFuiFunctionArgs&)
                                          { return static_cast<tLobbyInfo*>(lobby)->fPlayerCount(); })});
}
} // namespace Gav
