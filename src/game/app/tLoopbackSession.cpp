#include "game/app/tLoopbackSession.hpp"

#include "game/app/tGameApp.hpp"
#include "game/app/tGameAppSessionData.hpp"
#include "game/app/tHeadlessMatch.hpp"
#include "game/level/data/tLevelLoadInfo.hpp"
#include "game/level/data/tLevelTables.hpp"
#include "game/level/presentation/tLevelPresentation.hpp"
#include "game/level/net/tNetObjectRegistry.hpp"
#include "game/level/tPlayerActionNode.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/level/tWaveList.hpp"
#include "game/level/units/tLevelUnit.hpp"
#include "game/multiplayer/NetworkDevVars.hpp"
#include "game/multiplayer/tOZMNetwork.hpp"
#include "game/multiplayer/tSteamLobbyController.hpp"
#include "game/player/stats/SessionStatIds.hpp"
#include "game/player/tPlayer.hpp"
#include "game/turret/tTurretLogic.hpp"
#include "game/uidata/tHeroConfigInfo.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/user/tUser.hpp"
#include "platform/net/NetworkAddress.hpp"
#include "platform/process/Process.hpp"
#include "platform/steam/SteamMatchmaking.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace Gav
{
namespace
{
// A whole number from 1 to 65534, digits only.
bool fReadNumber(const std::string& text, unsigned long& value)
{
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
    {
        return false;
    }
    value = std::strtoul(text.c_str(), nullptr, 10);
    return value >= 1 && value <= 65534;
}

// The port on which the window game's front end searches this machine for a co-op game (a
// development aid: a host of `--host PORT` on another port).
Ekr::tDevVarS32 gFrontEndCoopPort("Network_FrontEndCoopPort", tLoopbackSession::cDefaultPort);
// What the window game's front end searches: this machine and the local network at once ("", the
// default: the broadcast finds the games hosted at the machines' network addresses, a request to
// 127.0.0.1 those on this machine's loopback; this machine alone where it has no local network),
// only this machine ("Machine"), or only the local network by broadcast ("Network", as
// `--join 255.255.255.255:PORT`).
Ekr::tDevVarStringPtr gFrontEndCoopSearch("Network_FrontEndCoopSearch", Ekr::tStringPtr(""));

// How long a host waits for a player to join (and with the voice chat's test devices to be heard),
// in seconds; a development aid, for a test of the wait's end that waits less.
Ekr::tDevVarS32 gCoopJoinerWait("Network_CoopJoinerWaitInSec",
                                static_cast<Ekr::s32>(tLoopbackSession::cJoinerLimit.count()), 1);

const char* fSide(bool host) noexcept
{
    return host ? "host" : "client";
}
} // namespace

tLoopbackSession::tLoopbackSession(bool host, const std::string& address, Ekr::u16 port)
    : mHost(host), mAddress(address), mPort(port)
{
}

tLoopbackSession::tLoopbackSession(tFrontEnd, Ekr::u16 port)
    : mHost(false), mPort(port), mStep(tStep::cFrontEnd), mFromFrontEnd(true)
{
}

tLoopbackSession::~tLoopbackSession()
{
    if (!mLobbyFolder.empty())
    {
        std::error_code error;
        std::filesystem::remove_all(mLobbyFolder, error);
    }
}

bool tLoopbackSession::fReadPort(const std::string& text, Ekr::u16& port)
{
    unsigned long value = 0;
    if (!fReadNumber(text, value))
    {
        return false;
    }
    port = static_cast<Ekr::u16>(value);
    return true;
}

namespace
{
// An address that names one machine: dotted IPv4 text (or "localhost"), neither 0.0.0.0 nor
// the broadcast address nor a multicast one.
bool fReadMachineAddress(const std::string& text, std::string& address, std::string& fault)
{
    const std::string named = text == "localhost" ? std::string(tLoopbackSession::cHostAddress) : text;
    Ekr::u32 ip = 0;
    if (!tOZMNetwork::fReadIPv4(named, ip))
    {
        fault = "\"" + text + "\" is not an IPv4 address such as 127.0.0.5 or 192.168.1.20";
        return false;
    }
    if (ip == 0 || ip == 0xFFFFFFFFu || (ip >> 28) == 0xE)
    {
        fault = "\"" + text + "\" names no single machine";
        return false;
    }
    address = named;
    return true;
}
} // namespace

bool tLoopbackSession::fReadJoinTarget(const std::string& text, std::string& address, Ekr::u16& port,
                                       std::string& fault)
{
    if (fReadPort(text, port))
    {
        // A port alone: the game LAN discovery finds.
        address.clear();
        return true;
    }
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || !fReadPort(text.substr(colon + 1), port))
    {
        fault = "it takes ADDRESS:PORT or a PORT alone, the port 1 to 65534";
        return false;
    }
    if (text.substr(0, colon) == cEveryMachine)
    {
        // The local network's broadcast address: the game LAN discovery finds there.
        address = cEveryMachine;
        return true;
    }
    return fReadMachineAddress(text.substr(0, colon), address, fault);
}

bool tLoopbackSession::fReadHostTarget(const std::string& text, std::string& address, Ekr::u16& port,
                                       std::string& fault)
{
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos)
    {
        // A port alone, or an address alone.
        if (fReadPort(text, port))
        {
            address = cHostAddress;
            return true;
        }
        if (text.find('.') == std::string::npos && text != "localhost")
        {
            fault = "it takes a port from 1 to 65534, ADDRESS:PORT or ADDRESS";
            return false;
        }
        port = cDefaultPort;
        return fReadMachineAddress(text, address, fault);
    }
    if (!fReadPort(text.substr(colon + 1), port))
    {
        fault = "it takes ADDRESS:PORT, the port 1 to 65534";
        return false;
    }
    return fReadMachineAddress(text.substr(0, colon), address, fault);
}

std::string tLoopbackSession::fJoinerBindAddress(const std::string& hostAddress)
{
    if (hostAddress.empty())
    {
        // The search finds the game hosted on the loopback's first address.
        return "127.0.0.2";
    }
    if (hostAddress == cEveryMachine)
    {
        // The search goes out from the machine's address on its network.
        return Platform::fLocalNetworkAddress();
    }
    Ekr::u32 ip = 0;
    if (!tOZMNetwork::fReadIPv4(hostAddress, ip) || (ip >> 24) != 127)
    {
        return std::string();
    }
    return ip == 0x7F000002u ? "127.0.0.3" : "127.0.0.2";
}

void tLoopbackSession::fPrepare(tGameApp& app)
{
    app.fSetScriptLevelLoadsHeld(true);
}

bool tLoopbackSession::fStartFrontEndSearch(tGameApp& app)
{
    tOZMNetwork* const network = app.fNetwork().fGetRawPtr();
    // A new search from the list, or after a search or a join that failed, once the network
    // has started and left its sessions.
    const bool again =
        mFromFrontEnd && network != nullptr && network->fIsStarted() &&
        (mStep == tStep::cListing ||
         (mStep == tStep::cFailed && network->fState() == static_cast<Ekr::u32>(tOZMNetwork::cStateIdle)));
    if (mStep != tStep::cFrontEnd && !again)
    {
        return false;
    }
    if (const Ekr::s32 port = gFrontEndCoopPort.mValue; !again && port >= 1 && port <= 65534)
    {
        mPort = static_cast<Ekr::u16>(port);
    }
    if (!again)
    {
        const std::string_view searched = gFrontEndCoopSearch.mValue.fView();
        const bool both =
            searched != "Machine" && searched != "Network" && !Platform::fLocalNetworkAddress().empty();
        mAddress = both || searched == "Network" ? cEveryMachine : "";
        mThisMachineToo = both;
    }
    // (A search after a hosting that failed searches again.)
    mHost = false;
    mHostedAt.clear();
    if (network != nullptr)
    {
        network->fKnowSessionByAddress(false);
        network->fAnswerLanSearches(false);
    }
    // The match is the one the host starts: "Play" no longer starts a level here.
    app.fSetScriptLevelLoadsHeld(true);
    std::fprintf(stderr, "The front end searches %s for a co-op game on port %u\n",
                 mThisMachineToo    ? "this machine and the local network"
                 : mAddress.empty() ? "this machine"
                                    : "the local network",
                 static_cast<unsigned>(mPort));
    mPicked = false;
    mFoundSessions = 0;
    if (!again)
    {
        fNextStep(tStep::cStart);
        return true;
    }
    network->fLeaveSessions();
    mSearchStart = std::chrono::steady_clock::now();
    mJoinFailures = network->fNotices().mJoinFailed;
    mJoinsRefused = network->fNotices().mJoinsRefused;
    fCreateParty(app, *network);
    return mStep != tStep::cFailed;
}

bool tLoopbackSession::fStartFrontEndHost(tGameApp& app)
{
    tOZMNetwork* const network = app.fNetwork().fGetRawPtr();
    const bool ready =
        mFromFrontEnd && network != nullptr && network->fIsStarted() &&
        (mStep == tStep::cListing ||
         (mStep == tStep::cFailed && network->fState() == static_cast<Ekr::u32>(tOZMNetwork::cStateIdle)));
    const std::string here = ready ? network->fLocalAddressText() : std::string();
    if (here.empty())
    {
        return false;
    }
    // The search's sessions are left; the game is hosted from a party of its own.
    network->fLeaveSessions();
    if (tSteamLobbyController* const lobbies = network->fSessionController())
    {
        lobbies->fForgetFoundSessions();
    }
    mHost = true;
    mHostedAt = here;
    mPicked = false;
    // On the game's port the game is known by its address, as `--host`'s is: a machine told the
    // address joins it without a search. Its session answers the searches.
    network->fKnowSessionByAddress(mOnGamePort);
    network->fAnswerLanSearches(true);
    // The match is the one this game starts once a player has joined: "Play" starts none.
    app.fSetScriptLevelLoadsHeld(true);
    std::fprintf(stderr, "The front end hosts a co-op game at %s\n", here.c_str());
    fCreateParty(app, *network);
    return mStep != tStep::cFailed;
}

std::chrono::seconds tLoopbackSession::fJoinerLimit() noexcept
{
    return std::chrono::seconds(std::max<Ekr::s32>(gCoopJoinerWait.mValue, 1));
}

void tLoopbackSession::fNextStep(tStep step)
{
    mStep = step;
    mStepStart = std::chrono::steady_clock::now();
}

void tLoopbackSession::fNoteStall(const tLevelLogic* level)
{
    const auto now = std::chrono::steady_clock::now();
    if (mLastMatchFrame != std::chrono::steady_clock::time_point() && now - mLastMatchFrame > mLongestStall)
    {
        mLongestStall = now - mLastMatchFrame;
        mStallEndedAt = level != nullptr ? level->fLevelTime() : -1.0f;
        mStallEndedWhen = now;
    }
    mLastMatchFrame = now;
}

std::string tLoopbackSession::fDroppedOr(const std::string& left) const
{
    // A machine that stood still about as long as the library waits for a silent peer (the
    // host's wait began at this machine's last send, a little before its stand-still) was taken
    // for gone by its host, which then played on without it: the host did not leave, it dropped
    // this machine.
    // The host is found gone within the library's time-out after this machine runs again: a
    // stall long before is no reason for a later loss.
    const auto limit = std::chrono::milliseconds(std::max(gNetworkKeepAliveTimeoutInMs.fValue(), 0));
    if (mHost || gNetworkKeepAliveTimeoutInMs.fValue() <= 0 || mLongestStall * 5 <= limit * 4 ||
        std::chrono::steady_clock::now() - mStallEndedWhen > 2 * limit + std::chrono::seconds(1))
    {
        return left;
    }
    char line[224];
    std::snprintf(line, sizeof(line),
                  "the host dropped this machine from the match: this machine stood still for %.1f s until %.1f "
                  "s of its match time; the host takes a machine it has not heard for %d ms for gone",
                  std::chrono::duration<double>(mLongestStall).count(), static_cast<double>(mStallEndedAt),
                  static_cast<int>(gNetworkKeepAliveTimeoutInMs.fValue()));
    return line;
}

bool tLoopbackSession::fOverdue(std::chrono::seconds limit) const
{
    return std::chrono::steady_clock::now() - mStepStart > limit;
}

void tLoopbackSession::fFail(tGameApp& app, const std::string& why)
{
    std::fprintf(stderr, "gavrolt: %s\n", why.c_str());
    std::fflush(stderr);
    const bool joined = mStep >= tStep::cJoined;
    mStep = tStep::cFailed;
    if (mFromFrontEnd && !joined)
    {
        // A search or a join from the front end that failed leaves the person in the front end,
        // whose list is empty now: the person may search again.
        if (tOZMNetwork* const network = app.fNetwork().fGetRawPtr())
        {
            network->fLeaveSessions();
            if (tSteamLobbyController* const lobbies = network->fSessionController())
            {
                lobbies->fForgetFoundSessions();
            }
            network->fQueueAppNotification(cNoteSearchUpdate);
        }
        app.fSetScriptLevelLoadsHeld(false);
        return;
    }
    app.fExitGame(cFailureStatus);
}

void tLoopbackSession::fCreateParty(tGameApp& app, tOZMNetwork& network)
{
    if (!network.fCreateSession())
    {
        fFail(app, "the network session could not be made");
        return;
    }
    fNextStep(tStep::cParty);
}

const tLobbySlot* tLoopbackSession::fOtherSlot(tOZMNetwork& network) const
{
    for (const tLobbySlot& slot : network.fGameLobby().mSlots)
    {
        if (slot.fIsOccupied() && slot.mMachineId != -1 && slot.mPlatformUserId != mPlatformId)
        {
            return &slot;
        }
    }
    return nullptr;
}

Ekr::s32 tLoopbackSession::fOtherMachine(tOZMNetwork& network) const
{
    const tLobbySlot* const slot = fOtherSlot(network);
    return slot != nullptr ? slot->mMachineId : -1;
}

bool tLoopbackSession::fWaitsForVoice() noexcept
{
    return gNetworkVoiceDevices.mValue.fView() == "Test";
}

void tLoopbackSession::fFollowVoice(tOZMNetwork& network)
{
    // The lobby screens' own value: the slot asks the voice chat for its chatter.
    const tLobbySlot* const other = fOtherSlot(network);
    const Ekr::s32 state = other != nullptr ? other->fVoiceChatState() : 0;
    if (state != mOtherVoiceState)
    {
        mOtherVoiceState = state;
        std::fprintf(stderr, "Co-op %s: the %s's voice state %d\n", fSide(mHost), fSide(!mHost),
                     static_cast<int>(state));
        if (state == 2 && !mOtherVoiceHeard)
        {
            mOtherVoiceHeard = true;
            std::fprintf(stderr, "Co-op %s: the %s is heard\n", fSide(mHost), fSide(!mHost));
        }
    }
    // Only a joiner holds its seats until it hears its host. A front end that searched (as a
    // joiner) and then hosts lets its seats go: else its own seat would never be ready.
    network.fHoldSeatsReady(!mHost && fWaitsForVoice() && !mOtherVoiceHeard);
}

bool tLoopbackSession::fHostLeftTheLobby(tOZMNetwork& network)
{
    if (mHost)
    {
        return false;
    }
    const bool seated = fOtherMachine(network) != -1;
    mHostSeated = mHostSeated || seated;
    return mHostSeated && !seated;
}

std::vector<const tSessionPlayer*> tLoopbackSession::fSeatsByNumber(const tGameApp& app)
{
    std::vector<const tSessionPlayer*> seats;
    if (const tOZMNetwork* const network = app.fNetwork().fGetRawPtr())
    {
        for (const tSessionPlayerPtr& record : network->fSlotPlayers())
        {
            seats.push_back(record.fGetRawPtr());
        }
    }
    std::stable_sort(seats.begin(), seats.end(),
                     [](const tSessionPlayer* a, const tSessionPlayer* b)
                     { return a->mPlayerId < b->mPlayerId; });
    return seats;
}

std::string tLoopbackSession::fSeatKillsLine(bool host)
{
    const std::pair<const char*, Ekr::tStringPtr> figures[] = {
        {"kills", SessionStatIds::fKills()},
        {"wave bonuses", SessionStatIds::fWaveBonus()},
        {"infantry gassed", SessionStatIds::fInfantryGassed()},
        {"infantry set on fire", SessionStatIds::fInfantrySetOnFire()},
        {"hits taken", SessionStatIds::fHitsTaken()},
        {"turrets crushed", SessionStatIds::fTurretsCrushedWithHeroVehicle()},
        {"vehicles lost", SessionStatIds::fVehiclesLost()},
        {"metres walked", SessionStatIds::fDistanceTraveledHero()},
        {"metres driven", SessionStatIds::fDistanceTraveledVehicle()}};
    const std::vector<const tSessionPlayer*> seats = fSeatsByNumber(*tGameApp::fInstance());
    std::string lines;
    for (const auto& [name, stat] : figures)
    {
        lines += std::string(lines.empty() ? "" : "\n") + "Co-op " + fSide(host) + ": each seat's " + name;
        for (const tSessionPlayer* seat : seats)
        {
            lines += seat->mPlayer
                         ? " " + std::to_string(static_cast<long>(seat->mPlayer->fStats().fStat(stat)))
                         : std::string(" -");
        }
    }
    return lines;
}

std::string tLoopbackSession::fCoopLine(bool host, tLevelLogic& level)
{
    tGameApp& app = *tGameApp::fInstance();
    const tPlayer* const player = tHeadlessMatch::fResultPlayer(app);
    const Ekr::s32 team = player != nullptr ? player->fTeam() : 0;
    Ekr::tEntity* const boxEntity = level.fGoalBoxOfTeam(team);
    const tLevelUnit* const box = tLevelUnit::fFromEntity(boxEntity);
    const bool fell = boxEntity != nullptr && level.fPresentation().mFinalUnit.fGetEntity() == boxEntity;
    char part[160];
    std::snprintf(part, sizeof(part), "Co-op %s: units spawned %d killed %d goalbox %.0f", fSide(host),
                  static_cast<int>(level.fPresentation().mUnitsSpawned),
                  static_cast<int>(level.fPresentation().mUnitsKilled),
                  static_cast<double>(box != nullptr && !fell ? box->fHitPoints() : 0.0f));
    std::string line = part;

    // Each seat's money as this process sees it, by the seats' player numbers, which every
    // machine gives alike; "-" for a seat without a player here.
    line += " money";
    for (const tSessionPlayer* seat : fSeatsByNumber(app))
    {
        line += seat->mPlayer ? " " + std::to_string(seat->mPlayer->fMoney()) : std::string(" -");
    }

    // The waves each of the level's wave lists went past, of its waves.
    line += " waves";
    for (Ekr::u32 i = 0; i < level.fWaveListCount(); ++i)
    {
        const tWaveList* const list = level.fWaveList(static_cast<Ekr::s32>(i));
        line += (i == 0 ? " " : ",") + std::to_string(list->fTotalWaveIndex()) + "/" +
                std::to_string(list->fWaveCount());
    }

    // The standing turrets' hit points by their network ids, which every machine gives alike.
    std::vector<std::pair<Ekr::s32, Ekr::f32>> turrets;
    tNetObjectRegistry& registry = tNetObjectRegistry::fInstance();
    for (Ekr::u32 i = 0; i < registry.fCount(); ++i)
    {
        if (const tTurretLogic* const turret = Ekr::fLogicCast<tTurretLogic>(registry.fEntry(i));
            turret != nullptr && turret->fNetId() != tNetObjectRegistry::cNoId)
        {
            turrets.emplace_back(turret->fNetId(), turret->fHitPoints());
        }
    }
    std::sort(turrets.begin(), turrets.end());
    line += " turrets";
    for (std::size_t i = 0; i < turrets.size(); ++i)
    {
        std::snprintf(part, sizeof(part), "%s%d:%.0f", i == 0 ? " " : ",", static_cast<int>(turrets[i].first),
                      static_cast<double>(turrets[i].second));
        line += part;
    }
    return line;
}

void tLoopbackSession::fOnFrame(tGameApp& app)
{
    tOZMNetwork* const network = app.fNetwork().fGetRawPtr();
    if (network == nullptr || mStep == tStep::cFrontEnd || mStep == tStep::cFailed || mStep == tStep::cEnded)
    {
        return;
    }
    if (mStep >= tStep::cHosting && mStep <= tStep::cSettling)
    {
        fFollowVoice(*network);
    }
    switch (mStep)
    {
        case tStep::cStart:
        {
            // Apart from the host's address, the joiner's LAN module does not take the searches.
            // With 127.0.0.1 on either side the LAN module runs in its loopback mode: only then
            // do the library's sockets take datagrams from that address.
            const std::string bind = mHost ? mAddress : fJoinerBindAddress(mAddress);
            if (bind.empty() && mAddress == cEveryMachine)
            {
                fFail(app, "this machine has no local network to search (no interface that broadcasts)");
                break;
            }
            network->fUseLocalNetwork(bind, mPort, static_cast<Ekr::u16>(mPort + 1),
                                      mAddress == cHostAddress || mAddress.empty());
            // The front end lists what the search finds (on this machine's loopback too where it
            // searches the local network); the person picks.
            network->fListSearchResults(mFromFrontEnd);
            network->fSearchThisMachineToo(mThisMachineToo);
            // A joiner's socket, and the front end's, takes the game's port where it is free: a game
            // the front end hosts is then found where a player expects it, at the co-op port of its
            // address, also by `--join ADDRESS:PORT` (the library's peer key is the address's).
            // Where another game of this machine has that port (hosts there, or joins from there),
            // the socket takes any free port, so that it may still join a game hosted on this
            // machine's network address and port; a game hosted from there is found by LAN
            // discovery only.
            mOnGamePort = mHost || tOZMNetwork::fPortIsFree(bind, mPort);
            if (!mOnGamePort)
            {
                std::fprintf(stderr,
                             "Port %u of %s is taken (another game of this machine has it): %s takes "
                             "another port\n",
                             static_cast<unsigned>(mPort), bind.empty() ? "this machine" : bind.c_str(),
                             mFromFrontEnd ? "the front end's game (LAN discovery finds a game it hosts)"
                                           : "this joiner");
            }
            network->fUseAnyLocalPort(!mOnGamePort);
            network->fKnowPeerByAddress(mFromFrontEnd && mOnGamePort);
            // A joiner's party, made only to search from, is no game another search should list.
            network->fAnswerLanSearches(mHost);
            if (mHost)
            {
                network->fKnowSessionByAddress(true);
            }
            else if (!fSearches())
            {
                network->fSetJoinAddress(mAddress, mPort);
            }
            // A session is made with a Steam lobby first, which the Steam stand-in keeps in a folder:
            // one of this process's own unless one is named, so that only the LAN module's search
            // finds the host.
            if (Platform::Steam::fLobbyFolder().empty())
            {
                // Named by the process id: what a process of the same id left is gone first.
                std::error_code error;
                const std::filesystem::path made =
                    std::filesystem::temp_directory_path(error) /
                    ("gavrolt-lobbies-" + std::to_string(Platform::fCurrentProcessId()));
                std::filesystem::remove_all(made, error);
                if (std::filesystem::create_directory(made, error))
                {
                    mLobbyFolder = made.string();
                    Platform::Steam::fUseLobbyFolder(mLobbyFolder);
                }
            }
            fNextStep(tStep::cSignIn);
            network->fInitialize(0);
            break;
        }
        case tStep::cSignIn:
            if (network->fState() != static_cast<Ekr::u32>(tOZMNetwork::cStateIdle))
            {
                if (fOverdue(cStartLimit))
                {
                    const std::string bind = mHost ? mAddress : fJoinerBindAddress(mAddress);
                    fFail(app, "the network did not start on " +
                                   (bind.empty() ? std::string("port") : bind + ":") + std::to_string(mPort));
                }
                break;
            }
            {
                // This process's players in the lobby: in the window the person of the front end,
                // whose player then plays this machine's first seat; headless a user of the
                // session's own, a platform id no other process of the machine has, or the user
                // of the first local player where one joined (a run with the development guests).
                // A second local player (a second person at this machine) plays a seat of his
                // own as the first one's guest.
                const tPlayer* const person = mFromFrontEnd ? app.fFrontEndPlayer() : nullptr;
                Ekr::tUser* const user = person != nullptr ? person->fUserPtr() : nullptr;
                const std::vector<tPlayer*> locals = fLocalPlayers(app);
                if (user != nullptr && user->fSteamId() != 0)
                {
                    mUser = Ekr::tRefCounterPtr<Ekr::tUser>(user);
                    mPlatformId = user->fSteamId();
                }
                else
                {
                    mUser = !locals.empty() ? Ekr::tRefCounterPtr<Ekr::tUser>(locals[0]->fUserPtr())
                                            : Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false));
                    mPlatformId = (static_cast<Ekr::u64>(mHost ? 1 : 2) << 32) |
                                  static_cast<Ekr::u64>(Platform::fCurrentProcessId());
                }
                static const std::u16string cNames[] = {u"client", u"host"};
                tOZMNetwork::tLocalPlayer player;
                player.mUser = mUser.fGetRawPtr();
                player.mPlatformId = mPlatformId;
                player.mName = cNames[mHost ? 1 : 0];
                player.mHeroConfig = tHeroConfigInfoPtr(new tHeroConfigInfo);
                network->fOnLocalUserAdded(player);
                fAddLocalGuest(app, *network);
            }
            mSearchStart = std::chrono::steady_clock::now();
            fCreateParty(app, *network);
            break;
        case tStep::cParty:
            if (network->fState() != static_cast<Ekr::u32>(tOZMNetwork::cStatePartyLobby))
            {
                if (fOverdue(cStartLimit))
                {
                    fFail(app, "the network session was not made (network state " +
                                   std::to_string(network->fState()) + ")");
                }
                break;
            }
            // A second person who joined meanwhile comes along into the game.
            fAddLocalGuest(app, *network);
            if (mHost && network->fLocalUser(1) != nullptr)
            {
                // Both of a co-op game's seats are this machine's: nobody could join it.
                fFail(app, "this machine's 2 players take both seats of a co-op game: none is left for a "
                           "player to join");
                break;
            }
            if (mHost)
            {
                // The game plays the level the front end chose (or the command line named); a
                // versus level has no co-op game.
                Ekr::s32 mapType = tLevelTables::cDebugMapType;
                Ekr::s32 row = 0;
                if (!app.fCoopLevel(mapType, row))
                {
                    // (The game ends: the command line named no level of the table.)
                    mStep = tStep::cFailed;
                    break;
                }
                tLevelLoadInfo chosen;
                app.fGetLevelLoadInfo(chosen, mapType, row);
                const std::string name(app.fLevelNameInTable(mapType, row).fView());
                if (chosen.mGameMode.fIsVersus())
                {
                    fFail(app, "the level " + name + " is a versus level, which has no co-op game");
                    break;
                }
                tLobbyInfo record = network->fPartyLobby();
                tLevelData& level = record.mLevelData;
                level.mModeFlags = tLevelData::cModeCoop | tLevelData::cModeOnline;
                level.mLevelTableIndex = mapType;
                level.mLevelRow = row;
                if (!network->fTurnPartyIntoGameLobby(record))
                {
                    fFail(app, "the game lobby could not be made");
                    break;
                }
                const std::string at =
                    !mHostedAt.empty() ? mHostedAt : mAddress + ":" + std::to_string(mPort);
                std::fprintf(stderr, "Hosting a co-op game on %s; waiting for a player to join\n",
                             at.c_str());
                std::fprintf(stderr, "The co-op game plays the level %s\n", name.c_str());
                fNextStep(tStep::cHosting);
            }
            else
            {
                if (!network->fScanSessions())
                {
                    fFail(app, "the search for a game could not start");
                    break;
                }
                fNextStep(tStep::cSearching);
            }
            break;
        case tStep::cHosting:
        {
            // A seat is ready once its machine has the lobby (each machine marks its own seats and
            // the joiner tells the host): the match starts only when the joiner is in the lobby,
            // so that it is in the match the host starts.
            const auto& slots = network->fGameLobby().mSlots;
            const bool allReady =
                std::all_of(std::begin(slots), std::end(slots),
                            [](const tLobbySlot& slot) { return !slot.fIsOccupied() || slot.mReady != 0; });
            const bool joined = fOtherMachine(*network) != -1;
            if (network->fState() != static_cast<Ekr::u32>(tOZMNetwork::cStateGameLobby) || !joined ||
                !allReady ||
                (fWaitsForVoice() &&
                 (!mOtherVoiceHeard || !mVoice.fReadyToStart(*network, tLoopbackVoice::tClock::now()))))
            {
                if (const std::chrono::seconds limit = fJoinerLimit(); fOverdue(limit))
                {
                    fFail(app, joined && allReady
                                   ? "the client was not heard within " + std::to_string(limit.count()) + " s"
                                   : "nobody joined within " + std::to_string(limit.count()) + " s");
                }
                break;
            }
            if (!network->fStartMatchIfReady())
            {
                fFail(app, "the match did not start");
                break;
            }
            std::fprintf(stderr, "A player joined; the match starts\n");
            fNextStep(tStep::cInMatch);
            break;
        }
        case tStep::cSearching:
        {
            const Ekr::u32 state = network->fState();
            const bool inLobby = state == static_cast<Ekr::u32>(tOZMNetwork::cStateGameLobby);
            // A slow frame can see the lobby only once its match has started.
            const bool inGame = state == static_cast<Ekr::u32>(tOZMNetwork::cStateInGame);
            // What the search has found, as the front end's session list shows it.
            if (const Ekr::u32 found = network->fFoundSessionCount(); found > mFoundSessions)
            {
                std::fprintf(stderr, "LAN discovery found %u co-op game%s\n", static_cast<unsigned>(found),
                             found == 1 ? "" : "s");
            }
            mFoundSessions = network->fFoundSessionCount();
            if (mFromFrontEnd && !mPicked && !inLobby && !inGame)
            {
                fListForThePerson(app, *network);
            }
            else if ((inLobby || inGame) && !network->fHostsGameLobby() && fOtherMachine(*network) != -1)
            {
                if (fSearches())
                {
                    std::fprintf(stderr, "Joined the co-op game LAN discovery found at %s\n",
                                 network->fJoinedHostText().c_str());
                }
                else
                {
                    std::fprintf(stderr, "Joined the co-op game at %s:%u\n", mAddress.c_str(),
                                 static_cast<unsigned>(mPort));
                }
                fNextStep(tStep::cJoined);
                mJoinedAt = mStepStart;
            }
            else if (network->fNotices().mJoinsRefused != mJoinsRefused)
            {
                // The host answered and would not take this machine in: a co-op game holds two
                // players, so a machine of two people finds no room where the host plays.
                const Ekr::u32 players = network->fLocalUser(1) != nullptr ? 2 : 1;
                const std::string reason = network->fLastJoinRefusal();
                fFail(app, "the co-op game at " +
                               (fSearches() ? network->fJoinedHostText()
                                            : mAddress + ":" + std::to_string(mPort)) +
                               " refused this machine's " + std::to_string(players) + " player" +
                               (players == 1 ? "" : "s") + " (" + (reason.empty() ? "no reason" : reason) +
                               (reason == "LobbyIsFull" ? ": a co-op game holds 2 players" : "") + ")");
            }
            else if (mFromFrontEnd &&
                     (std::chrono::steady_clock::now() - mSearchStart > cSearchLimit ||
                      state < static_cast<Ekr::u32>(tOZMNetwork::cStateSearching) ||
                      network->fNotices().mJoinFailed != mJoinFailures || network->fHostsGameLobby()))
            {
                // The person's pick did not answer (or its session went away meanwhile).
                fFail(app, "the co-op game at " + network->fJoinedHostText() + " could not be joined");
            }
            else if (std::chrono::steady_clock::now() - mSearchStart > cSearchLimit)
            {
                fFail(app, fSearches()
                               ? "LAN discovery found no game hosted on port " + std::to_string(mPort) +
                                     (mAddress.empty() ? "" : " of the local network")
                               : "nobody hosts a game at " + mAddress + ":" + std::to_string(mPort));
            }
            else if ((inLobby && network->fHostsGameLobby()) ||
                     state == static_cast<Ekr::u32>(tOZMNetwork::cStateIdle) ||
                     (state == static_cast<Ekr::u32>(tOZMNetwork::cStateSearching) &&
                      network->fNotices().mJoinFailed != mJoinFailures))
            {
                // (A join that failed: the host did not answer yet.)
                mJoinFailures = network->fNotices().mJoinFailed;
                // The search found nothing (the host may still be starting) and the manager made a
                // game lobby of its own: it is left for a new search.
                network->fLeaveSessions();
                fCreateParty(app, *network);
            }
            break;
        }
        case tStep::cListing:
            // The person picked a session of the list (its join asked, the manager joins it).
            if (network->fState() == static_cast<Ekr::u32>(tOZMNetwork::cStateJoiningGameLobby))
            {
                app.fSetScriptLevelLoadsHeld(true);
                std::fprintf(stderr, "The front end joins the co-op game at %s\n",
                             network->fJoinedHostText().c_str());
                mPicked = true;
                mSearchStart = std::chrono::steady_clock::now();
                mJoinFailures = network->fNotices().mJoinFailed;
                mJoinsRefused = network->fNotices().mJoinsRefused;
                fNextStep(tStep::cSearching);
            }
            break;
        case tStep::cJoined:
            if (fHostLeftTheLobby(*network))
            {
                fFail(app, "the host left before the match");
            }
            else if (network->fState() == static_cast<Ekr::u32>(tOZMNetwork::cStateInGame))
            {
                fNextStep(tStep::cInMatch);
            }
            else if (network->fState() < static_cast<Ekr::u32>(tOZMNetwork::cStateGameLobby))
            {
                fFail(app, "the host left before the match");
            }
            else if (std::chrono::steady_clock::now() - mJoinedAt > cMatchRunLimit)
            {
                fFail(app, "the host left the match before its end (it did not run here within " +
                               std::to_string(cMatchRunLimit.count()) + " s of joining)");
            }
            break;
        case tStep::cInMatch:
        {
            tLevelLogic* const level = app.fCurrentLevel().fGetRawPtr();
            // The host's end has reached this machine (its copy may still be catching up with it):
            // the match is decided. The host sends nothing after its end and leaves once it has
            // held it a while, which ends the copy's wait.
            const bool open = level == nullptr || (level->mMatchEnded == 0 && !level->fFollowingEndHeld());
            const bool hostGone =
                !mHost && (network->fState() < static_cast<Ekr::u32>(tOZMNetwork::cStateGameLobby) ||
                           fHostLeftTheLobby(*network));
            // Only the frames of the running match count: a level's load is no stall.
            if (mPlaying)
            {
                fNoteStall(level);
            }
            else
            {
                mLastMatchFrame = std::chrono::steady_clock::now();
            }
            if (hostGone && !open && level->mMatchEnded == 0)
            {
                level->fEndWithHeldFollowNow();
            }
            // The host's machine left the game session before its match's end reached this one:
            // the manager has left the match (and told the session object, whose message box says
            // so); nothing decides this match any more.
            if (hostGone && open)
            {
                fFail(app, fDroppedOr("the host left the match before its end"));
                break;
            }
            const auto now = std::chrono::steady_clock::now();
            if (!mHost && !mPlaying && now - mJoinedAt > cMatchRunLimit)
            {
                fFail(app, "the host left the match before its end (it did not run here within " +
                               std::to_string(cMatchRunLimit.count()) + " s of joining)");
                break;
            }
            const Ekr::u32 heard = network->fReceivedCount(cMsgCommandStream);
            if (!mPlaying)
            {
                mHostSilence.fRestart(now, heard);
            }
            else if (mHostSilence.fOnFrame(now, heard) > cHostSilenceLimit && !mHost && open)
            {
                std::fprintf(stderr,
                             "Co-op client: network state %u, %u replicated-state packets came outside "
                             "the game\n",
                             static_cast<unsigned>(network->fState()),
                             static_cast<unsigned>(network->fDroppedOutsideGame()));
                fFail(app, fDroppedOr("the host left the match before its end (nothing heard from it for " +
                                      std::to_string(cHostSilenceLimit.count()) + " s)"));
                break;
            }
            if (level == nullptr || level->fGameMode().fIsFrontEnd() || !app.fLevelActive())
            {
                break;
            }
            // The match runs once the network says so: set up on this machine by the host's
            // message, or by the host once every machine's level is there.
            if (!mPlaying && !network->fIsMatchActive())
            {
                break;
            }
            if (!mPlaying)
            {
                mPlaying = true;
                mPlayingSince = now;
                mClientSeen = fOtherMachine(*network) != -1;
                std::fprintf(stderr, "Co-op %s: the match runs\n", fSide(mHost));
            }
            fSayNewHeroes(*network);
            if (mHost && level->mMatchEnded == 0)
            {
                fWatchTheClient(*network, *level, now);
            }
            if (tNetLevelRoot* const root = level->fNetLevelRoot();
                mHost && level->mMatchEnded == 0 && root != nullptr &&
                (now - mClockSentAt > cClockAgainPause || app.fFixedStep() > 0.0f))
            {
                // The client hears the host while the host lives, however slowly its level runs;
                // in fast frames the clock goes with every send, so that the client's report of
                // it tells the host how far its state has reached the client.
                mClockSentAt = now;
                root->fSendClockAgain();
            }
            if (level->mMatchEnded == 0 && app.fFixedStep() > 0.0f)
            {
                // What comes while this side waits comes at the frame's end, as a recording notes.
                tGameAppSession& recorder = app.fSessionData().mSession;
                recorder.fSetInPacingWait(true);
                fKeepStepWithTheOther(*network, *level, app.fFixedStep(), recorder);
                recorder.fSetInPacingWait(false);
            }
            if (level->mMatchEnded != 0)
            {
                // The host's end goes out with the network's next frames; the client ends with it,
                // and leaves once the host has confirmed what it sent before (a turret its player
                // bought as the end was on its way, held back by a lost datagram). The host sums
                // its match up once the client has left: what the client did before its end has
                // then reached the host, which applied or refused it, and both lines are of the
                // same match.
                mEndLine = fCoopLine(mHost, *level);
                mEndKillsLine = fSeatKillsLine(mHost);
                if (mHost)
                {
                    network->fTakeRecordsAfterTheEnd(true);
                    // What the client sent last may come in the frame its leave comes: the
                    // line is taken once that is carried out, before the client's seat goes.
                    network->fOnMachineLeaving(
                        [this](Ekr::s32)
                        {
                            tGameApp* const app = tGameApp::fInstance();
                            tLevelLogic* const level =
                                app != nullptr ? app->fCurrentLevel().fGetRawPtr() : nullptr;
                            if (!mSaidTheEnd && level != nullptr)
                            {
                                mEndLine = fCoopLine(true, *level);
                                mEndKillsLine = fSeatKillsLine(true);
                            }
                        });
                    fNextStep(tStep::cHolding);
                }
                else
                {
                    fSayTheEnd(*network);
                    mEndSendTicks = network->fSendTicks();
                    fNextStep(tStep::cSettling);
                }
            }
            break;
        }
        case tStep::cHolding:
        {
            // A client that reported the clock the end went with has the end, and leaves by
            // itself; a slow one is waited for longer.
            const Ekr::s32 other = fOtherMachine(*network);
            tLevelLogic* const level = app.fCurrentLevel().fGetRawPtr();
            const tNetLevelRoot* const root = level != nullptr ? level->fNetLevelRoot() : nullptr;
            const bool endThere = other != -1 && root != nullptr && root->fEndSentAt() >= 0.0f &&
                                  root->fReachedBy(other) >= root->fEndSentAt();
            // What the client did before its end and the host takes while it holds its end is
            // carried out (the network's in-game ticks, which would, ended with the match).
            network->fCarryOutReceived();
            // The line is the match as it stood with the client still there (a client gone is
            // no seat of it any more), taken until the client has left.
            if (!mSaidTheEnd && level != nullptr && other != -1)
            {
                mEndLine = fCoopLine(mHost, *level);
                mEndKillsLine = fSeatKillsLine(mHost);
            }
            if (other == -1 || fOverdue(endThere ? cEndHoldLimit : cEndUnheardHoldLimit))
            {
                if (!mSaidTheEnd)
                {
                    fSayTheEnd(*network);
                }
                std::fprintf(stderr, "Co-op host: %s\n",
                             other == -1 ? "the client has left"
                             : endThere
                                 ? "the client is still in the game"
                                 : "the client is still in the game; the match's end did not reach it");
                network->fTakeRecordsAfterTheEnd(false);
                network->fOnMachineLeaving({});
                mStep = tStep::cEnded;
            }
            break;
        }
        case tStep::cSettling:
        {
            const bool hostGone = network->fState() < static_cast<Ekr::u32>(tOZMNetwork::cStateGameLobby) ||
                                  fHostLeftTheLobby(*network);
            if (!mEndSendsMarked && (network->fSendTicks() != mEndSendTicks || fOverdue(cEndSendWait)))
            {
                mEndSendSerial = network->fNextSendSerial();
                mEndSendsMarked = true;
            }
            const bool unconfirmed = !mEndSendsMarked || network->fSendsUnconfirmedBefore(mEndSendSerial);
            if (!unconfirmed || hostGone || fOverdue(cClientSettleLimit))
            {
                std::fprintf(stderr, "Co-op client: %s\n",
                             !unconfirmed ? "the host has confirmed what this machine sent before its end"
                             : hostGone   ? "the host has gone; what this machine sent before its end is not "
                                            "all confirmed"
                                        : "what this machine sent before its end is not all confirmed by the "
                                          "host (the settling's limit)");
                mStep = tStep::cEnded;
            }
            break;
        }
        default:
            break;
    }
    fPauseWhileWaiting(app);
}

void tHostSilence::fRestart(tClock::time_point now, Ekr::u32 heard) noexcept
{
    mStarted = true;
    mHeard = heard;
    mLastFrame = now;
    mSilence = tClock::duration(0);
}

tHostSilence::tClock::duration tHostSilence::fOnFrame(tClock::time_point now, Ekr::u32 heard) noexcept
{
    if (!mStarted || heard != mHeard)
    {
        fRestart(now, heard);
        return mSilence;
    }
    mSilence += std::min<tClock::duration>(now - mLastFrame, cListeningGap);
    mLastFrame = now;
    return mSilence;
}

void tLoopbackSession::fListForThePerson(tGameApp& app, tOZMNetwork& network)
{
    if (network.fState() < static_cast<Ekr::u32>(tOZMNetwork::cStatePartyLobby))
    {
        fFail(app, "the search for a game ended (network state " + std::to_string(network.fState()) + ")");
        return;
    }
    if (!network.fSearchListed())
    {
        return;
    }
    // The list is complete: the front end shows it (the manager told it) and "Play" plays again
    // while the person chooses.
    const Ekr::u32 found = network.fFoundSessionCount();
    if (found == 0)
    {
        std::fprintf(stderr, "gavrolt: LAN discovery found no game hosted on port %u\n",
                     static_cast<unsigned>(mPort));
    }
    else
    {
        std::fprintf(stderr, "The front end lists %u co-op game%s:", static_cast<unsigned>(found),
                     found == 1 ? "" : "s");
        for (Ekr::u32 i = 0; i < found; ++i)
        {
            std::fprintf(stderr, " %s", network.fFoundSessionHost(i).c_str());
        }
        std::fprintf(stderr, "\n");
    }
    std::fflush(stderr);
    app.fSetScriptLevelLoadsHeld(false);
    fNextStep(tStep::cListing);
}

void tLoopbackSession::fSayNewHeroes(tOZMNetwork& network)
{
    for (const tSessionPlayerPtr& record : network.fSlotPlayers())
    {
        const tPlayer* const player = record->mPlayer.fGetRawPtr();
        const Ekr::tEntity* const hero = player != nullptr ? player->fHeroUnit() : nullptr;
        const Ekr::s32 seat = player != nullptr ? player->fNetSlotIndex() : -1;
        if (hero == nullptr || seat < 0 || seat >= 32 || (mHeroesSeen & (1u << seat)) != 0)
        {
            continue;
        }
        mHeroesSeen |= 1u << seat;
        const Ekr::Math::tVec3f at = hero->fGetPosition();
        const bool own = player->fActionNode() != nullptr && player->fActionNode()->fIsLocal();
        std::fprintf(stderr, "Co-op %s: the hero of seat %d comes in at %.1f %.1f (%s)\n", fSide(mHost),
                     static_cast<int>(seat), static_cast<double>(at.x), static_cast<double>(at.z),
                     own ? "this machine's" : "the other machine's");
    }
}

void tLoopbackSession::fKeepStepWithTheOther(tOZMNetwork& network, const tLevelLogic& level, Ekr::f32 frame,
                                             tGameAppSession& recorder)
{
    tNetLevelRoot* const root = level.fNetLevelRoot();
    if (root == nullptr || root->fOwnsLevel() != mHost || mKeepStepGaveUp)
    {
        return;
    }
    // How far this side is ahead of the other as it last heard of it, beyond what it may be: the
    // host cFastLeadSeconds; the client, which plays on to the host's clock rather than jumping
    // to it, not a frame. A client that has not taken a clock of its host yet holds at its
    // level's start: the host holds there too until the client reports, and a client playing on
    // meanwhile would be seconds into its match before the host's began (its hero walking before
    // the host's copy of it came in, its clock then set back).
    if (!mHost)
    {
        root->fSetClockSlack(cClientClockSlack);
    }
    const Ekr::f32 step = 0.5f * frame;
    const auto lead = [&]
    {
        if (!mHost)
        {
            return level.fLevelTime() - std::max(root->fTakenClock(), 0.0f) + step;
        }
        const Ekr::s32 other = fOtherMachine(network);
        return level.fLevelTime() - std::min(root->fClockOf(other), root->fReachedBy(other)) -
               cFastLeadSeconds;
    };
    const auto start = std::chrono::steady_clock::now();
    auto clockSent = start;
    while (network.fState() == static_cast<Ekr::u32>(tOZMNetwork::cStateInGame) &&
           fOtherMachine(network) != -1 && level.mMatchEnded == 0 && !level.fFollowingEndHeld() &&
           lead() > 0.0f)
    {
        if (std::chrono::steady_clock::now() - start > cKeepStepLimit)
        {
            mKeepStepGaveUp = true;
            std::fprintf(stderr,
                         mHost ? "Co-op host: the client has not kept up for %d s; the match goes on without "
                                 "waiting\n"
                               : "Co-op client: the host has not kept up for %d s; the match goes on without "
                                 "waiting\n",
                         static_cast<int>(cKeepStepLimit.count()));
            return;
        }
        // The client reports its clock with its sends while its level runs; a host that waits
        // sends nothing by itself, so its clock goes again now and then (which tells the client
        // that the host is still there, and gives a client that missed it the host's clock).
        if (mHost && std::chrono::steady_clock::now() - clockSent > cClockAgainPause)
        {
            clockSent = std::chrono::steady_clock::now();
            root->fSendClockAgain();
        }
        // A wait for the other machine is no stall of this one's: its looks count as frames.
        if (!mHost && mPlaying)
        {
            fNoteStall(&level);
        }
        // The network's own frames go on in the clock's time: what the host sends goes out.
        constexpr std::chrono::milliseconds cPause{1};
        std::this_thread::sleep_for(cPause);
        recorder.fOnPacingWaitTick();
        network.fTick(std::chrono::duration<Ekr::f32>(cPause).count());
    }
}

void tLoopbackSession::fSayTheEnd(tOZMNetwork& network)
{
    mSaidTheEnd = true;
    std::printf("%s\n", mEndLine.c_str());
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", mEndKillsLine.c_str());
    std::fprintf(stderr, "Co-op %s: %u replicated-state packets received\n", fSide(mHost),
                 static_cast<unsigned>(network.fReceivedCount(cMsgCommandStream)));
}

void tLoopbackSession::fWatchTheClient(tOZMNetwork& network, const tLevelLogic& level,
                                       std::chrono::steady_clock::time_point now)
{
    // The session's events tell the host at once: the client's machine gone from the session
    // (it left, or the library heard nothing of it for its peer time-out), or its match not
    // started a while after the host's (its level root has reported no clock of its own).
    const Ekr::s32 other = fOtherMachine(network);
    const tNetLevelRoot* const root = level.fNetLevelRoot();
    if (other == -1 && mClientSeen)
    {
        mClientSeen = false;
        std::fprintf(
            stderr,
            "Co-op host: the client is gone from the match at %.1f s of its time; the match goes on\n",
            static_cast<double>(level.fLevelTime()));
    }
    else if (other != -1 && !mClientSeen)
    {
        mClientSeen = true;
    }
    if (other != -1 && !mSaidNotStarted && root != nullptr && root->fClockOf(other) < 0.0f &&
        now - mPlayingSince > cClientStartLimit)
    {
        mSaidNotStarted = true;
        std::fprintf(
            stderr,
            "Co-op host: the client's match has not started %d s after the host's; the match goes on\n",
            static_cast<int>(cClientStartLimit.count()));
    }
}

void tLoopbackSession::fAddLocalGuest(tGameApp& app, tOZMNetwork& network)
{
    if (network.fLocalUser(0) == nullptr || network.fLocalUser(1) != nullptr)
    {
        return;
    }
    for (tPlayer* const other : fLocalPlayers(app))
    {
        if (other->fUserPtr() == mUser.fGetRawPtr())
        {
            continue;
        }
        // The guest's platform id is apart from every other process's user (the manager's own
        // guest id, the first's plus one, could be the one of the process of the next id).
        static const std::u16string cNames[] = {u"client", u"host"};
        tOZMNetwork::tLocalPlayer guest;
        guest.mUser = other->fUserPtr();
        guest.mPlayerIndex = 1;
        guest.mPlatformId = (static_cast<Ekr::u64>(mHost ? 3 : 4) << 32) |
                            static_cast<Ekr::u64>(Platform::fCurrentProcessId());
        const std::string_view postfix = gNetworkDebugGuestPostFix.mValue.fView();
        guest.mName = cNames[mHost ? 1 : 0] + std::u16string(postfix.begin(), postfix.end());
        guest.mHeroConfig = tHeroConfigInfoPtr(new tHeroConfigInfo);
        network.fOnLocalUserAdded(guest);
        std::fprintf(stderr, "Co-op %s: a second local player asks for a seat of his own\n", fSide(mHost));
        return;
    }
}

std::vector<tPlayer*> tLoopbackSession::fLocalPlayers(tGameApp& app)
{
    std::vector<tPlayer*> locals;
    const Ekr::tGrowableArray<tPlayerPtr>& players = app.fRoster().fPlayers();
    for (Ekr::u32 i = 0; i < players.fCount(); ++i)
    {
        tPlayer* const player = players[i].fGetRawPtr();
        if (player != nullptr && player->fUserPtr() != nullptr && player->fUserPtr()->fIsLocal())
        {
            locals.push_back(player);
        }
    }
    return locals;
}

void tLoopbackSession::fPauseWhileWaiting(tGameApp& app) const
{
    // Fast frames follow each other without a pause, which suits a match but not a wait for the
    // other program (its start, its joining, its level's start, its leaving): frames that only
    // look whether it has come would take the processor it needs to come. Such a frame gives
    // five milliseconds up, which still leaves the wait about two hundred frames a second.
    const bool waiting = mStep == tStep::cSignIn || mStep == tStep::cParty || mStep == tStep::cHosting ||
                         mStep == tStep::cSearching || mStep == tStep::cJoined || mStep == tStep::cHolding ||
                         (mStep == tStep::cInMatch && !mPlaying);
    if (waiting && app.fFixedStep() > 0.0f)
    {
        std::this_thread::sleep_for(cWaitingFramePause);
    }
    // The client's wait for the host to confirm its last sends is a wait in wall time: its
    // frames, which only look for the confirmation, go at the pace of the fixed step, so that
    // the wait adds to the match's time no more than it lasts.
    if (mStep == tStep::cSettling && app.fFixedStep() > 0.0f)
    {
        std::this_thread::sleep_for(std::chrono::duration<float>(app.fFixedStep()));
    }
}
} // namespace Gav
