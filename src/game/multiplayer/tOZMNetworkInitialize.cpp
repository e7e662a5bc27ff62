// The network manager's start-up and shutdown.

#include "game/multiplayer/tOZMNetwork.hpp"

#include "engine/base/debug/Log.hpp"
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
#include "nimbral/core/CoreSettings.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/log/LogOutput.hpp"
#include "nimbral/punch/Client.hpp"
#include "nimbral/sonvel/descriptors/DefaultApplicationDescriptor.hpp"
#include "nimbral/sonvel/engine/SEngineParamInit.hpp"
#include "nimbral/sonvel/engine/SEngineParamStartUp.hpp"
#include "platform/steam/SteamClient.hpp"
#include "vorn/memory/Allocator.hpp"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <thread>

namespace Gav
{
namespace
{
// Whether another machine holds a seat of the lobby.
bool fAnotherMachineInTheLobby(const tLobbyInfo& lobby, Ekr::s32 machine) noexcept
{
    for (const tLobbySlot& slot : lobby.mSlots)
    {
        if (slot.fIsOccupied() && slot.mMachineId != -1 && slot.mMachineId != machine)
        {
            return true;
        }
    }
    return false;
}
} // namespace

namespace
{
class tSystemNetworkClock final : public tNetworkClock
{
public:
    Vorn::U32 GetElapsedMilliseconds() const noexcept override { return mTimer.GetElapsedMilliseconds(); }
    void fSleepMs(Ekr::u32 milliseconds) noexcept override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }

private:
    nimbral::Timer mTimer;
};

template <typename T, typename... tArgs>
void fCreateMissing(std::unique_ptr<T>& object, tArgs&&... args)
{
    if (!object)
    {
        object = std::make_unique<T>(std::forward<tArgs>(args)...);
    }
}

// The library channels the manager sets, and their levels.
struct tChannelLevel
{
    nimbral::LogChannelIndex mChannel;
    nimbral::S32 mLevel;
};
constexpr tChannelLevel cChannelLevels[] = {
    {nimbral::LOG_SESSION, 4}, {nimbral::LOG_PEERCHANNEL, 4},     {nimbral::LOG_PEERMANAGER, 4},
    {nimbral::LOG_SOCKET, 4},  {nimbral::LOG_PACKET, 4},          {nimbral::LOG_VOICE, 4},
    {nimbral::LOG_TIMER, 1},   {nimbral::LOG_EVENTDISPATCHER, 1},
};
// The level of the channels not listed.
constexpr nimbral::S32 cDefaultLogLevel = 1;

// An "address:port" text from the online services; an empty one leaves the address unset.
void fSetServerAddress(nimbral::IpAddress& address, const std::string& text)
{
    if (!text.empty())
    {
        address.FromText(text.c_str());
    }
}
} // namespace

tNetworkClock& tNetworkClock::fSystem() noexcept
{
    static tSystemNetworkClock* const clock = new tSystemNetworkClock;
    return *clock;
}

void tOZMNetwork::fInitialize(Ekr::s32 onlineMode)
{
    // The library's allocator keeps the memory it frees while the game runs.
    Vorn::GetDefaultAllocator()->SetReleaseLimits(false);
    mNotInitialised = 0;
    mOnlineMode = onlineMode;

    // What a failed or earlier start-up made is kept.
    if (mCore == nullptr)
    {
        mCore = mSettings.mCore;
        mOwnsCore = mCore == nullptr;
        if (mOwnsCore)
        {
            mCore = nimbral::CreateCore();
        }
    }
    fCreateMissing(mGlobal, nimbral::InterfaceVersion());
    fCreateMissing(mPeerChannel, *this);
    fCreateMissing(mSessionController, *this, mSettings.mCommandLine);
    fCreateMissing(mNetObject, *this);
    fCreateMissing(mVoiceChat, *this);
    fCreateMissing(mPunchRelay, *this);
    fCreateMissing(mApplicationDescriptor);
    fCreateMissing(mTracker, mClock);
    fCreateMissing(mSessionParams);
    fCreateMissing(mDispatcherParams);
    fCreateMissing(mEngineParams);
    fCreateMissing(mNatParams);
    fCreateMissing(mUserSource);
    if (mCore == nullptr)
    {
        return fFailStartUp("no library core");
    }

    mSessionController->fSetOnlineHolder(mUserSource.get());
    mUserSource->fSetUser(mFirstLocalUser);
    mSessionParams->lanEnabled = true;
    mSessionParams->lanReuseAddress = true;

    if (mSettings.mPunchUrl != nullptr)
    {
        fSetServerAddress(mNatParams->detectionServer1, mSettings.mPunchUrl("detectUrl1"));
        fSetServerAddress(mNatParams->detectionServer2, mSettings.mPunchUrl("detectUrl2"));
        fSetServerAddress(mNatParams->traversalServer, mSettings.mPunchUrl("traversalUrl"));
    }

    if (!mNatResultRelayer)
    {
        mGlobal->AddActor(mTracker.get());
        mGlobal->AddController(mSessionController.get());
        mGlobal->AddController(mPeerChannel.get());
        mGlobal->AddController(mNetObject.get());
        mGlobal->AddController(mVoiceChat.get());
        // The punch client's answers go to the relay, among the actors and not the controllers.
        mGlobal->AddActor(mPunchRelay.get());
        mNatResultRelayer = std::make_unique<nimbral::ResultRelayer>(*mCore, __FILE__, __LINE__);
        mSessionController->AddListener(&mPeerChannel->GetSessionListener());
        mSessionController->AddListener(&mNetObject->GetSessionListener());
    }

    if (!fValidateSessionParameters())
    {
        return fFailStartUp("the session start-up parameters were refused");
    }
    fPrepareSessionParameters();
    mApplicationDescriptor->applicationId.Set(gNetworkNimbralAppId.mValue);

    if (gDebugNetworkEnableLogging)
    {
        fCreateLibraryLog();
    }
    mDispatcherParams->logOutput = mLogger.get();
    mDispatcherParams->channelLevels.Clear();
    for (const tChannelLevel& level : cChannelLevels)
    {
        mDispatcherParams->channelLevels.PushBack(
            nimbral::ChannelLevelEntry(nimbral::LogChannel(level.mChannel), level.mLevel));
    }

    // A core handed in already running keeps the output it was started with.
    const bool startedHere = !mCore->IsStarted();
    if (startedHere && mCore->Startup(*mDispatcherParams).GetCode() < nimbral::EResult::Ok)
    {
        return fFailStartUp("the library's event dispatcher did not start");
    }
    if (mLogger && !startedHere)
    {
        Ekr::fLogRaw(Ekr::LOG_GROUP_NETWORK,
                     "WARNING: the networking library was started before its log file was made: "
                     "only its controllers' lines reach %s\n",
                     fLibraryLogName().c_str());
    }
    // The channels' levels reach the core's loggers on both of its threads, which write the
    // library's own lines; the controllers get them through the global controller below.
    if (mLogger)
    {
        for (const tChannelLevel& level : cChannelLevels)
        {
            if (mCore->SetModuleLogLevel(nimbral::LogChannel(level.mChannel), level.mLevel).GetCode() <
                nimbral::EResult::Ok)
            {
                Ekr::fLogRaw(Ekr::LOG_GROUP_NETWORK,
                             "WARNING: the networking library refused the log level of its channel %s\n",
                             nimbral::LogChannel(level.mChannel).GetText());
            }
        }
    }
    if (mGlobal->Initialize(mCore, mLogger.get(), cDefaultLogLevel, mDispatcherParams->channelLevels)
            .GetCode() < nimbral::EResult::Ok)
    {
        return fFailStartUp("the library refused its start-up");
    }
    // Online, the engine's peers are reached through the NAT relay; it serves once the NAT client
    // of phase B has started, before the session module of phase C needs it.
    mEngineParams->natTraversal = mOnlineMode == 1;
    mEngineParams->punchClient = mOnlineMode == 1 ? mGlobal->GetNatRelay() : nullptr;

    // Phase A: the library itself. A start that fails or does not answer ends start-up.
    nimbral::ResultRelayer relayer(*mCore, __FILE__, __LINE__);
    const nimbral::EResult created = mGlobal->CreateEngine(
        relayer, mCore, *mEngineParams, mLogger.get(), cDefaultLogLevel, mDispatcherParams->channelLevels);
    if (created.GetCode() < nimbral::EResult::Ok)
    {
        return fFailStartUp("the library did not start");
    }
    if (!mGlobal->IsEngineInitialised() && !fAwait(relayer, cLibraryStartLimitMs))
    {
        return fFailStartUp("the library did not answer its start");
    }
    if (!mGlobal->IsEngineInitialised())
    {
        return fFailStartUp("the library did not start");
    }
    mLibraryStarted = true;

    // Phase B: the NAT client; a failure only costs the traversal.
    if (mGlobal->StartPunch(relayer, *mNatParams).GetCode() < nimbral::EResult::Ok ||
        (!mGlobal->IsPunchStarted() && (!fAwait(relayer, cNatStartLimitMs) || !mGlobal->IsPunchStarted())))
    {
        Ekr::fLogRaw(Ekr::LOG_GROUP_NETWORK, "WARNING: the NAT client did not start\n");
    }

    // Phase C: the session module; its result arrives through the request tracker.
    if (mGlobal->IsEngineStarted())
    {
        return;
    }
    if (nimbral::ResultRelayer* started = fTrackRequest("StartSonvel", cStartSonvelLimitMs))
    {
        mGlobal->StartEngine(*started, *mApplicationDescriptor, *mSessionParams);
    }
}

void tOZMNetwork::fCreateLibraryLog()
{
    if (mLogger)
    {
        return;
    }
    // Numbered files ("OZM_NetWork-0000001.log"), each of a bounded size, the newest two kept:
    // a session's lines, which may run to hundreds of megabytes, never fill the disk.
    std::error_code made;
    std::filesystem::create_directories(std::filesystem::path(mSettings.mLogFolder), made);
    const Ekr::u64 bytes = static_cast<Ekr::u64>(std::clamp(gDebugNetworkLogFileMegabytes.fValue(), 1, 1024))
                           << 20;
    mLogFile.reset(nimbral::CreateFileOutput(mSettings.mLogFolder.c_str(), cLibraryLogBaseName, false,
                                             cLibraryLogFiles, bytes));
    mLogger.reset(nimbral::CreateMultiOutput());
    if (!mLogFile || !mLogger)
    {
        mLogger.reset();
        mLogFile.reset();
        Ekr::fLogRaw(Ekr::LOG_GROUP_NETWORK, "WARNING: no memory for the networking library's log file\n");
        return;
    }
    mLogger->Add(mLogFile.get());
    // The file opens at its first line: a folder it cannot be made in is told now.
    std::error_code error;
    const std::filesystem::path folder(mSettings.mLogFolder);
    const std::filesystem::perms writable = std::filesystem::perms::owner_write |
                                            std::filesystem::perms::group_write |
                                            std::filesystem::perms::others_write;
    if (!std::filesystem::is_directory(folder, error) ||
        (std::filesystem::status(folder, error).permissions() & writable) == std::filesystem::perms::none)
    {
        Ekr::fLogRaw(Ekr::LOG_GROUP_NETWORK, "WARNING: the networking library's log %s cannot be written\n",
                     fLibraryLogName().c_str());
        return;
    }
    Ekr::fLogRaw(Ekr::LOG_GROUP_NETWORK, "The networking library logs to %s\n", fLibraryLogName().c_str());
}

std::string tOZMNetwork::fLibraryLogName() const
{
    return (std::filesystem::path(mSettings.mLogFolder) / cLibraryLogBaseName).string() + "-NNNNNNN.log";
}

bool tOZMNetwork::fValidateSessionParameters() const noexcept
{
    return mSessionParams->name[0] != '\0' && gNetworkKeepAliveTimeoutInMs.mValue > 0;
}

void tOZMNetwork::fPrepareSessionParameters()
{
    nimbral::sonvel::engine::SEngineParamStartUp& parameters = *mSessionParams;
    parameters.peerConnectedTimeoutMs = static_cast<nimbral::U32>(gNetworkKeepAliveTimeoutInMs.mValue);
    parameters.minimumSynchronizeIntervalMs = cNetworkUpdateIntervalMs;
    if (mOnlineMode == 1)
    {
        parameters.internetMode = 1;
        parameters.lanEnabled = false;
        parameters.lanReuseAddress = false;
        // The signed-in Steam user's id, most significant byte first, is the peer key.
        const Ekr::u64 steamId =
            mSettings.mSteamUser ? mSettings.mSteamUser() : Platform::Steam::fCurrentUser();
        for (Ekr::u32 i = 0; i < 8; ++i)
        {
            parameters.key[i] = static_cast<nimbral::U8>(steamId >> (56 - 8 * i));
        }
        parameters.keyLength = 8;
    }
    else
    {
        parameters.internetMode = 0;
        parameters.lanEnabled = true;
        parameters.lanReuseAddress = true;
        parameters.lanLoopback = mSettings.mLanLoopback;
        parameters.lanSearchesThisMachineToo = mSettings.mLanSearchesThisMachineToo;
        // Peers tell each other apart by their keys: on the local network, without a Steam user to
        // name this one, a random key (an earlier start-up's is kept); a host known by its address
        // is known by it here too, so that a machine told the address knows the host's key.
        const std::vector<Ekr::u8> known =
            (mSettings.mSessionKeyOfAddress || mSettings.mPeerKeyOfAddress) && !mSettings.mAnyLocalPort
                ? fAddressPeerKey(mSettings.mBindAddress, mSettings.mLocalPort)
                : std::vector<Ekr::u8>();
        if (known.size() == 8)
        {
            std::copy(known.begin(), known.end(), parameters.key);
            parameters.keyLength = 8;
        }
        else if (parameters.keyLength == 0)
        {
            std::random_device source;
            const Ekr::u64 key = (static_cast<Ekr::u64>(source()) << 32) | source();
            for (Ekr::u32 i = 0; i < 8; ++i)
            {
                parameters.key[i] = static_cast<nimbral::U8>(key >> (56 - 8 * i));
            }
            parameters.keyLength = 8;
        }
        if (mSettings.mLanPort != 0)
        {
            parameters.lanPort = mSettings.mLanPort;
            // The searches' own sockets take any free port.
            parameters.lanDiscoveryPort = 0;
        }
    }
    if (mSettings.mAnyLocalPort)
    {
        parameters.localPort = 0;
    }
    else if (mSettings.mLocalPort != 0)
    {
        parameters.localPort = mSettings.mLocalPort;
    }
    parameters.voiceChatEnabled = mSettings.mVoiceChat ? 1 : 0;
    // An address longer than the library's field is not cut into another one: any address then.
    const std::string& bind = mSettings.mBindAddress;
    parameters.useBindAddress = !bind.empty() && bind.size() < sizeof(parameters.bindAddress);
    if (parameters.useBindAddress)
    {
        std::memcpy(parameters.bindAddress, bind.c_str(), bind.size() + 1);
    }
}

bool tOZMNetwork::fAwait(nimbral::ResultRelayer& relayer, Ekr::u32 limitMs)
{
    const Ekr::u32 start = mClock->GetElapsedMilliseconds();
    while (!relayer.HasResult())
    {
        if (mClock->GetElapsedMilliseconds() - start >= limitMs)
        {
            return false;
        }
        mClock->fSleepMs(1);
        mCore->Update();
    }
    return true;
}

void tOZMNetwork::fFailStartUp(const char* why)
{
    Ekr::fLogRaw(Ekr::LOG_GROUP_NETWORK, "WARNING: networking did not start: %s\n", why);
    mNetworked = 0;
    mNotInitialised = 1;
    fHandleStateEvent(cEventStartUpFailed);
}

bool tOZMNetwork::fSendLastRecords(Ekr::u32 limitMs)
{
    // (A recorded match played back has no master object to send through.)
    if (!mGlobal || mNetworked == 0 || !mMatchSetUp ||
        (mState != cStateInGame && !mTakesRecordsAfterTheEnd) || mMasterObjectId == -1 || !mNetObject)
    {
        return true;
    }
    // A send that no other machine of the match is left to hear is confirmed by nobody (a
    // machine the host dropped, whose lobby lost the host's slot).
    if (!fAnotherMachineInTheLobby(mGameLobby, mGameMachineId))
    {
        Ekr::fLogRaw(Ekr::LOG_GROUP_NONE,
                     "The match's last replicated state did not go out as the program ends: no other machine "
                     "is left in the match to hear it\n");
        return false;
    }
    // A player's last actions since the previous send (a turret bought, upgraded, taken over)
    // would never leave this machine: the others would not hear of them before its leave.
    fSendTick();
    const Ekr::u32 serial = fNextSendSerial();
    const Ekr::u32 start = mClock->GetElapsedMilliseconds();
    const bool confirmed = fUpdateWhile([&] { return fSendsUnconfirmedBefore(serial); }, limitMs);
    Ekr::fLogRaw(Ekr::LOG_GROUP_NONE, "The match's last replicated state went out as the program ends: %s\n",
                 confirmed ? "the other machines confirmed what this machine sent"
                           : "not all of what this machine sent was confirmed in time");
    // The library's confirmation says that the host's library holds the records, not that its
    // game has read them: it can hand the host this machine's leave first and the last packets
    // after it, when the machine's streams are gone there. So the leave waits, within what is
    // left of the limit, until the host has answered every record (carried out or refused), and
    // the sends go on meanwhile (a packet the library refused goes again).
    Ekr::u32 lastSend = start;
    const auto unanswered = [&]
    {
        const Ekr::u32 now = mClock->GetElapsedMilliseconds();
        const Ekr::f32 fps = gNetworkSendMsgFPS.mValue > 0 ? gNetworkSendMsgFPS.mValue : 1.0f;
        if (static_cast<Ekr::f32>(now - lastSend) >= 1000.0f / fps)
        {
            lastSend = now;
            fSendTick();
        }
        return !fOwnRecordsAnswered();
    };
    const Ekr::u32 spent = mClock->GetElapsedMilliseconds() - start;
    const bool answered = fUpdateWhile(unanswered, limitMs > spent ? limitMs - spent : 0);
    if (!answered)
    {
        Ekr::fLogRaw(
            Ekr::LOG_GROUP_NONE,
            "Warning: the match's host did not answer all of this machine's builds before it left\n");
    }
    return confirmed && answered;
}

bool tOZMNetwork::fLeaveAtProgramEnd()
{
    const bool sent = fSendLastRecords(cLastRecordsLimitMs);
    // A machine of a match that no other machine is left in (the host dropped it) has nobody to
    // hear its leave, and the library's answers to what it asked of the sessions before would
    // reach handlers the failed session has let go.
    if (mNetworked != 0 && mMatchSetUp && !fAnotherMachineInTheLobby(mGameLobby, mGameMachineId))
    {
        return sent;
    }
    return fLeaveSessionsAndAwait() && sent;
}

bool tOZMNetwork::fLeaveSessionsAndAwait()
{
    // The reference id of no session (an empty session record).
    constexpr Ekr::u32 cNoSessionRef = 0xFFFFFFFFu;
    if (!mGlobal || !mLibraryStarted || !mTracker ||
        (mGameSession.sessionRefId == cNoSessionRef && mPartySession.sessionRefId == cNoSessionRef))
    {
        return true;
    }
    // The other machines hear of the leave at once: a library that only stops says nothing,
    // and they take the machine for gone when it has been silent for their peer time-out.
    fLeaveBoth();
    const Ekr::u32 serial = mTracker->GetNextSerial();
    const bool left = fUpdateWhile(
        [&]
        {
            return mTracker->IsPendingBefore("LeaveGameSession", serial) ||
                   mTracker->IsPendingBefore("LeavePartySession", serial);
        },
        cStopLimitMs);
    if (!left)
    {
        Ekr::fLogRaw(Ekr::LOG_GROUP_NETWORK,
                     "WARNING: the network library did not confirm the sessions' leave in %u ms\n",
                     cStopLimitMs);
    }
    return left;
}

bool tOZMNetwork::fUpdateWhile(const std::function<bool()>& pending, Ekr::u32 limitMs)
{
    const Ekr::u32 start = mClock->GetElapsedMilliseconds();
    while (pending())
    {
        if (mClock->GetElapsedMilliseconds() - start >= limitMs)
        {
            return false;
        }
        mClock->fSleepMs(1);
        mGlobal->Update();
    }
    return true;
}

bool tOZMNetwork::fShutdown()
{
    if (!mGlobal)
    {
        return true;
    }
    bool confirmed = fLeaveSessionsAndAwait();
    if (mLibraryStarted)
    {
        nimbral::ResultRelayer relayer(*mCore, __FILE__, __LINE__);
        // Each phase runs only when there is something to stop, and waits only for a request
        // the library took.
        const auto phase =
            [&](bool needed, nimbral::EResult (nimbral::GlobalController::*stop)(nimbral::ResultRelayer&))
        {
            if (needed && ((*mGlobal).*stop)(relayer).GetCode() >= nimbral::EResult::Ok &&
                !relayer.HasResult() && !fAwait(relayer, cStopLimitMs))
            {
                confirmed = false;
            }
        };
        phase(mGlobal->IsEngineStarted(), &nimbral::GlobalController::StopEngine);
        phase(mGlobal->IsPunchStarted(), &nimbral::GlobalController::StopPunch);
        phase(mGlobal->IsEngineInitialised(), &nimbral::GlobalController::DestroyEngine);
        mLibraryStarted = false;
        if (!confirmed)
        {
            Ekr::fLogRaw(Ekr::LOG_GROUP_NETWORK,
                         "WARNING: the network library did not confirm its stop in %u ms\n", cStopLimitMs);
        }
    }
    // The dispatcher stops here; it is freed with the manager, after the relayers that are
    // registered with it.
    if (mOwnsCore && mCore != nullptr && mCore->IsStarted())
    {
        mCore->Shutdown();
    }
    mSessionParams.reset();
    if (mSessionController && mPeerChannel && mNetObject)
    {
        mSessionController->RemoveListener(&mPeerChannel->GetSessionListener());
        mSessionController->RemoveListener(&mNetObject->GetSessionListener());
    }
    mGlobal->RemoveActor(mTracker.get());
    mGlobal->RemoveActor(mPunchRelay.get());
    mGlobal->RemoveController(mSessionController.get());
    mGlobal->RemoveController(mPeerChannel.get());
    mGlobal->RemoveController(mNetObject.get());
    mGlobal->RemoveController(mVoiceChat.get());
    mGlobal->Teardown();
    mNatResultRelayer.reset();
    mGlobal.reset();
    return confirmed;
}
} // namespace Gav
