// nimbral_public_peer: one engine started and driven as a game does it, through the library's
// public interface only: a core with its network thread, the global controller (which creates the
// engine through the public CreateInstance), the registry, session, player, object and observer
// requests through their posting functions, the network emulator through its public events, and the
// answers and notices on a handler of the program's own. It reaches into nothing of the product.
// It prints one line per thing that happens, flushed at once:
//
//   ready <address>:<port> <guid>                once the engine has started (the first line)
//   created <code> <srefid> <local peer> <host peer>   a session this game creates
//   player <code>                                the answer to adding the local player
//   joinrequest <srefid> <request id> <players>   a group asks in (the game admits it)
//   joined <code> <srefid> <local peer> <host peer> [reason=<text>]   a join by the player's request
//   peer connected|gone <srefid> <peer id>
//   migration start|end <srefid> <host peer id>, elected <srefid> <host peer id>
//   discovered <srefid> <guid> <master peer>      a replica the observer found (a replica is made)
//   ocreated <code> <srefid> <object> master|replica <guid>
//   orecord <object> <local peer> <master peer> master|replica <guid>, then oscan <srefid> <count>
//   result <class> <code> | event <class> <srefid> | log <text> | error <text> | bye
//
// Commands, one a line: "create <name> <session id hex>", "player <n>" (a local player of GUID
// B0 <n>), "join <address>:<port> <guid> <session id hex>" (the local players of the home session
// ask that host's session in: the player's join request), "observe <srefid>", "ocreate <srefid>
// <guid hex>" (a master replicated to every session peer whose replicas replace it when its peer
// goes), "oscan <srefid>", "leave <srefid>" and "quit" (also the end of the input). The game's side
// answers by itself: it admits every group and player that asks, accepts its host candidacy,
// acknowledges an election and restarts. Arguments: --address <ip> (required), --guid <byte>
// (default: the address's last number), --log-level <0-4> (default 1), --loss <percent> (the
// emulator drops that share of what the engine sends), --seed <n> (the emulator's random numbers),
// --silence-ms, --death-row-ms, --migration-ms and --rejoin-ms (the engine's time-outs; default the
// engine's).
#include "nimbral/controllers/GlobalController.hpp"
#include "nimbral/core/Core.hpp"
#include "nimbral/log/LogOutput.hpp"
#include "nimbral/protocol/PlayerDescriptor.hpp"
#include "nimbral/protocol/SessionDescriptor.hpp"
#include "nimbral/sonvel/descriptors/DefaultApplicationDescriptor.hpp"
#include "nimbral/sonvel/descriptors/ObjectDescriptor.hpp"
#include "nimbral/sonvel/engine/EngineQueries.hpp"
#include "nimbral/sonvel/engine/EntryFunctions.hpp"
#include "nimbral/sonvel/events/ObjectEvents.hpp"
#include "nimbral/sonvel/events/ObjectObserverEvents.hpp"
#include "nimbral/sonvel/events/RegistryEvents.hpp"
#include "nimbral/sonvel/events/SessionEvents.hpp"
#include "nimbral/testing/PeerProgramLines.hpp"
#include "nimbral/transport/EmulatorEvents.hpp"

#include "vorn/startup/StartUp.hpp"
#include "vorn/system/CoreSystem.hpp"
#include "vorn/system/Random.hpp"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace nimbral;
using namespace nimbral::sonvel;
using Testing::Hex;
using Testing::OneLine;
using Testing::ParseHex;
using Testing::ParsePeer;
using Testing::PrintLine;

const NameId kThing("PublicPeer.Thing");
const NameId kThings("PublicPeer.Things");

// Log lines go to standard error until the "ready" line has been printed; the network thread
// writes them too.
std::atomic<bool> gReady{false};

void PrintLog(const LogRecord& record, void*)
{
    if (gReady.load(std::memory_order_acquire))
        PrintLine("log " + OneLine(record.text.CStr()));
    else
        std::fprintf(stderr, "%s\n", record.text.CStr());
}

const char* ShortName(const Event& event)
{
    const char* name = event.GetType().GetName();
    const char* last = std::strrchr(name, ':');
    return last ? last + 1 : name;
}

// The game: it hears every answer and notice on the main thread and answers what a game answers.
class Game : public Handler
{
public:
    EResult OnEvent(Event& event) noexcept override
    {
        if (IsA<ResultEvent>(event))
            OnResult(static_cast<const ResultEvent&>(event));
        else if (session::outEvent::IsNotification(event))
            OnSessionNotice(event);
        else if (IsA<objectObserver::outEvent::Discovered>(event))
        {
            const auto& found = static_cast<const objectObserver::outEvent::Discovered&>(event);
            PrintLine("discovered " + std::to_string(found.sessionRefId) + " " + GuidText(found.descriptor) +
                      " " + std::to_string(found.masterPeerId));
            object::inEvent::PostCreate(found.sessionRefId, 1, found.descriptor, GetRefId(), GetRefId(), 0);
        }
        else if (IsA<object::outEvent::Scan>(event))
        {
            const auto& scan = static_cast<const object::outEvent::Scan&>(event);
            for (const object::outEvent::Scan::Record& record : scan.records)
                PrintLine("orecord " + std::to_string(record.objectRefId) + " " +
                          std::to_string(record.localPeerId) + " " + std::to_string(record.masterPeerId) +
                          (record.role == 0 ? " master " : " replica ") +
                          Hex(record.guid.GetBytes().Data(), record.guid.GetCount()));
            PrintLine("oscan " + std::to_string(scan.requestWord) + " " +
                      std::to_string(scan.records.Count()));
        }
        else if (IsA<object::outEvent::Event>(event))
        {
            const auto& notice = static_cast<const object::outEvent::Event&>(event);
            PrintLine(std::string("oevent ") + ShortName(event) + " " + std::to_string(notice.objectRefId) +
                      " " + std::to_string(notice.peer));
        }
        return EResult::Ok;
    }

private:
    static std::string GuidText(const ObjectDescriptor& descriptor)
    {
        return Hex(descriptor.GetGuid().GetData(), descriptor.GetGuid().GetCount());
    }

    void OnResult(const ResultEvent& result) noexcept
    {
        const S32 code = result.GetResult().GetCode();
        if (IsA<session::resultEvent::Create>(result) || IsA<session::resultEvent::RequestJoin>(result))
        {
            const auto& answer = static_cast<const session::resultEvent::SessionAnswer&>(result);
            const bool created = IsA<session::resultEvent::Create>(result);
            std::string line = std::string(created ? "created " : "joined ") + std::to_string(code) + " " +
                               std::to_string(answer.sessionRefId) + " " +
                               std::to_string(answer.info.localPeerId) + " " +
                               std::to_string(answer.info.hostPeerId);
            if (!created)
            {
                const Vorn::String& reason =
                    static_cast<const session::resultEvent::RequestJoin&>(result).reason;
                if (!reason.IsEmpty())
                    line += " reason=" + OneLine(reason.CStr());
            }
            PrintLine(line);
            return;
        }
        if (IsA<session::resultEvent::AddPlayer>(result))
        {
            PrintLine("player " + std::to_string(code));
            return;
        }
        if (IsA<object::resultEvent::Create>(result))
        {
            const auto& answer = static_cast<const object::resultEvent::Create&>(result);
            const DataContainer* data = answer.descriptor.Get();
            const auto* descriptor =
                data && IsA<ObjectDescriptor>(*data) ? static_cast<const ObjectDescriptor*>(data) : nullptr;
            PrintLine("ocreated " + std::to_string(code) + " " + std::to_string(answer.sessionRefId) + " " +
                      std::to_string(answer.objectRefId) + (answer.role == 0 ? " master " : " replica ") +
                      (descriptor ? GuidText(*descriptor) : std::string("-")));
            if (code <= 0)
                return;
            if (answer.role == 0)
            {
                // Every session peer holds a replica, and one of them takes the master's place when
                // its peer goes.
                object::inEvent::PostSetReplicationMode(
                    answer.objectRefId, ReplicationMode::EverySessionPeerMode(), -1, GetRefId(), 0);
                MigrationSettings migration;
                migration.SetReplaceGoneMaster(MigrationSettings::Active(), true);
                object::inEvent::PostSetMigrationMode(answer.objectRefId, migration, GetRefId(), 0);
            }
            object::inEvent::PostActivate(answer.objectRefId, GetRefId(), 0);
            return;
        }
        // The answers of the requests the game only sends along are not shown unless they fail.
        if (code < EResult::Ok)
            PrintLine(std::string("result ") + result.GetType().GetName() + " " + std::to_string(code));
    }

    void OnSessionNotice(Event& event) noexcept
    {
        namespace out = session::outEvent;
        const S32 session = static_cast<const out::Event&>(event).sessionRefId;
        const std::string ref = std::to_string(session);
        if (IsA<out::JoinRequest>(event))
        {
            const auto& join = static_cast<const out::JoinRequest&>(event);
            PrintLine("joinrequest " + ref + " " + std::to_string(join.requestId) + " " +
                      std::to_string(join.players.Count()));
            player::inEvent::PostAcceptJoinRequest(session, join.requester, join.requestId, GetRefId(), 0);
        }
        else if (IsA<out::AddPlayerRequest>(event))
        {
            const DataContainer* data = static_cast<const out::DataNotice&>(event).data.Get();
            if (data && IsA<PlayerDescriptor>(*data))
                player::inEvent::PostAcceptAddPlayerRequest(
                    session::KeyOf(static_cast<const PlayerDescriptor&>(*data).guid), session, GetRefId(), 0);
        }
        else if (IsA<out::PeerConnected>(event) || IsA<out::PeerGone>(event))
            PrintLine(std::string(IsA<out::PeerConnected>(event) ? "peer connected " : "peer gone ") + ref +
                      " " + std::to_string(static_cast<const out::PeerNotice&>(event).peerId));
        else if (IsA<out::HostMigrationStart>(event))
        {
            PrintLine("migration start " + ref + " -1");
            session::inEvent::PostAcceptHostCandidacy(session, GetRefId(), 0);
        }
        else if (IsA<out::HostElected>(event))
        {
            const auto& elected = static_cast<const out::HostElected&>(event);
            PrintLine("elected " + ref + " " + std::to_string(elected.hostPeerId));
            session::inEvent::PostHostElectAcknowledge(session, elected.descriptor.Get(), GetRefId(), 0);
            session::inEvent::PostRestart(session, GetRefId(), 0);
        }
        else if (IsA<out::HostMigrationEnd>(event))
            PrintLine("migration end " + ref + " " +
                      std::to_string(static_cast<const out::HostNotice&>(event).hostPeerId));
        else
            PrintLine(std::string("event ") + event.GetType().GetName() + " " + ref);
    }
};

struct Options
{
    Testing::PeerProgramOptions common{1};
    U32 lossPercent = 0;
    S32 seed = 1;
};

class Program
{
public:
    explicit Program(Core& core) noexcept : mCore(core) {}

    template <class Condition>
    bool PumpUntil(Condition condition, int milliseconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (!condition() && std::chrono::steady_clock::now() < end)
            Pump();
        return condition();
    }
    // One frame of the game: the main thread's update (the network thread runs by itself).
    void Pump()
    {
        mCore.Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // False for "quit".
    bool Run(const std::string& command, Game& game)
    {
        std::istringstream words(command);
        std::string verb;
        words >> verb;
        const S32 handler = game.GetRefId();
        if (verb.empty())
            return true;
        if (verb == "quit")
            return false;
        if (verb == "create")
        {
            std::string name, id;
            std::vector<U8> bytes;
            words >> name >> id;
            if (!ParseHex(id, bytes))
                return Error("session id");
            SessionDescriptor descriptor;
            descriptor.name.Set(name.c_str());
            descriptor.sessionId.Set(bytes.data(), U32(bytes.size()));
            return Posted(session::inEvent::PostCreate(descriptor, handler, 0, handler, 0), verb);
        }
        if (verb == "player")
        {
            unsigned number = 0;
            words >> number;
            if (number == 0 || number > 0xFF)
                return Error("player number");
            const U8 guid[2] = {0xB0, U8(number)};
            PlayerDescriptor player;
            player.guid.Set(guid, 2);
            return Posted(player::inEvent::PostRequestAddPlayer(player, handler, 0), verb);
        }
        if (verb == "join")
        {
            std::string address, guid, id;
            words >> address >> guid >> id;
            PeerDescriptor host;
            std::vector<U8> bytes;
            S32 home = -1;
            if (!ParsePeer(address, guid, host) || !ParseHex(id, bytes) ||
                GetHomeSessionRefId(home).HasFailed())
                return Error("join arguments");
            SessionKey key;
            for (U8 byte : bytes)
                key.PushBack(byte);
            return Posted(
                player::inEvent::PostRequestJoin(home, host, key, 0, nullptr, false, handler, handler, 0),
                verb);
        }
        S32 sessionRefId = -1;
        words >> sessionRefId;
        if (verb == "observe")
            return Posted(
                objectObserver::inEvent::PostAddGroupObserver(sessionRefId, kThings, 0, handler, handler, 0),
                verb);
        if (verb == "oscan")
            return Posted(object::inEvent::PostScan(sessionRefId, sessionRefId, handler, 0), verb);
        if (verb == "leave")
            return Posted(session::inEvent::PostLeave(sessionRefId, "leave", NameId("LEAVE"), handler, 0),
                          verb);
        if (verb == "ocreate")
        {
            std::string id;
            std::vector<U8> guid;
            words >> id;
            if (!ParseHex(id, guid))
                return Error("guid");
            ObjectDescriptor descriptor;
            descriptor.SetObjectType(kThing);
            descriptor.SetGroup(kThings);
            descriptor.SetValue(0);
            descriptor.SetGuid(guid.data(), U32(guid.size()));
            return Posted(object::inEvent::PostCreate(sessionRefId, 0, descriptor, handler, handler, 0),
                          verb);
        }
        return Error("unknown command " + verb);
    }

private:
    static bool Posted(const EResult& result, const std::string& verb)
    {
        if (result.GetCode() < EResult::Ok)
            PrintLine("error " + verb + " " + std::to_string(result.GetCode()));
        return true;
    }
    static bool Error(const std::string& text)
    {
        PrintLine("error " + text);
        return true;
    }

    Core& mCore;
};

// Starts a step of the global controller and waits for its answer; false when it fails.
template <class Step>
bool Await(Program& program, ResultRelayer& relayer, Step step)
{
    if (step().GetCode() < EResult::Ok)
        return false;
    return program.PumpUntil([&] { return relayer.HasResult(); }, 10000) &&
           relayer.GetResult().GetCode() >= EResult::Ok;
}

int RunProgram(const Options& options)
{
    Vorn::StartUp vorn;
    Vorn::CoreSystem::GetRandom()->Seed(options.seed);
    LogOutput* output = CreateCallbackOutput(&PrintLog, nullptr);
    Core* core = CreateCore();
    CoreSettings settings;
    settings.logOutput = output;
    settings.defaultLogLevel = options.common.logLevel;
    if (!core || core->Startup(settings).HasFailed())
    {
        PrintLine("error core");
        return 1;
    }
    int status = 0;
    {
        Program program(*core);
        Game game;
        core->AddHandler(&game, __FILE__, __LINE__);
        GlobalController global;
        ResultRelayer relayer(*core);
        Vorn::List<ChannelLevelEntry> levels;
        engine::SEngineParamInit init;
        engine::SEngineParamStartUp parameters;
        options.common.Apply(parameters);
        parameters.emulatorEnabled = options.lossPercent != 0;
        parameters.emulatorPacketLimit = 512;
        DefaultApplicationDescriptor application;
        application.applicationId.Set(0x5055424C49430001ull);
        const bool started =
            global.Initialize(core, output, options.common.logLevel, levels).GetCode() >= EResult::Ok &&
            Await(program, relayer,
                  [&] {
                      return global.CreateEngine(relayer, core, init, output, options.common.logLevel,
                                                 levels);
                  }) &&
            // The game's object types are declared before the engine starts.
            registry::inEvent::PostAddObjectGroupType(kThings, game.GetRefId(), 0).GetCode() >= EResult::Ok &&
            registry::inEvent::PostAddObjectType(kThing, NameId(ObjectDescriptor::GetStaticType().GetName()),
                                                 false, game.GetRefId(), 0)
                    .GetCode() >= EResult::Ok &&
            Await(program, relayer, [&] { return global.StartEngine(relayer, application, parameters); });
        if (started && options.lossPercent)
        {
            emulator::inEvent::DropSendPacket drop;
            drop.probability = F32(options.lossPercent) / 100.0f;
            if (SonvelPostEvent(drop, game.GetRefId(), 0).GetCode() < EResult::Ok)
                PrintLine("error emulator");
        }
        PeerDescriptor local;
        if (!started ||
            !program.PumpUntil([&] { return GetLocalPeerDescriptor(local).HasSucceeded(); }, 10000))
        {
            PrintLine("error start");
            status = 1;
        }
        else
        {
            PrintLine("ready " + std::string(local.address.Get().ToString().CStr()) + " " +
                      std::to_string(unsigned(options.common.GetGuid())));
            gReady.store(true, std::memory_order_release);
            Testing::RunCommandLines([&](const std::string& line) { return program.Run(line, game); },
                                     [&] { program.Pump(); }, 0);
        }
        if (global.IsEngineStarted())
            Await(program, relayer, [&] { return global.StopEngine(relayer); });
        if (global.IsEngineInitialised())
            Await(program, relayer, [&] { return global.DestroyEngine(relayer); });
        global.Teardown();
        core->RemoveHandler(&game);
    }
    core->Shutdown();
    core->Destroy();
    output->Release();
    PrintLine("bye");
    return status;
}
} // namespace

int main(int argc, char** argv)
{
    Options options;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string option = argv[i];
        if (options.common.Take(option, argv[i + 1]))
            continue;
        if (option == "--loss")
            options.lossPercent = U32(std::strtoul(argv[i + 1], nullptr, 10));
        else if (option == "--seed")
            options.seed = std::atoi(argv[i + 1]);
    }
    if (!options.common.Complete() || options.lossPercent > 100)
    {
        std::fprintf(stderr, "usage: nimbral_public_peer %s [--loss <percent>] [--seed <n>]\n",
                     Testing::PeerProgramOptions::USAGE);
        return 2;
    }
    return RunProgram(options);
}
