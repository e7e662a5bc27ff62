#include "game/multiplayer/tOZMNetwork.hpp"
#include "game/multiplayer/tLobbyUserSource.hpp"

#include "engine/base/debug/tLogCapture.hpp"
#include "engine/user/tUser.hpp"
#include "game/multiplayer/NetworkDevVars.hpp"
#include "game/multiplayer/tNetworkClock.hpp"
#include "game/multiplayer/tNetworkHub_test.hpp"
#include "game/multiplayer/tPeerChannelController.hpp"
#include "game/multiplayer/tPunchResultRelay.hpp"
#include "game/multiplayer/tSteamLobbyController.hpp"
#include "nimbral/controllers/OperationTracker.hpp"
#include "nimbral/core/CoreSettings.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/log/LogOutput.hpp"
#include "nimbral/sonvel/descriptors/DefaultApplicationDescriptor.hpp"
#include "nimbral/sonvel/engine/SEngineParamInit.hpp"
#include "nimbral/sonvel/engine/SEngineParamStartUp.hpp"
#include "nimbral/testing/GlobalEngineRecorder.hpp"
#include "platform/steam/SteamMatchmaking.hpp"
#include "vorn/memory/Allocator.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace Gav
{
namespace
{
using tTestClock = tTestNetworkClock;

Ekr::u32 gSteamIdReads = 0;
bool gInternet = false;
bool fInternetAvailable()
{
    return gInternet;
}
Ekr::u64 fSteamUser()
{
    ++gSteamIdReads;
    return 0x0110000100000042ull;
}

// The manager over the real core, with the recording engine answering the library's requests.
struct tNetworkScope
{
    explicit tNetworkScope(std::string commandLine = std::string())
    {
        gSteamIdReads = 0;
        gInternet = false;
        settings.mInternetAvailable = &fInternetAvailable;
        settings.mCore = scope.core;
        settings.mClock = &clock;
        settings.mSteamUser = &fSteamUser;
        settings.mCommandLine = std::move(commandLine);
    }
    nimbral::Testing::GlobalEngineScope scope;
    tTestClock clock;
    tOZMNetwork::tSettings settings;
};

std::vector<std::string> fChannelLevels(const tOZMNetwork& network)
{
    std::vector<std::string> levels;
    for (const nimbral::ChannelLevelEntry& entry : network.fDispatcherParameters()->channelLevels)
    {
        levels.push_back(std::string(entry.GetChannel().GetText()) + "=" + std::to_string(entry.GetLevel()));
    }
    return levels;
}

TEST(tOZMNetwork, StartsTheLibraryInItsOrderAndStopsItInThree)
{
    tNetworkScope t;
    tOZMNetwork network(t.settings);
    EXPECT_FALSE(network.fIsInitialised());
    EXPECT_EQ(network.fState(), 0u);
    Vorn::DefaultAllocator::Get().SetReleaseLimits(true);
    network.fInitialize(1);
    EXPECT_TRUE(network.fIsInitialised());
    EXPECT_TRUE(network.fIsNetworked());
    EXPECT_TRUE(network.fIsStarted());
    // The session module's start signs the machine in.
    EXPECT_EQ(network.fStateEvents(), std::vector<Ekr::u32>{0});
    EXPECT_EQ(Vorn::DefaultAllocator::Get().GetReleaseLimit(), ~size_t(0)) << "the allocator keeps what it frees";
    // The library, the NAT client, then the session module, whose start is tracked.
    network.fTick(0.016f);
    network.fTick(0.016f);
    // The peer channel's and the net object's types are registered before the library starts;
    // the voice-chat controller's own requests follow once the session module runs.
    const std::string registrations = "?AddPeerChannelType ?AddPeerChannelProtocolEntry "
                                      "?AddPeerChannelProtocolEntry ?AddObjectType ?AddObjectGroupType "
                                      "?AddObjectMementoEntry ?AddObjectProtocolEntry ?AddObjectProtocolEntry ";
    EXPECT_EQ(t.scope.engine.requests,
              "init/1 " + registrations + "punch-start/4 start/0 ?EnableCounters ?SetChatterDiscoveryEventHandler ");
    EXPECT_EQ(network.fRequestTracker()->GetFinishedCount() + network.fRequestTracker()->GetPendingCount(),
              1u);

    // Online: the Steam user's id is the peer key, most significant byte first.
    const nimbral::sonvel::engine::SEngineParamStartUp& parameters = *network.fSessionParameters();
    EXPECT_EQ(gSteamIdReads, 1u);
    ASSERT_EQ(parameters.keyLength, 8u);
    const nimbral::U8 key[8] = {0x01, 0x10, 0x00, 0x01, 0x00, 0x00, 0x00, 0x42};
    EXPECT_TRUE(std::equal(key, key + 8, parameters.key));
    EXPECT_EQ(parameters.internetMode, 1);
    EXPECT_FALSE(parameters.lanEnabled);
    EXPECT_EQ(parameters.peerConnectedTimeoutMs, 5000u);
    EXPECT_EQ(fChannelLevels(network),
              (std::vector<std::string>{"session=4", "peerchannel=4", "peermanager=4", "socket=4", "packet=4",
                                        "voice=4", "timer=1", "eventdispatcher=1"}));
    EXPECT_EQ(network.fApplicationDescriptor()->applicationId.Get(), 22112u);
    EXPECT_EQ(network.fLogFile(), nullptr) << "logging is off";
    // Online, the engine reaches its peers through the global controller's NAT relay.
    ASSERT_NE(network.fGlobalController()->GetNatRelay(), nullptr);
    EXPECT_TRUE(network.fEngineParameters()->natTraversal);
    EXPECT_EQ(network.fEngineParameters()->punchClient, network.fGlobalController()->GetNatRelay());

    // A second start-up keeps what exists and writes the same application id without a change.
    const void* tracker = network.fRequestTracker();
    const void* descriptor = network.fApplicationDescriptor();
    network.fApplicationDescriptor()->applicationId.SetTouched(false);
    network.fInitialize(1);
    EXPECT_EQ(network.fRequestTracker(), tracker);
    EXPECT_EQ(network.fApplicationDescriptor(), descriptor);
    EXPECT_FALSE(network.fApplicationDescriptor()->applicationId.IsTouched());
    gNetworkNimbralAppId.mValue = 22113;
    network.fInitialize(1);
    EXPECT_TRUE(network.fApplicationDescriptor()->applicationId.IsTouched());
    gNetworkNimbralAppId.mValue = 22112;

    EXPECT_TRUE(network.fShutdown());
    EXPECT_FALSE(network.fIsStarted());
    network.fTick(0.016f);
    // The voice-chat controller switches its events off as the session module stops.
    EXPECT_EQ(t.scope.engine.requests, "init/1 " + registrations +
                                           "punch-start/4 start/0 ?EnableCounters "
                                           "?SetChatterDiscoveryEventHandler ?EnableCounters "
                                           "?SetChatterDiscoveryEventHandler stop/2 punch-stop/5 terminate/3 ");
}

// A game hosted at a known address is known by it: its session key and its peer key come from
// the address and port, so that a machine told them finds the game there at once (and nothing
// else) and reaches the host it expects.
TEST(tOZMNetwork, AGameHostedAtAnAddressIsFoundThereWithoutASearch)
{
    struct tAddress
    {
        const char* mText;
        bool mRead;
        Ekr::u32 mAddress;
    };
    const tAddress addresses[] = {
        {"127.0.0.5", true, 0x7F000005u},
        {"192.168.1.20", true, 0xC0A80114u},
        {"0.0.0.0", true, 0},
        {"255.255.255.255", true, 0xFFFFFFFFu},
        {"256.0.0.1", false, 0},
        {"1.2.3", false, 0},
        {"1.2.3.4.5", false, 0},
        {"1.2.3.", false, 0},
        {".1.2.3", false, 0},
        {"01.2.3.4", false, 0},
        {"1.0.30.4", true, 0x01001E04u},
        {"0001.2.3.4", false, 0},
        {"1.2.3.4 ", false, 0},
        {"1..3.4", false, 0},
        {"", false, 0},
        {"a.b.c.d", false, 0},
        {"-1.2.3.4", false, 0},
    };
    for (const tAddress& a : addresses)
    {
        Ekr::u32 read = 0xdeadbeefu;
        EXPECT_EQ(tOZMNetwork::fReadIPv4(a.mText, read), a.mRead) << a.mText;
        EXPECT_EQ(read, a.mRead ? a.mAddress : 0xdeadbeefu) << a.mText;
    }
    // 6210 is 0x1842.
    EXPECT_EQ(tOZMNetwork::fAddressSessionKey("127.0.0.5", 6210),
              (std::vector<Ekr::u8>{'A', 127, 0, 0, 5, 0x18, 0x42}));
    EXPECT_EQ(tOZMNetwork::fAddressPeerKey("127.0.0.5", 6210),
              (std::vector<Ekr::u8>{'A', 'P', 127, 0, 0, 5, 0x18, 0x42}));
    EXPECT_TRUE(tOZMNetwork::fAddressSessionKey("localhost", 6210).empty());

    // The host's library takes the peer key of its address.
    {
        tNetworkScope t;
        tOZMNetwork host(t.settings);
        host.fUseLocalNetwork("127.0.0.5", 6210, 6211, false);
        host.fKnowSessionByAddress(true);
        host.fInitialize(0);
        const nimbral::sonvel::engine::SEngineParamStartUp& parameters = *host.fSessionParameters();
        ASSERT_EQ(parameters.keyLength, 8u);
        const std::vector<Ekr::u8> key = tOZMNetwork::fAddressPeerKey("127.0.0.5", 6210);
        EXPECT_TRUE(std::equal(key.begin(), key.end(), parameters.key));
        EXPECT_TRUE(parameters.useBindAddress);
        EXPECT_FALSE(parameters.lanLoopback);
        EXPECT_TRUE(host.fShutdown());
    }
    // The joiner's search finds that game at that address, and only it.
    tNetworkScope t;
    tOZMNetwork joiner(t.settings);
    joiner.fUseLocalNetwork("127.0.0.2", 6210, 6211, false);
    joiner.fSetJoinAddress("127.0.0.5", 6210);
    joiner.fInitialize(0);
    nimbral::ResultRelayer* relayer = joiner.fTrackRequest("ScanSessions", 1000);
    ASSERT_NE(relayer, nullptr);
    joiner.fSessionController()->DiscoverSessions(*relayer);
    const auto& found = joiner.fSessionController()->fSearchResults();
    ASSERT_EQ(found.size(), 1u);
    const std::vector<Ekr::u8> session = tOZMNetwork::fAddressSessionKey("127.0.0.5", 6210);
    const nimbral::ByteVectorMember& id = found[0]->descriptor.sessionId;
    EXPECT_EQ(std::vector<Ekr::u8>(id.GetData(), id.GetData() + id.GetCount()), session);
    EXPECT_EQ(found[0]->mHost.address.Get().ToString(), nimbral::IpAddress("127.0.0.5", 6210).ToString());
    const nimbral::ByteVectorMember& guid = found[0]->mHost.peerGuid;
    EXPECT_EQ(std::vector<Ekr::u8>(guid.GetData(), guid.GetData() + guid.GetCount()),
              tOZMNetwork::fAddressPeerKey("127.0.0.5", 6210));
    EXPECT_EQ(found[0]->fLobbyId(), 0u) << "no Steam lobby stands for it";
    EXPECT_TRUE(joiner.fShutdown());
}

TEST(tOZMNetwork, ARefusedStartLeavesTheManagerOffline)
{
    {
        tNetworkScope t;
        tOZMNetwork network(t.settings);
        gNetworkKeepAliveTimeoutInMs.mValue = 0;
        network.fInitialize(1);
        gNetworkKeepAliveTimeoutInMs.mValue = 5000;
        EXPECT_FALSE(network.fIsInitialised());
        EXPECT_FALSE(network.fIsNetworked());
        EXPECT_EQ(network.fState(), 1u);
        EXPECT_EQ(network.fStateEvents(), std::vector<Ekr::u32>{1});
        EXPECT_FALSE(network.fIsStarted());
        EXPECT_TRUE(network.fShutdown());
        network.fTick(0.016f);
        EXPECT_EQ(t.scope.engine.requests, "") << "a shutdown without a start stops nothing";
    }
    {
        // A library that never answers its start: the wait ends at 500 s and start-up fails.
        tNetworkScope t;
        t.scope.engine.answer = nimbral::EResult::OkAsync;
        tOZMNetwork network(t.settings);
        network.fInitialize(1);
        EXPECT_EQ(t.clock.mNow, 1000u + tOZMNetwork::cLibraryStartLimitMs);
        EXPECT_FALSE(network.fIsInitialised());
        EXPECT_FALSE(network.fIsNetworked());
        EXPECT_EQ(network.fState(), 1u);
    }
}

TEST(tOZMNetwork, ASilentLibraryEndsEachWaitAtItsLimit)
{
    tNetworkScope t;
    t.scope.engine.punchAnswer = nimbral::EResult::OkAsync;
    tOZMNetwork network(t.settings);
    network.fInitialize(0);
    // The NAT client's wait only waits: start-up goes on.
    EXPECT_EQ(t.clock.mNow, 1000u + tOZMNetwork::cNatStartLimitMs);
    EXPECT_TRUE(network.fIsInitialised());
    EXPECT_TRUE(network.fIsNetworked());
    EXPECT_EQ(gSteamIdReads, 0u) << "the local network needs no Steam id";
    EXPECT_EQ(network.fSessionParameters()->internetMode, 0);
    EXPECT_TRUE(network.fSessionParameters()->lanEnabled);
    EXPECT_FALSE(network.fEngineParameters()->natTraversal);
    EXPECT_EQ(network.fEngineParameters()->punchClient, nullptr) << "the local network needs no NAT relay";
    network.fTick(0.016f);

    t.scope.engine.answer = nimbral::EResult::OkAsync;
    const Ekr::u32 before = t.clock.mNow;
    EXPECT_FALSE(network.fShutdown());
    // The session module's stop and the library's stop each wait 5 s; the NAT client never
    // started.
    EXPECT_EQ(t.clock.mNow - before, 2 * tOZMNetwork::cStopLimitMs);
}

TEST(tOZMNetwork, TracksEachRequestWithItsOwnLimit)
{
    tNetworkScope t;
    tOZMNetwork network(t.settings);
    EXPECT_EQ(network.fTrackRequest("ScanSessions", 5000), nullptr)
        << "nothing to track with before start-up";
    network.fInitialize(1);
    network.fTick(0.016f);
    nimbral::OperationTracker& tracker = *network.fRequestTracker();
    tracker.Update();
    ASSERT_EQ(tracker.GetPendingCount(), 0u) << "the session module answered its start";

    std::vector<std::string> ended;
    tracker.userData = &ended;
    tracker.finishedCallback = [](const char* name, nimbral::ResultRelayer&, nimbral::U32 elapsed, void* log)
    {
        static_cast<std::vector<std::string>*>(log)->push_back(std::string(name) + " " +
                                                               std::to_string(elapsed));
    };
    struct tCase
    {
        const char* mName;
        Ekr::u32 mLimit;
        Ekr::u32 mExpected;
    };
    const tCase cases[] = {{"CreateSession", network.fLongTimeoutMs(), 100000},
                           {"ScanSessions", network.fShortTimeoutMs(), 5000},
                           {"Create Master Object", tOZMNetwork::cMasterObjectLimitMs, 50000},
                           {"StartSonvel", tOZMNetwork::cStartSonvelLimitMs, 10000}};
    for (const tCase& c : cases)
    {
        EXPECT_EQ(c.mLimit, c.mExpected) << c.mName;
        const Ekr::u32 start = t.clock.mNow;
        ASSERT_NE(network.fTrackRequest(c.mName, c.mLimit), nullptr);
        t.clock.mNow = start + c.mLimit;
        tracker.Update();
        EXPECT_EQ(tracker.GetPendingCount(), 1u) << c.mName << " at its limit";
        t.clock.mNow = start + c.mLimit + 1;
        tracker.Update();
        EXPECT_EQ(tracker.GetPendingCount(), 0u) << c.mName << " past its limit";
    }
    EXPECT_EQ(ended, (std::vector<std::string>{"CreateSession 100001", "ScanSessions 5001",
                                               "Create Master Object 50001", "StartSonvel 10001"}));

    // Two requests of one name: each completion finds its own.
    ended.clear();
    nimbral::ResultRelayer* first = network.fTrackRequest("JoinSession", network.fLongTimeoutMs());
    t.clock.mNow += 7;
    nimbral::ResultRelayer* second = network.fTrackRequest("JoinSession", network.fLongTimeoutMs());
    t.clock.mNow += 5;
    nimbral::ResultEvent answer(nimbral::EResult::Ok, nimbral::MakeCookie(0, 0));
    second->OnEvent(answer);
    EXPECT_EQ(ended, std::vector<std::string>{"JoinSession 5"});
    EXPECT_EQ(tracker.GetPendingCount(), 1u);
    t.clock.mNow += 3;
    first->OnEvent(answer);
    EXPECT_EQ(ended, (std::vector<std::string>{"JoinSession 5", "JoinSession 15"}));
    tracker.finishedCallback = nullptr;
}

// Once the session module runs with the lobby controller the machine is signed in (state 0 to
// 1: the recording engine answers the start at once); on the local network the controller also asks for the library's LAN discoveries. The punch
// client's relay is started with the NAT client and stopped with it.
TEST(tOZMNetwork, TheSessionModulesStartSignsTheMachineIn)
{
    for (const Ekr::s32 mode : {1, 0})
    {
        tNetworkScope t;
        t.scope.engine.reportStarted = true;
        tOZMNetwork network(t.settings);
        network.fInitialize(mode);
        EXPECT_EQ(network.fStateEvents(), std::vector<Ekr::u32>{0}) << mode;
        EXPECT_EQ(network.fState(), 1u) << mode;
        network.fTick(0.016f);
        EXPECT_EQ(network.fStateEvents().size(), 1u) << "signed in once";
        // The LAN module's handler request ends its type name so.
        const bool lan = t.scope.engine.requests.find("?SetDiscoveryHandler ") != std::string::npos;
        EXPECT_EQ(lan, mode == 0) << t.scope.engine.requests;

        tPunchResultRelay* relay = network.fPunchResultRelay();
        ASSERT_NE(relay, nullptr);
        EXPECT_TRUE(relay->IsInitialised());
        EXPECT_TRUE(relay->IsStarted());
        EXPECT_TRUE(network.fShutdown());
        EXPECT_FALSE(relay->IsStarted());
        EXPECT_EQ(relay->fPunchClient(), nullptr);
    }
}

void fLogTime(Vorn::LocalDateTime& out)
{
    out = Vorn::LocalDateTime{};
    out.year = 2026;
    out.month = 12;
    out.day = 5;
    out.hour = 1;
    out.minute = 2;
    out.second = 3;
    out.millisecond = 4;
}

// The library's log: numbered files "OZM_NetWork-NNNNNNN.log" in the log folder (made when
// missing) under a multi output, which the core's settings and the controllers' filter both
// name; a line written to it is in the file. Each file holds its bound (here 1 MB) and one line
// more, and the two newest are kept: 3 MB of lines leave two files of at most 1 MB and a line.
TEST(tOZMNetwork, LoggingMakesTheLibrarysLogFilesBoundedInSize)
{
    tNetworkScope t;
    const std::string folder = ::testing::TempDir() + "/ozm-log-" + std::to_string(::getpid());
    std::filesystem::remove_all(folder);
    t.settings.mLogFolder = folder + "/logs";
    nimbral::SetLocalTimeSource(&fLogTime);
    gDebugNetworkEnableLogging.mValue = 1;
    const Ekr::s32 megabytes = gDebugNetworkLogFileMegabytes.mValue;
    gDebugNetworkLogFileMegabytes.mValue = 1;
    {
        tOZMNetwork network(t.settings);
        network.fInitialize(1);
        ASSERT_NE(network.fLogger(), nullptr);
        ASSERT_NE(network.fLogFile(), nullptr);
        EXPECT_EQ(network.fDispatcherParameters()->logOutput, network.fLogger());
        nimbral::LogRecord record{
            &nimbral::LogChannel(nimbral::LOG_SESSION), 4, 1, 0, 7, Vorn::String("a library line")};
        network.fLogger()->Write(record);
        {
            std::ifstream in(folder + "/logs/OZM_NetWork-0000001.log", std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            EXPECT_EQ(text.str(), "[*****] Log file opened at 2026-12-05 01:02:03\r\n"
                                  "0349323004   session<01><U00000007> a library line\r\n");
        }
        const std::string long_(1000, 'x');
        nimbral::LogRecord big{&nimbral::LogChannel(nimbral::LOG_SESSION), 4, 1, 0, 7, Vorn::String(long_.c_str())};
        for (int i = 0; i < 3 * 1024; ++i)
        {
            network.fLogger()->Write(big);
        }
    }
    std::vector<std::string> names;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder + "/logs"))
    {
        names.push_back(entry.path().filename().string());
        EXPECT_LE(entry.file_size(), (1u << 20) + 2000u) << names.back();
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"OZM_NetWork-0000003.log", "OZM_NetWork-0000004.log"}));
    gDebugNetworkLogFileMegabytes.mValue = megabytes;
    gDebugNetworkEnableLogging.mValue = 0;
    nimbral::SetLocalTimeSource(nullptr);
    std::filesystem::remove_all(folder);
}

TEST(tOZMNetwork, ANeverStartedManagerIsDestroyedCleanly)
{
    tOZMNetwork unused;
    EXPECT_EQ(tOZMNetwork::fInstance(), &unused);
    EXPECT_TRUE(unused.fShutdown());
    EXPECT_EQ(unused.fTrackRequest("ScanSessions", 5000), nullptr);
    tOZMNetworkPtr counted(new tOZMNetwork);
    counted.fRelease();
}

// Records what the peer channel would send.
class tRecordingTransport final : public tPeerChannelTransport
{
public:
    nimbral::EResult fSendUnicast(const tNimbralMessage& message, nimbral::ResultRelayer&, Ekr::s32 session,
                                  Ekr::s32 machine) noexcept override
    {
        mSends.push_back(std::to_string(session) + ":" + std::to_string(machine) + ":" +
                         std::to_string(fReadMessageType(message.fData(), message.fSize())));
        mLast.assign(message.fData(), message.fData() + message.fSize());
        return nimbral::EResult::OkAsync;
    }
    std::vector<std::string> mSends;
    std::vector<Ekr::u8> mLast;
};

TEST(tOZMNetwork, SendsOncePerMachineOfASession)
{
    tNetworkScope t;
    tOZMNetwork network(t.settings);
    network.fInitialize(1);
    tRecordingTransport transport;
    network.fPeerChannelController()->fSetTransport(&transport);
    tReadyMessage ready;

    EXPECT_FALSE(network.fSendMessage(ready, 3, -1)) << "session -1";
    EXPECT_EQ(network.fSendMessageToSession(ready, tOZMNetwork::cGameSession), 0u) << "no user, no session";
    const Ekr::tRefCounterPtr<Ekr::tUser> user(new Ekr::tUser(false));
    network.fSetFirstLocalUser(user.fGetRawPtr());
    EXPECT_EQ(network.fSendMessageToSession(ready, tOZMNetwork::cGameSession), 0u) << "no session";

    network.fGameSession().SetSessionRefId(7);
    tLobbyInfo& lobby = network.fGameLobby();
    lobby.mSlots[0].mMachineId = 2;
    lobby.mSlots[1].mMachineId = 5;
    lobby.mSlots[2].mMachineId = 2;
    EXPECT_EQ(network.fSendMessageToSession(ready, tOZMNetwork::cGameSession), 2u);
    EXPECT_TRUE(network.fSendMessage(ready, 9, 4));
    EXPECT_EQ(transport.mSends, (std::vector<std::string>{"7:2:28", "7:5:28", "4:9:28"}));
    // The party lobby has no machine yet.
    EXPECT_EQ(network.fSendMessageToSession(ready, tOZMNetwork::cPartySession), 0u);
    network.fSetFirstLocalUser(nullptr);
}

// The user source holds the manager's user when asked and lets it go when the manager's user
// changes.
TEST(tOZMNetwork, ANewFirstUserReleasesTheOneTheLobbySourceHeld)
{
    tNetworkScope t;
    tOZMNetwork network(t.settings);
    network.fInitialize(1);
    tLobbyUserSource* source = network.fUserSource();
    ASSERT_NE(source, nullptr);
    const Ekr::tRefCounterPtr<Ekr::tUser> first(new Ekr::tUser(false));
    const Ekr::tRefCounterPtr<Ekr::tUser> second(new Ekr::tUser(false));
    const Ekr::s32 alone = first->fRefCount();
    network.fSetFirstLocalUser(first.fGetRawPtr());
    ASSERT_EQ(source->fAcquire().GetCode(), nimbral::EResult::Ok);
    EXPECT_EQ(first->fRefCount(), alone + 1);
    network.fSetFirstLocalUser(second.fGetRawPtr());
    EXPECT_EQ(first->fRefCount(), alone);
    EXPECT_EQ(source->fHeldUser(), nullptr);
    network.fSetFirstLocalUser(nullptr);
}

// What arrives over a peer channel from a hostile peer: forged types, cut blocks, containers of
// another class. Only types 12 to 34 are handled, each read with its defaults.
TEST(tOZMNetwork, DispatchesOnlyTheGameMessagesOfThePeerChannel)
{
    tOZMNetwork network;
    const auto deliver = [&](std::vector<Ekr::u8> block, Ekr::s32 sender)
    {
        const tNimbralMessage message(block);
        network.fOnPeerChannelMessage(&message, 4, sender);
    };
    tCountdownMessage countdown;
    countdown.mPhase = 1;
    deliver(fWriteMessage(countdown), 3);
    EXPECT_EQ(network.fReceivedCount(cMsgCountdown), 1u);
    EXPECT_EQ(network.fLastSender(), 3);
    EXPECT_TRUE(network.fLastReadWhole());
    std::vector<Ekr::u8> cut = fWriteMessage(countdown);
    cut.pop_back();
    deliver(cut, 6);
    EXPECT_EQ(network.fReceivedCount(cMsgCountdown), 2u);
    EXPECT_FALSE(network.fLastReadWhole());

    for (Ekr::u32 type : {0u, 10u, 11u, 35u, 99u, 0xFFFFFFFFu})
    {
        deliver({Ekr::u8(type), Ekr::u8(type >> 8), Ekr::u8(type >> 16), Ekr::u8(type >> 24), 1, 2, 3}, 8);
        EXPECT_EQ(network.fReceivedCount(type), 0u) << type;
    }
    deliver({0x1D, 0, 0}, 8);
    deliver({}, 8);
    const nimbral::sonvel::DefaultApplicationDescriptor other;
    network.fOnPeerChannelMessage(&other, 4, 8);
    network.fOnPeerChannelMessage(nullptr, 4, 8);
    EXPECT_EQ(network.fLastSender(), 6) << "none of these was handled";

    // Command-stream packets come only through the net-object controller, and only in a match.
    tCommandStreamMessage packet;
    packet.mCommands = {1, 2, 3};
    const tNimbralMessage packetMessage(fWriteMessage(packet));
    network.fOnNetObjectMessage(&packetMessage, 4, 2);
    EXPECT_EQ(network.fReceivedCount(cMsgCommandStream), 0u);
    EXPECT_EQ(network.fReceivedBytes(), 0u);
}
} // namespace
} // namespace Gav

namespace Gav
{
namespace
{
// Takes what it is given, except the records of one kind, which it keeps back.
class tRecordingReceiver final : public tAppNotificationReceiver
{
public:
    bool fAcceptsNotifications() const noexcept override { return mAccepts; }
    bool fDeliver(const tAppNotification& note) override
    {
        mSeen.push_back(std::to_string(note.mKind) + "." + std::to_string(note.mStep) + ":" +
                        std::string(note.mName.fView()) + ":" + std::to_string(note.mValue));
        return note.mKind != mKeep;
    }
    bool mAccepts = true;
    Ekr::u32 mKeep = 99;
    std::vector<std::string> mSeen;
};

TEST(tOZMNetwork, NotificationsReachTheSessionAtTheNextTick)
{
    tOZMNetwork network;
    tRecordingReceiver receiver;
    network.fSetNotificationReceiver(&receiver);
    receiver.mAccepts = false;
    network.fSetNetworked(true, "unchanged");
    EXPECT_TRUE(network.fQueuedNotifications().empty()) << "an unchanged flag tells nothing";
    network.fSetNetworked(false, "NoInternet");
    EXPECT_EQ(network.fStateEvents(), std::vector<Ekr::u32>{tOZMNetwork::cEventNetworkLost});
    network.fQueueAppNotification(cNoteLobbyChanged);
    receiver.mKeep = cNoteLobbyChanged;
    network.fTick(0.016f);
    EXPECT_TRUE(receiver.mSeen.empty()) << "a session that takes nothing leaves the queue whole";
    ASSERT_EQ(network.fQueuedNotifications().size(), 3u);

    receiver.mAccepts = true;
    network.fTick(0.016f);
    // Kind 4 is two records; both stay for the next tick, the others leave.
    EXPECT_EQ(receiver.mSeen, (std::vector<std::string>{"13.0:NoInternet:0", "4.0::-1", "4.1::-1"}));
    EXPECT_EQ(network.fQueuedNotifications().size(), 2u);
    receiver.mKeep = 99;
    network.fSetNetworked(true, "Back");
    network.fTick(0.016f);
    EXPECT_EQ(receiver.mSeen.back(), "13.0:Back:1");
    EXPECT_TRUE(network.fQueuedNotifications().empty());
    EXPECT_EQ(network.fStateEvents().size(), 1u) << "coming back gives no event";
}

TEST(tOZMNetwork, TheTickRetriesAFailedStartOnceTheInternetIsThere)
{
    tNetworkScope t;
    tOZMNetwork network(t.settings);
    gNetworkKeepAliveTimeoutInMs.mValue = 0;
    network.fInitialize(0);
    gNetworkKeepAliveTimeoutInMs.mValue = 5000;
    ASSERT_EQ(network.fState(), 1u);
    network.fTick(0.016f);
    EXPECT_FALSE(network.fIsInitialised()) << "no internet, no retry";
    gInternet = true;
    network.fTick(0.016f);
    EXPECT_TRUE(network.fIsInitialised());
    EXPECT_TRUE(network.fIsStarted());
    EXPECT_EQ(network.fOnlineMode(), 1) << "the retry is online";
    EXPECT_EQ(network.fState(), 1u) << "signed in by the retried start";

    // Each state runs its own tick.
    const Ekr::s32 states[] = {4, 6, 9, 10, 5};
    for (Ekr::s32 state : states)
    {
        network.fSetState(state);
        network.fTick(0.016f);
    }
    const tOZMNetwork::tNotices& notices = network.fNotices();
    EXPECT_EQ(std::vector<Ekr::u32>(notices.mStateTicks, notices.mStateTicks + 4),
              (std::vector<Ekr::u32>{1, 1, 1, 1}));

    // A pending invitation is joined once the session controller holds one.
    network.fSetState(0);
    network.fSetPendingInvitation(true);
    network.fTick(0.016f);
    EXPECT_EQ(notices.mInvitedPartyJoins, 0u);
    Platform::Steam::tGameLobbyJoinRequested invitation;
    invitation.mLobby = 42;
    network.fSessionController()->fOnGameLobbyJoinRequested(invitation);
    const Ekr::tRefCounterPtr<Ekr::tUser> user(new Ekr::tUser(false));
    network.fSetFirstLocalUser(user.fGetRawPtr());
    network.fTick(0.016f);
    EXPECT_EQ(notices.mInvitedPartyJoins, 1u);
    EXPECT_EQ(network.fStateEvents().back(), 9u);
    EXPECT_FALSE(network.fPendingInvitation());
    const std::vector<std::string>& asked = network.fSessionController()->fRequests();
    ASSERT_GE(asked.size(), 2u);
    EXPECT_EQ((std::vector<std::string>(asked.end() - 2, asked.end())),
              (std::vector<std::string>{"join invitation 42", "join 42"}));
    EXPECT_EQ(network.fSessionController()->fInvitationLobby(), 0u);
    EXPECT_EQ(network.fQueuedNotifications().back().mKind, cNoteAcceptFriendInvite);
    network.fTick(0.016f);
    EXPECT_EQ(notices.mInvitedPartyJoins, 1u);
    network.fSetFirstLocalUser(nullptr);
}
} // namespace
} // namespace Gav

namespace Gav
{
namespace
{
// A started manager in a game session (7) beside its party (3), this machine being machine 1
// in both, with the peer channel's sends recorded. Slot i of the game lobby is held by
// machine `machines[i]` for its local user 0.
struct tLobbyMessageScope
{
    explicit tLobbyMessageScope(Ekr::s32 gameHost)
    {
        network.fInitialize(1);
        network.fPeerChannelController()->fSetTransport(&transport);
        network.fSetFirstLocalUser(user.fGetRawPtr());
        network.fGameSession().SetSessionRefId(7);
        network.fPartySession().SetSessionRefId(3);
        network.fSetLocalMachineIds(1, 1);
        tLobbyInfo& lobby = network.fGameLobby();
        lobby.mHostMachineId = gameHost;
        const Ekr::s32 machines[] = {1, 2, 5, -1};
        for (Ekr::u32 i = 0; i < 4; ++i)
        {
            lobby.mSlots[i].mMachineId = machines[i];
            lobby.mSlots[i].mPlatformUserId = machines[i] == -1 ? 0 : 100 + i;
        }
    }
    ~tLobbyMessageScope() { network.fSetFirstLocalUser(nullptr); }
    template <typename tMessage>
    void fDeliver(tMessage message, Ekr::s32 sender, Ekr::s32 session = 7)
    {
        const tNimbralMessage container(fWriteMessage(message));
        network.fOnPeerChannelMessage(&container, session, sender);
    }
    std::vector<Ekr::u32> fNoteKinds()
    {
        std::vector<Ekr::u32> kinds;
        for (const tAppNotification& note : network.fQueuedNotifications())
        {
            kinds.push_back(note.mKind * 10 + note.mStep);
        }
        return kinds;
    }
    tNetworkScope t;
    tOZMNetwork network{t.settings};
    tRecordingTransport transport;
    const Ekr::tRefCounterPtr<Ekr::tUser> user{new Ekr::tUser(false)};
};

// A match that begins while no master object is known asks the library for one, tracked under
// its own name; a match that begins with one known asks for none.
TEST(tOZMNetwork, AMatchBeginsWithTheGameSessionsMasterObject)
{
    tLobbyMessageScope s(2);
    s.t.scope.engine.reportStarted = true;
    s.network.fTick(0.016f);
    s.network.fTick(0.016f);
    nimbral::OperationTracker& tracker = *s.network.fRequestTracker();
    std::vector<std::string> started;
    tracker.userData = &started;
    tracker.startedCallback = [](const char* name, nimbral::ResultRelayer&, nimbral::U32, void* log)
    { static_cast<std::vector<std::string>*>(log)->push_back(name); };
    const auto masterRequests = [&]
    { return std::count(started.begin(), started.end(), std::string("Create Master Object")); };

    tMatchStartMessage start;
    start.mLobby.mHostMachineId = 2;
    start.mLobby.mSlots[0].mMachineId = 2;
    start.mLobby.mSlots[0].mPlatformUserId = 77;
    start.mRandomBase = 1234;
    for (const bool known : {false, true})
    {
        started.clear();
        s.network.fSetState(tOZMNetwork::cStateGameLobby);
        const std::string before = s.t.scope.engine.requests;
        s.fDeliver(start, 2);
        EXPECT_EQ(s.network.fStateEvents().back(), 11u);
        EXPECT_EQ(masterRequests(), known ? 0 : 1) << known;
        const bool asked = s.t.scope.engine.requests.find("?Create ", before.size()) != std::string::npos;
        EXPECT_EQ(asked, !known) << s.t.scope.engine.requests.substr(before.size());
        s.network.fOnMasterObjectSeen(5, 1);
    }
    tracker.startedCallback = nullptr;
}

// Forged game messages (fixed seed): every type word with noise after it, from any machine on
// any session, over the peer channel and through the master object, in the lobby and in a match.
// The manager survives them all; each one with a known type is counted once on the peer channel.
TEST(tOZMNetwork, ForgedGameMessagesAreSurvived)
{
    tLobbyMessageScope s(2);
    std::mt19937 random(156);
    const Ekr::s32 states[] = {tOZMNetwork::cStatePartyLobby, tOZMNetwork::cStateGameLobby, tOZMNetwork::cStateInGame};
    const Ekr::s32 sessions[] = {3, 7, -1, 9};
    Ekr::u32 counted = 0;
    for (Ekr::u32 round = 0; round < 900; ++round)
    {
        std::vector<Ekr::u8> block(4 + random() % 300);
        for (Ekr::u8& byte : block)
        {
            byte = Ekr::u8(random());
        }
        // Types 10 to 34: the command-stream packet, the unused 11 and every lobby message.
        const Ekr::u32 type = 10 + round % 25;
        block[0] = Ekr::u8(type);
        block[1] = block[2] = block[3] = 0;
        const tNimbralMessage forged(block);
        s.network.fSetState(states[round % 3]);
        const Ekr::s32 sender = Ekr::s32(random() % 8) - 1;
        const Ekr::s32 session = sessions[random() % 4];
        if (round % 2 == 0)
        {
            s.network.fOnPeerChannelMessage(&forged, session, sender);
            // The peer channel takes no command-stream packet and knows no type 11.
            counted += type >= 12 ? 1 : 0;
        }
        else
        {
            s.network.fOnNetObjectMessage(&forged, session, sender);
        }
    }
    Ekr::u32 lobbyMessages = 0;
    for (Ekr::u32 type = 12; type <= 34; ++type)
    {
        lobbyMessages += s.network.fReceivedCount(type);
    }
    EXPECT_EQ(lobbyMessages, counted);
}

// What only the host sends is taken from the host of the session it came on, and only then.
TEST(tOZMNetwork, HostMessagesAreTakenOnlyFromTheHost)
{
    tLobbyMessageScope s(2);
    tLobbyInfo& lobby = s.network.fGameLobby();
    tCountdownMessage countdown;
    countdown.mPhase = 1;
    countdown.mLength = 85;
    countdown.mElapsed = 3;
    s.fDeliver(countdown, 5);
    s.fDeliver(countdown, 2, 3);
    EXPECT_EQ(lobby.mCountdownSeconds, 0) << "another machine, or the host on another session";
    EXPECT_EQ(s.network.fRefusedCount(), 2u);
    countdown.mPhase = 3;
    s.fDeliver(countdown, 2);
    EXPECT_EQ(lobby.mCountdownSeconds, 0) << "no such phase";
    countdown.mPhase = 1;
    s.fDeliver(countdown, 2);
    EXPECT_EQ(lobby.mCountdownSeconds, 85);
    EXPECT_EQ(lobby.mCountdownElapsed, 3);
    EXPECT_EQ(s.network.fCountdownPhase(), 1);
    // The sign-in's change of state at start-up, then the countdown.
    EXPECT_EQ(s.fNoteKinds(), (std::vector<Ekr::u32>{70, 20}));

    tLevelDataMessage level;
    level.mLevelData.mModeFlags = tLevelData::cModeCoop;
    s.fDeliver(level, 5);
    EXPECT_FALSE(lobby.mLevelData.fIsCoop());
    s.fDeliver(level, 2);
    EXPECT_TRUE(lobby.mLevelData.fIsCoop());

    // Slot occupancy: the slots whose machine is gone are freed; in a match with nobody left in
    // team 1, team 0 wins.
    tSlotOccupancyMessage occupancy;
    occupancy.mMachineIds[0] = 1;
    occupancy.mMachineIds[1] = 2;
    s.fDeliver(occupancy, 5);
    EXPECT_TRUE(lobby.mSlots[2].fIsOccupied());
    lobby.mSlots[2].mTeam = 1;
    s.network.fSetState(tOZMNetwork::cStateInGame);
    s.fDeliver(occupancy, 2);
    EXPECT_FALSE(lobby.mSlots[2].fIsOccupied());
    EXPECT_EQ(lobby.mSlots[2].mMachineId, -1);
    EXPECT_TRUE(lobby.mSlots[1].fIsOccupied());
    EXPECT_EQ(s.network.fNotices().mTeamWins, 1u);
    EXPECT_EQ(s.fNoteKinds(), (std::vector<Ekr::u32>{70, 20, 50, 40, 41}));

    // A lobby record: the game lobby from its host in the game lobby's states.
    tLobbyRecordMessage record;
    record.mLobby.mHostMachineId = 2;
    record.mLobby.mCountdownSeconds = 40;
    s.network.fSetState(tOZMNetwork::cStateGameLobby);
    s.fDeliver(record, 5);
    EXPECT_EQ(lobby.mCountdownSeconds, 85);
    s.fDeliver(record, 2);
    EXPECT_EQ(lobby.mCountdownSeconds, 40);
    EXPECT_EQ(s.network.fStateEvents().back(), 10u);
    EXPECT_TRUE(s.transport.mSends.empty()) << "a member sends nothing back";
    // The game's host cannot speak for the party, whose host is machine 5.
    s.network.fPartyLobby().mHostMachineId = 5;
    tLobbyRecordMessage party(tLobbyInfo::cPartyLobby);
    party.mLobby.mCountdownSeconds = 12;
    party.mLobby.mHostMachineId = 5;
    s.fDeliver(party, 2);
    EXPECT_EQ(s.network.fPartyLobby().mCountdownSeconds, 0);
    s.fDeliver(party, 5);
    EXPECT_EQ(s.network.fPartyLobby().mCountdownSeconds, 12) << "a party record in the game lobby's state";

    // Back to the party or the lobby, and following the party host into its game: from the host.
    const std::size_t events = s.network.fStateEvents().size();
    const tLobbyInfo game = s.network.fGameLobby();
    s.fDeliver(tBackToLobbyMessage(), 5);
    s.fDeliver(tBackToPartyMessage(), 5);
    s.fDeliver(tBackToPartyMessage(), 2, 3);
    EXPECT_EQ(s.network.fStateEvents().size(), events);
    s.fDeliver(tBackToLobbyMessage(), 2);
    s.fDeliver(tBackToPartyMessage(), 5, 3);
    EXPECT_EQ(
        std::vector<Ekr::u32>(s.network.fStateEvents().begin() + events, s.network.fStateEvents().end()),
        (std::vector<Ekr::u32>{12, 6}));
    // Back in the party, the game session of its own was left; the machine is in it again.
    EXPECT_EQ(s.network.fGameSession().sessionRefId, 0xFFFFFFFFu);
    EXPECT_FALSE(s.network.fGameLobby().mSlots[0].fIsOccupied());
    s.network.fGameSession().SetSessionRefId(7);
    s.network.fSetLocalMachineIds(1, 1);
    s.network.fGameLobby() = game;
    tFollowIntoGameLobbyMessage follow;
    follow.mSessionAddress = 0x0186000000000099ull;
    Platform::Steam::Test::fTakeLobbyDataRequests();
    s.fDeliver(follow, 2, 3);
    s.fDeliver(follow, 5, 7);
    EXPECT_TRUE(Platform::Steam::Test::fTakeLobbyDataRequests().empty());
    s.fDeliver(follow, 5, 3);
    EXPECT_EQ(Platform::Steam::Test::fTakeLobbyDataRequests(),
              std::vector<std::uint64_t>{follow.mSessionAddress});
    EXPECT_EQ(s.network.fSessionController()->fRequestedLobby(), follow.mSessionAddress);

    // A refusal of this machine's join, from the session's host only.
    tJoinRefusedMessage refused;
    refused.mReason = Ekr::tStringPtr("LobbyIsFull");
    s.network.fSetJoinByInvitation(true);
    s.network.fSetState(7);
    s.fDeliver(refused, 5);
    EXPECT_NE(s.network.fStateEvents().back(), 21u);
    const std::size_t queued = s.network.fQueuedNotifications().size();
    s.fDeliver(refused, 2);
    EXPECT_EQ(s.network.fStateEvents().back(), 21u);
    // The refusal, then the state's change from 7 to 6.
    ASSERT_EQ(s.network.fQueuedNotifications().size(), queued + 2);
    EXPECT_EQ(s.network.fQueuedNotifications()[queued].mKind, cNoteJoinGameLobbyFailed);
    EXPECT_EQ(s.network.fQueuedNotifications()[queued].mName, refused.mReason);
    EXPECT_EQ(s.network.fQueuedNotifications().back().mKind, cNoteGameStateChanged);
    EXPECT_EQ(s.network.fState(), 6u);
    s.network.fSetState(tOZMNetwork::cStateGameLobby);

    // The match: its lobby, start and set-up from the game's host only.
    tMatchStartMessage start;
    start.mLobby.mHostMachineId = 2;
    start.mLobby.mCountdownElapsed = 9;
    start.mRandomBase = 1234;
    // The host plays in it: a match with another machine stays online.
    start.mLobby.mSlots[0].mMachineId = 2;
    start.mLobby.mSlots[0].mPlatformUserId = 77;
    s.fDeliver(start, 5);
    s.fDeliver(tMatchSetUpMessage(), 5);
    s.fDeliver(tStartLevelMessage(), 5);
    EXPECT_EQ(s.network.fRandomBase(), 0u);
    EXPECT_FALSE(s.network.fMatchSetUp());
    EXPECT_EQ(s.network.fNotices().mLevelLoads, 0u);
    s.fDeliver(start, 2);
    s.fDeliver(tMatchSetUpMessage(), 2);
    s.fDeliver(tStartLevelMessage(), 2);
    EXPECT_EQ(s.network.fRandomBase(), 1234u);
    EXPECT_EQ(s.network.fGameLobby().mCountdownElapsed, 9);
    EXPECT_TRUE(s.network.fMatchSetUp());
    EXPECT_EQ(s.network.fNotices().mLevelLoads, 1u);
    EXPECT_EQ(s.network.fStateEvents().back(), 11u);
    tGameLobbyFromPartyMessage fromParty;
    fromParty.mLobby.mHostMachineId = 2;
    fromParty.mLobby.mCountdownElapsed = 1;
    s.fDeliver(fromParty, 9, 3);
    EXPECT_EQ(s.network.fGameLobby().mCountdownElapsed, 9);
    s.fDeliver(fromParty, 5, 3);
    EXPECT_EQ(s.network.fGameLobby().mCountdownElapsed, 1) << "from the party's host";
    EXPECT_EQ(s.network.fStateEvents().back(), 5u);

    // The host's camera, when asked for and the local record is valid; finite values only.
    tHostCameraMessage camera;
    camera.mVectors[0][0] = 5.0f;
    tOZMNetwork::tCameraRecord& view = s.network.fCameraRecord();
    view.mValid = true;
    s.fDeliver(camera, 2);
    EXPECT_EQ(view.mVectors[0][0], 0.0f) << "Debug_Network_UseHostCamera is off";
    gDebugNetworkUseHostCamera.mValue = 1;
    s.fDeliver(camera, 5);
    EXPECT_EQ(view.mVectors[0][0], 0.0f);
    camera.mVectors[2][1] = std::numeric_limits<Ekr::f32>::quiet_NaN();
    s.fDeliver(camera, 2);
    EXPECT_EQ(view.mVectors[0][0], 0.0f);
    camera.mVectors[2][1] = 1.0f;
    s.fDeliver(camera, 2);
    EXPECT_EQ(view.mVectors[0][0], 5.0f);
    EXPECT_EQ(view.mVectors[1][2], 1.0f);
    gDebugNetworkUseHostCamera.mValue = 0;

    // The host removes this machine's users; nobody else may.
    // (The second user first: leaving multiplayer leaves the session the messages come over.)
    tRemoveLocalUsersMessage remove;
    remove.mMask = 2;
    s.fDeliver(remove, 5);
    EXPECT_EQ(s.network.fNotices().mForcedLeaves, 0u);
    s.fDeliver(remove, 2);
    EXPECT_EQ(s.network.fNotices().mForcedLeaves, 2u);
    remove.mMask = 1;
    s.fDeliver(remove, 5);
    EXPECT_EQ(s.network.fNotices().mMultiplayerLeaves, 0u);
    s.fDeliver(remove, 2);
    EXPECT_EQ(s.network.fNotices().mMultiplayerLeaves, 1u);
    EXPECT_EQ(s.network.fState(), 1u);
}

// What a machine tells of its players must name it as their owner and their slot.
TEST(tOZMNetwork, PlayerMessagesNameTheirOwnSender)
{
    tLobbyMessageScope s(1);
    tLobbyInfo& lobby = s.network.fGameLobby();
    tPlayerNameMessage name;
    name.mOwnerMachineId = 2;
    name.mName = u"Mallory";
    s.fDeliver(name, 5);
    EXPECT_TRUE(lobby.mSlots[1].mDisplayName.empty()) << "machine 5 speaks for machine 2";
    name.mLocalIndex = 1;
    s.fDeliver(name, 2);
    EXPECT_TRUE(lobby.mSlots[1].mDisplayName.empty()) << "machine 2 holds no slot for user 1";
    name.mLocalIndex = 0;
    std::vector<Ekr::u8> cut = fWriteMessage(name);
    cut.pop_back();
    const tNimbralMessage cutMessage(cut);
    s.network.fOnPeerChannelMessage(&cutMessage, 7, 2);
    EXPECT_TRUE(lobby.mSlots[1].mDisplayName.empty()) << "a cut record changes nothing";
    s.fDeliver(name, 2);
    EXPECT_EQ(lobby.mSlots[1].mDisplayName, u"Mallory");

    tAccountStatusMessage status;
    status.mOwnerMachineId = 5;
    status.mAccountStatus = 3;
    s.fDeliver(status, 2);
    EXPECT_EQ(lobby.mSlots[2].mAccountStatus, 0);
    const std::size_t notes = s.network.fQueuedNotifications().size();
    s.fDeliver(status, 5);
    s.fDeliver(status, 5);
    EXPECT_EQ(lobby.mSlots[2].mAccountStatus, 3);
    EXPECT_EQ(s.network.fQueuedNotifications().size(), notes + 2) << "one change, one kind-4 pair";

    tHeroConfigMessage hero;
    hero.mOwnerMachineId = 2;
    hero.mHeroConfig = tHeroConfigInfoPtr(new tHeroConfigInfo);
    s.fDeliver(hero, 5);
    EXPECT_FALSE(lobby.mSlots[1].mHeroConfig);
    s.fDeliver(hero, 2);
    EXPECT_TRUE(lobby.mSlots[1].mHeroConfig);
    EXPECT_EQ(s.network.fRefusedCount(), 4u);
}

// What a member asks of the host: only the host takes it, and only for the sender's slots.
TEST(tOZMNetwork, TheHostTakesRequestsForTheSendersOwnSlots)
{
    {
        tLobbyMessageScope member(2);
        tMapVoteMessage vote;
        vote.mVote = 4;
        member.fDeliver(vote, 5);
        EXPECT_EQ(member.network.fGameLobby().mSlots[2].mMapVote, -1) << "this machine is no host";
    }
    tLobbyMessageScope s(1);
    tLobbyInfo& lobby = s.network.fGameLobby();
    tMapVoteMessage vote;
    vote.mVote = 4;
    s.fDeliver(vote, 7);
    EXPECT_TRUE(s.transport.mSends.empty()) << "machine 7 holds no slot";
    s.fDeliver(vote, 5);
    EXPECT_EQ(lobby.mSlots[2].mMapVote, 4);
    // The changed lobby goes once to each machine of the game.
    EXPECT_EQ(s.transport.mSends, (std::vector<std::string>{"7:1:18", "7:2:18", "7:5:18"}));

    tTeamChangeMessage team;
    team.mTeam = 1;
    s.fDeliver(team, 5);
    EXPECT_EQ(lobby.mSlots[2].mTeam, 2) << "only in the game lobby's state";
    s.network.fSetState(tOZMNetwork::cStateGameLobby);
    team.mTeam = 2;
    s.fDeliver(team, 5);
    EXPECT_EQ(lobby.mSlots[2].mTeam, 2) << "no such team to ask for";
    team.mTeam = 1;
    s.fDeliver(team, 5);
    EXPECT_EQ(lobby.mSlots[2].mTeam, 1);

    tChangeSlotMessage move;
    move.mFrom = 2;
    move.mTo = 1;
    s.fDeliver(move, 5);
    EXPECT_EQ(lobby.mSlots[2].mMachineId, 5) << "slot 1 is taken";
    move.mFrom = 1;
    move.mTo = 3;
    s.fDeliver(move, 5);
    EXPECT_EQ(lobby.mSlots[1].mMachineId, 2) << "slot 1 is machine 2's";
    move.mFrom = 2;
    move.mTo = 200;
    s.fDeliver(move, 5);
    move.mTo = 3;
    s.fDeliver(move, 5);
    EXPECT_EQ(lobby.mSlots[3].mMachineId, 5);
    EXPECT_EQ(lobby.mSlots[3].mTeam, 1);
    EXPECT_FALSE(lobby.mSlots[2].fIsOccupied());

    // A machine asks the host to remove its own users only.
    s.transport.mSends.clear();
    tRemoveLocalUsersMessage remove;
    remove.mMask = 3;
    s.fDeliver(remove, 7);
    EXPECT_TRUE(s.transport.mSends.empty());
    s.fDeliver(remove, 5);
    EXPECT_FALSE(lobby.mSlots[3].fIsOccupied());
    EXPECT_TRUE(lobby.mSlots[1].fIsOccupied());
    EXPECT_EQ(s.transport.mSends, (std::vector<std::string>{"7:5:30", "7:1:18", "7:2:18"}));

    s.fDeliver(tReadyMessage(), 2);
    EXPECT_EQ(lobby.mSlots[1].mReady, 1);
    EXPECT_EQ(lobby.mSlots[0].mReady, 0);
    EXPECT_EQ(lobby.mSlots[3].mReady, 0);
}
} // namespace
} // namespace Gav

namespace Gav
{
namespace
{
// A join request naming one slot per machine id given, each for a new user of that machine.
tJoinRequestMessage fJoinRequest(std::initializer_list<Ekr::s32> machines, Ekr::u8 invited = 0,
                                 const char* name = "ozm_1.0.3")
{
    tJoinRequestMessage request;
    request.mSessionName = Ekr::tStringPtr(name);
    request.mInvited = invited;
    Ekr::u64 user = 900;
    for (Ekr::s32 machine : machines)
    {
        tLobbySlot slot;
        slot.mMachineId = machine;
        slot.mPlatformUserId = ++user;
        request.mSlots.push_back(slot);
    }
    return request;
}

// The host's answer to a join request: refusals go to the sender with their reason.
TEST(tOZMNetwork, JoinRequestsAreAnsweredByTheHost)
{
    tLobbyMessageScope s(1);
    tLobbyInfo& game = s.network.fGameLobby();
    s.network.fSetState(tOZMNetwork::cStateGameLobby);
    const auto reason = [&]
    {
        tJoinRefusedMessage refusal;
        return fReadMessage(refusal, s.transport.mLast.data(), Ekr::u32(s.transport.mLast.size()))
                   ? std::string(refusal.mReason.fView())
                   : std::string("none");
    };
    struct tCase
    {
        tJoinRequestMessage mRequest;
        const char* mReason;
        // As the host names them: a request of another version is read no further.
        const char* mPlayers;
    };
    tJoinRequestMessage customised = fJoinRequest({9});
    const tCase refusals[] = {
        {fJoinRequest({9, 9}, 0, "ozm_1.0.4"), "WrongVersion", ""},
        {fJoinRequest({9, 9}), "LobbyIsFull", " for 2 players"},
    };
    for (const tCase& c : refusals)
    {
        const tLobbyInfo before = game;
        Ekr::tLogCapture log;
        s.transport.mSends.clear();
        s.fDeliver(c.mRequest, 9);
        EXPECT_EQ(s.transport.mSends, std::vector<std::string>{"7:9:17"}) << c.mReason;
        EXPECT_EQ(reason(), c.mReason);
        // The host says so, and its lobby is as it was.
        EXPECT_NE(log.fText().find(std::string("WARNING: the join request of machine 9") + c.mPlayers +
                                   " refused: " + c.mReason + "\n"),
                  std::string::npos)
            << log.fText();
        for (Ekr::u32 i = 0; i < tLobbyInfo::cSlotCount; ++i)
        {
            EXPECT_EQ(game.mSlots[i].mMachineId, before.mSlots[i].mMachineId) << c.mReason << " slot " << i;
            EXPECT_EQ(game.mSlots[i].mPlatformUserId, before.mSlots[i].mPlatformUserId) << c.mReason;
        }
    }
    // A request for another machine's players is no request.
    s.transport.mSends.clear();
    s.fDeliver(fJoinRequest({5}), 9);
    EXPECT_TRUE(s.transport.mSends.empty());
    game.mLevelData.mModeFlags = tLevelData::cModeCustomised;
    s.fDeliver(customised, 9);
    EXPECT_EQ(reason(), "IsNotInvited");
    game.mLevelData.mModeFlags = 0;

    // Both teams hold players and the countdown runs: it grows by 20 s a player, to 85 s.
    game.mSlots[0].mTeam = 0;
    game.mSlots[1].mTeam = 1;
    game.mCountdownSeconds = 80;
    s.network.fSetCountdownPhase(1);
    s.transport.mSends.clear();
    s.fDeliver(fJoinRequest({9}), 9);
    EXPECT_EQ(game.mSlots[3].mMachineId, 9);
    EXPECT_EQ(game.mCountdownSeconds, 85);
    EXPECT_EQ(s.transport.mSends, (std::vector<std::string>{"7:1:18", "7:2:18", "7:5:18", "7:9:18", "7:1:29",
                                                            "7:2:29", "7:5:29", "7:9:29"}));

    // The party host takes invited machines while it has room.
    tLobbyInfo& party = s.network.fPartyLobby();
    party.mHostMachineId = 1;
    party.mSlots[0].mMachineId = 1;
    party.mSlots[0].mPlatformUserId = 100;
    party.mSlots[0].mGroupId = 0x77;
    s.network.fSetState(tOZMNetwork::cStatePartyLobby);
    s.fDeliver(fJoinRequest({4}), 4, 3);
    EXPECT_EQ(reason(), "IsNotInvited");
    s.fDeliver(fJoinRequest({4}, 1), 4, 3);
    EXPECT_EQ(party.mSlots[1].mMachineId, 4);
    EXPECT_EQ(party.mSlots[1].mGroupId, 0x77u);
    s.fDeliver(fJoinRequest({4}, 1), 4, 7);
    EXPECT_EQ(reason(), "HostAlreadyInGameMap") << "the game lobby takes no one in the party's state";
}

// A join that takes the last free places is accepted; one player more is "LobbyIsFull". The party
// lobby holds Network_MaxPlayerCount (4) players; in an online ranked game an invited party
// joins the first slot's team, which holds half of them.
TEST(tOZMNetwork, AJoinThatExactlyFillsTheLobbyIsTaken)
{
    tLobbyMessageScope s(1);
    const auto refusals = [&](const char* session)
    {
        return std::count_if(s.transport.mSends.begin(), s.transport.mSends.end(),
                             [&](const std::string& send)
                             { return send.rfind(session, 0) == 0 && send.ends_with(":17"); });
    };
    const auto reason = [&]
    {
        tJoinRefusedMessage refusal;
        return fReadMessage(refusal, s.transport.mLast.data(), Ekr::u32(s.transport.mLast.size()))
                   ? std::string(refusal.mReason.fView())
                   : std::string("none");
    };

    // The party host alone: three more fill it.
    tLobbyInfo& party = s.network.fPartyLobby();
    party.mHostMachineId = 1;
    party.mSlots[0].mMachineId = 1;
    party.mSlots[0].mPlatformUserId = 100;
    s.network.fSetState(tOZMNetwork::cStatePartyLobby);
    s.fDeliver(fJoinRequest({4, 4, 4}, 1), 4, 3);
    EXPECT_EQ(refusals("3:4:"), 0);
    for (Ekr::u32 i = 1; i < 4; ++i)
    {
        EXPECT_EQ(party.mSlots[i].mMachineId, 4) << i;
    }
    tJoinRequestMessage oneMore = fJoinRequest({6}, 1);
    oneMore.mSlots[0].mPlatformUserId = 950;
    s.fDeliver(oneMore, 6, 3);
    EXPECT_EQ(refusals("3:6:"), 1);
    EXPECT_EQ(reason(), "LobbyIsFull");

    // The ranked game lobby holds machines 1, 2 and 5 with one free slot; team 0 holds two places.
    tLobbyInfo& game = s.network.fGameLobby();
    s.network.fSetState(tOZMNetwork::cStateGameLobby);
    s.network.fSetOnlineRanked(true);
    game.mSlots[0].mTeam = 0;
    game.mSlots[1].mTeam = 1;
    game.mSlots[2].mTeam = 0;
    s.transport.mSends.clear();
    s.fDeliver(fJoinRequest({9}, 1), 9);
    EXPECT_EQ(refusals("7:9:"), 1) << "team 0 is full though the lobby has room";
    EXPECT_EQ(reason(), "LobbyIsFull");
    game.mSlots[2].mTeam = 1;
    s.transport.mSends.clear();
    s.fDeliver(fJoinRequest({9}, 1), 9);
    EXPECT_EQ(refusals("7:9:"), 0) << "the last place of team 0";
    EXPECT_EQ(game.mSlots[3].mMachineId, 9);
}

// The rooms a search looked at are counted; without sessions nothing was found, and a chatter
// the voice chat does not know has no voice state.
TEST(tOZMNetwork, RoomsSearchedAndTheFrontEndsAnswersWithoutSessions)
{
    tOZMNetwork network;
    EXPECT_EQ(network.fRoomsSearched(), 0u);
    network.fOnSearchProgress();
    network.fOnSearchProgress();
    EXPECT_EQ(network.fRoomsSearched(), 2u);
    EXPECT_EQ(network.fFoundSessionCount(), 0u);
    EXPECT_EQ(network.fVoiceChatState(5), 0) << "no voice chat";
}
} // namespace
} // namespace Gav
