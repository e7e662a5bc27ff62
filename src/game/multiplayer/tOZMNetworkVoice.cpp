// The voice chatters of this machine's users: their creation, sessions, volumes and mute relations.

#include "game/multiplayer/tOZMNetwork.hpp"

#include "game/multiplayer/NetworkDevVars.hpp"
#include "game/multiplayer/tGameVoiceChatController.hpp"
#include "game/multiplayer/tSteamLobbyController.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Gav
{
// Voice chatters --------------------------------------------------------------------------

std::string tOZMNetwork::fChatterName(Ekr::s64 id)
{
    // Sixteen hex digits and the terminator fill the 17 characters exactly. The id is printed as
    // unsigned, so 42 gives "000000000000002A" and -1 gives sixteen F's.
    char text[17];
    std::snprintf(text, sizeof(text), "%016llX", static_cast<unsigned long long>(id));
    return text;
}

// Asks for each ready local chatter outside the given session to be moved there. The result counts
// the requests issued, not the moves completed; a chatter that is not ready yet is passed over, so
// a later call has to pick it up.
Ekr::u32 tOZMNetwork::fMoveChatterToSession(Ekr::s32 session)
{
    if (!mVoiceChat)
    {
        return 0;
    }
    Ekr::u32 moved = 0;
    for (Ekr::u32 i = 0; i < mVoiceChat->GetChatterCount(); ++i)
    {
        const nimbral::ChatterRecord* chatter = mVoiceChat->GetChatterByIndex(i);
        // Attached: the voice engine reported it ready.
        if (chatter == nullptr || chatter->local == 0 || chatter->ready == 0 || chatter->sessionRefId == session)
        {
            continue;
        }
        nimbral::ResultRelayer* relayer = fTrackRequest("MoveChatterToSession", fShortTimeoutMs());
        if (relayer != nullptr)
        {
            mVoiceChat->MoveLocalChatterToSession(*relayer, chatter->chatterId, session);
            ++moved;
        }
    }
    return moved;
}

// Requests a chatter for local user 0 or 1 in the current lobby. True means the request was
// accepted; its outcome arrives later through the relayer.
bool tOZMNetwork::fCreateChatter(Ekr::u32 localIndex)
{
    // The order of the tests matters: the index is bounded before it reaches mChatterIds, and the
    // session controller is checked before its lobby is read. An id other than -1 means the user
    // already has a chatter, or one on its way.
    if (localIndex > 1 || (localIndex == 1 && gNetworkHackDisablePlayer2Chatter.mValue != 0) ||
        mChatterIds[localIndex] != -1 || !mVoiceChat || !mSessionController ||
        mSessionController->fCurrentLobby() == 0)
    {
        return false;
    }
    // The voice session of the chatter: the lobby's key and the running chatter number.
    const Ekr::u32 number = mChatterNumber++;
    // The longest name is 16 hex digits, an underscore and 10 decimal digits, 27 characters and
    // the terminator, so 40 is ample.
    char session[40];
    std::snprintf(session, sizeof(session), "%016llX_%u",
                  static_cast<unsigned long long>(mSessionController->fCurrentLobby()), number);
    nimbral::ResultRelayer* relayer = fTrackRequest("CreateChatter", fShortTimeoutMs());
    if (relayer == nullptr)
    {
        return false;
    }
    // The chatter's id across machines: a fresh value of the library's, carried by its descriptor
    // (every machine's record of the chatter has it) and by its user's lobby slot.
    const Ekr::s64 id = static_cast<Ekr::s64>(nimbral::sonvel::GenerateChatterDescriptorValue());
    nimbral::DefaultChatterDescriptor descriptor;
    descriptor.value.Set(static_cast<nimbral::U64>(id));
    descriptor.text.Set(fChatterName(id).c_str());
    const std::string devices(gNetworkVoiceDevices.mValue.fView());
    if (mVoiceChat
            ->CreateLocalChatter(*relayer, descriptor, Vorn::String(session), Ekr::u8(localIndex),
                                 Vorn::String(devices.c_str()))
            .GetCode() < 0)
    {
        return false;
    }
    // Stored before the chatter exists, so a repeated call for this user returns false until
    // fOnLocalChatterRefused or fDeleteChatter puts -1 back.
    mChatterIds[localIndex] = id;
    return true;
}

nimbral::DefaultVoiceChatController* tOZMNetwork::fVoiceChat() const noexcept
{
    return mVoiceChat.get();
}

void tOZMNetwork::fOnLocalChatterRefused(Ekr::u32 localIndex) noexcept
{
    if (localIndex < 2)
    {
        mChatterIds[localIndex] = -1;
    }
}

// Issues one separately tracked request per local chatter, ready or not. Without a voice chat it
// does nothing, and a chatter whose request cannot be tracked is skipped.
template <typename tRequest>
void tOZMNetwork::fForEachLocalChatter(const char* name, tRequest request)
{
    if (!mVoiceChat)
    {
        return;
    }
    // The ids are gathered before any request goes out, so a request that changes the chatter
    // list, such as a deletion, cannot disturb the walk by index.
    std::vector<nimbral::U32> local;
    for (Ekr::u32 i = 0; i < mVoiceChat->GetChatterCount(); ++i)
    {
        const nimbral::ChatterRecord* chatter = mVoiceChat->GetChatterByIndex(i);
        if (chatter != nullptr && chatter->local != 0)
        {
            local.push_back(chatter->chatterId);
        }
    }
    for (const nimbral::U32 id : local)
    {
        if (nimbral::ResultRelayer* relayer = fTrackRequest(name, fShortTimeoutMs()))
        {
            request(*relayer, id);
        }
    }
}

bool tOZMNetwork::fDeleteChatter()
{
    fForEachLocalChatter("DeleteChatter", [&](nimbral::ResultRelayer& relayer, nimbral::U32 id)
                         { mVoiceChat->DeleteLocalChatter(relayer, id); });
    // Both entries are cleared without waiting for the deletions to be answered, and even when
    // there was no voice chat, so fCreateChatter may run again for either user.
    mChatterIds[0] = -1;
    mChatterIds[1] = -1;
    return true;
}

bool tOZMNetwork::fSetPlaybackVolume(Ekr::u32 volume)
{
    // Volumes above 255 are capped: 300 is sent as 255.
    const nimbral::U32 clamped = std::min<Ekr::u32>(volume, 255);
    fForEachLocalChatter("SetPlaybackVolume", [&](nimbral::ResultRelayer& relayer, nimbral::U32 id)
                         { mVoiceChat->SetPlaybackVolume(relayer, id, clamped); });
    return true;
}

bool tOZMNetwork::fMuteSpeaker(bool mute)
{
    fForEachLocalChatter("MuteSpeaker", [&](nimbral::ResultRelayer& relayer, nimbral::U32 id)
                         { mVoiceChat->MuteLocalSpeaker(relayer, id, mute); });
    return true;
}

bool tOZMNetwork::fMuteMic(bool mute)
{
    fForEachLocalChatter("MuteMic", [&](nimbral::ResultRelayer& relayer, nimbral::U32 id)
                         { mVoiceChat->MuteLocalMic(relayer, id, mute); });
    return true;
}

Ekr::s32 tOZMNetwork::fVoiceChatState(Ekr::s64 chatterId) const noexcept
{
    return mVoiceChat ? mVoiceChat->fVoiceState(chatterId) : 0;
}

// Translates two game ids into the library's chatter ids and sets the relation from the first to
// the second. Only flag 1 mutes; 0, 2 or another value unmutes. The result is true even when
// nothing was sent.
bool tOZMNetwork::fMuteRelation(Ekr::s64 first, Ekr::s64 second, Ekr::u32 flag)
{
    const nimbral::ChatterRecord* from = mVoiceChat ? mVoiceChat->fFindByGameId(first) : nullptr;
    const nimbral::ChatterRecord* to = mVoiceChat ? mVoiceChat->fFindByGameId(second) : nullptr;
    // A request is tracked only once both chatters are found; otherwise the tracker would hold one
    // that is never sent.
    nimbral::ResultRelayer* relayer =
        from != nullptr && to != nullptr ? fTrackRequest("MuteRelation", fShortTimeoutMs()) : nullptr;
    if (relayer != nullptr)
    {
        mVoiceChat->MuteRelation(*relayer, from->chatterId, to->chatterId, flag == 1);
    }
    return true;
}

// Applies the flag from each local chatter to the target, or to all remote ones for cEveryChatter.
// Two local and three remote chatters give six relations; a target that is itself local gives
// none.
bool tOZMNetwork::fMuteRelationById(Ekr::s64 target, Ekr::u32 flag)
{
    if (!mVoiceChat)
    {
        return true;
    }
    std::vector<Ekr::s64> local;
    std::vector<Ekr::s64> remote;
    for (Ekr::u32 i = 0; i < mVoiceChat->GetChatterCount(); ++i)
    {
        const nimbral::ChatterRecord* chatter = mVoiceChat->GetChatterByIndex(i);
        if (chatter == nullptr)
        {
            continue;
        }
        // This is the value fCreateChatter put in the descriptor, the id by which fMuteRelation
        // looks chatters up.
        const Ekr::s64 id = static_cast<Ekr::s64>(chatter->descriptor.value.Get());
        if (chatter->local != 0)
        {
            local.push_back(id);
        }
        else if (target == cEveryChatter || id == target)
        {
            remote.push_back(id);
        }
    }
    for (const Ekr::s64 mine : local)
    {
        for (const Ekr::s64 other : remote)
        {
            fMuteRelation(mine, other, flag);
        }
    }
    return true;
}

// Works from lobby slots rather than the chatter list, because teams are known only there. The
// game lobby counts from cStateJoiningGameLobby on, the party lobby before it, each with its own
// machine id.
bool tOZMNetwork::fSetTeamRelations(Ekr::u32 flag, bool enemiesOnly)
{
    const tLobbyInfo& lobby = mState >= cStateJoiningGameLobby ? mGameLobby : mPartyLobby;
    const Ekr::s32 own = mState >= cStateJoiningGameLobby ? mGameMachineId : mPartyMachineId;
    const auto known = [&](Ekr::s64 id) { return mVoiceChat && mVoiceChat->fFindByGameId(id) != nullptr; };
    for (const tLobbySlot& mine : lobby.mSlots)
    {
        // Without a machine id of its own (-1) this machine owns no slot, so nothing is sent.
        if (!mine.fIsOccupied() || own == -1 || mine.mMachineId != own)
        {
            continue;
        }
        for (const tLobbySlot& other : lobby.mSlots)
        {
            if (!other.fIsOccupied() || other.mMachineId == own || other.mMachineId == -1)
            {
                continue;
            }
            // With enemiesOnly, relations to team mates are left as they were, not reset: for a
            // user in team 0, only players of other teams get the flag.
            if ((!enemiesOnly || mine.mTeam != other.mTeam) && known(mine.mChatterId) && known(other.mChatterId))
            {
                fMuteRelation(mine.mChatterId, other.mChatterId, flag);
            }
        }
    }
    return true;
}

void tOZMNetwork::fSetupVoiceRelations(Ekr::s32 mute, Ekr::s32 enemiesOnly)
{
    fSetTeamRelations(static_cast<Ekr::u32>(mute), enemiesOnly != 0);
}

Ekr::u32 tOZMNetwork::fLocalChatterCount() const noexcept
{
    Ekr::u32 count = 0;
    for (Ekr::u32 i = 0; mVoiceChat && i < mVoiceChat->GetChatterCount(); ++i)
    {
        const nimbral::ChatterRecord* chatter = mVoiceChat->GetChatterByIndex(i);
        count += chatter != nullptr && chatter->local != 0 ? 1 : 0;
    }
    return count;
}

// Gives 0 to 2. The callback is optional, and it is asked only about places that hold a user.
Ekr::u32 tOZMNetwork::fBlockedVoiceCount() const
{
    Ekr::u32 blocked = 0;
    for (Ekr::u32 i = 0; i < 2; ++i)
    {
        blocked +=
            mSettings.mVoiceBlocked != nullptr && mUsers[i].mUser != nullptr && mSettings.mVoiceBlocked(i)
                ? 1
                : 0;
    }
    return blocked;
}

// One blocked user is enough to silence the whole machine: the mute requests go to both users'
// chatters. With no block, the same calls unmute them, overriding an earlier fMuteMic or
// fMuteSpeaker.
void tOZMNetwork::fApplyLocalVoiceBlocks()
{
    const bool blocked = fBlockedVoiceCount() != 0;
    fMuteMic(blocked);
    fMuteSpeaker(blocked);
    if (blocked)
    {
        // Comes after the muting, which needs the chatters still listed. Lifting the block later
        // does not bring them back; fCreateChatter must be called again.
        fDeleteChatter();
    }
}
} // namespace Gav
