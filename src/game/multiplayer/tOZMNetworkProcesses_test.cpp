// Two game processes, each with its network manager over the real library on its own loopback
// address: one hosts, the other searches, joins the lobby and the session, and both play a match
// in which each sends the other one game message of each kind (master-object broadcast and
// unicast, peer channel). Online they find each other through the Steam stand-in's lobbies in one
// shared folder; on the local network through the library's LAN discovery, each with a lobby
// store of its own. Each machine runs in a child of the test, pumping the library and Steam's
// callbacks as the game's frame does, and writes what happened to a report file the test reads.

#include "game/multiplayer/tOZMNetwork.hpp"

#include "engine/user/tUser.hpp"
#include "game/multiplayer/StartNetworking.hpp"
#include "game/multiplayer/tGameMessages.hpp"
#include "game/multiplayer/tNetObjectController.hpp"
#include "game/multiplayer/tNimbralMessage.hpp"
#include "game/multiplayer/tSteamLobbyController.hpp"
#include "nimbral/controllers/OperationTracker.hpp"
#include "nimbral/testing/LoopbackPorts.hpp"
#include "platform/steam/SteamClient.hpp"
#include "platform/steam/SteamMatchmaking.hpp"
#include "support/ChildProcess.hpp"
#include "support/TestTime.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

namespace Gav
{
namespace
{
namespace Steam = Platform::Steam;
using tClock = std::chrono::steady_clock;

// The command-stream packets' stream ids: broadcast and unicast, so that the bytes received
// tell the two apart.
constexpr Ekr::u16 cBroadcastStream = 901;
constexpr Ekr::u16 cUnicastStream = 902;
// Frames in which packets that reached this machine's socket are read and handed to the game.
constexpr int cFramesToDeliver = 30;

struct tMachine
{
    const char* mAddress;
    const char* mSteamUser;
    bool mHost;
};

// One machine's run, in a child process: its report lines go to the file as they happen.
class tMachineRun
{
public:
    tMachineRun(const tMachine& machine, Ekr::s32 mode, Ekr::u16 port, Ekr::u16 lanPort,
                const std::string& folder)
        : mMachine(machine), mMode(mode), mFolder(folder), mReport(folder + "/" + machine.mSteamUser + ".txt")
    {
        mSettings.mBindAddress = machine.mAddress;
        mSettings.mLocalPort = port;
        mSettings.mLanPort = lanPort;
        mSettings.mLanLoopback = lanPort != 0;
        mSettings.mClientVersion = 7;
        mSettings.mContentVersion = 3;
        mSettings.mInternetAvailable = [] { return true; };
    }

    int fRun()
    {
        fStartNetworking();
        tOZMNetwork network(mSettings);
        mNetwork = &network;
        const Ekr::tRefCounterPtr<Ekr::tUser> user(new Ekr::tUser(false));
        network.fInitialize(mMode);
        fPumpUntil("signed in", [&] { return network.fState() == 1; });
        if (nimbral::OperationTracker* tracker = network.fRequestTracker())
        {
            tracker->userData = this;
            tracker->finishedCallback =
                [](const char* name, nimbral::ResultRelayer& relayer, nimbral::U32, void* self)
            {
                static_cast<tMachineRun*>(self)->fLine(std::string("request ") + name + " " +
                                                       std::to_string(relayer.GetResult().GetCode()) + " " +
                                                       relayer.GetResult().ToString().CStr());
            };
        }
        tOZMNetwork::tLocalPlayer player;
        player.mUser = user.fGetRawPtr();
        player.mPlatformId = std::strtoull(mMachine.mSteamUser, nullptr, 10);
        player.mName = mMachine.mHost ? u"host" : u"joiner";
        player.mHeroConfig = tHeroConfigInfoPtr(new tHeroConfigInfo);
        network.fOnLocalUserAdded(player);
        const bool played = fPlay();
        fLine("end " + std::string(played ? "played" : "stopped"));
        network.fOnLocalUserRemoved(user.fGetRawPtr());
        network.fShutdown();
        mNetwork = nullptr;
        return played ? 0 : 1;
    }

private:
    bool fPlay()
    {
        tOZMNetwork& network = *mNetwork;
        if (network.fState() != 1 || !network.fCreateSession() ||
            !fPumpUntil("party", [&] { return network.fState() == tOZMNetwork::cStatePartyLobby; }))
        {
            return false;
        }
        return mMachine.mHost ? fHost() : fJoin();
    }

    bool fHost()
    {
        tOZMNetwork& network = *mNetwork;
        if (!network.fTurnPartyIntoGameLobby(network.fPartyLobby()) ||
            !fPumpUntil("game lobby", [&] { return network.fState() == tOZMNetwork::cStateGameLobby; }))
        {
            return false;
        }
        fMark("hosting");
        if (!fPumpUntil("joiner in the lobby", [&] { return fOtherMachine() != -1; }))
        {
            return false;
        }
        for (tLobbySlot& slot : network.fGameLobby().mSlots)
        {
            slot.mReady = slot.fIsOccupied() ? 1 : 0;
        }
        if (!network.fStartMatchIfReady())
        {
            fLine("error the match did not start");
            return false;
        }
        return fMatch();
    }

    bool fJoin()
    {
        tOZMNetwork& network = *mNetwork;
        const std::string hosting = mFolder + "/hosting";
        if (!fPumpUntil("host ready", [&] { return std::filesystem::exists(hosting); }) ||
            !network.fScanSessions())
        {
            return false;
        }
        // The manager joins the first session found by itself; what was found is seen here when
        // it arrived through Steam's callbacks, before the next tick.
        const auto& found = network.fSessionController()->fSearchResults();
        if (!fPumpUntil("results",
                        [&] { return !found.empty() || network.fState() > tOZMNetwork::cStateSearching; }))
        {
            return false;
        }
        if (!found.empty())
        {
            fLine("found " + std::to_string(found.size()) + " " + found[0]->mHost.ToString().CStr() +
                  " lobby " + std::to_string(found[0]->fLobbyId() != 0));
        }
        // The host may start the match within the frame that brings the joiner into its lobby; the
        // lobby's record, with the host's seat, may come a frame after the lobby state.
        if (!fPumpUntil(
                "joined",
                [&] { return network.fState() >= tOZMNetwork::cStateGameLobby && fOtherMachine() != -1; }))
        {
            return false;
        }
        std::string steamJoins;
        for (const std::string& request : network.fSessionController()->fRequests())
        {
            // "join <lobby id>": a Steam lobby entered.
            steamJoins +=
                request.rfind("join ", 0) == 0 && std::isdigit(static_cast<unsigned char>(request[5])) ? "1"
                                                                                                       : "";
        }
        fLine("joined " + std::to_string(fOtherMachine() != -1) + " steam " +
              std::to_string(steamJoins.size()));
        if (!fPumpUntil("match", [&] { return network.fState() == tOZMNetwork::cStateInGame; }))
        {
            return false;
        }
        return fMatch();
    }

    // Both machines in the match: once each has its master object and sees the other's, each
    // sends its three messages, then waits for the other's.
    bool fMatch()
    {
        tOZMNetwork& network = *mNetwork;
        // Its own master object and the other's replica in the game session.
        const Ekr::s32 session = static_cast<Ekr::s32>(network.fGameSession().sessionRefId);
        if (!fPumpUntil("both objects",
                        [&] {
                            return network.fHasMasterObject() &&
                                   network.fNetObjectController()->GetObjectCount(session) >= 2;
                        }))
        {
            return false;
        }
        fMark(std::string("objects-") + mMachine.mSteamUser);
        const std::string other = mMachine.mHost ? "objects-4102" : "objects-4101";
        if (!fPumpUntil("the other's objects",
                        [&] { return std::filesystem::exists(mFolder + "/" + other); }))
        {
            return false;
        }
        // The master's route to the other's replica follows the replica's creation: the master
        // hears of the replica it resolved.
        const Ekr::s32 machine = fOtherMachine();
        if (!fPumpUntil("the master's route to the other's replica",
                        [&] { return network.fNetObjectController()->fFoundBy(machine); }))
        {
            return false;
        }
        tCommandStreamMessage broadcast;
        broadcast.mStreamId = cBroadcastStream;
        broadcast.mCommands = {1, 2, 3};
        tCommandStreamMessage unicast;
        unicast.mStreamId = cUnicastStream;
        unicast.mCommands = {4, 5, 6, 7, 8};
        tHostCameraMessage camera;
        const tNimbralMessage broadcastPacket(fWriteMessage(broadcast));
        const tNimbralMessage unicastPacket(fWriteMessage(unicast));
        fLine("sent " + std::to_string(network.fBroadcast(broadcastPacket)) + " " +
              std::to_string(network.fUnicast(unicastPacket, machine)) + " " +
              std::to_string(network.fSendMessage(camera, machine, session)) + " sizes " +
              std::to_string(broadcastPacket.fSize()) + " " + std::to_string(unicastPacket.fSize()));
        fPumpUntil("the other's messages",
                   [&] {
                       return network.fReceivedCount(cMsgCommandStream) >= 2 &&
                              network.fReceivedCount(cMsgHostCamera) >= 1;
                   });
        // Anything the other sent twice left it with its sends, before it heard this machine's
        // messages: once it has, what it sent is on its way here, and frames of this machine
        // read and deliver it.
        fMark(std::string("received-") + mMachine.mSteamUser);
        const std::string otherReceived = mMachine.mHost ? "received-4102" : "received-4101";
        fPumpUntil("the other's receipt",
                   [&] { return std::filesystem::exists(mFolder + "/" + otherReceived); });
        fPumpFrames(cFramesToDeliver);
        fLine("received " + std::to_string(network.fReceivedCount(cMsgCommandStream)) + " " +
              std::to_string(network.fReceivedBytes()) + " " +
              std::to_string(network.fReceivedCount(cMsgHostCamera)));
        fMark(std::string("done-") + mMachine.mSteamUser);
        const std::string otherDone = mMachine.mHost ? "done-4102" : "done-4101";
        fPumpUntil("the other's end", [&] { return std::filesystem::exists(mFolder + "/" + otherDone); });
        return true;
    }

    std::string fDescribe()
    {
        tOZMNetwork& network = *mNetwork;
        const auto info = [](const nimbral::sonvel::session::SessionInfo& session)
        {
            return std::to_string(static_cast<Ekr::s32>(session.sessionRefId)) + "/" +
                   std::to_string(session.hostPeerId) + "/" + std::to_string(session.localPeerId);
        };
        std::string text = "state " + std::to_string(network.fState()) + " party " +
                           info(network.fPartySession()) + " game " + info(network.fGameSession()) +
                           " lobby host " + std::to_string(network.fGameLobby().mHostMachineId) + " slots";
        for (const tLobbySlot& slot : network.fGameLobby().mSlots)
        {
            text += " " + std::to_string(slot.mMachineId) + ":" + std::to_string(slot.mPlatformUserId);
        }
        text += " refused " + std::to_string(network.fRefusedCount()) + " events";
        for (const Ekr::u32 event : network.fStateEvents())
        {
            text += " " + std::to_string(event);
        }
        for (const std::string& request : network.fSessionController()->fRequests())
        {
            text += ", " + request;
        }
        return text;
    }

    // The machine of the game lobby's other occupied slot, or -1.
    Ekr::s32 fOtherMachine()
    {
        for (const tLobbySlot& slot : mNetwork->fGameLobby().mSlots)
        {
            if (slot.fIsOccupied() && slot.mMachineId != -1 &&
                slot.mPlatformUserId != std::strtoull(mMachine.mSteamUser, nullptr, 10))
            {
                return slot.mMachineId;
            }
        }
        return -1;
    }

    // One frame: the library's and Steam's callbacks.
    void fFrame()
    {
        mNetwork->fTick(0.016f);
        Steam::fRunCallbacks();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Runs frames until `done` holds, or until the test's deadline (the child keeps its parent's).
    bool fPumpUntil(const char* what, const std::function<bool()>& done)
    {
        const tClock::time_point end = TestSupport::fTestDeadline();
        while (!done())
        {
            if (tClock::now() > end)
            {
                fLine(std::string("error waited in vain for ") + what + " (" + fDescribe() + ")");
                return false;
            }
            fFrame();
        }
        fLine(std::string("reached ") + what);
        return true;
    }
    void fPumpFrames(int frames)
    {
        for (int frame = 0; frame < frames; ++frame)
        {
            fFrame();
        }
    }
    void fLine(const std::string& line) { std::ofstream(mReport, std::ios::app) << line << "\n"; }
    void fMark(const std::string& name) { std::ofstream(mFolder + "/" + name) << "1\n"; }

    tMachine mMachine;
    Ekr::s32 mMode;
    std::string mFolder;
    std::string mReport;
    tOZMNetwork::tSettings mSettings;
    tOZMNetwork* mNetwork = nullptr;
};

// The shared folder of one run, gone with the run.
struct tRunFolder
{
    tRunFolder()
    {
        char pattern[] = "/tmp/gav-net-game-XXXXXX";
        mPath = ::mkdtemp(pattern) != nullptr ? pattern : "";
        std::filesystem::create_directory(mPath + "/lobbies");
    }
    ~tRunFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(mPath, error);
    }
    std::string fReport(const char* user) const
    {
        std::ifstream in(mPath + "/" + user + ".txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string mPath;
};

// What a machine's child process runs; the folder outlives the child.
std::function<int()> fMachinePart(const tMachine& machine, Ekr::s32 mode, Ekr::u16 port, Ekr::u16 lanPort,
                                  const tRunFolder& folder, bool sharedLobbies)
{
    return [machine, mode, port, lanPort, &folder, sharedLobbies]
    {
        // No time of its own: its waits end at the test's deadline, and the test ends it then.
        ::setenv(Steam::cUserVariable, machine.mSteamUser, 1);
        // Apart, the lobby stores leave LAN discovery the only way to the host.
        const std::string lobbies =
            folder.mPath +
            (sharedLobbies ? std::string("/lobbies") : std::string("/lobbies-") + machine.mSteamUser);
        std::filesystem::create_directory(lobbies);
        ::setenv(Steam::cLobbyFolderVariable, lobbies.c_str(), 1);
        tMachineRun run(machine, mode, port, lanPort, folder.mPath);
        return run.fRun();
    };
}

int fExitCode(TestSupport::tForkedChild& child)
{
    const int status = child.fWait();
    if (status == -1)
    {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The first line of the report that starts with the word, without it; empty without one.
std::string fLineOf(const std::string& report, const std::string& word)
{
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);)
    {
        if (line.rfind(word + " ", 0) == 0)
        {
            return line.substr(word.size() + 1);
        }
    }
    return std::string();
}

// What each machine received of the other's three messages: two command-stream packets of the
// sizes the other sent (each packet once), one camera message over the peer channel.
void fExpectEachMessageOnce(const std::string& report, const std::string& otherReport)
{
    Ekr::u32 broadcastSize = 0;
    Ekr::u32 unicastSize = 0;
    std::istringstream sent(fLineOf(otherReport, "sent"));
    std::string took;
    std::string sizes;
    sent >> took;
    EXPECT_EQ(took, "1");
    sent >> took;
    EXPECT_EQ(took, "1");
    sent >> took;
    EXPECT_EQ(took, "1") << "all three sends taken";
    sent >> sizes >> broadcastSize >> unicastSize;
    EXPECT_GT(broadcastSize, 0u);
    EXPECT_EQ(fLineOf(report, "received"), "2 " + std::to_string(broadcastSize + unicastSize) + " 1");
}

enum class tFinding
{
    cSteamLobby,
    cLanDiscovery,
};

void fPlayMatch(Ekr::s32 mode, const char* hostAddress, tFinding finding)
{
    tRunFolder folder;
    ASSERT_FALSE(folder.mPath.empty());
    const tMachine host{hostAddress, "4101", true};
    const tMachine joiner{"127.0.0.3", "4102", false};
    // Ports of their own, so that parallel runs do not meet.
    const Ekr::u16 port = nimbral::Testing::LoopbackPorts::FreeOnAll({hostAddress, "127.0.0.3"});
    ASSERT_NE(port, 0);
    const bool lan = finding == tFinding::cLanDiscovery;
    // Apart from the main port, and leased as it is: another run's LAN sockets would share the
    // port (they reuse addresses) and take its searches.
    const Ekr::u16 lanPort = lan ? nimbral::Testing::LoopbackPorts::FreeOnAll({"127.0.0.1", "127.0.0.3"}) : 0;
    ASSERT_EQ(lan, lanPort != 0);
    const auto machines =
        TestSupport::tForkedChild::fForkAll({fMachinePart(host, mode, port, lanPort, folder, !lan),
                                             fMachinePart(joiner, mode, port, lanPort, folder, !lan)});
    ASSERT_TRUE(machines[0]->fStarted());
    ASSERT_TRUE(machines[1]->fStarted());
    const int hostCode = fExitCode(*machines[0]);
    const int joinerCode = fExitCode(*machines[1]);
    const std::string hostReport = folder.fReport("4101");
    const std::string joinerReport = folder.fReport("4102");
    EXPECT_EQ(hostCode, 0) << hostReport;
    EXPECT_EQ(joinerCode, 0) << joinerReport;
    if (hostCode != 0 || joinerCode != 0)
    {
        return;
    }
    SCOPED_TRACE("host:\n" + hostReport + "joiner:\n" + joinerReport);

    if (lan)
    {
        // No Steam lobby of the host's was there to find or enter.
        EXPECT_EQ(fLineOf(joinerReport, "joined"), "1 steam 0");
    }
    else
    {
        // The host's lobby alone (the joiner's own party lobby is not offered), with the host's
        // address and GUID from its data: the host's Steam id 4101 is 0x1005.
        EXPECT_EQ(fLineOf(joinerReport, "found"), "1 " + std::string(hostAddress) + ":" +
                                                      std::to_string(port) +
                                                      " GUID=0000000000001005 lobby 1");
        EXPECT_EQ(fLineOf(joinerReport, "joined"), "1 steam 1");
    }
    fExpectEachMessageOnce(joinerReport, hostReport);
    fExpectEachMessageOnce(hostReport, joinerReport);
}

TEST(tOZMNetworkProcesses, TwoMachinesPlayAMatchThroughASteamLobby)
{
    fPlayMatch(1, "127.0.0.2", tFinding::cSteamLobby);
}

// The LAN module's searches go to 127.0.0.1 in loopback mode: the host is there.
TEST(tOZMNetworkProcesses, OnTheLocalNetworkTheJoinerFindsTheHostByDiscovery)
{
    fPlayMatch(0, "127.0.0.1", tFinding::cLanDiscovery);
}
} // namespace
} // namespace Gav
