// Two game programs of one machine in a co-operative match over the loopback, as a person
// starts them: `gavrolt --headless --fast --host PORT` and `gavrolt --headless --fast --join
// 127.0.0.1:PORT`, each in a tree of its own with the sample data. The host is authoritative:
// the client's view of the match, as its co-op and result lines give it, is the host's. A join
// where nobody hosts ends with status 3 and one line; a client that goes away mid-match leaves
// the host playing to the end, and a host that goes away ends its client with status 3. Where
// the test may make a network of its own (a namespace whose loopback loses none, some or many
// datagrams), host and client play at two addresses of it through the loss, the client holding
// every second of the host's state, and the client's turret stands on the host. With the voice
// chat's test devices each player hears the other before the match. On the skirmish and proving
// levels, the launch field and the range each seat's hero comes in at its seat's spawn point on
// both machines; the host's use of the proving level's neutral build site starts its capture on
// both.

#include "CoopRuns.hpp"
#include "GameTree.hpp"

#include "support/ChildProcess.hpp"
#include "tablec/TableCompiler.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using GameTests::fCoopRun;
using GameTests::fFreeGamePort;
using GameTests::fHostBeside;
using GameTests::fPrepareTree;
using GameTests::tGameTree;
using GameTests::tLossyNetwork;

// A host on the port and a client that joins it once the host is there, each in its tree,
// played to their ends side by side; the host is given the further arguments.
std::pair<TestSupport::tChildResult, TestSupport::tChildResult>
fHostAndJoin(int port, const tGameTree& hostTree, const tGameTree& clientTree,
             const std::vector<std::string>& hostArguments = {})
{
    std::vector<std::string> hostLine = {"--host", std::to_string(port)};
    hostLine.insert(hostLine.end(), hostArguments.begin(), hostArguments.end());
    std::future<TestSupport::tChildResult> hosting = fHostBeside(fCoopRun(hostTree, hostLine));
    TestSupport::tChildResult client =
        TestSupport::fRunChild(fCoopRun(clientTree, {"--join", "127.0.0.1:" + std::to_string(port)}));
    return {hosting.get(), std::move(client)};
}

// What a program's standard output says of the match: its co-op line and its result line.
struct tView
{
    std::string mSide;
    long mSpawned = -1;
    long mKilled = -1;
    long mCoopGoalBox = -1;
    // Each seat's money ("-" for a seat without a player there), each wave list's progress,
    // and the standing turrets' hit points by network id.
    std::vector<std::string> mMoney;
    std::string mWaves;
    std::map<long, long> mTurretHitPoints;
    std::string mOutcome;
    double mTime = -1.0;
    long mGoalBox = -1;
};

tView fView(const std::string& output)
{
    static const std::regex cCoop(
        "Co-op (host|client): units spawned ([0-9]+) killed ([0-9]+) goalbox ([0-9]+) "
        "money((?: (?:-?[0-9]+|-))*) waves ?([0-9/,]*) turrets ?([-0-9:,]*)\n");
    static const std::regex cResult(
        "(won|lost) score [0-9]+ medal [a-z]+ time ([0-9.]+) kills [0-9]+ goalbox ([0-9]+)\n");
    tView view;
    std::smatch parts;
    if (std::regex_search(output, parts, cCoop))
    {
        view.mSide = parts[1];
        view.mSpawned = std::stol(parts[2]);
        view.mKilled = std::stol(parts[3]);
        view.mCoopGoalBox = std::stol(parts[4]);
        std::istringstream money(parts[5]);
        for (std::string seat; money >> seat;)
        {
            view.mMoney.push_back(seat);
        }
        view.mWaves = parts[6];
        const std::string turrets = parts[7];
        static const std::regex cTurret("(-?[0-9]+):([0-9]+)");
        for (std::sregex_iterator it(turrets.begin(), turrets.end(), cTurret), end; it != end; ++it)
        {
            view.mTurretHitPoints[std::stol((*it)[1])] = std::stol((*it)[2]);
        }
    }
    if (std::regex_search(output, parts, cResult))
    {
        view.mOutcome = parts[1];
        view.mTime = std::stod(parts[2]);
        view.mGoalBox = std::stol(parts[3]);
    }
    return view;
}

// Each seat's hero came in once on each machine, at the seat's spawn point ("X Z" of the level's
// file), the host's seat (0) this machine's on the host and the joiner's (1) on the client, and
// no other hero came in.
void fExpectEachSeatsHeroOnBothMachines(const TestSupport::tChildResult& host,
                                        const TestSupport::tChildResult& client,
                                        const std::array<const char*, 2>& at)
{
    for (const auto& [log, side, own] :
         {std::tuple{&host.mErrors, "host", 0}, std::tuple{&client.mErrors, "client", 1}})
    {
        for (int seat = 0; seat < 2; ++seat)
        {
            const std::string line = std::string("Co-op ") + side + ": the hero of seat " +
                                     std::to_string(seat) + " comes in at " + at[seat] +
                                     (seat == own ? " (this machine's)" : " (the other machine's)");
            EXPECT_EQ(GameTests::fLinesWith(*log, {line.c_str()}), 1) << line;
        }
        EXPECT_EQ(GameTests::fLinesWith(*log, {"the hero of seat"}), 2) << side;
    }
}

// The dev level's three waves bring 3, 5 and 8 soldiers and the truck, 17 units; the host's
// match decides, and the client, which joined before the start, sees the same end: its match
// ends when the host's end arrives, with the host's outcome and goal box, at the host's level
// time (the score, medal and kills are each seat's own).
TEST(GameCoop, AClientOnTheLoopbackSeesTheHostsMatchAndItsEnd)
{
    const int port = fFreeGamePort();
    ASSERT_NE(port, 0);
    const tGameTree hostTree;
    const tGameTree clientTree;
    fPrepareTree(hostTree);
    fPrepareTree(clientTree);
    const auto [host, client] = fHostAndJoin(port, hostTree, clientTree);
    ASSERT_EQ(host.fExitCode(), 0) << host.mOutput << host.mErrors;
    ASSERT_EQ(client.fExitCode(), 0) << client.mOutput << client.mErrors << host.mErrors;

    const tView hostView = fView(host.mOutput);
    const tView clientView = fView(client.mOutput);
    SCOPED_TRACE("host:\n" + host.mOutput + host.mErrors + "client:\n" + client.mOutput + client.mErrors);
    EXPECT_EQ(hostView.mSide, "host");
    EXPECT_EQ(clientView.mSide, "client");
    EXPECT_EQ(hostView.mSpawned, 17);
    ASSERT_FALSE(hostView.mOutcome.empty());
    EXPECT_EQ(clientView.mOutcome, hostView.mOutcome);
    EXPECT_EQ(clientView.mGoalBox, hostView.mGoalBox);
    // One time on both results screens: the host's clock its end went out with, however long
    // either machine's frames.
    EXPECT_EQ(clientView.mTime, hostView.mTime);
    EXPECT_EQ(GameTests::fLinesWith(host.mErrors, {"Co-op host: the client has left"}), 1) << host.mErrors;
    // The client's wave units are the host's: its generator puts out what the host's puts out,
    // and counts a unit gone only when the host reports it, so both end with equal counts.
    EXPECT_EQ(clientView.mSpawned, hostView.mSpawned);
    EXPECT_EQ(clientView.mKilled, hostView.mKilled);
    EXPECT_LE(clientView.mKilled, clientView.mSpawned);
    // The copy is as far as the host's match when its end arrives: no wait for it to catch up.
    EXPECT_EQ(GameTests::fLinesWith(client.mErrors, {"the owner's match end waited"}), 0) << client.mErrors;
    // Its wave list launches as the host's launches arrive, each finding the list.
    EXPECT_EQ(GameTests::fLinesWith(client.mErrors, {"a wave-list action", "names no list of its node"}), 0)
        << client.mErrors;
    // Each seat's player has its hero, at its seat's spawn point of the level file (seat 0 at
    // 5, -8 and seat 1 at 7, -8): each machine spawns the hero of its own seat and puts up the
    // other machine's copy, the host's seat being the first.
    struct tSeats
    {
        const std::string* mLog;
        std::string mSide;
        int mOwn;
        int mOther;
    };
    for (const tSeats& seats : {tSeats{&host.mErrors, "host", 0, 1}, tSeats{&client.mErrors, "client", 1, 0}})
    {
        const auto line = [&seats](int seat, const char* whose)
        {
            static const char* const cAt[] = {"5.0 -8.0", "7.0 -8.0"};
            return "Co-op " + seats.mSide + ": the hero of seat " + std::to_string(seat) + " comes in at " +
                   cAt[seat] + " (" + whose + ")";
        };
        EXPECT_EQ(GameTests::fLinesWith(*seats.mLog, {line(seats.mOwn, "this machine's").c_str()}), 1)
            << seats.mSide;
        EXPECT_EQ(GameTests::fLinesWith(*seats.mLog, {line(seats.mOther, "the other machine's").c_str()}), 1)
            << seats.mSide;
        EXPECT_EQ(GameTests::fLinesWith(*seats.mLog, {"comes in at"}), 2) << seats.mSide;
    }
    // Each of the level's build sites keeps its replicated state (its logic stands on the site
    // above the platform the level lists).
    EXPECT_EQ(GameTests::fLinesWith(host.mErrors + client.mErrors, {"has no build site logic"}), 0)
        << host.mErrors << client.mErrors;
    // The turrets either player bought stand on both machines, on the same sites (the last one
    // each player bought as the host's match ends may not reach the other machine). A turret
    // one player put up on a site the other player bought first, before its machine heard of
    // it, goes when the first placement arrives there: the built turret the next one on its
    // site replaces does not count.
    const std::regex cBuilt("Turret DEV_[A-Z_]+ built on ([a-z_]+)|(the turret there goes, paid back)");
    const auto fSites = [&cBuilt](const std::string& log)
    {
        std::vector<std::string> sites;
        bool replacing = false;
        for (std::sregex_iterator it(log.begin(), log.end(), cBuilt), end; it != end; ++it)
        {
            if ((*it)[2].matched)
            {
                replacing = true;
                continue;
            }
            const std::string site = (*it)[1];
            if (const auto gone = std::find(sites.rbegin(), sites.rend(), site);
                replacing && gone != sites.rend())
            {
                sites.erase(std::next(gone).base());
            }
            replacing = false;
            sites.push_back(site);
        }
        return sites;
    };
    std::vector<std::string> hostSites = fSites(host.mOutput + host.mErrors);
    std::vector<std::string> clientSites = fSites(client.mOutput + client.mErrors);
    ASSERT_FALSE(hostSites.empty());
    std::sort(hostSites.begin(), hostSites.end());
    std::sort(clientSites.begin(), clientSites.end());
    std::vector<std::string> apart;
    std::set_symmetric_difference(hostSites.begin(), hostSites.end(), clientSites.begin(), clientSites.end(),
                                  std::back_inserter(apart));
    EXPECT_LE(apart.size(), 2u) << "at most each player's last turret is missing on the other machine";
    EXPECT_EQ(clientView.mCoopGoalBox, hostView.mCoopGoalBox);
    EXPECT_EQ(hostView.mCoopGoalBox, hostView.mGoalBox);
    // A turret joins the replicated state on every machine with the same network id and the
    // same place in its owner's tree: what one machine's player placed (its authority there)
    // stands on the other as a replica, in the same order. The last one placed as the host's
    // match ends may not reach the other machine; nor does one placed on a site the other
    // machine's player took before it heard of it, which that machine logs (of two such, the
    // turret of the player with the lower network id stays on both).
    const auto fTurretTrees = [](const std::string& log, const std::string& role)
    {
        static const std::regex cTree(
            "Turret [A-Z_()a-z]+ joins the replicated state: net id (-?[0-9]+), tree ([0-9]+) below ([0-9]+) "
            "\\((authority|replica)\\)");
        std::vector<std::string> trees;
        for (std::sregex_iterator it(log.begin(), log.end(), cTree), end; it != end; ++it)
        {
            if ((*it)[4] == role)
            {
                trees.push_back((*it)[1].str() + " " + (*it)[2].str() + " " + (*it)[3].str());
            }
        }
        return trees;
    };
    const std::vector<std::string> hostOwn = fTurretTrees(host.mErrors, "authority");
    // Every turret built on the host joins the replicated state there: its own player's as the
    // authority, the client's player's, replayed, as a replica.
    ASSERT_GE(hostOwn.size() + fTurretTrees(host.mErrors, "replica").size(), hostSites.size())
        << "every turret built joins the replicated state";
    const char* const cTaken = "a replayed turret placement finds its site taken";
    for (const auto& [own, seen, skipped] :
         {std::tuple{hostOwn, fTurretTrees(client.mErrors, "replica"),
                     GameTests::fLinesWith(client.mErrors, {cTaken})},
          std::tuple{fTurretTrees(client.mErrors, "authority"), fTurretTrees(host.mErrors, "replica"),
                     GameTests::fLinesWith(host.mErrors, {cTaken})}})
    {
        EXPECT_GE(seen.size() + static_cast<std::size_t>(skipped) + 1, own.size());
        ASSERT_LE(seen.size(), own.size());
        // In order, each as its owner's machine made it.
        auto next = own.begin();
        for (const std::string& tree : seen)
        {
            next = std::find(next, own.end(), tree);
            EXPECT_NE(next, own.end()) << tree;
            next = next == own.end() ? next : next + 1;
        }
    }
    // The client's player bot bought a turret, which stands on the host as a replica with the ids
    // it has on the client (the seats' bots share the sites, the joining seat's the ones the
    // enemy reaches first).
    const std::vector<std::string> clientOwn = fTurretTrees(client.mErrors, "authority");
    ASSERT_FALSE(clientOwn.empty()) << "the client's bot bought a turret";
    const std::vector<std::string> hostCopies = fTurretTrees(host.mErrors, "replica");
    EXPECT_NE(std::find(hostCopies.begin(), hostCopies.end(), clientOwn.front()), hostCopies.end());
    // Both end with the same wave progress and the same hit points on every turret both have
    // (the first the host bought stands on both); each names the money of both seats.
    EXPECT_FALSE(hostView.mWaves.empty());
    EXPECT_EQ(clientView.mWaves, hostView.mWaves);
    long shared = 0;
    for (const auto& [id, hitPoints] : hostView.mTurretHitPoints)
    {
        if (const auto there = clientView.mTurretHitPoints.find(id);
            there != clientView.mTurretHitPoints.end())
        {
            EXPECT_EQ(there->second, hitPoints) << "turret " << id;
            ++shared;
        }
    }
    // Both bots may buy on one site before either hears of the other's turret: each machine
    // says so, and the loser's machine takes its own turret away for the winner's, whose
    // number there need not be its number on the winner's machine when the loser numbered
    // another turret since.
    if (GameTests::fLinesWith(host.mErrors + client.mErrors,
                              {"a replayed turret placement finds its site taken"}) == 0)
    {
        EXPECT_GE(shared, 1);
    }
    EXPECT_EQ(hostView.mMoney.size(), 2u);
    EXPECT_EQ(clientView.mMoney.size(), 2u);
    // Each seat's money is the same on both machines: a machine's copy of the other seat starts
    // the level with the level's money and pays for the turrets it replays as its owner paid.
    // The sample data give each seat 200 and price a site's turret at 100, so that a copy left
    // without its starting money or its purchases shows. After a clash on a site the loser's
    // bot, paid back, may buy again before the winner's turret stands there; a purchase made as
    // the host's match ends may not reach the other machine.
    if (GameTests::fLinesWith(host.mErrors + client.mErrors, {cTaken}) == 0 && apart.empty())
    {
        EXPECT_EQ(clientView.mMoney, hostView.mMoney);
    }
    for (const std::string& money : hostView.mMoney)
    {
        EXPECT_NE(money, "-") << "every seat has a player on the host";
    }
    // What the client saw came with the host's replicated state.
    std::smatch packets;
    ASSERT_TRUE(std::regex_search(client.mErrors, packets,
                                  std::regex("Co-op client: ([0-9]+) replicated-state packets received")))
        << client.mErrors;
    EXPECT_GT(std::stol(packets[1]), 0);
}

// The client's player upgrades the first turret his bot bought (the bot's development switch
// makes it upgrade as a person does from the turret's menu, once the turret stands and he has
// the price): the upgrade reaches the host with his build actions, with the price his machine
// paid, and is made there on the same turret. The sample turret's only track with a step, its
// range track, has one (its reach), priced 60, and each seat starts the dev level with 200 and pays 100 for a
// site's turret, so the upgrade leaves him 40 on both machines. A client that lies (the second switch tells
// the host of two upgrades of each turret its bot bought, made and paid for nowhere) has each refused on the
// host, which checks it as his machine would have: his machine paid nothing for a step priced 60. The host
// says so for each and changes nothing: no upgrade, and his money there stays what it is on his machine. An
// upgrade made ends where it was made. Both matches end alike.
TEST(GameCoop, AClientsTurretUpgradeIsMadeOnTheHostAndAnUnpaidOneIsRefused)
{
    for (const bool lying : {false, true})
    {
        SCOPED_TRACE(lying ? "a lying client" : "an honest client");
        const int port = fFreeGamePort();
        ASSERT_NE(port, 0);
        const tGameTree hostTree;
        const tGameTree clientTree;
        fPrepareTree(hostTree);
        fPrepareTree(clientTree);
        clientTree.fWrite("upgrade.ini", lying ? "Debug_PlayerBot_UpgradeUnpaid = 1\n"
                                               : "Debug_PlayerBot_UpgradeTurrets = 1\n");
        const auto [host, client] = fHostAndJoin(port, hostTree, clientTree);
        SCOPED_TRACE("host:\n" + host.mOutput + host.mErrors + "client:\n" + client.mOutput + client.mErrors);
        ASSERT_EQ(host.fExitCode(), 0);
        ASSERT_EQ(client.fExitCode(), 0);
        const tView hostView = fView(host.mOutput);
        const tView clientView = fView(client.mOutput);
        ASSERT_FALSE(hostView.mOutcome.empty());
        EXPECT_EQ(clientView.mOutcome, hostView.mOutcome);

        // The client's first turret, as its own machine numbered it.
        std::smatch own;
        ASSERT_TRUE(std::regex_search(client.mErrors, own,
                                      std::regex("Turret (DEV_[A-Z_]+) joins the replicated state: net id "
                                                 "(-?[0-9]+), tree 0 below 1 \\(authority\\)")));
        const std::string turret = own[2];
        const std::string risenLine = "Turret " + own[1].str() + " upgraded; its hit points: 200 of 200";
        const char* const risen = risenLine.c_str();
        if (!lying)
        {
            std::smatch made;
            ASSERT_TRUE(std::regex_search(
                host.mErrors, made,
                std::regex("The other machine's player 1 upgrades turret " + turret +
                           " at \\((-?[0-9]+), (-?[0-9]+)\\): track 2 at step 1; his money 40\\.")));
            EXPECT_EQ(GameTests::fLinesWith(host.mErrors, {"The other machine's player 1 upgrades turret "}),
                      1);
            // The upgrade made on the host ends there too, after its second: the host's copy
            // rises with the step (the reach step leaves the units-table row's 200 hit points),
            // as the client's own turret does on his machine where he made it.
            for (const std::string* log : {&host.mErrors, &client.mErrors})
            {
                EXPECT_EQ(GameTests::fLinesWith(*log, {"upgraded; its hit points"}), 1);
                EXPECT_EQ(GameTests::fLinesWith(*log, {risen}), 1);
            }
            EXPECT_EQ(GameTests::fLinesWith(client.mErrors, {("Player 1's bot upgrades turret " + turret +
                                                              ": track 2 at step 1; his money 40.")
                                                                 .c_str()}),
                      1);
            EXPECT_EQ(GameTests::fLinesWith(host.mErrors, {"refused"}), 0);
            continue;
        }
        EXPECT_EQ(GameTests::fLinesWith(client.mErrors, {"bot upgrades turret"}), 0) << "made nowhere there";
        EXPECT_EQ(GameTests::fLinesWith(host.mErrors + client.mErrors, {"upgraded; its hit points"}), 0);
        EXPECT_EQ(GameTests::fLinesWith(host.mErrors, {"upgrades turret"}), 0) << "made nowhere here";
        // Each of the turret's two told upgrades, refused with the price his machine paid: his
        // money here (what his kills have paid him since his turret, as on his machine) is not
        // touched. A second turret bought by the client's bot has its upgrades refused alike,
        // when it stood on his machine before his match's end (its upgrades are told then).
        const std::regex cRefused(
            "Warning: the other machine's player 1 upgrades the turret at \\((-?[0-9]+), "
            "(-?[0-9]+)\\) on track 2; refused: his machine did not pay its price \\(money "
            "[0-9]+, price 60, paid there 0\\)\\.");
        int refusals = 0;
        for (std::sregex_iterator it(host.mErrors.begin(), host.mErrors.end(), cRefused), end; it != end;
             ++it)
        {
            ++refusals;
        }
        const int told =
            GameTests::fLinesWith(client.mErrors, {"Player 1's bot tells of two unpaid upgrades of turret "});
        EXPECT_GE(told, 1) << "the first turret's";
        EXPECT_EQ(refusals, 2 * told);
        EXPECT_EQ(GameTests::fLinesWith(host.mErrors, {"refused"}), refusals);
        // Nothing changed: the seats' money and the turrets' hit points end alike on both.
        if (GameTests::fLinesWith(host.mErrors + client.mErrors, {"finds its site taken"}) == 0)
        {
            EXPECT_EQ(clientView.mMoney, hostView.mMoney);
        }
        for (const auto& [id, hitPoints] : clientView.mTurretHitPoints)
        {
            if (const auto there = hostView.mTurretHitPoints.find(id);
                there != hostView.mTurretHitPoints.end())
            {
                EXPECT_EQ(there->second, hitPoints) << "turret " << id;
            }
        }
    }
}

// The client's player takes over the first turret his bot bought and fires it (the bot's
// development switch makes it take the turret as a person's use does and hold its trigger while
// the turret can shoot): the use reaches the host with his build actions, where the turret
// then has him as its user, and the shots, which the turret's script tells while a player
// holds it, follow in its weapon bank's records and are fired there too (the host's own
// turrets stay with their bots, so every such shot on the host is his). A client that says
// its player takes over the turret the host's player holds (a lie the second switch tells,
// using nothing) is refused there: the host's player keeps the turret on both machines.
TEST(GameCoop, AClientsTakeOverAndShotsReachTheHostAndATakeOverOfAHeldTurretIsRefused)
{
    for (const bool lying : {false, true})
    {
        SCOPED_TRACE(lying ? "a lying client" : "an honest client");
        const int port = fFreeGamePort();
        ASSERT_NE(port, 0);
        const tGameTree hostTree;
        const tGameTree clientTree;
        fPrepareTree(hostTree);
        fPrepareTree(clientTree);
        if (lying)
        {
            hostTree.fWrite("takeover.ini", "Debug_PlayerBot_TakeOverTurrets = 1\n");
        }
        clientTree.fWrite("takeover.ini", lying ? "Debug_PlayerBot_TakeOverHeld = 1\n"
                                                : "Debug_PlayerBot_TakeOverTurrets = 1\n");
        const auto [host, client] = fHostAndJoin(port, hostTree, clientTree);
        SCOPED_TRACE("host:\n" + host.mOutput + host.mErrors + "client:\n" + client.mOutput + client.mErrors);
        ASSERT_EQ(host.fExitCode(), 0);
        ASSERT_EQ(client.fExitCode(), 0);
        const tView hostView = fView(host.mOutput);
        ASSERT_FALSE(hostView.mOutcome.empty());
        EXPECT_EQ(fView(client.mOutput).mOutcome, hostView.mOutcome);
        const std::string& user = lying ? host.mErrors : client.mErrors;
        const std::string& other = lying ? client.mErrors : host.mErrors;
        std::smatch took;
        ASSERT_TRUE(std::regex_search(user, took,
                                      std::regex(std::string("Player ") + (lying ? "0" : "1") +
                                                 "'s bot takes over turret (-?[0-9]+)\\.")));
        const std::string turret = took[1];
        // The user's take-over stands on the other machine, at the turret's site.
        std::smatch seen;
        ASSERT_TRUE(std::regex_search(other, seen,
                                      std::regex(std::string("The other machine's player ") +
                                                 (lying ? "0" : "1") + " takes over turret " + turret +
                                                 " at \\((-?[0-9]+), (-?[0-9]+)\\)\\.")));
        const std::string fired = "Turret DEV_SITE_TURRET fired by a player";
        if (!lying)
        {
            const int shots = GameTests::fLinesWith(client.mErrors, {fired.c_str()});
            const int replayed = GameTests::fLinesWith(host.mErrors, {fired.c_str()});
            EXPECT_GT(replayed, 0);
            // The last shots before the host's end may not reach it.
            EXPECT_LE(replayed, shots);
            EXPECT_EQ(GameTests::fLinesWith(host.mErrors, {"refused"}), 0);
            continue;
        }
        EXPECT_EQ(GameTests::fLinesWith(client.mErrors,
                                        {("Player 1's bot tells the other machines it takes over turret " +
                                          turret + ", which player 0 uses.")
                                             .c_str()}),
                  1);
        EXPECT_EQ(
            GameTests::fLinesWith(host.mErrors, {("Warning: the other machine's player 1 takes over turret " +
                                                  turret + " at (" + seen[1].str() + ", " + seen[2].str() +
                                                  "); refused: it takes no further user; his use ends there.")
                                                     .c_str()}),
            1);
        EXPECT_EQ(GameTests::fLinesWith(host.mErrors, {"The other machine's player 1 takes over"}), 0);
        // The host answers the refusal; the client's player used nothing, so nothing goes back.
        EXPECT_EQ(
            GameTests::fLinesWith(client.mErrors,
                                  {("Warning: the host refused this machine's take-over at (" +
                                    seen[1].str() + ", " + seen[2].str() + "); nothing here to take back.")
                                       .c_str()}),
            1);
    }
}

// The host's copy of the turret the client's bot holds turns where the client aims it: each
// shot of it the host replays leaves toward the aim point the client sent (the target's place
// there) and strikes near it or beyond it on its line, not at the turret's own foot, while the
// damage stays the client's:
// both machines end with the host's match, every wave out.
TEST(GameCoop, TheHostsCopyOfAClientsTurretShootsWhereTheClientAims)
{
    const int port = fFreeGamePort();
    ASSERT_NE(port, 0);
    const tGameTree hostTree;
    const tGameTree clientTree;
    fPrepareTree(hostTree);
    fPrepareTree(clientTree);
    clientTree.fWrite("takeover.ini", "Debug_PlayerBot_TakeOverTurrets = 1\n");
    std::future<TestSupport::tChildResult> hosting =
        fHostBeside(fCoopRun(hostTree, {"--host", std::to_string(port), "--log", "Network"}));
    const TestSupport::tChildResult client = TestSupport::fRunChild(
        fCoopRun(clientTree, {"--join", "127.0.0.1:" + std::to_string(port), "--log", "Network"}));
    const TestSupport::tChildResult host = hosting.get();
    SCOPED_TRACE("host:\n" + host.mOutput + host.mErrors + "client:\n" + client.mOutput + client.mErrors);
    ASSERT_EQ(host.fExitCode(), 0);
    ASSERT_EQ(client.fExitCode(), 0);
    const tView hostView = fView(host.mOutput);
    const tView clientView = fView(client.mOutput);
    EXPECT_EQ(hostView.mOutcome, "won");
    EXPECT_EQ(clientView.mOutcome, hostView.mOutcome);
    // Every wave came out (3, 5 and 8 soldiers and the truck): the copy's shots did not bring
    // the generator down on the host, which the client's own did not.
    EXPECT_EQ(hostView.mSpawned, 17);
    EXPECT_EQ(clientView.mSpawned, hostView.mSpawned);
    EXPECT_EQ(clientView.mKilled, hostView.mKilled);
    EXPECT_EQ(clientView.mCoopGoalBox, hostView.mCoopGoalBox);

    std::smatch took;
    ASSERT_TRUE(std::regex_search(host.mErrors, took,
                                  std::regex("The other machine's player 1 takes over turret (-?[0-9]+) at "
                                             "\\((-?[0-9]+), (-?[0-9]+)\\)\\.")));
    const std::string turret = took[1];
    const double siteX = std::stod(took[2]);
    const double siteZ = std::stod(took[3]);
    // From the take-over on, in the host's log: the points the copy's shots are sent toward and
    // where each strikes.
    const std::string after = host.mErrors.substr(static_cast<std::size_t>(took.position(0)));
    const std::string number = "(-?[0-9]+\\.[0-9]+)";
    const std::regex line("Unit " + turret + " replays a shot of bank 0 weapon 0 at [^(]*\\(" + number +
                          ", " + number + ", " + number + "\\)\\.|A shot of unit " + turret +
                          " replayed from another machine strikes at \\(" + number + ", " + number + ", " +
                          number + "\\)\\.");
    // A shot the copy hears of before any aim reached it waits for that aim, and one that comes
    // while the copy is still turning toward the aim leaves along that aim: none is sent from its
    // unturned heading, nor into the ground at the turret's foot.
    std::vector<std::array<double, 3>> aims;
    int strikes = 0;
    int atFoot = 0;
    for (std::sregex_iterator it(after.begin(), after.end(), line), end; it != end; ++it)
    {
        const std::smatch& m = *it;
        if (m[1].matched)
        {
            aims.push_back({std::stod(m[1]), std::stod(m[2]), std::stod(m[3])});
            continue;
        }
        const std::array<double, 3> at{std::stod(m[4]), std::stod(m[5]), std::stod(m[6])};
        ++strikes;
        if (std::hypot(at[0] - siteX, at[2] - siteZ) < 1.0)
        {
            ++atFoot;
            continue;
        }
        ASSERT_FALSE(aims.empty()) << "a shot strikes before any was sent toward a point";
        // Within 3 m of the ray from the turret's muzzle (a metre above its site) through a
        // point it was sent toward: the target walks on while the shot flies (a unit's body is
        // about a metre across), a shot that passes it strikes the ground beyond, and a unit
        // that crosses the ray first stops it short of the point.
        double nearest = 1e9;
        for (const std::array<double, 3>& aim : aims)
        {
            const double from[3] = {siteX, 1.0, siteZ};
            const double along[3] = {aim[0] - from[0], aim[1] - from[1], aim[2] - from[2]};
            const double length = std::hypot(along[0], along[1], along[2]);
            const double to[3] = {at[0] - from[0], at[1] - from[1], at[2] - from[2]};
            const double t =
                length > 1e-6 ? (to[0] * along[0] + to[1] * along[1] + to[2] * along[2]) / length : 0.0;
            const double off =
                std::sqrt(std::max(0.0, to[0] * to[0] + to[1] * to[1] + to[2] * to[2] - t * t));
            nearest = std::min(nearest, t >= 0.0 ? off : std::hypot(to[0], to[1], to[2]));
        }
        EXPECT_LT(nearest, 3.0) << m.str();
    }
    EXPECT_GT(strikes, 0);
    EXPECT_EQ(atFoot, 0);
}

// "State hash at N s: H" lines, in order.
std::vector<std::string> fHashLines(const std::string& log)
{
    static const std::regex cHash("State hash at [0-9]+ s: [0-9a-f]{16}");
    std::vector<std::string> lines;
    for (std::sregex_iterator it(log.begin(), log.end(), cHash), end; it != end; ++it)
    {
        lines.push_back(it->str());
    }
    return lines;
}

// The host at 127.0.0.5, the client at another address of a network that loses none, 10 % or
// 30 % of its datagrams, in fast frames (and at 30 % in real time too, and at 10 % with the
// client's frames uneven as a loaded machine's, the host's fast): the client joins the host
// at the address it was given (no search), the way to the match repeats what it loses, and both
// play to the host's end. The client holds the host's state of every second (its hash line for
// each is the host's), what it simulates of each second is the host's at the replicated
// precision (its copy check finds no second beyond it), and the client's turret stands on the
// host.
// How the two programs step their frames: both in fast frames, both in real time, or the host in
// fast frames and the client at uneven steps, as on a loaded machine.
enum class tSteps
{
    cFast,
    cRealTime,
    cClientUneven
};

class GameCoopAtAnAddress : public testing::TestWithParam<std::tuple<int, tSteps>>
{
};

TEST_P(GameCoopAtAnAddress, TheClientHoldsTheHostsSeconds)
{
    const auto [loss, steps] = GetParam();
    const bool fast = steps == tSteps::cFast;
    std::vector<std::string> clientLine = {"--join", "127.0.0.5:6210", "--state-hash", "--log", "Network"};
    if (steps == tSteps::cClientUneven)
    {
        clientLine.insert(clientLine.end(), {"--uneven-steps", "1"});
    }
    const tGameTree hostTree;
    const tGameTree clientTree;
    tLossyNetwork network;
    std::string why;
    if (!network.fMake(loss, hostTree.fTree() / "loss.nft", why))
    {
        GTEST_SKIP() << why;
    }
    fPrepareTree(hostTree);
    fPrepareTree(clientTree);
    std::future<TestSupport::tChildResult> hosting = fHostBeside(
        network.fInside(fCoopRun(hostTree, {"--host", "127.0.0.5:6210", "--state-hash", "--log", "Network"},
                                 steps != tSteps::cRealTime)));
    const TestSupport::tChildResult client =
        TestSupport::fRunChild(network.fInside(fCoopRun(clientTree, clientLine, fast)));
    const TestSupport::tChildResult host = hosting.get();
    SCOPED_TRACE("host:\n" + host.mOutput + host.mErrors + "client:\n" + client.mOutput + client.mErrors);
    ASSERT_EQ(host.fExitCode(), 0);
    ASSERT_EQ(client.fExitCode(), 0);
    EXPECT_EQ(GameTests::fLinesWith(host.mErrors, {"Hosting a co-op game on 127.0.0.5:6210"}), 1);
    EXPECT_EQ(GameTests::fLinesWith(client.mErrors, {"Joined the co-op game at 127.0.0.5:6210"}), 1);

    const tView hostView = fView(host.mOutput);
    const tView clientView = fView(client.mOutput);
    ASSERT_FALSE(hostView.mOutcome.empty());
    EXPECT_EQ(clientView.mOutcome, hostView.mOutcome);
    EXPECT_EQ(clientView.mTime, hostView.mTime);
    // The client left only once the host had confirmed what it sent before its end (a turret its
    // bot bought as the host's end was on its way, held back by a lost datagram), the host
    // carried out what came while it held its end, and summed its match up once the client had
    // left: both results screens sum up the same match, each seat's money and the turrets
    // standing with their hit points among it.
    EXPECT_EQ(
        GameTests::fLinesWith(client.mErrors,
                              {"Co-op client: the host has confirmed what this machine sent before its end"}),
        1);
    EXPECT_EQ(GameTests::fLinesWith(host.mErrors, {"Co-op host: the client has left"}), 1);
    EXPECT_EQ(clientView.mWaves, hostView.mWaves);
    EXPECT_EQ(clientView.mMoney, hostView.mMoney);
    EXPECT_EQ(clientView.mTurretHitPoints, hostView.mTurretHitPoints);
    EXPECT_EQ(clientView.mKilled, hostView.mKilled);
    EXPECT_EQ(clientView.mCoopGoalBox, hostView.mCoopGoalBox);

    // Every whole second of the host's match is the host's on the client, each alike: what the
    // host's level root sends waits until the client has found the host's replicated object
    // (before, the library takes it and drops it), and the host keeps its fast frames within a
    // lead of the clock the client reached.
    const std::vector<std::string> hostHashes = fHashLines(host.mErrors);
    const std::vector<std::string> clientHashes = fHashLines(client.mErrors);
    EXPECT_GE(hostHashes.size(), static_cast<std::size_t>(hostView.mTime) - 1);
    EXPECT_EQ(clientHashes, hostHashes);
    EXPECT_EQ(GameTests::fLinesWith(client.mErrors, {"does not hash here as it did there"}), 0);
    // And the client compares what its player saw of each second with the host's (its units,
    // the walking soldiers and the truck round the road's bend, their hit points, the seats'
    // money and the goal box) at the replicated precision, and says how far it found them: its
    // own hash beside the host's every second, and a desync report for the first second beyond
    // the precision, if any: there is none.
    std::smatch summary;
    ASSERT_TRUE(
        std::regex_search(client.mErrors, summary,
                          std::regex("Copy check: ([0-9]+) seconds compared with the owner's, ([0-9]+) "
                                     "beyond the replicated precision; the largest position offset "
                                     "([0-9.]+) m")));
    EXPECT_GE(std::stod(summary[1]), hostView.mTime - 3.0);
    EXPECT_EQ(
        GameTests::fLinesWith(client.mErrors, {"; at the replicated precision (", "this machine's own "}),
        std::stoi(summary[1]));
    // In real time at 30 % loss on a loaded machine one second of a match may still lie beyond
    // it: a walking copy the client's late frames left behind more than the owner's unconfirmed
    // sends account for (2.0 m, its last record 0.12 s old, beside two other CI runs).
    const int allowed = loss >= 30 && steps == tSteps::cRealTime ? 1 : 0;
    EXPECT_LE(std::stoi(summary[2]), allowed) << "seconds beyond the replicated precision";
    EXPECT_LE(GameTests::fLinesWith(client.mErrors, {"Desync at"}), allowed);
    RecordProperty("seconds_beyond_the_replicated_precision", summary[2].str());
    RecordProperty("largest_position_offset_m", summary[3].str());

    // The client's player bot bought a turret, which stands on the host as a replica with the
    // ids it has on the client: the placement the client's player root sends waits, likewise,
    // until the host has found the client's object.
    static const std::regex cAuthority(
        "Turret [A-Z_()a-z]+ joins the replicated state: (net id -?[0-9]+, tree "
        "[0-9]+ below [0-9]+) \\(authority\\)");
    std::smatch own;
    ASSERT_TRUE(std::regex_search(client.mErrors, own, cAuthority)) << "the client's bot bought a turret";
    EXPECT_NE(host.mErrors.find("joins the replicated state: " + own[1].str() + " (replica)"),
              std::string::npos)
        << own[1];
}

INSTANTIATE_TEST_SUITE_P(GameCoop, GameCoopAtAnAddress,
                         testing::Values(std::tuple{0, tSteps::cFast}, std::tuple{10, tSteps::cFast},
                                         std::tuple{30, tSteps::cFast}, std::tuple{30, tSteps::cRealTime},
                                         std::tuple{10, tSteps::cClientUneven}),
                         [](const testing::TestParamInfo<std::tuple<int, tSteps>>& info)
                         {
                             const tSteps steps = std::get<1>(info.param);
                             return "Losing" + std::to_string(std::get<0>(info.param)) + "Percent" +
                                    (steps == tSteps::cRealTime       ? "InRealTime"
                                     : steps == tSteps::cClientUneven ? "WithTheClientAtUnevenSteps"
                                                                      : "");
                         });

// Both players talk through the voice chat's test devices (a numbered pattern from each
// process's capture device, checked by the other's playback): each lobby shows the other
// player's voice state as the voice chat reports it. The joiner marks its seat ready only once
// it hears its host talking (state 2), and the host starts the match only once it hears the
// joiner, so each line is there before the match starts. Loading the match's level mutes every
// relation between the machines (each shows the other's microphone as muted, state 3). Only the
// end of the level's first camera flight opens them again, and a camera flight is flown only by
// a player of a person here (a local user): the players of these runs are their bots, so each
// shows the other muted to the match's end.
TEST(GameCoop, EachPlayerHearsTheOthersVoiceBeforeTheMatchAndNotInIt)
{
    const int port = fFreeGamePort();
    ASSERT_NE(port, 0);
    const tGameTree hostTree;
    const tGameTree clientTree;
    for (const tGameTree* tree : {&hostTree, &clientTree})
    {
        fPrepareTree(*tree);
        // The library's log (a file of the tree) has the test playback's account of each voice.
        tree->fWrite("voice.ini", "Network_VoiceDevices = \"Test\"\nDebug_Network_EnableLogging = 1\n");
    }
    const auto [host, client] = fHostAndJoin(port, hostTree, clientTree);
    SCOPED_TRACE("host:\n" + host.mOutput + host.mErrors + "client:\n" + client.mOutput + client.mErrors);
    ASSERT_EQ(host.fExitCode(), 0);
    ASSERT_EQ(client.fExitCode(), 0);
    // Where a line first comes in a log, or npos.
    const auto at = [](const std::string& log, const std::string& line) { return log.find(line + "\n"); };
    const std::size_t hostHeard = at(host.mErrors, "Co-op host: the client is heard");
    const std::size_t start = at(host.mErrors, "A player joined; the match starts");
    ASSERT_NE(hostHeard, std::string::npos);
    ASSERT_NE(start, std::string::npos);
    EXPECT_LT(hostHeard, start);
    EXPECT_LT(at(host.mErrors, "Co-op host: the client's voice state 2"), hostHeard);
    const std::size_t clientHeard = at(client.mErrors, "Co-op client: the host is heard");
    const std::size_t runs = at(client.mErrors, "Co-op client: the match runs");
    ASSERT_NE(clientHeard, std::string::npos);
    ASSERT_NE(runs, std::string::npos);
    EXPECT_LT(clientHeard, runs);
    EXPECT_EQ(GameTests::fLinesWith(host.mErrors + client.mErrors, {"is heard"}), 2);
    EXPECT_EQ(GameTests::fLinesWith(host.mErrors + client.mErrors, {"Dev level: the fly-over"}), 0)
        << "a bot flies no fly-over";
    // Muted by the level's load, and neither silent nor talking again before the match's end.
    const std::size_t hostMuted = host.mErrors.find("Co-op host: the client's voice state 3\n", start);
    const std::size_t clientMuted =
        client.mErrors.find("Co-op client: the host's voice state 3\n", clientHeard);
    ASSERT_NE(hostMuted, std::string::npos);
    ASSERT_NE(clientMuted, std::string::npos);
    const std::size_t hostEnd = host.mErrors.find(" replicated-state packets received\n", hostMuted);
    const std::size_t clientEnd = client.mErrors.find(" replicated-state packets received\n", clientMuted);
    ASSERT_NE(hostEnd, std::string::npos);
    ASSERT_NE(clientEnd, std::string::npos);
    for (const char* state : {"1\n", "2\n"})
    {
        EXPECT_GT(host.mErrors.find(std::string("Co-op host: the client's voice state ") + state, hostMuted),
                  hostEnd)
            << state;
        EXPECT_GT(
            client.mErrors.find(std::string("Co-op client: the host's voice state ") + state, clientMuted),
            clientEnd)
            << state;
    }
    // And they play the host's match.
    EXPECT_FALSE(fView(host.mOutput).mOutcome.empty());
    EXPECT_EQ(fView(client.mOutput).mOutcome, fView(host.mOutput).mOutcome);
    // What each played of the other's voice, by the test playback's check of the capture's
    // numbered pattern: frames of it, each whole and in order, until the level's load muted the
    // relation and the playback ended, once; nothing plays again while the mute lasts.
    for (const tGameTree* tree : {&hostTree, &clientTree})
    {
        std::string text;
        std::vector<fs::path> files;
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(tree->fUserFolder() / "logs", error))
        {
            if (entry.path().filename().string().rfind("OZM_NetWork-", 0) == 0)
            {
                files.push_back(entry.path());
            }
        }
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files)
        {
            std::ifstream in(file, std::ios::binary);
            text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        // Over the loopback no frame is corrupted or comes out of order; a read may find no
        // frame there yet, or one further on (the playback reads at its own pace).
        static const std::regex cEnds(
            "AudioPlaybackTest: a voice's playback ends: ([0-9]+) reads of the pattern "
            "heard; corruption\\(([0-9]+)\\) outOfOrder\\(([0-9]+)\\)");
        std::vector<std::array<int, 3>> ends;
        for (std::sregex_iterator it(text.begin(), text.end(), cEnds), end; it != end; ++it)
        {
            ends.push_back({std::stoi((*it)[1]), std::stoi((*it)[2]), std::stoi((*it)[3])});
        }
        ASSERT_EQ(ends.size(), 1u) << (tree == &hostTree ? "host" : "client");
        EXPECT_GT(ends[0][0], 0);
        EXPECT_EQ(ends[0][1], 0);
        EXPECT_EQ(ends[0][2], 0);
    }
}

// A co-op game with a person at each machine (its local user, joined at once): the dev level
// opens with the person's fly-over on each, and its waves begin only once the fly-over is over,
// not under it. The first wave readies for no time here, so a list that ran from the level's
// start would have its first soldier out long before the fly-over's end. On each machine the
// fly-over ends once, before the first wave unit comes out, and both play the host's match.
TEST(GameCoop, TheDevLevelsWavesBeginOnceThePeoplesFlyOversAreOver)
{
    const int port = fFreeGamePort();
    ASSERT_NE(port, 0);
    std::ifstream wavesIn(fs::path(GAV_SAMPLE_DATA_SOURCE) / "levels/dev/dev_waves.tab", std::ios::binary);
    std::string wavesText{std::istreambuf_iterator<char>(wavesIn), std::istreambuf_iterator<char>()};
    const std::string first = "SOLDIER | gen_north | | 3 | 15 |";
    const std::size_t row = wavesText.find(first);
    ASSERT_NE(row, std::string::npos);
    wavesText.replace(row, first.size(), "SOLDIER | gen_north | | 3 | 0 |");
    std::vector<Ekr::u8> waves;
    std::string error;
    ASSERT_TRUE(Ekr::Tools::fCompileTableSource(wavesText, waves, error)) << error;
    const tGameTree hostTree;
    const tGameTree clientTree;
    for (const tGameTree* tree : {&hostTree, &clientTree})
    {
        fPrepareTree(*tree);
        tree->fWrite("levels/dev/dev_waves.tabb", std::string(waves.begin(), waves.end()));
        tree->fWrite("person.ini", "Debug_Players_JoinWithoutInput = 1\nDebug_Log_Flags_WaveList = 1\n");
    }
    const auto [host, client] = fHostAndJoin(port, hostTree, clientTree);
    SCOPED_TRACE("host:\n" + host.mOutput + host.mErrors + "client:\n" + client.mOutput + client.mErrors);
    ASSERT_EQ(host.fExitCode(), 0);
    ASSERT_EQ(client.fExitCode(), 0);
    for (const std::string* log : {&host.mErrors, &client.mErrors})
    {
        EXPECT_EQ(GameTests::fLinesWith(*log, {"Dev level: the fly-over dev_intro_0 is over"}), 1);
        const std::size_t flown = log->find("Dev level: the fly-over dev_intro_0 is over\n");
        const std::size_t out = log->find("Wave unit SOLDIER 1 of 3 out of ");
        ASSERT_NE(flown, std::string::npos);
        ASSERT_NE(out, std::string::npos);
        EXPECT_LT(flown, out);
    }
    EXPECT_FALSE(fView(host.mOutput).mOutcome.empty());
    EXPECT_EQ(fView(client.mOutput).mOutcome, fView(host.mOutput).mOutcome);
}

// A host of `--host PORT` beside the test, and a client of `--join PORT`, which finds it by LAN
// discovery: the host's run and the client's.
std::pair<TestSupport::tChildResult, TestSupport::tChildResult> fHostAndJoinByDiscovery(int port)
{
    const tGameTree hostTree;
    const tGameTree clientTree;
    fPrepareTree(hostTree);
    fPrepareTree(clientTree);
    std::future<TestSupport::tChildResult> hosting =
        fHostBeside(fCoopRun(hostTree, {"--host", std::to_string(port)}));
    TestSupport::tChildResult client =
        TestSupport::fRunChild(fCoopRun(clientTree, {"--join", std::to_string(port)}));
    return {hosting.get(), std::move(client)};
}

// A client told only the port (`--join PORT`) finds the game hosted on this machine by LAN
// discovery (the host's LAN module answers the search the client's sends to 127.0.0.1 on the
// port after the game's) and joins it there; they play the host's match to its end.
TEST(GameCoop, AClientFindsTheHostsGameByLanDiscoveryAndJoinsIt)
{
    const int port = fFreeGamePort();
    ASSERT_NE(port, 0);
    const auto [host, client] = fHostAndJoinByDiscovery(port);
    SCOPED_TRACE("host:\n" + host.mOutput + host.mErrors + "client:\n" + client.mOutput + client.mErrors);
    ASSERT_EQ(host.fExitCode(), 0);
    ASSERT_EQ(client.fExitCode(), 0);
    EXPECT_EQ(
        GameTests::fLinesWith(
            client.mErrors,
            {("Joined the co-op game LAN discovery found at 127.0.0.1:" + std::to_string(port)).c_str()}),
        1);
    const tView hostView = fView(host.mOutput);
    const tView clientView = fView(client.mOutput);
    ASSERT_FALSE(hostView.mOutcome.empty());
    EXPECT_EQ(clientView.mOutcome, hostView.mOutcome);
    EXPECT_EQ(clientView.mSpawned, hostView.mSpawned);
}

// A joiner whose port another program of this machine has where it binds (here the test's own
// socket on 127.0.0.2, as a window game's search holds its co-op port) says so, takes another
// port and still finds and joins the game: before, its network did not start.
TEST(GameCoop, AJoinerWhosePortIsTakenTakesAnotherAndJoins)
{
    const int port = fFreeGamePort();
    ASSERT_NE(port, 0);
    const int holder = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(holder, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.2", &at.sin_addr);
    ASSERT_EQ(::bind(holder, reinterpret_cast<const sockaddr*>(&at), sizeof(at)), 0);
    const auto [host, client] = fHostAndJoinByDiscovery(port);
    ::close(holder);
    SCOPED_TRACE("host:\n" + host.mOutput + host.mErrors + "client:\n" + client.mOutput + client.mErrors);
    ASSERT_EQ(host.fExitCode(), 0);
    ASSERT_EQ(client.fExitCode(), 0);
    EXPECT_EQ(GameTests::fLinesWith(client.mErrors, {("Port " + std::to_string(port) +
                                                      " of 127.0.0.2 is taken (another game of this machine "
                                                      "has it): this joiner takes another port")
                                                         .c_str()}),
              1);
    EXPECT_EQ(GameTests::fLinesWith(host.mErrors, {"is taken"}), 0);
    EXPECT_EQ(
        GameTests::fLinesWith(
            client.mErrors,
            {("Joined the co-op game LAN discovery found at 127.0.0.1:" + std::to_string(port)).c_str()}),
        1);
    const tView hostView = fView(host.mOutput);
    ASSERT_FALSE(hostView.mOutcome.empty());
    EXPECT_EQ(fView(client.mOutput).mOutcome, hostView.mOutcome);
}

// Two machines of one local network (namespaces of the test's own): the host binds its network
// address, the client told only to search the network (`--join 255.255.255.255:6210`) binds its
// own and broadcasts its search; the host's LAN module hears it (on every address of its port)
// and answers, and the client joins the host's session at the address the answer names.
TEST(GameCoop, AClientOnAnotherMachineFindsTheHostsGameByBroadcast)
{
    GameTests::tTwoMachines machines;
    std::string why;
    if (!machines.fMake(why))
    {
        GTEST_SKIP() << why;
    }
    const tGameTree hostTree;
    const tGameTree clientTree;
    fPrepareTree(hostTree);
    fPrepareTree(clientTree);
    const std::string host = std::string(GameTests::tTwoMachines::cHostAddress) + ":6210";
    std::future<TestSupport::tChildResult> hosting =
        fHostBeside(machines.fOn(0, fCoopRun(hostTree, {"--host", host})));
    const TestSupport::tChildResult client =
        TestSupport::fRunChild(machines.fOn(1, fCoopRun(clientTree, {"--join", "255.255.255.255:6210"})));
    const TestSupport::tChildResult hosted = hosting.get();
    SCOPED_TRACE("host:\n" + hosted.mOutput + hosted.mErrors + "client:\n" + client.mOutput + client.mErrors);
    ASSERT_EQ(hosted.fExitCode(), 0);
    ASSERT_EQ(client.fExitCode(), 0);
    EXPECT_EQ(GameTests::fLinesWith(client.mErrors,
                                    {("Joined the co-op game LAN discovery found at " + host).c_str()}),
              1);
    const tView hostView = fView(hosted.mOutput);
    ASSERT_FALSE(hostView.mOutcome.empty());
    EXPECT_EQ(fView(client.mOutput).mOutcome, hostView.mOutcome);
}

// Nobody listens on the port: the search finds no game (at the address, or by LAN discovery),
// and the program says so and ends.
TEST(GameCoop, AJoinWhereNobodyHostsEndsWithStatus3AndOneLine)
{
    const int port = fFreeGamePort();
    ASSERT_NE(port, 0);
    const tGameTree tree;
    fPrepareTree(tree);
    const std::pair<std::string, std::string> cases[] = {
        {"127.0.0.1:" + std::to_string(port),
         "gavrolt: nobody hosts a game at 127.0.0.1:" + std::to_string(port)},
        {std::to_string(port), "gavrolt: LAN discovery found no game hosted on port " + std::to_string(port)},
    };
    for (const auto& [target, line] : cases)
    {
        SCOPED_TRACE(target);
        const TestSupport::tChildResult client = TestSupport::fRunChild(fCoopRun(tree, {"--join", target}));
        EXPECT_EQ(client.fExitCode(), 3) << client.mErrors;
        EXPECT_EQ(GameTests::fLinesWith(client.mErrors, {line.c_str()}), 1) << client.mErrors;
        EXPECT_EQ(GameTests::fLinesWith(client.mErrors, {"did not start"}), 0) << client.mErrors;
        EXPECT_EQ(client.mOutput, "");
    }
    // Without `Debug_Network_EnableLogging` the networking library writes no log file.
    for (const fs::path& folder : {tree.fRoot(), tree.fUserFolder(), tree.fUserFolder() / "logs"})
    {
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
        {
            EXPECT_NE(entry.path().filename().string().rfind("OZM_NetWork", 0), 0u) << entry.path();
        }
    }
}

// With `Debug_Network_EnableLogging = 1` in an option file the networking library writes its
// lines to numbered files "OZM_NetWork-NNNNNNN.log" of a bounded size in the user folder's logs
// (never in the game root, which may not be the player's to write): among them the network
// thread's sends to the address joined, in the library's line format. The run ends with status
// 3 without the program's shutdown: every line is in the file, the last one whole. Without the
// option (the runs above) no such file is made.
TEST(GameCoop, WithNetworkLoggingTheLibrarysLinesReachItsLogFile)
{
    const int port = fFreeGamePort();
    ASSERT_NE(port, 0);
    const tGameTree tree;
    fPrepareTree(tree);
    tree.fWrite("netlog.ini", "Debug_Network_EnableLogging = 1\n");
    const std::string address = "127.0.0.1:" + std::to_string(port);
    const TestSupport::tChildResult client = TestSupport::fRunChild(fCoopRun(tree, {"--join", address}));
    EXPECT_EQ(client.fExitCode(), 3) << client.mErrors;
    EXPECT_EQ(GameTests::fLinesWith(client.mErrors, {("gavrolt: nobody hosts a game at " + address).c_str()}),
              1)
        << client.mErrors;
    const fs::path logs = tree.fUserFolder() / "logs";
    EXPECT_EQ(
        GameTests::fLinesWith(
            client.mErrors,
            {("The networking library logs to " + (logs / "OZM_NetWork-NNNNNNN.log").string()).c_str()}),
        1)
        << client.mErrors;
    for (const fs::directory_entry& entry : fs::directory_iterator(tree.fRoot()))
    {
        EXPECT_NE(entry.path().filename().string().rfind("OZM_NetWork", 0), 0u) << entry.path();
    }

    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(logs))
    {
        files.push_back(entry.path().filename().string());
    }
    // The run's first file: it stays below the bound (32 MB).
    ASSERT_EQ(files, std::vector<std::string>{"OZM_NetWork-0000001.log"});
    std::ifstream in(logs / files.front(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.rfind("[*****] Log file opened at ", 0), 0u) << text.substr(0, 200);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n') << "the last line is cut: "
                                 << text.substr(text.size() - std::min<std::size_t>(text.size(), 200));
    // Ten digits of time, a blank level tag, the channel, the network thread (1), the update count.
    const std::regex networkLine(
        "[0-9]{10}   (socket|packet|peermanager|session|voice|peerchannel)<01><U[0-9]{8}> .*");
    int networkLines = 0;
    int toTheAddress = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
    {
        if (!line.empty() && line.back() == '\r')
        {
            line.pop_back();
        }
        if (std::regex_match(line, networkLine))
        {
            ++networkLines;
            toTheAddress += line.find(address) != std::string::npos ? 1 : 0;
        }
    }
    EXPECT_GT(networkLines, 0) << text.substr(0, 2000);
    EXPECT_GT(toTheAddress, 0) << text.substr(0, 2000);
}

// The client is killed once its match runs: the host says so at once, as the session tells it
// the client's machine has gone (not at its match's end), and its match goes on to its end and
// its result line.
TEST(GameCoop, TheHostPlaysToTheEndWhenItsClientGoesAwayMidMatch)
{
    const int port = fFreeGamePort();
    ASSERT_NE(port, 0);
    const tGameTree hostTree;
    const tGameTree clientTree;
    fPrepareTree(hostTree);
    fPrepareTree(clientTree);
    std::future<TestSupport::tChildResult> hosting =
        fHostBeside(fCoopRun(hostTree, {"--host", std::to_string(port)}));
    TestSupport::tChildRun run = fCoopRun(clientTree, {"--join", "127.0.0.1:" + std::to_string(port)});
    run.mSignalWhen = "Co-op client: the match runs";
    run.mSignal = SIGKILL;
    const TestSupport::tChildResult client = TestSupport::fRunChild(run);
    const TestSupport::tChildResult host = hosting.get();
    EXPECT_TRUE(client.fSignalled()) << client.mErrors;
    EXPECT_EQ(client.fSignal(), SIGKILL) << client.mErrors;
    EXPECT_EQ(host.fExitCode(), 0) << host.mOutput << host.mErrors;
    const tView hostView = fView(host.mOutput);
    EXPECT_EQ(hostView.mSide, "host") << host.mOutput;
    EXPECT_EQ(hostView.mSpawned, 17) << host.mOutput;
    EXPECT_FALSE(hostView.mOutcome.empty()) << host.mOutput;
    std::smatch gone;
    ASSERT_TRUE(
        std::regex_search(host.mErrors, gone,
                          std::regex("Co-op host: the client is gone from the match at ([0-9.]+) s of its "
                                     "time; the match goes on\n")))
        << host.mErrors;
    EXPECT_LT(std::stod(gone[1]), hostView.mTime);
    EXPECT_LT(host.mErrors.find(gone[0]), host.mErrors.find("Match end: ")) << host.mErrors;
}

// The client's player quits right after his bot upgraded its turret (the program is asked to
// end, as a person closing its window does): before his machine leaves the game session it
// sends what it had not sent yet (the placement and the upgrade came a frame or two before the
// end, within one send's period) and waits for the host to confirm it. The host makes the
// upgrade, or refuses it with its line where the client's leave came in the frame of the turret's
// placement (it had not joined); then the client's seat and its turret go there (no turret of
// his in the host's line, no money of his seat), and the host plays its match to the end.
TEST(GameCoop, AClientThatQuitsRightAfterAnUpgradeHasItMadeOrRefusedOnTheHost)
{
    const int port = fFreeGamePort();
    ASSERT_NE(port, 0);
    const tGameTree hostTree;
    const tGameTree clientTree;
    fPrepareTree(hostTree);
    fPrepareTree(clientTree);
    clientTree.fWrite("upgrade.ini", "Debug_PlayerBot_UpgradeTurrets = 1\n");
    std::future<TestSupport::tChildResult> hosting =
        fHostBeside(fCoopRun(hostTree, {"--host", std::to_string(port)}));
    TestSupport::tChildRun run = fCoopRun(clientTree, {"--join", "127.0.0.1:" + std::to_string(port)});
    run.mSignalWhen = "Player 1's bot upgrades turret ";
    run.mSignal = SIGTERM;
    const TestSupport::tChildResult client = TestSupport::fRunChild(run);
    const TestSupport::tChildResult host = hosting.get();
    SCOPED_TRACE("host:\n" + host.mOutput + host.mErrors + "client:\n" + client.mOutput + client.mErrors);
    ASSERT_TRUE(client.fSignalled());
    EXPECT_EQ(client.fExitCode(), 0);
    EXPECT_EQ(
        GameTests::fLinesWith(client.mErrors, {"The match's last replicated state went out as the program "
                                               "ends: the other machines confirmed what this machine sent"}),
        1);
    std::smatch upgraded;
    ASSERT_TRUE(
        std::regex_search(client.mErrors, upgraded,
                          std::regex("Player 1's bot upgrades turret (-?[0-9]+): track 2 at step 1")));
    const std::string turret = upgraded[1];
    EXPECT_EQ(GameTests::fLinesWith(client.mErrors, {"Player 1's bot upgrades turret "}), 1);

    ASSERT_EQ(host.fExitCode(), 0);
    const tView hostView = fView(host.mOutput);
    EXPECT_EQ(hostView.mSpawned, 17);
    EXPECT_FALSE(hostView.mOutcome.empty());
    EXPECT_EQ(GameTests::fLinesWith(host.mErrors, {"Co-op host: the client is gone from the match at "}), 1);
    const int made = GameTests::fLinesWith(
        host.mErrors, {("The other machine's player 1 upgrades turret " + turret + " at ").c_str()});
    const int refused =
        GameTests::fLinesWith(host.mErrors, {"Warning: a build action of another machine (an upgrade at ",
                                             "is refused: its player's "
                                             "machine left the game."});
    EXPECT_EQ(made + refused, 1) << "made " << made << ", refused " << refused;
    EXPECT_EQ(GameTests::fLinesWith(host.mErrors, {"upgrades the turret at"}), 0) << "no other refusal";
    // The client's seat and its turret are gone from the host's match.
    EXPECT_EQ(hostView.mMoney.size(), 1u);
    EXPECT_EQ(hostView.mTurretHitPoints.count(std::stol(turret)), 0u);
}

// The host is killed once its match runs, or as soon as the client joined, before the client's
// level has loaded (no replicated state reaches it then): the client hears that its host left,
// or takes it as gone once its match has not run for a minute, says so in one line and ends
// with status 3, without a result line (nothing decided its match).
TEST(GameCoop, TheClientEndsWhenItsHostGoesAwayMidMatch)
{
    struct tCase
    {
        const char* mKillAt;
        const char* mClientLine;
    };
    const tCase cases[] = {
        {"Co-op host: the match runs", "gavrolt: the host left the match before its end"},
        {"A player joined; the match starts", "gavrolt: the host left"},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.mKillAt);
        const int port = fFreeGamePort();
        ASSERT_NE(port, 0);
        const tGameTree hostTree;
        const tGameTree clientTree;
        fPrepareTree(hostTree);
        fPrepareTree(clientTree);
        TestSupport::tChildRun hostRun = fCoopRun(hostTree, {"--host", std::to_string(port)});
        hostRun.mSignalWhen = c.mKillAt;
        hostRun.mSignal = SIGKILL;
        std::future<TestSupport::tChildResult> hosting = fHostBeside(std::move(hostRun));
        const TestSupport::tChildResult client =
            TestSupport::fRunChild(fCoopRun(clientTree, {"--join", "127.0.0.1:" + std::to_string(port)}));
        const TestSupport::tChildResult host = hosting.get();
        EXPECT_TRUE(host.fSignalled()) << host.mErrors;
        EXPECT_EQ(client.fExitCode(), 3) << client.mOutput << client.mErrors;
        EXPECT_EQ(GameTests::fLinesWith(client.mErrors, {c.mClientLine}), 1) << client.mErrors;
        EXPECT_EQ(fView(client.mOutput).mOutcome, "") << client.mOutput;
    }
}

// A soldier is worth 2 here (the units table's destroy value at each difficulty, columns 11 to
// 15): a kill by either seat's turrets or hero pays each of the two seats 1 on each machine, as
// a kill pays the two players of one team on one machine; the sample truck's 50 pays each 25. The
// loadout keeps its first turret alone here (without the long gun's row): a bot spends 100 a
// turret from its 200 and the kills earn it too little for another, so each seat ends with what
// its purchases left plus one for each soldier destroyed and 25 for the truck if it was
// destroyed, the same on both machines.
TEST(GameCoop, KillMoneyReachesEachSeatAlikeOnBothMachines)
{
    const int port = fFreeGamePort();
    ASSERT_NE(port, 0);
    const std::string units = GameTests::fCompiledTableWithCells(
        "unitsshared.tab", "SOLDIER", {{11, "2"}, {12, "2"}, {13, "2"}, {14, "2"}, {15, "2"}});
    ASSERT_FALSE(units.empty());
    const std::string loadout = GameTests::fCompiledTableWithoutRow("dev_hero.tab", "devLongGun");
    ASSERT_FALSE(loadout.empty());
    const tGameTree hostTree;
    const tGameTree clientTree;
    for (const tGameTree* tree : {&hostTree, &clientTree})
    {
        fPrepareTree(*tree);
        tree->fWrite("datatables/unitsshared.tabb", units);
        tree->fWrite("datatables/dev_hero.tabb", loadout);
        tree->fWrite("waves.ini", "Debug_Log_Flags_WaveList = 1\n");
    }
    const auto [host, client] = fHostAndJoin(port, hostTree, clientTree);
    ASSERT_EQ(host.fExitCode(), 0) << host.mOutput << host.mErrors;
    ASSERT_EQ(client.fExitCode(), 0) << client.mOutput << client.mErrors << host.mErrors;
    SCOPED_TRACE("host:\n" + host.mOutput + host.mErrors + "client:\n" + client.mOutput + client.mErrors);
    const tView hostView = fView(host.mOutput);
    const tView clientView = fView(client.mOutput);
    ASSERT_EQ(hostView.mMoney.size(), 2u);
    ASSERT_EQ(clientView.mKilled, hostView.mKilled);
    const int soldiers = GameTests::fLinesWith(host.mErrors, {"Wave unit SOLDIER destroyed"});
    EXPECT_EQ(GameTests::fLinesWith(client.mErrors, {"Wave unit SOLDIER destroyed"}), soldiers);
    ASSERT_GT(soldiers, 0);
    const int trucks = GameTests::fLinesWith(host.mErrors, {"Wave unit DEV_TRUCK destroyed"});
    EXPECT_EQ(GameTests::fLinesWith(client.mErrors, {"Wave unit DEV_TRUCK destroyed"}), trucks);
    // After a clash on a site the loser's bot, paid back, may buy again before the winner's
    // turret stands there, and a purchase made as the host's match ends may not reach the other
    // machine: the purchases differ between the machines, the kill money does not.
    const auto fTurretIds = [](const tView& view)
    {
        std::vector<long> ids;
        for (const auto& [id, hitPoints] : view.mTurretHitPoints)
        {
            ids.push_back(id);
        }
        return ids;
    };
    if (GameTests::fLinesWith(host.mErrors + client.mErrors,
                              {"a replayed turret placement finds its site taken"}) == 0 &&
        fTurretIds(clientView) == fTurretIds(hostView))
    {
        EXPECT_EQ(clientView.mMoney, hostView.mMoney);
    }
    for (const tView* view : {&hostView, &clientView})
    {
        for (const std::string& money : view->mMoney)
        {
            ASSERT_NE(money, "-") << view->mSide;
            EXPECT_EQ(std::stol(money) % 100, soldiers + 25 * trucks)
                << view->mSide << " seat money " << money;
        }
    }
    // Every unit destroyed is a kill of the seat whose turret or hero made it, counted alike on
    // both machines (a kill by the other machine's turret too); each result line gives its own
    // seat's count, the host's seat 0 and the client's seat 1.
    const auto fKills = [](const std::string& output, const std::string& errors)
    {
        static const std::regex cSeats("each seat's kills((?: [0-9]+)*)\n");
        static const std::regex cResult("(?:won|lost) score [0-9]+ medal [a-z]+ time [0-9.]+ kills ([0-9]+)");
        std::smatch parts;
        std::vector<long> kills;
        if (std::regex_search(errors, parts, cSeats))
        {
            std::istringstream seats(parts[1]);
            for (long seat = 0; seats >> seat;)
            {
                kills.push_back(seat);
            }
        }
        return std::pair{kills, std::regex_search(output, parts, cResult) ? std::stol(parts[1]) : -1L};
    };
    const auto [hostSeats, hostOwn] = fKills(host.mOutput, host.mErrors);
    const auto [clientSeats, clientOwn] = fKills(client.mOutput, client.mErrors);
    ASSERT_EQ(hostSeats.size(), 2u);
    EXPECT_EQ(clientSeats, hostSeats);
    EXPECT_EQ(hostSeats[0] + hostSeats[1], soldiers + trucks);
    EXPECT_EQ(hostOwn, hostSeats[0]);
    EXPECT_EQ(clientOwn, hostSeats[1]);
    // Each seat's other figures are counted alike on both machines too (the figures of the units
    // a player owns or drives among them, which this match leaves at 0).
    for (const char* figure : {"wave bonuses", "infantry gassed", "infantry set on fire", "hits taken",
                               "turrets crushed", "vehicles lost", "metres walked", "metres driven"})
    {
        const std::regex line(std::string("each seat's ") + figure + "((?: [0-9]+)*)\n");
        std::smatch hostLine;
        std::smatch clientLine;
        ASSERT_TRUE(std::regex_search(host.mErrors, hostLine, line)) << figure;
        ASSERT_TRUE(std::regex_search(client.mErrors, clientLine, line)) << figure;
        EXPECT_EQ(clientLine[1].str(), hostLine[1].str()) << figure;
    }
}

// A co-op game plays the level its host names, not the dev level: the client loads the skirmish
// level (row 1 of the table Dev) from the host's lobby, each seat's hero comes in at its seat's
// spawn point of that level's file (seat 0 at 0, -16, seat 1 at 2, -16) on both machines, and
// the level's script ends the match 20 s in on the host, whose end the client takes: lost, as
// both heroes are left standing where they came in and no rifleman falls.
TEST(GameCoop, AGameHostedOnTheSkirmishLevelIsPlayedThereOnBothMachines)
{
    const int port = fFreeGamePort();
    ASSERT_NE(port, 0);
    const tGameTree hostTree;
    const tGameTree clientTree;
    fPrepareTree(hostTree);
    fPrepareTree(clientTree);
    const auto [host, client] = fHostAndJoin(port, hostTree, clientTree, {"--level", "skirmish_level"});
    ASSERT_EQ(host.fExitCode(), 0) << host.mOutput << host.mErrors;
    ASSERT_EQ(client.fExitCode(), 0) << client.mOutput << client.mErrors << host.mErrors;
    SCOPED_TRACE("host:\n" + host.mOutput + host.mErrors + "client:\n" + client.mOutput + client.mErrors);
    EXPECT_EQ(GameTests::fLinesWith(host.mErrors, {"The co-op game plays the level skirmish_level"}), 1);
    for (const std::string* log : {&host.mErrors, &client.mErrors})
    {
        EXPECT_EQ(GameTests::fLinesWith(
                      *log, {"Level levels\\skirmish\\skirmish.ekrml (map type 5, row 1) running"}),
                  1);
        EXPECT_EQ(GameTests::fLinesWith(*log, {"Level levels\\dev\\dev.ekrml"}), 0);
    }
    fExpectEachSeatsHeroOnBothMachines(host, client, {"0.0 -16.0", "2.0 -16.0"});
    const tView hostView = fView(host.mOutput);
    const tView clientView = fView(client.mOutput);
    EXPECT_EQ(hostView.mSide, "host");
    EXPECT_EQ(clientView.mSide, "client");
    EXPECT_EQ(hostView.mOutcome, "lost");
    EXPECT_EQ(clientView.mOutcome, "lost");
    EXPECT_GE(hostView.mTime, 20.0);
    EXPECT_EQ(clientView.mTime, hostView.mTime);
}

// A versus level has no co-op game: a host told to play one says so and ends with status 3,
// before anybody joins.
TEST(GameCoop, AHostToldToPlayAVersusLevelSaysItHasNoCoopGame)
{
    const int port = fFreeGamePort();
    ASSERT_NE(port, 0);
    const tGameTree tree;
    fPrepareTree(tree);
    const TestSupport::tChildResult host =
        TestSupport::fRunChild(fCoopRun(tree, {"--host", std::to_string(port), "--level", "proving_versus"}));
    EXPECT_EQ(host.fExitCode(), 3) << host.mErrors;
    EXPECT_EQ(
        GameTests::fLinesWith(
            host.mErrors, {"gavrolt: the level proving_versus is a versus level, which has no co-op game"}),
        1)
        << host.mErrors;
    EXPECT_EQ(GameTests::fLinesWith(host.mErrors, {"Hosting a co-op game"}), 0) << host.mErrors;
    EXPECT_EQ(host.mOutput, "");
}

// The proving level, its launch field and the range give each seat's player a hero of his own in
// a co-op game, as they give the first's: the host's seat at the level's first spawn point, the
// joiner's at the second (the levels' files: the proving level's 4 south of the first, the
// launch field's 4 south, the range's 3 east), each spawned by its machine and copied by the other;
// each machine's own player takes control of his. A person who joined the joining program (its
// local user, joined at once) plays its seat as the program's own user does where nobody joined.
// A joiner that loads the level slowly (each file's open and read held back) finds the host's
// level where it began: the host's stands still until the joiner's is there, so its hero has not
// walked from its spawn point when the match runs.
TEST(GameCoop, OnTheFieldsAndTheRangeEachSeatsPlayerHasHisHeroAtHisSpawnPoint)
{
    struct tCase
    {
        const char* mLevel;
        // Each seat's spawn point as the co-op lines give it, and as the level's script says it.
        std::array<const char*, 2> mAt;
        std::array<const char*, 2> mScriptAt;
        bool mPersonJoins;
        bool mJoinerLoadsSlowly;
    };
    const tCase cCases[] = {
        {"proving_level", {"0.0 -16.0", "0.0 -20.0"}, {"0 -16", "0 -20"}, false, false},
        {"proving_launch", {"-16.0 16.0", "-16.0 12.0"}, {"-16 16", "-16 12"}, false, false},
        {"range_level", {"14.0 -16.0", "17.0 -16.0"}, {"14 -16", "17 -16"}, false, false},
        {"proving_level", {"0.0 -16.0", "0.0 -20.0"}, {"0 -16", "0 -20"}, true, false},
        {"proving_level", {"0.0 -16.0", "0.0 -20.0"}, {"0 -16", "0 -20"}, false, true}};
    for (const tCase& level : cCases)
    {
        SCOPED_TRACE(std::string(level.mLevel) + (level.mPersonJoins ? " with a person at the joiner" : "") +
                     (level.mJoinerLoadsSlowly ? " loaded slowly by the joiner" : ""));
        const int port = fFreeGamePort();
        ASSERT_NE(port, 0);
        const tGameTree hostTree;
        const tGameTree clientTree;
        fPrepareTree(hostTree);
        fPrepareTree(clientTree);
        if (level.mPersonJoins)
        {
            clientTree.fWrite("person.ini", "Debug_Players_JoinWithoutInput = 1\n");
        }
        if (level.mJoinerLoadsSlowly)
        {
            clientTree.fWrite("slowload.ini", "Debug_Resources_SlowLoad_Enable = 1\n"
                                              "Debug_Resources_SlowLoad_OpenTimeS = 0.03\n"
                                              "Debug_Resources_SlowLoad_ReadTimeS = 0.01\n");
        }
        const auto [host, client] = fHostAndJoin(port, hostTree, clientTree, {"--level", level.mLevel});
        ASSERT_EQ(host.fExitCode(), 0) << host.mOutput << host.mErrors;
        ASSERT_EQ(client.fExitCode(), 0) << client.mOutput << client.mErrors << host.mErrors;
        SCOPED_TRACE("host:\n" + host.mErrors + "client:\n" + client.mErrors);
        fExpectEachSeatsHeroOnBothMachines(host, client, level.mAt);
        // Each machine's player 0 has his seat's hero as his level's script spawned it.
        for (const auto& [log, seat] : {std::pair{&host.mErrors, 0}, std::pair{&client.mErrors, 1}})
        {
            const std::string line = std::string("Seat hero: player 0 at ") + level.mScriptAt[seat];
            EXPECT_EQ(GameTests::fLinesWith(*log, {line.c_str()}), 1) << line;
            EXPECT_EQ(GameTests::fLinesWith(*log, {"Seat hero: ", " at "}), 1);
        }
        // Each machine's first player is put into his seat's hero, and it takes his control: it is
        // the sample hero a person steers, not a soldier that no player can lead.
        EXPECT_GE(GameTests::fLinesWith(host.mErrors, {"Hero SAMPLE_HERO taken over by a player"}), 1);
        EXPECT_GE(GameTests::fLinesWith(client.mErrors, {"Hero SAMPLE_HERO taken over by a player"}), 1);
        // The match is played to its end on both machines.
        EXPECT_NE(fView(host.mOutput).mOutcome, "") << host.mOutput;
        EXPECT_EQ(fView(client.mOutput).mOutcome, fView(host.mOutput).mOutcome) << client.mOutput;
    }
}

// A co-op game holds two players. Two people at a joining machine (its local user and a guest,
// both joined at once) both ask for a seat of their own; the host, whose player holds one of the
// two, refuses them as a full game: the joiner ends with status 3 and one line that says so,
// neither machine's match starts, and the host, whom nobody joined, ends once its wait is up.
// Two people at the host take both seats themselves: it says so and ends with status 3 before it
// hosts, and the joiner finds nobody hosting.
TEST(GameCoop, TwoPeopleAtOneMachineFindNoRoomInACoopGameAndSaySo)
{
    for (const bool atTheHost : {false, true})
    {
        SCOPED_TRACE(atTheHost ? "two people at the host" : "two people at the joiner");
        const int port = fFreeGamePort();
        ASSERT_NE(port, 0);
        const tGameTree hostTree;
        const tGameTree clientTree;
        fPrepareTree(hostTree);
        fPrepareTree(clientTree);
        // The host waits long enough for a loaded machine's joiner to start and ask.
        hostTree.fWrite("wait.ini", "Network_CoopJoinerWaitInSec = 40\n");
        (atTheHost ? hostTree : clientTree)
            .fWrite("guest.ini", "Debug_Users_LocalGuests = 1\nDebug_Players_JoinWithoutInput = 1\n");
        const auto [host, client] = fHostAndJoin(port, hostTree, clientTree, {"--level", "proving_level"});
        SCOPED_TRACE("host:\n" + host.mErrors + "client:\n" + client.mErrors);
        const std::string at = "127.0.0.1:" + std::to_string(port);
        const std::string hostLine =
            atTheHost
                ? "gavrolt: this machine's 2 players take both seats of a co-op game: none is left for a "
                  "player to join"
                : "gavrolt: nobody joined within 40 s";
        const std::string clientLine =
            atTheHost ? "gavrolt: nobody hosts a game at " + at
                      : "gavrolt: the co-op game at " + at +
                            " refused this machine's 2 players (LobbyIsFull: a co-op game holds 2 players)";
        EXPECT_EQ(host.fExitCode(), 3);
        EXPECT_EQ(client.fExitCode(), 3);
        EXPECT_EQ(GameTests::fLinesWith(host.mErrors, {hostLine.c_str()}), 1) << hostLine;
        EXPECT_EQ(GameTests::fLinesWith(client.mErrors, {clientLine.c_str()}), 1) << clientLine;
        EXPECT_EQ(GameTests::fLinesWith(host.mErrors, {"Hosting a co-op game"}), atTheHost ? 0 : 1);
        for (const std::string* log : {&host.mErrors, &client.mErrors})
        {
            EXPECT_EQ(GameTests::fLinesWith(*log, {"gavrolt: "}), 1);
            EXPECT_EQ(GameTests::fLinesWith(*log, {"the match runs"}), 0);
            EXPECT_EQ(GameTests::fLinesWith(*log, {"the hero of seat"}), 0);
        }
    }
}
} // namespace

// The proving level's neutral build site over the network: each machine's script brings its own
// player's hero beside the site, and only the first seat's player (the host's) uses it once it
// is offered. The host spawns the site's capture zone for him; his use reaches the client, whose
// replay starts the capture there too. Each machine's script brings the site in at its own
// frame 100, and the level clocks stand apart (a loaded host may be past its use before the
// client's frame 100): a use that comes before the site waits for it. Both heroes, of team 0,
// stand in the zone on both machines until they leave for the jeeps: the host's zone takes the
// site for team 0, the client's once the use reached it in time.
TEST(GameCoop, TheHostsUseOfTheNeutralSiteStartsItsCaptureOnBothMachinesForTeam0)
{
    const int port = fFreeGamePort();
    ASSERT_NE(port, 0);
    const tGameTree hostTree;
    const tGameTree clientTree;
    for (const tGameTree* tree : {&hostTree, &clientTree})
    {
        fPrepareTree(*tree);
        // Nobody plays either seat: the player bot's hero bot would walk each hero off after the
        // enemy its rifle aims at (when, the draws of each machine decide). Every goal is
        // within its tolerance: it holds the hero where the level's script puts it. A capture
        // of half a second (two scans) is over on the host before its hero leaves for the
        // jeeps. The machines' level clocks stand seconds apart (the client's up to 440 frames
        // ahead when it runs faster), so the host's use may reach the client after its hero
        // has left: each machine works its capture out with its own players, and the client's
        // is only required to start.
        tree->fWrite("herobot.ini", "Gameplay_PlayerBot__HeroBot_PositionTolerance = 1000\n"
                                    "Gameplay_Platforms_CaptureTime = 0.5\n");
    }
    const auto [host, client] = fHostAndJoin(port, hostTree, clientTree, {"--level", "proving_level"});
    ASSERT_EQ(host.fExitCode(), 0) << host.mOutput << host.mErrors;
    ASSERT_EQ(client.fExitCode(), 0) << client.mOutput << client.mErrors << host.mErrors;
    SCOPED_TRACE("host:\n" + host.mErrors + "client:\n" + client.mErrors);
    const std::string site = "Build site proving_site at (-8.0, -20.5): ";
    for (const std::string* log : {&host.mErrors, &client.mErrors})
    {
        EXPECT_EQ(GameTests::fLinesWith(*log, {(site + "player ").c_str(), " of team 0 starts its capture"}),
                  1);
        EXPECT_LE(GameTests::fLinesWith(*log, {(site + "captured by team 0.").c_str()}), 1);
    }
    EXPECT_EQ(GameTests::fLinesWith(host.mErrors, {(site + "captured by team 0.").c_str()}), 1);
    EXPECT_EQ(GameTests::fLinesWith(host.mErrors, {"Proving: tick ", " the player uses proving_site: true"}),
              1);
    EXPECT_EQ(GameTests::fLinesWith(client.mErrors, {" the player uses proving_site"}), 0);
    EXPECT_EQ(GameTests::fLinesWith(
                  client.mErrors,
                  {"The other machine's player 0 uses the build site at (-8, -20): its capture starts."}),
              1);
    // The client's player never used the site: the host hears of no use.
    EXPECT_EQ(GameTests::fLinesWith(host.mErrors, {"The other machine's player ", " build site at ("}), 0);
    // The client's capture starts with the replay: its site's line comes as the replay's does.
    const std::size_t spawned = client.mErrors.find(site + "player ");
    ASSERT_NE(spawned, std::string::npos);
    EXPECT_EQ(client.mErrors.find("The other machine's player 0 uses the build site"),
              client.mErrors.find('\n', spawned) + 1);
}

// A client whose data tree differs from the host's in one table value (the soldier's destroy
// value at the first difficulty) would play another match: the join compares the machines'
// data, and both say so with the reason. The host refuses the join and names what differs; the
// client ends with status 3 and the host's reason, and no match starts on either machine. The
// host, whom nobody joined, is stopped once the client has heard its refusal.
TEST(GameCoop, AClientWithAnotherTableValueIsRefusedAtTheJoinAndBothSaySo)
{
    const int port = fFreeGamePort();
    ASSERT_NE(port, 0);
    const std::string units = GameTests::fCompiledTableWithCells("unitsshared.tab", "SOLDIER", {{11, "3"}});
    ASSERT_FALSE(units.empty());
    const tGameTree hostTree;
    const tGameTree clientTree;
    fPrepareTree(hostTree);
    fPrepareTree(clientTree);
    clientTree.fWrite("datatables/unitsshared.tabb", units);
    const char* const hostLine = " refused: WrongData (its tables differ from this machine's)";
    const auto hostId = std::make_shared<std::atomic<pid_t>>(0);
    TestSupport::tChildRun hostRun = fCoopRun(hostTree, {"--host", std::to_string(port)});
    hostRun.mWhileRunning = [hostId](pid_t id) { hostId->store(id); };
    std::future<TestSupport::tChildResult> hosting = fHostBeside(std::move(hostRun));
    TestSupport::tChildRun clientRun = fCoopRun(clientTree, {"--join", "127.0.0.1:" + std::to_string(port)});
    clientRun.mNoticeWhen = " refused this machine's ";
    clientRun.mOnNotice = [hostId]
    {
        if (const pid_t id = hostId->load(); id > 0)
        {
            TestSupport::fSignalIfRunning(id, SIGKILL);
        }
    };
    const TestSupport::tChildResult client = TestSupport::fRunChild(clientRun);
    if (const pid_t id = hostId->load();
        id > 0 && hosting.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
    {
        TestSupport::fSignalIfRunning(id, SIGKILL);
    }
    const TestSupport::tChildResult host = hosting.get();
    SCOPED_TRACE("host:\n" + host.mErrors + "client:\n" + client.mErrors);
    EXPECT_EQ(host.fSignal(), SIGKILL) << "nothing else ends the host";
    // A join the client sent again before the refusal reached it is refused again.
    EXPECT_GE(GameTests::fLinesWith(host.mErrors, {"WARNING: the join request of machine ", hostLine}), 1);
    EXPECT_EQ(client.fExitCode(), 3);
    const std::string clientLine = "gavrolt: the co-op game at 127.0.0.1:" + std::to_string(port) +
                                   " refused this machine's 1 player (WrongData: the host's tables differ "
                                   "from this machine's)";
    EXPECT_EQ(GameTests::fLinesWith(client.mErrors, {clientLine.c_str()}), 1) << clientLine;
    for (const std::string* log : {&host.mErrors, &client.mErrors})
    {
        EXPECT_EQ(GameTests::fLinesWith(*log, {"the match runs"}), 0);
    }
}

// Both machines' trees, each seat of the dev level starting with 100 (its row's cells 7 to 11 in
// the level table), so that the seat's first turret (100) leaves it nothing.
bool fPrepareTreesStartingWith100(const tGameTree& hostTree, const tGameTree& clientTree)
{
    const std::string levels = GameTests::fCompiledTableWithCells(
        "levelresources.tab", "dev_level", {{7, "100"}, {8, "100"}, {9, "100"}, {10, "100"}, {11, "100"}});
    for (const tGameTree* tree : {&hostTree, &clientTree})
    {
        fPrepareTree(*tree);
        tree->fWrite("datatables/levelresources.tabb", levels);
    }
    return !levels.empty();
}

// A client that lies about its builds (the bot's development switch: once its money cannot pay
// another turret, it tells the host of two placements, a sale of the host's turret, or of none,
// and an upgrade there at its price, none of them made or paid on its machine) has each refused
// on the host, which checks it as the client's machine would: its seat's money there cannot pay
// a turret (100) or the upgrade (60), and the turret sold is not its own. Each seat starts the
// dev level with 100 here (its row of the levels table, on both machines), so that its bot's
// first turret leaves it short. The host says so for each lie and changes nothing: both results
// screens end alike, and the client's own turret stands on the host as a replica with the ids
// its machine gave it. The host answers each refusal, which the client hears.
TEST(GameCoop, AClientsUnmadeBuildsAreEachRefusedOnTheHost)
{
    const int port = fFreeGamePort();
    ASSERT_NE(port, 0);
    const tGameTree hostTree;
    const tGameTree clientTree;
    ASSERT_TRUE(fPrepareTreesStartingWith100(hostTree, clientTree));
    clientTree.fWrite("lies.ini", "Debug_PlayerBot_TellUnmadeBuilds = 1\n");
    const auto [host, client] = fHostAndJoin(port, hostTree, clientTree);
    SCOPED_TRACE("host:\n" + host.mOutput + host.mErrors + "client:\n" + client.mOutput + client.mErrors);
    ASSERT_EQ(host.fExitCode(), 0);
    ASSERT_EQ(client.fExitCode(), 0);
    ASSERT_EQ(GameTests::fLinesWith(client.mErrors, {"Player 1's bot tells of unmade builds: "}), 1)
        << "told once its money ran short";
    const char* const who = "Warning: the other machine's player 1 ";
    EXPECT_EQ(GameTests::fLinesWith(host.mErrors, {who, " places a turret of slot 0 at (",
                                                   "; refused: the player has not the money (money "}),
              2);
    EXPECT_EQ(GameTests::fLinesWith(host.mErrors, {who, " sells the turret at ("}), 1);
    const int sold =
        GameTests::fLinesWith(host.mErrors,
                              {who, " sells the turret at (", "; refused: the turret is another player's"}) +
        GameTests::fLinesWith(host.mErrors,
                              {who, " sells the turret at (", "; refused: no turret stands there"});
    EXPECT_EQ(sold, 1);
    EXPECT_EQ(
        GameTests::fLinesWith(host.mErrors, {who, " upgrades the turret at (", " on track ", "; refused: "}),
        1);
    EXPECT_EQ(GameTests::fLinesWith(host.mErrors, {"refused"}), 4) << "each lie, and nothing else";
    EXPECT_EQ(GameTests::fLinesWith(host.mErrors, {"The other machine's player 1 upgrades turret "}), 0);
    // The host answers each refusal; the client made none of them, so nothing goes back there.
    EXPECT_EQ(GameTests::fLinesWith(client.mErrors, {"Warning: the host refused this machine's ",
                                                     "; nothing here to take back."}),
              4);

    const tView hostView = fView(host.mOutput);
    const tView clientView = fView(client.mOutput);
    ASSERT_FALSE(hostView.mOutcome.empty());
    EXPECT_EQ(clientView.mOutcome, hostView.mOutcome);
    EXPECT_EQ(clientView.mKilled, hostView.mKilled);
    if (GameTests::fLinesWith(host.mErrors + client.mErrors, {"finds its site taken"}) == 0)
    {
        EXPECT_EQ(clientView.mMoney, hostView.mMoney);
        EXPECT_EQ(clientView.mTurretHitPoints.size(), hostView.mTurretHitPoints.size());
    }
    // The client's own turrets, as its machine numbered them, stand on the host.
    static const std::regex cOwn("Turret ([A-Z_()a-z]+) joins the replicated state: net id (-?[0-9]+), tree "
                                 "([0-9]+) below ([0-9]+) \\(authority\\)");
    int own = 0;
    for (std::sregex_iterator it(client.mErrors.begin(), client.mErrors.end(), cOwn), end; it != end; ++it)
    {
        ++own;
        const std::string replica = "Turret " + (*it)[1].str() + " joins the replicated state: net id " +
                                    (*it)[2].str() + ", tree " + (*it)[3].str() + " below " + (*it)[4].str() +
                                    " (replica)";
        EXPECT_EQ(GameTests::fLinesWith(host.mErrors, {replica.c_str()}), 1) << replica;
    }
    EXPECT_GE(own, 1) << "the client's bot bought a turret";
}

// A client whose machine holds more money for its player than the host holds for his seat (a
// cheat of that machine alone: each seat starts with 100 on the host, at least 160 there) makes
// builds the host refuses: his bot buys a turret (100, which the host's 100 pay) and upgrades it
// (60, which the host's seat then holds only if its pay came first), and may buy and upgrade more
// as its pay comes. Each refusal the host logs is answered, and the client takes back what it
// made: an upgrade under way goes back, paid back (or one that finished stays, with its line);
// never is a refusal of something it did not make. The turrets standing at the end are the same
// on both machines.
TEST(GameCoop, AClientTakesBackWhatTheHostRefusedOfItsOwnBuilds)
{
    const int port = fFreeGamePort();
    ASSERT_NE(port, 0);
    const tGameTree hostTree;
    const tGameTree clientTree;
    ASSERT_TRUE(fPrepareTreesStartingWith100(hostTree, clientTree));
    clientTree.fWrite("rich.ini",
                      "AAACheats_MinimumStartingMoney = 160\nDebug_PlayerBot_UpgradeTurrets = 1\n");
    const auto [host, client] = fHostAndJoin(port, hostTree, clientTree);
    SCOPED_TRACE("host:\n" + host.mOutput + host.mErrors + "client:\n" + client.mOutput + client.mErrors);
    ASSERT_EQ(host.fExitCode(), 0);
    ASSERT_EQ(client.fExitCode(), 0);
    const int upgrades = GameTests::fLinesWith(client.mErrors, {"Player 1's bot upgrades turret "});
    ASSERT_GE(upgrades, 1);
    const int refused =
        GameTests::fLinesWith(host.mErrors, {"Warning: the other machine's player 1 ", "; refused: "});
    const int upgradeRefused =
        GameTests::fLinesWith(host.mErrors, {"Warning: the other machine's player 1 upgrades the turret at (",
                                             " on track 2; refused: the player has not the money"});
    const int upgradeMade =
        GameTests::fLinesWith(host.mErrors, {"The other machine's player 1 upgrades turret "});
    EXPECT_EQ(upgradeRefused + upgradeMade, upgrades);
    EXPECT_EQ(GameTests::fLinesWith(client.mErrors, {"The host refused this machine's "}) +
                  GameTests::fLinesWith(client.mErrors, {"Warning: the host refused this machine's "}),
              refused)
        << "each refusal answered";
    EXPECT_EQ(GameTests::fLinesWith(client.mErrors, {"; nothing here to take back."}), 0);
    EXPECT_EQ(
        GameTests::fLinesWith(client.mErrors, {"The host refused this machine's upgrade at (",
                                               "): its step on track 2 goes back, paid back (60); money "}) +
            GameTests::fLinesWith(client.mErrors, {"Warning: the host refused this machine's upgrade at (",
                                                   "); its step finished here already and stays."}),
        upgradeRefused);
    RecordProperty("upgrade_refused", upgradeRefused);

    const tView hostView = fView(host.mOutput);
    const tView clientView = fView(client.mOutput);
    ASSERT_FALSE(hostView.mOutcome.empty());
    EXPECT_EQ(clientView.mOutcome, hostView.mOutcome);
    std::vector<long> hostTurrets;
    std::vector<long> clientTurrets;
    for (const auto& [id, hitPoints] : hostView.mTurretHitPoints)
    {
        hostTurrets.push_back(id);
    }
    for (const auto& [id, hitPoints] : clientView.mTurretHitPoints)
    {
        clientTurrets.push_back(id);
    }
    EXPECT_EQ(clientTurrets, hostTurrets);
}

// A client that stands still in its match (its process held by the system until its host has
// taken it for gone) finds, once it runs again, that the host dropped it: it says so and when,
// ends with status 3, and does not take its last sends for heard, since no other machine is left
// in its match to hear them. The host plays on without it.
TEST(GameCoop, AClientTheHostDroppedSaysSoAndWhen)
{
    const int port = fFreeGamePort();
    ASSERT_NE(port, 0);
    const tGameTree hostTree;
    const tGameTree clientTree;
    fPrepareTree(hostTree);
    fPrepareTree(clientTree);
    const auto clientId = std::make_shared<std::atomic<pid_t>>(0);
    const auto resume = [clientId]
    {
        if (const pid_t id = clientId->load(); id > 0)
        {
            TestSupport::fSignalIfRunning(id, SIGCONT);
        }
    };
    TestSupport::tChildRun hostRun = fCoopRun(hostTree, {"--host", std::to_string(port)});
    hostRun.mOnErrorLine = [resume](const std::string& line)
    {
        if (line.find("Co-op host: the client is gone from the match at ") != std::string::npos ||
            line.find("Gavrolt: Dellquist stopped after ") != std::string::npos)
        {
            resume();
        }
    };
    std::future<TestSupport::tChildResult> hosting = fHostBeside(std::move(hostRun));
    TestSupport::tChildRun clientRun = fCoopRun(clientTree, {"--join", "127.0.0.1:" + std::to_string(port)});
    clientRun.mWhileRunning = [clientId](pid_t id) { clientId->store(id); };
    clientRun.mNoticeWhen = "Co-op client: the match runs";
    clientRun.mOnNotice = [clientId]
    {
        if (const pid_t id = clientId->load(); id > 0)
        {
            TestSupport::fSignalIfRunning(id, SIGSTOP);
        }
    };
    const TestSupport::tChildResult client = TestSupport::fRunChild(clientRun);
    const TestSupport::tChildResult host = hosting.get();
    resume();
    SCOPED_TRACE("host:\n" + host.mErrors + "client:\n" + client.mErrors);
    EXPECT_EQ(host.fExitCode(), 0);
    EXPECT_EQ(GameTests::fLinesWith(host.mErrors, {"Co-op host: the client is gone from the match at "}), 1);
    EXPECT_EQ(client.fExitCode(), 3) << "status " << client.mStatus;
    std::smatch dropped;
    ASSERT_TRUE(
        std::regex_search(client.mErrors, dropped,
                          std::regex("gavrolt: the host dropped this machine from the match: this machine "
                                     "stood still for ([0-9.]+) s until ([0-9.]+) s of its match time")));
    // About the host's 5000 ms: its wait began at the client's last send, before the client stood still.
    EXPECT_GE(std::stod(dropped[1]), 4.0);
    EXPECT_EQ(GameTests::fLinesWith(client.mErrors,
                                    {"; the host takes a machine it has not heard for 5000 ms for gone"}),
              1);
    EXPECT_EQ(GameTests::fLinesWith(client.mErrors, {"the host left the match"}), 0);
    EXPECT_EQ(
        GameTests::fLinesWith(client.mErrors, {"The match's last replicated state did not go out as the "
                                               "program ends: no other machine is left in the match"}),
        1);
    EXPECT_EQ(GameTests::fLinesWith(client.mErrors, {"confirmed what this machine sent"}), 0);
}

// Each sample level plays as one match on both machines: the skirmish and the proving level
// (whose own units, the parked and the riders' jeeps, the soldiers, have no network id; the
// level's script puts each hero somewhere else at once three times), hosted with `--level`, over
// the loopback in fast frames, and both too at two addresses of a network that loses 30 % of
// its datagrams, in real time (where the proving level's heal of the host's hero at its pickup,
// a tenth of a second before its first whole second, may reach the client a resend late). Both
// play to the host's end with one outcome and end time, both results screens sum up the same
// match (units, kills, goal box, each seat's money, waves, turrets), the client holds the host's
// state of every second, and what it simulates of each is the host's at the replicated
// precision, no second beyond it: its units' hit points and deaths, the seats' money and every
// unit's place (its own hero's among them) are the host's every second.
class GameCoopOnALevel : public testing::TestWithParam<std::tuple<const char*, int>>
{
};

TEST_P(GameCoopOnALevel, BothMachinesPlayOneMatch)
{
    const auto [level, loss] = GetParam();
    const tGameTree hostTree;
    const tGameTree clientTree;
    fPrepareTree(hostTree);
    fPrepareTree(clientTree);
    const std::vector<std::string> hashes = {"--state-hash", "--log", "Network"};
    tLossyNetwork network;
    TestSupport::tChildResult host;
    TestSupport::tChildResult client;
    if (loss == 0)
    {
        const int port = fFreeGamePort();
        ASSERT_NE(port, 0);
        std::vector<std::string> hostLine = {"--host", std::to_string(port), "--level", level};
        hostLine.insert(hostLine.end(), hashes.begin(), hashes.end());
        std::vector<std::string> clientLine = {"--join", "127.0.0.1:" + std::to_string(port)};
        clientLine.insert(clientLine.end(), hashes.begin(), hashes.end());
        std::future<TestSupport::tChildResult> hosting = fHostBeside(fCoopRun(hostTree, hostLine));
        client = TestSupport::fRunChild(fCoopRun(clientTree, clientLine));
        host = hosting.get();
    }
    else
    {
        std::string why;
        if (!network.fMake(loss, hostTree.fTree() / "loss.nft", why))
        {
            GTEST_SKIP() << why;
        }
        std::vector<std::string> hostLine = {"--host", "127.0.0.5:6210", "--level", level};
        hostLine.insert(hostLine.end(), hashes.begin(), hashes.end());
        std::vector<std::string> clientLine = {"--join", "127.0.0.5:6210"};
        clientLine.insert(clientLine.end(), hashes.begin(), hashes.end());
        std::future<TestSupport::tChildResult> hosting =
            fHostBeside(network.fInside(fCoopRun(hostTree, hostLine, false)));
        client = TestSupport::fRunChild(network.fInside(fCoopRun(clientTree, clientLine, false)));
        host = hosting.get();
    }
    SCOPED_TRACE("host:\n" + host.mOutput + host.mErrors + "client:\n" + client.mOutput + client.mErrors);
    ASSERT_EQ(host.fExitCode(), 0);
    ASSERT_EQ(client.fExitCode(), 0);
    const std::string plays = std::string("The co-op game plays the level ") + level;
    EXPECT_EQ(GameTests::fLinesWith(host.mErrors, {plays.c_str()}), 1);

    const tView hostView = fView(host.mOutput);
    const tView clientView = fView(client.mOutput);
    ASSERT_FALSE(hostView.mOutcome.empty());
    EXPECT_EQ(hostView.mSide, "host");
    EXPECT_EQ(clientView.mSide, "client");
    EXPECT_EQ(clientView.mOutcome, hostView.mOutcome);
    EXPECT_EQ(clientView.mTime, hostView.mTime);
    EXPECT_EQ(clientView.mSpawned, hostView.mSpawned);
    EXPECT_EQ(clientView.mKilled, hostView.mKilled);
    EXPECT_EQ(clientView.mCoopGoalBox, hostView.mCoopGoalBox);
    EXPECT_EQ(clientView.mMoney, hostView.mMoney);
    EXPECT_EQ(clientView.mWaves, hostView.mWaves);
    EXPECT_EQ(clientView.mTurretHitPoints, hostView.mTurretHitPoints);
    // Each seat's kills, as each machine counted them.
    static const std::regex cKills("Co-op (?:host|client): each seat's kills ([0-9 ]+)\n");
    std::smatch hostKills;
    std::smatch clientKills;
    ASSERT_TRUE(std::regex_search(host.mErrors, hostKills, cKills));
    ASSERT_TRUE(std::regex_search(client.mErrors, clientKills, cKills));
    EXPECT_EQ(clientKills[1].str(), hostKills[1].str());

    EXPECT_EQ(fHashLines(client.mErrors), fHashLines(host.mErrors));
    std::smatch summary;
    ASSERT_TRUE(
        std::regex_search(client.mErrors, summary,
                          std::regex("Copy check: ([0-9]+) seconds compared with the owner's, ([0-9]+) "
                                     "beyond the replicated precision")));
    EXPECT_GE(std::stod(summary[1]), hostView.mTime - 3.0);
    EXPECT_EQ(std::stoi(summary[2]), 0) << "seconds beyond the replicated precision";
    EXPECT_EQ(GameTests::fLinesWith(client.mErrors, {"Desync at"}), 0);
}

INSTANTIATE_TEST_SUITE_P(GameCoop, GameCoopOnALevel,
                         testing::Values(std::tuple{"skirmish_level", 0}, std::tuple{"proving_level", 0},
                                         std::tuple{"skirmish_level", 30}, std::tuple{"proving_level", 30}),
                         [](const testing::TestParamInfo<std::tuple<const char*, int>>& info)
                         {
                             const std::string level = std::get<0>(info.param);
                             return std::string(level == "skirmish_level" ? "TheSkirmish"
                                                                          : "TheProvingLevel") +
                                    (std::get<1>(info.param) > 0 ? "Losing30PercentInRealTime" : "");
                         });
