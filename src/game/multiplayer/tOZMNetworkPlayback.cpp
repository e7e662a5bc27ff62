// A match played back from a machine's recording: the manager takes the match as the machine
// knew it at its level's start, and the recording hands it what the other machines sent.

#include "game/multiplayer/tGameMessages.hpp"
#include "game/multiplayer/tOZMNetwork.hpp"

#include "engine/user/tUser.hpp"

#include <algorithm>

namespace Gav
{
namespace
{
// Session, machine, random base and the count of machines ready, before their ids and the
// lobby record.
constexpr Ekr::u32 cRecordedMatchHead = 16;

void fPutWord(std::vector<Ekr::u8>& bytes, Ekr::u32 value)
{
    for (int i = 0; i < 4; ++i)
    {
        bytes.push_back(static_cast<Ekr::u8>(value >> (8 * i)));
    }
}

Ekr::u32 fWordAt(const Ekr::u8* bytes)
{
    return Ekr::u32(bytes[0]) | Ekr::u32(bytes[1]) << 8 | Ekr::u32(bytes[2]) << 16 | Ekr::u32(bytes[3]) << 24;
}
} // namespace

std::vector<Ekr::u8> tOZMNetwork::fRecordedMatch() const
{
    if (!fInSession() || mState != cStateInGame)
    {
        return {};
    }
    std::vector<Ekr::u8> bytes;
    fPutWord(bytes, mGameSession.sessionRefId);
    fPutWord(bytes, static_cast<Ekr::u32>(mGameMachineId));
    fPutWord(bytes, mRandomBase);
    // The machines whose levels were marked ready before this one's began.
    std::vector<Ekr::s32> ready;
    for (const tStreamList& list : mPeerLists)
    {
        if (list.mReady && list.mMachineId != mGameMachineId)
        {
            ready.push_back(list.mMachineId);
        }
    }
    fPutWord(bytes, static_cast<Ekr::u32>(ready.size()));
    for (const Ekr::s32 machine : ready)
    {
        fPutWord(bytes, static_cast<Ekr::u32>(machine));
    }
    tLobbyRecordMessage record(mGameLobby.mRecordNumber);
    record.mLobby = mGameLobby;
    const std::vector<Ekr::u8> lobby = fWriteMessage(record);
    bytes.insert(bytes.end(), lobby.begin(), lobby.end());
    return bytes;
}

bool tOZMNetwork::fEnterRecordedMatch(const Ekr::u8* bytes, Ekr::u32 size,
                                      const std::vector<Ekr::tUser*>& localUsers)
{
    if (bytes == nullptr || size < cRecordedMatchHead || mState == cStateInGame || fInSession() ||
        mLibraryStarted || localUsers.empty() || localUsers.size() > 2 ||
        std::find(localUsers.begin(), localUsers.end(), nullptr) != localUsers.end())
    {
        return false;
    }
    const Ekr::u32 session = fWordAt(bytes);
    const auto machine = static_cast<Ekr::s32>(fWordAt(bytes + 4));
    const Ekr::u32 base = fWordAt(bytes + 8);
    const Ekr::u32 readyCount = fWordAt(bytes + 12);
    // No more machines than a lobby has slots, each a word within the bytes.
    if (readyCount > tLobbyInfo::cSlotCount || size - cRecordedMatchHead < 4 * readyCount)
    {
        return false;
    }
    std::vector<Ekr::s32> ready;
    for (Ekr::u32 i = 0; i < readyCount; ++i)
    {
        ready.push_back(static_cast<Ekr::s32>(fWordAt(bytes + cRecordedMatchHead + 4 * i)));
    }
    const Ekr::u32 lobbyAt = cRecordedMatchHead + 4 * readyCount;
    tLobbyRecordMessage record(tLobbyInfo::cGameLobby);
    if (session == 0xFFFFFFFFu || machine < 0 || !fReadMessage(record, bytes + lobbyAt, size - lobbyAt))
    {
        return false;
    }
    // The recorded machine plays in its match, or the match is not its.
    bool seated = false;
    for (tLobbySlot& slot : record.mLobby.mSlots)
    {
        if (slot.fIsOccupied() && slot.mMachineId == machine)
        {
            seated = true;
            if (slot.mLocalIndex < localUsers.size())
            {
                slot.mPlatformUserId = localUsers[slot.mLocalIndex]->fSteamId();
            }
        }
    }
    if (!seated || record.mLobby.mHostMachineId < 0)
    {
        return false;
    }
    for (std::size_t i = 0; i < localUsers.size(); ++i)
    {
        mUsers[i].mUser = localUsers[i];
        mUsers[i].mPlatformId = localUsers[i]->fSteamId();
    }
    mFirstLocalUser = localUsers[0];
    mGameSession.sessionRefId = session;
    mGameMachineId = machine;
    mGameLobby = record.mLobby;
    mState = cStateInGame;
    fResetInGame();
    fBeginMatch(base);
    for (const Ekr::s32 other : ready)
    {
        if (other != machine && std::any_of(std::begin(mGameLobby.mSlots), std::end(mGameLobby.mSlots),
                                            [other](const tLobbySlot& slot)
                                            { return slot.fIsOccupied() && slot.mMachineId == other; }))
        {
            fMadePeerList(other).mReady = true;
        }
    }
    return true;
}
} // namespace Gav
