/*
 * Runs the game's side of multiplayer: it holds the library objects, the local users, the party
 * and game lobbies and the state that decides what a tick does. fTick drives it, delivering queued
 * notifications, updating the library and then running the current state's own tick. Incoming
 * bytes enter through fOnPeerChannelMessage or fOnNetObjectMessage, are shown to the application,
 * and are parsed by fHandle, which passes complete records to the matching fReceive. Outgoing peer
 * messages pass through fSendUnicastMessage, which needs a session, a peer channel and a tracked
 * request.
 */
#include "game/multiplayer/tOZMNetwork.hpp"

#include "engine/ui/FuiServices.hpp"
#include "game/multiplayer/NetworkDevVars.hpp"
#include "game/multiplayer/tLobbyUserSource.hpp"
#include "game/multiplayer/tNetObjectController.hpp"
#include "game/multiplayer/tNetworkClock.hpp"
#include "game/multiplayer/tPeerChannelController.hpp"
#include "game/multiplayer/tPunchResultRelay.hpp"
#include "game/multiplayer/tSteamLobbyController.hpp"
#include "game/multiplayer/tGameVoiceChatController.hpp"
#include "nimbral/controllers/GlobalController.hpp"
#include "nimbral/controllers/OperationTracker.hpp"
#include "nimbral/core/Core.hpp"
#include "nimbral/log/LogOutput.hpp"
#include "nimbral/punch/Client.hpp"
#include "nimbral/sonvel/descriptors/DefaultApplicationDescriptor.hpp"
#include "nimbral/sonvel/engine/EntryFunctions.hpp"
#include "nimbral/sonvel/engine/SEngineParamInit.hpp"
#include "nimbral/sonvel/engine/SEngineParamStartUp.hpp"

#include <algorithm>

namespace Gav
{
namespace
{
// The manager constructed last. One process may hold several, so a destructor clears this only
// when it points at the manager being destroyed.
tOZMNetwork* gInstance = nullptr;
} // namespace

tOZMNetwork::tOZMNetwork() : tOZMNetwork(tSettings()) {}

// Makes just the three helpers that exist for the manager's whole life. Parts such as mTracker,
// mPeerChannel and mGlobal may be null, so the methods below test them before use. A null clock in
// the settings selects the system clock.
tOZMNetwork::tOZMNetwork(const tSettings& settings)
    : mSettings(settings), mClock(settings.mClock ? settings.mClock : &tNetworkClock::fSystem())
{
    mSessionController = std::make_unique<tSteamLobbyController>(*this, mSettings.mCommandLine);
    mPlayerList = std::make_unique<tMultiplayerPlayerListService>(*this);
    mCoopService = std::make_unique<tMultiplayerCoopService>();
    gInstance = this;
}

tOZMNetwork::~tOZMNetwork()
{
    // A manager whose library still runs stops it first; one never started stops nothing.
    fShutdown();
    mFirstLocalUser = nullptr;
    // The parts are released by hand, in this order, so that they are gone before the core is
    // destroyed below. Left to the members' own destructors, they would outlive it.
    mGlobal.reset();
    mPeerChannel.reset();
    mSessionController.reset();
    mNetObject.reset();
    mUserSource.reset();
    mNatResultRelayer.reset();
    mNatParams.reset();
    mVoiceChat.reset();
    mPunchRelay.reset();
    mApplicationDescriptor.reset();
    mTracker.reset();
    mEngineParams.reset();
    mSessionParams.reset();
    mDispatcherParams.reset();
    mLogger.reset();
    mLogFile.reset();
    // A core the manager does not own is left running; only the pointer to it is dropped.
    if (mCore != nullptr && mOwnsCore)
    {
        mCore->Destroy();
    }
    mCore = nullptr;
    if (gInstance == this)
    {
        gInstance = nullptr;
    }
}

void tOZMNetwork::tReleaseLogOutput::operator()(nimbral::LogOutput* output) const noexcept
{
    // The output is given back through its own Release instead of delete, and must not be null.
    output->Release();
}

tOZMNetwork* tOZMNetwork::fInstance() noexcept
{
    return gInstance;
}

bool tOZMNetwork::fReadIPv4(const std::string& text, Ekr::u32& address) noexcept
{
    Ekr::u32 value = 0;
    std::size_t at = 0;
    for (Ekr::u32 part = 0; part < 4; ++part)
    {
        if (part != 0)
        {
            if (at >= text.size() || text[at] != '.')
            {
                return false;
            }
            ++at;
        }
        Ekr::u32 number = 0;
        std::size_t digits = 0;
        const std::size_t first = at;
        // Stopping after a fourth digit keeps the number at 9999 or less, so it cannot overflow,
        // and still lets the check below see that the part is too long.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 4)
        {
            number = number * 10 + static_cast<Ekr::u32>(text[at] - '0');
            ++at;
            ++digits;
        }
        // A leading zero is refused: other readers take "010" for eight.
        if (digits == 0 || digits > 3 || number > 255 || (digits > 1 && text[first] == '0'))
        {
            return false;
        }
        value = value << 8 | number;
    }
    if (at != text.size())
    {
        return false;
    }
    address = value;
    return true;
}

namespace
{
// The marker, then the address's four bytes and the port's two, most significant first.
std::vector<Ekr::u8> fAddressBytes(std::vector<Ekr::u8> marker, const std::string& address, Ekr::u16 port)
{
    Ekr::u32 ip = 0;
    if (!tOZMNetwork::fReadIPv4(address, ip))
    {
        // An empty result tells the caller that the address could not be read; a real key has at
        // least the marker and six bytes.
        return {};
    }
    for (const Ekr::u32 shift : {24u, 16u, 8u, 0u})
    {
        marker.push_back(static_cast<Ekr::u8>(ip >> shift));
    }
    marker.push_back(static_cast<Ekr::u8>(port >> 8));
    marker.push_back(static_cast<Ekr::u8>(port));
    return marker;
}
} // namespace

std::vector<Ekr::u8> tOZMNetwork::fAddressSessionKey(const std::string& address, Ekr::u16 port)
{
    return fAddressBytes({'A'}, address, port);
}

std::vector<Ekr::u8> tOZMNetwork::fAddressPeerKey(const std::string& address, Ekr::u16 port)
{
    // The second marker byte makes this key eight bytes long, so a peer key never equals the
    // session key of the same address and port.
    return fAddressBytes({'A', 'P'}, address, port);
}

bool tOZMNetwork::fPortIsFree(const std::string& address, Ekr::u16 port)
{
    Ekr::u32 ip = 0;
    if (!address.empty() && !fReadIPv4(address, ip))
    {
        return false;
    }
    // The library's own question: a socket of its kind bound there and closed again.
    bool free = false;
    const nimbral::IpAddress probe(address.empty() ? "0.0.0.0" : address.c_str(), port);
    // The call must stay left of the &&, since it fills in the flag read on the right. A query
    // that fails also answers false.
    return nimbral::sonvel::IsPortAvailable(free, probe, 0).HasSucceeded() && free;
}

bool tOZMNetwork::fHasSession() const noexcept
{
    // 0xFFFFFFFF marks a session that is not there. Either session is enough, but without a first
    // local user neither counts.
    return mFirstLocalUser != nullptr &&
           (mPartySession.sessionRefId != 0xFFFFFFFFu || mGameSession.sessionRefId != 0xFFFFFFFFu);
}

void tOZMNetwork::fSetFirstLocalUser(Ekr::tUser* user) noexcept
{
    mFirstLocalUser = user;
    mUsers[0].mUser = user;
    if (user == nullptr)
    {
        // Without a first user there is no second one either, so that entry goes back to its
        // defaults.
        mUsers[1] = tLocalPlayer();
    }
    if (mUserSource)
    {
        // A held user that is no longer the manager's is let go.
        if (mUserSource->fHeldUser() != user)
        {
            mUserSource->fReleaseUser();
        }
        mUserSource->fSetUser(user);
    }
}

Ekr::s32 tOZMNetwork::fAverageHeroLevel() const noexcept
{
    // The game lobby once it has players, else the party.
    const bool game = std::any_of(std::begin(mGameLobby.mSlots), std::end(mGameLobby.mSlots),
                                  [](const tLobbySlot& slot) { return slot.fIsOccupied(); });
    // One occupied slot is enough to choose the game lobby, even if no hero configuration has
    // arrived for it yet; the result is then 0 and the party is not consulted.
    const tLobbyInfo& lobby = game ? mGameLobby : mPartyLobby;
    Ekr::u64 sum = 0;
    Ekr::u32 count = 0;
    for (const tLobbySlot& slot : lobby.mSlots)
    {
        // A player without a configuration is left out of both the sum and the count, so he does
        // not pull the average down.
        if (slot.fIsOccupied() && slot.mHeroConfig)
        {
            sum += slot.mHeroConfig->fStartLevel();
            ++count;
        }
    }
    // The division drops the fraction: levels 10 and 15 give 12. With nobody to count the answer
    // is 0, which also avoids dividing by zero.
    return count != 0 ? static_cast<Ekr::s32>(sum / count) : 0;
}

std::string tOZMNetwork::fLocalPeerGuid() const
{
    // Writes the session key as lower-case hexadecimal, two characters a byte, high half first:
    // 0x0A becomes "0a". The text is empty while there are no session parameters.
    std::string text;
    if (!mSessionParams)
    {
        return text;
    }
    static constexpr char cDigits[] = "0123456789abcdef";
    // Caps the stored length at the key block's size, so the loop does not index past it.
    const Ekr::u32 length = std::min<Ekr::u32>(mSessionParams->keyLength,
                                               nimbral::sonvel::engine::SEngineParamStartUp::KEY_BLOCK_SIZE);
    for (Ekr::u32 i = 0; i < length; ++i)
    {
        text += cDigits[mSessionParams->key[i] >> 4];
        text += cDigits[mSessionParams->key[i] & 15];
    }
    return text;
}

nimbral::ResultRelayer* tOZMNetwork::fTrackRequest(const char* name, Ekr::u32 timeoutMs)
{
    // Without a tracker the result is null, and a caller must then give up its request, as
    // fSendUnicastMessage does.
    return mTracker ? mTracker->Track(name, timeoutMs) : nullptr;
}

Ekr::u32 tOZMNetwork::fLongTimeoutMs() const noexcept
{
    // Read from the variable at each call, so a changed value applies from the next request on.
    return static_cast<Ekr::u32>(gNetworkNimbralLongTimeoutInMs.mValue);
}

Ekr::u32 tOZMNetwork::fShortTimeoutMs() const noexcept
{
    return static_cast<Ekr::u32>(gNetworkNimbralShortTimeoutInMs.mValue);
}

void tOZMNetwork::fSetNetworked(bool networked, const char* reason)
{
    // Only a change has any effect; repeating the current status raises no event and queues no
    // notification.
    if ((mNetworked != 0) == networked)
    {
        return;
    }
    // Stored before the event below is handled, so that whatever reacts to the loss already finds
    // the manager offline.
    mNetworked = networked ? 1 : 0;
    if (!networked)
    {
        fHandleStateEvent(cEventNetworkLost);
    }
    // The same notification kind serves both directions; its value tells them apart, 1 for a
    // connection gained and 0 for one lost. A null reason becomes empty text.
    fQueueAppNotification(cNoteInternetDisconnected, Ekr::tStringPtr(reason != nullptr ? reason : ""),
                          mNetworked);
}

void tOZMNetwork::fJoinInvitedParty()
{
    ++mNotices.mInvitedPartyJoins;
    // Handled before the join, so its effects on the state are in place when the invited lobby is
    // entered.
    fHandleStateEvent(9);
    mJoinByInvitation = true;
    if (mFirstLocalUser != nullptr)
    {
        fJoinPendingParty();
    }
    else
    {
        // Joined once a first local user is there (the tick's pending invitation).
        mPendingInvitation = true;
    }
}

bool tOZMNetwork::fJoinInvitedPartyWith(Ekr::u64 lobby)
{
    if (!mSessionController || lobby == 0)
    {
        return false;
    }
    Platform::Steam::tGameLobbyJoinRequested invitation;
    invitation.mLobby = lobby;
    // The invitation must be stored first, because fJoinInvitedParty may start the join at once.
    // The true returned below means that the invitation was accepted for joining, not that the
    // lobby has been entered: without a local user it still waits.
    mSessionController->fSetInvitedLobby(invitation);
    fJoinInvitedParty();
    return true;
}

bool tOZMNetwork::fIsMatchActive() const noexcept
{
    // The slots matter only in a running online match; in any other situation the answer is true.
    if (mState != cStateInGame || (mGameLobby.mLevelData.mModeFlags & tLevelData::cModeOnline) == 0)
    {
        return true;
    }
    Ekr::u64 owner = 0;
    bool oneOwner = true;
    bool any = false;
    for (const tLobbySlot& slot : mGameLobby.mSlots)
    {
        if (!slot.fIsOccupied())
        {
            continue;
        }
        // The first occupied slot has nothing to be compared with and passes. Comparing each later
        // one with its predecessor is enough, since one difference settles the result: owners 7,
        // 7, 9 give false, and a following 9 does not undo it. With no occupied slot it stays
        // true.
        oneOwner = oneOwner && (!any || slot.mOwnerId == owner);
        owner = slot.mOwnerId;
        any = true;
    }
    return oneOwner || mMatchSetUp;
}

void tOZMNetwork::fJoinPendingParty()
{
    if (mFirstLocalUser == nullptr || !mSessionController)
    {
        return;
    }
    fQueueAppNotification(cNoteAcceptFriendInvite);
    // Without a screen mode callback the mode counts as 0 and the front end is not loaded.
    // Otherwise the load is requested before the lobby is joined.
    if ((mSettings.mScreenMode ? mSettings.mScreenMode() : 0) != 0)
    {
        ++mNotices.mFrontEndLoads;
        fAppSide().fLoadFrontEnd();
    }
    mSessionController->fJoinInvitedLobby();
}

void tOZMNetwork::fQueueAppNotification(Ekr::u32 kind, const Ekr::tStringPtr& name, Ekr::s32 value,
                                        const std::u16string& text)
{
    // A lobby change is queued as two notifications, steps 0 and 1, which are delivered, and may
    // be refused, separately.
    const Ekr::u32 steps = kind == cNoteLobbyChanged ? 2 : 1;
    for (Ekr::u32 step = 0; step < steps; ++step)
    {
        mNotifications.push_back(tAppNotification{kind, step, name, value, text});
    }
}

void tOZMNetwork::fProcessAppNotifications()
{
    // Nothing is lost while there is no receiver or it is not accepting: the queue simply waits
    // for a later tick.
    if (mNoteReceiver == nullptr || !mNoteReceiver->fAcceptsNotifications() || mNotifications.empty())
    {
        return;
    }
    // The receiver may queue more while it takes these: those wait for the next tick.
    std::vector<tAppNotification> queued;
    queued.swap(mNotifications);
    std::vector<tAppNotification> kept;
    for (tAppNotification& note : queued)
    {
        if (note.mKind == cNoteLobbyChanged)
        {
            // Refreshed before delivery, so the receiver finds the list up to date when it reacts.
            // A refused notification refreshes it again on its next attempt.
            mPlayerList->fRefresh();
        }
        else if (note.mKind == cNoteCoopChanged)
        {
            mCoopService->fRefresh();
        }
        if (!mNoteReceiver->fDeliver(note))
        {
            kept.push_back(std::move(note));
        }
    }
    // Refused notifications go ahead of those queued meanwhile, which keeps the order. If A, B and
    // C are handed out, B is refused and D is queued during delivery, the next tick sees B, then
    // D.
    kept.insert(kept.end(), std::make_move_iterator(mNotifications.begin()),
                std::make_move_iterator(mNotifications.end()));
    mNotifications.swap(kept);
}

void tOZMNetwork::fTick(Ekr::f32 frameTime)
{
    ++mTicks;
    // Runs before the library update, so notifications raised by that update are left for a later
    // pass.
    fProcessAppNotifications();
    if (mGlobal)
    {
        mGlobal->Update();
    }
    fResendTick();
    if (mSessionController)
    {
        mSessionController->fPublishPendingPeer();
    }
    // Takes up an invitation that fJoinInvitedParty put off for want of a local user. It also
    // waits for the session controller to report the invitation as accepted.
    if (mPendingInvitation && mFirstLocalUser != nullptr && mSessionController &&
        mSessionController->fInvitationAccepted())
    {
        fJoinInvitedParty();
        mPendingInvitation = false;
    }
    // Start-up is tried again once the internet is available, but only from the idle state, and
    // the state is reset before fInitialize runs.
    if (mNotInitialised != 0 && mState == cStateIdle && fIsInternetAvailable())
    {
        mState = cStateNone;
        fInitialize(1);
    }
    // The state is read only now, so a change made earlier in this tick already selects the new
    // state's tick.
    switch (mState)
    {
        case cStatePartyLobby:
            return fPartyLobbyTick();
        case cStateSearching:
            return fSearchTick(frameTime);
        case cStateGameLobby:
            return fGameLobbyTick(frameTime);
        case cStateInGame:
            return fInGameTick(frameTime);
        default:
            return;
    }
}

// Messages ---------------------------------------------------------------------------------

bool tOZMNetwork::fSendUnicastMessage(const tNimbralMessage& message, Ekr::s32 machine, Ekr::s32 session)
{
    // -1 is the signed form of the 0xFFFFFFFF that marks a missing session.
    if (session == -1 || !mPeerChannel)
    {
        return false;
    }
    nimbral::ResultRelayer* relayer = fTrackRequest("Unicast message", fShortTimeoutMs());
    // Any code that is not negative counts as sent, including an asynchronous start. True
    // therefore means the message was taken, not that it arrived.
    return relayer != nullptr &&
           mPeerChannel->fSendUnicast(message, *relayer, session, machine).GetCode() >= 0;
}

Ekr::u32 tOZMNetwork::fSendToSessionMembers(const tNimbralMessage& message, Ekr::u32 selector)
{
    if (!fHasSession())
    {
        return 0;
    }
    const bool game = selector == cGameSession;
    const tLobbyInfo& lobby = game ? mGameLobby : mPartyLobby;
    // fHasSession is content with either session, so the chosen one may still be missing. The cast
    // then gives -1, fSendUnicastMessage refuses each send, and the result is 0.
    const Ekr::s32 session =
        static_cast<Ekr::s32>(game ? mGameSession.sessionRefId : mPartySession.sessionRefId);
    Ekr::u32 sent = 0;
    for (Ekr::u32 i = 0; i < tLobbyInfo::cSlotCount; ++i)
    {
        const Ekr::s32 machine = lobby.mSlots[i].mMachineId;
        // Players on one machine share its id, and the machine must get the message once. Empty
        // ids count as already served: machines 3, 3, -1, 5 lead to sends to 3 and 5. This
        // machine's own id is not filtered out here.
        bool earlier = machine == -1;
        for (Ekr::u32 j = 0; j < i && !earlier; ++j)
        {
            earlier = lobby.mSlots[j].mMachineId == machine;
        }
        if (!earlier && fSendUnicastMessage(message, machine, session))
        {
            ++sent;
        }
    }
    return sent;
}

void tOZMNetwork::fOnPeerChannelMessage(const nimbral::DataContainer* container, Ekr::s32 session,
                                        Ekr::s32 sender)
{
    // The type test makes the cast below valid; null and foreign containers are dropped before the
    // application hears of them.
    if (container == nullptr || !nimbral::IsA<tNimbralMessage>(*container))
    {
        return;
    }
    const auto& message = static_cast<const tNimbralMessage&>(*container);
    fAppSide().fOnMessageReceived(false, session, sender, message.fData(), message.fSize());
    fDispatchMessage(message.fData(), message.fSize(), session, sender);
}

// Takes the record by value so that the caller can fill in fields before the read, as the join
// request does. The record's type selects the fReceive overload at compile time.
template <typename tMessage>
void tOZMNetwork::fHandle(const Ekr::u8* data, Ekr::u32 size, Ekr::s32 session, Ekr::s32 sender,
                          tMessage message)
{
    // The record's defaults stand for every field the block does not hold.
    mLastReadWhole = fReadMessage(message, data, size);
    // Sender and count are noted even for a record that could not be read whole, so the count
    // covers arrivals, not records acted on. Its index is the record type's own constant, not a
    // number taken from the block.
    mLastSender = sender;
    ++mReceivedCounts[tMessage::cType];
    // A record cut short or lying about its counts changes nothing here.
    if (mLastReadWhole)
    {
        fReceive(message, session, sender);
    }
}

void tOZMNetwork::fDispatchMessage(const Ekr::u8* data, Ekr::u32 size, Ekr::s32 session, Ekr::s32 sender)
{
    switch (fReadMessageType(data, size))
    {
        case cMsgStartLevel:
            return fHandle(data, size, session, sender, tStartLevelMessage());
        case cMsgLevelReady:
            return fHandle(data, size, session, sender, tLevelReadyMessage());
        case cMsgMatchSetUp:
            return fHandle(data, size, session, sender, tMatchSetUpMessage());
        case cMsgHostCamera:
            return fHandle(data, size, session, sender, tHostCameraMessage());
        case cMsgJoinRequest:
        {
            tJoinRequestMessage request;
            // Set before fHandle reads the block into this record. Game name "Foo" and version
            // "1.2" give "Foo_1.2".
            request.mExpectedName = Ekr::tStringPtr(std::string(gNetworkGameName.mValue.fView()) + "_" +
                                                    std::string(gNetworkGameVersion.mValue.fView()));
            return fHandle(data, size, session, sender, std::move(request));
        }
        case cMsgJoinRefused:
            return fHandle(data, size, session, sender, tJoinRefusedMessage());
        case cMsgLobbyRecord:
            return fHandle(data, size, session, sender, tLobbyRecordMessage());
        case cMsgSlotOccupancy:
            return fHandle(data, size, session, sender, tSlotOccupancyMessage());
        case cMsgChangeSlot:
            return fHandle(data, size, session, sender, tChangeSlotMessage());
        case cMsgMapVote:
            return fHandle(data, size, session, sender, tMapVoteMessage());
        case cMsgHeroConfig:
            return fHandle(data, size, session, sender, tHeroConfigMessage());
        case cMsgGameLobbyFromParty:
            return fHandle(data, size, session, sender, tGameLobbyFromPartyMessage());
        case cMsgBackToParty:
            return fHandle(data, size, session, sender, tBackToPartyMessage());
        case cMsgFollowIntoGameLobby:
            return fHandle(data, size, session, sender, tFollowIntoGameLobbyMessage());
        case cMsgMatchStart:
            return fHandle(data, size, session, sender, tMatchStartMessage());
        case cMsgBackToLobby:
            return fHandle(data, size, session, sender, tBackToLobbyMessage());
        case cMsgReady:
            return fHandle(data, size, session, sender, tReadyMessage());
        case cMsgCountdown:
            return fHandle(data, size, session, sender, tCountdownMessage());
        case cMsgRemoveLocalUsers:
            return fHandle(data, size, session, sender, tRemoveLocalUsersMessage());
        case cMsgPlayerName:
            return fHandle(data, size, session, sender, tPlayerNameMessage());
        case cMsgAccountStatus:
            return fHandle(data, size, session, sender, tAccountStatusMessage());
        case cMsgLevelData:
            return fHandle(data, size, session, sender, tLevelDataMessage());
        case cMsgTeamChange:
            return fHandle(data, size, session, sender, tTeamChangeMessage());
        case cMsgBuildRefused:
            return fHandle(data, size, session, sender, tBuildRefusedMessage());
        case cMsgBuildAnswers:
            return fHandle(data, size, session, sender, tBuildAnswersMessage());
        default:
            // A block too short for a type, a command-stream packet on the peer channel, or a type
            // this game does not send.
            return;
    }
}

void tOZMNetwork::fOnNetObjectMessage(const nimbral::DataContainer* container, Ekr::s32 session,
                                      Ekr::s32 sender)
{
    // The application's own answer wins if it supplies one. Otherwise records are taken in the
    // running match, and after it while the match is still set up and late records are wanted.
    // This is settled before the application sees the message.
    const bool inGame = mSettings.mAppInGame
                            ? mSettings.mAppInGame()
                            : mState == cStateInGame || (mMatchSetUp && mTakesRecordsAfterTheEnd);
    if (container == nullptr || !nimbral::IsA<tNimbralMessage>(*container))
    {
        return;
    }
    const auto& message = static_cast<const tNimbralMessage&>(*container);
    fAppSide().fOnMessageReceived(true, session, sender, message.fData(), message.fSize());
    // Only the command stream is accepted through the replicated object; the other message types
    // are handled on the peer channel alone.
    if (fReadMessageType(message.fData(), message.fSize()) != cMsgCommandStream)
    {
        return;
    }
    if (!inGame)
    {
        // The application has already been shown this packet; only its carrying out is skipped,
        // and the count records that.
        ++mDroppedOutsideGame;
        return;
    }
    // Counted before parsing, so a packet that turns out to be cut short is included.
    mReceivedBytes += message.fSize();
    fHandle(message.fData(), message.fSize(), session, sender, tCommandStreamMessage());
}
} // namespace Gav
