/*
 * Drives the lobby controller through its owning network manager and checks the exact calls,
 * notices and state that come out. The Steam side is process-wide: a test posts a callback, runs
 * the posted callbacks, then reads back what was asked of Steam from logs that empty when taken,
 * so a log is drained before the step it measures. Library requests collect in one growing string
 * on the recording engine, and tests compare what was added after a remembered length. Creating
 * and joining take two stages: Steam answers for the lobby first, and only then does the library's
 * own request go out.
 */
#include "game/multiplayer/tSteamLobbyController.hpp"

#include "engine/user/tUser.hpp"
#include "game/multiplayer/tOZMNetwork.hpp"
#include "nimbral/sonvel/descriptors/DefaultPlayer.hpp"
#include "nimbral/testing/GlobalEngineRecorder.hpp"
#include "platform/steam/SteamClient.hpp"
#include "platform/steam/SteamUser.hpp"
#include "support/ChildProcess.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>

#include <string>
#include <vector>

namespace Gav
{
namespace
{
namespace Steam = Platform::Steam;

TEST(tSteamLobbyController, RegistersItsSevenBindingsInOrderAndUnregistersThemInReverse)
{
    // The log is shared by the whole process, so entries left by an earlier test are taken out
    // first; otherwise they would stand in front of the seven expected ids.
    Steam::Test::fTakeRegistrationLog();
    {
        // Construction alone registers the bindings, as neither fInitialize nor fTick is called
        // here. The closing brace then destroys the manager, and the second list holds the same
        // ids negated, which is how the log marks an unregistration.
        tOZMNetwork network;
        EXPECT_EQ(Steam::Test::fTakeRegistrationLog(),
                  (std::vector<std::int32_t>{510, 513, 504, 506, 509, 333, 505}));
    }
    EXPECT_EQ(Steam::Test::fTakeRegistrationLog(),
              (std::vector<std::int32_t>{-505, -333, -509, -506, -504, -513, -510}));

    // Bindings Steam no longer holds are not unregistered again.
    {
        tOZMNetwork network;
        // The callbacks are dropped while the manager still lives, and the log is emptied after
        // that. What the log holds once the scope ends can therefore come only from the
        // destructor.
        Steam::Test::fResetCallbacks();
        Steam::Test::fTakeRegistrationLog();
    }
    EXPECT_TRUE(Steam::Test::fTakeRegistrationLog().empty());
}

TEST(tSteamLobbyController, ConnectLobbyAsksForTheLobbyWhileItIsBuilt)
{
    Steam::Test::fResetCallbacks();
    Steam::Test::fTakeLobbyDataRequests();
    tOZMNetwork::tSettings settings;
    // The option sits between a program name and another switch, so the number has to be picked
    // out of the middle of the line. No tick or callback is needed: the data request is already
    // there when the constructor returns.
    settings.mCommandLine = "gavrolt.exe -connect_lobby 109775241234567890 -windowed";
    tOZMNetwork network(settings);
    tSteamLobbyController& controller = *network.fSessionController();
    EXPECT_EQ(Steam::Test::fTakeLobbyDataRequests(), std::vector<std::uint64_t>{109775241234567890ull});
    EXPECT_EQ(controller.fInvitationLobby(), 109775241234567890ull);
    EXPECT_EQ(network.fNotices().mLeaveSessions, 0u);

    // The lobby's data arrive: the manager leaves its sessions and starts its invitation join
    // (event 9), which waits for a first local user to join with; once one is there, the
    // invitation's lobby is joined.
    Steam::tLobbyDataUpdate data;
    // The update names lobby 5 and not the invited one, and the join still starts. The waiting
    // invitation decides which lobby is joined, not the id in the update.
    data.mLobby = 5;
    Steam::Test::fPostCallback(data);
    Steam::fRunPostedCallbacks();
    EXPECT_EQ(network.fNotices().mLeaveSessions, 1u);
    EXPECT_EQ(network.fNotices().mInvitedPartyJoins, 1u);
    EXPECT_EQ(network.fStateEvents().back(), 9u);
    // With no local user, nothing is asked for yet and both the pending flag and the invitation's
    // lobby are kept. Dropping either here would lose the invitation before a user appears.
    EXPECT_TRUE(controller.fRequests().empty());
    EXPECT_TRUE(network.fPendingInvitation());
    EXPECT_EQ(controller.fInvitationLobby(), 109775241234567890ull);
    const Ekr::tRefCounterPtr<Ekr::tUser> user(new Ekr::tUser(false));
    network.fSetFirstLocalUser(user.fGetRawPtr());
    // Setting the user does not join by itself as far as this test relies on it; the tick is what
    // picks the pending invitation up. Afterwards the lobby is 0 and the flag is down, so the same
    // invitation is not used twice.
    network.fTick(0.016f);
    EXPECT_EQ(controller.fRequests(), std::vector<std::string>{"join invitation 109775241234567890"});
    EXPECT_EQ(controller.fInvitationLobby(), 0u);
    EXPECT_FALSE(network.fPendingInvitation());

    // Chat updates and game servers change nothing; a refused lobby reports a failed create.
    Steam::Test::fPostCallback(Steam::tLobbyChatUpdate{});
    Steam::Test::fPostCallback(Steam::tLobbyGameCreated{});
    Steam::tLobbyCreated refused;
    // In this test result 1 stands for a lobby that was made and 2 for a refused one. The refusal
    // must leave the current lobby at 0 and add no request, so the request count stays at the one
    // invitation join.
    refused.mResult = 2;
    Steam::Test::fPostCallback(refused);
    Steam::fRunPostedCallbacks();
    EXPECT_EQ(network.fNotices().mCreateFailed, 1u);
    EXPECT_EQ(controller.fCurrentLobby(), 0u);
    EXPECT_EQ(controller.fRequests().size(), 1u);
    Steam::tLobbyCreated made;
    made.mResult = 1;
    made.mLobby = 77;
    Steam::Test::fPostCallback(made);
    Steam::fRunPostedCallbacks();
    EXPECT_EQ(controller.fCurrentLobby(), 77u);
    // The user is declared after the network and so is destroyed before it. Taking the pointer
    // back here means the network's destructor no longer has this user as its first local user.
    network.fSetFirstLocalUser(nullptr);
}

TEST(tSteamLobbyController, ConnectLobbyTakesOnlyAnUnsigned64BitNumber)
{
    // One line per way to fail: trailing letters, a sign, 18446744073709551616 which is 2^64 and
    // so one past the largest value, a missing value, and a missing option. A parser that wrapped
    // on overflow would read the third as 0, and one that stopped at the first letter would read
    // the first as 12.
    for (const char* line : {"-connect_lobby 12abc", "-connect_lobby -5",
                             "-connect_lobby 18446744073709551616", "-connect_lobby", "+other 5"})
    {
        Steam::Test::fTakeLobbyDataRequests();
        tOZMNetwork::tSettings settings;
        settings.mCommandLine = line;
        tOZMNetwork network(settings);
        EXPECT_TRUE(Steam::Test::fTakeLobbyDataRequests().empty()) << line;
        EXPECT_EQ(network.fSessionController()->fInvitationLobby(), 0u) << line;
    }
    Steam::Test::fTakeLobbyDataRequests();
    tOZMNetwork::tSettings settings;
    // The accepted extremes in one line: a slash in place of the dash, capital letters, a quoted
    // value, and 2^64 - 1, the largest number that fits. That value has all 64 bits set, hence the
    // comparison with the complement of 0.
    settings.mCommandLine = "/CONNECT_LOBBY \"18446744073709551615\"";
    tOZMNetwork network(settings);
    EXPECT_EQ(Steam::Test::fTakeLobbyDataRequests(), std::vector<std::uint64_t>{~std::uint64_t(0)});
}

// The lobby's Steam id is the session id block, high word first, each word big-endian.
TEST(tLobbySessionEntry, KeepsTheLobbyIdAsTheSessionIdBlock)
{
    // Copies the raw bytes of the session id into a vector, so that length and order are compared
    // together. An entry with too few or too many bytes fails as well as one in the wrong order.
    const auto block = [](const tLobbySessionEntry& entry)
    {
        const nimbral::ByteVectorMember& id = entry.descriptor.sessionId;
        return std::vector<Ekr::u8>(id.GetData(), id.GetData() + id.GetCount());
    };
    tLobbySessionEntry entry;
    EXPECT_EQ(entry.fLobbyId(), 0u);
    // The low word comes first in the argument list but last in the block. Setting low to 1
    // changes the eighth byte, while setting high to 1 changes the fourth, which is what the next
    // two checks tell apart.
    entry.fSetLobbyId(1, 0);
    EXPECT_EQ(block(entry), (std::vector<Ekr::u8>{0, 0, 0, 0, 0, 0, 0, 1}));
    entry.fSetLobbyId(0, 1);
    EXPECT_EQ(block(entry), (std::vector<Ekr::u8>{0, 0, 0, 1, 0, 0, 0, 0}));
    entry.fSetLobbyId(0x01100001u, 0x00000042u);
    EXPECT_EQ(entry.mLobbyLow, 0x01100001u);
    EXPECT_EQ(entry.mLobbyHigh, 0x42u);
    EXPECT_EQ(entry.fLobbyId(), 0x0000004201100001ull);
    EXPECT_EQ(block(entry), (std::vector<Ekr::u8>{0, 0, 0, 0x42, 0x01, 0x10, 0x00, 0x01}));

    // Change marks are kept both on the member and on the descriptor around it, so both are
    // cleared. Writing the same id again must leave both clear; changing the low word by one must
    // set both.
    entry.descriptor.sessionId.SetTouched(false);
    entry.descriptor.SetTouched(false);
    entry.fSetLobbyId(0x01100001u, 0x00000042u);
    EXPECT_FALSE(entry.descriptor.sessionId.IsTouched());
    EXPECT_FALSE(entry.descriptor.IsTouched());
    entry.fSetLobbyId(0x01100002u, 0x00000042u);
    EXPECT_TRUE(entry.descriptor.sessionId.IsTouched());
    EXPECT_TRUE(entry.descriptor.IsTouched());
}

// A descriptor assigned from another marks only the members whose value changes.
TEST(tLobbySessionEntry, DescriptorAssignmentMarksOnlyChanges)
{
    nimbral::sonvel::SessionDescriptor source;
    source.name.Set("ozm_1.0.3");
    nimbral::sonvel::SessionDescriptor target;
    target.AssignFrom(source);
    // Clearing the descriptor's own mark is not relied on to reach its members, so the fold over
    // Members() clears them one after another.
    const auto clear = [](nimbral::sonvel::SessionDescriptor& descriptor)
    {
        descriptor.SetTouched(false);
        std::apply([](auto&... member) { (member.SetTouched(false), ...); }, descriptor.Members());
    };
    // Gathers the marks in the order of Members(), so a position in the result identifies a
    // member. The expected vectors below depend on that order and on there being ten members.
    const auto touched = [](nimbral::sonvel::SessionDescriptor& descriptor)
    {
        std::vector<bool> flags;
        std::apply([&](auto&... member) { (flags.push_back(member.IsTouched()), ...); },
                   descriptor.Members());
        return flags;
    };
    // The first assignment changed the name and left marks behind. They are cleared so that the
    // second assignment, from an unchanged source, starts with no marks and has to end with none.
    clear(target);
    target.AssignFrom(source);
    EXPECT_FALSE(target.IsTouched());
    EXPECT_EQ(touched(target), std::vector<bool>(10, false));

    source.migrateOnKick.Set(true);
    target.AssignFrom(source);
    EXPECT_TRUE(target.IsTouched());
    std::vector<bool> expected(10, false);
    // Index 8 is the place of migrateOnKick in Members(). Adding or moving a member there means
    // changing this index or the count of ten along with it.
    expected[8] = true;
    EXPECT_EQ(touched(target), expected);
    EXPECT_TRUE(target.migrateOnKick.Get());
}
// Writes a lobby id as the eight-byte key that JoinSession and the announcements take, highest
// byte first: the shift runs from 56 for the first byte down to 0 for the last. Lobby 501 is 0x1F5
// and becomes six zero bytes, then 01 and F5. This is the same layout as an entry's session id,
// which lets a key find its entry.
nimbral::sonvel::SessionKey fKeyOf(Ekr::u64 lobby)
{
    nimbral::sonvel::SessionKey key;
    for (Ekr::u32 i = 0; i < 8; ++i)
    {
        key.PushBack(Ekr::u8(lobby >> (56 - 8 * i)));
    }
    return key;
}

// A fixed user id handed to the manager through its settings, so that published data can be
// predicted. Its sixteen hex digits turn up again as the PeerGuid of a lobby made here, and its
// eight bytes as the peer guid another process reads.
Ekr::u64 fNoSteamUser()
{
    return 0x0110000100000042ull;
}

// A started manager over the recording engine, with the Steam stand-in emptied.
struct tLobbyScope
{
    // The order matters: Steam's state is reset before the manager exists, because the manager
    // registers its bindings while it is built. The settings must be complete by then too.
    // Draining the registration log last keeps those registrations out of a test's own checks.
    tLobbyScope()
    {
        Steam::Test::fReset();
        Steam::Test::fResetUser();
        settings.mCore = scope.core;
        settings.mSteamUser = &fNoSteamUser;
        settings.mClientVersion = 7;
        settings.mContentVersion = 3;
        network = std::make_unique<tOZMNetwork>(settings);
        network->fInitialize(1);
        network->fTick(0.016f);
        scope.engine.reportStarted = true;
        Steam::Test::fTakeRegistrationLog();
    }
    // The manager goes first, while Steam's state and the engine scope are both still there for
    // its destructor to use. The resets follow, so that nothing of this test reaches the next one.
    ~tLobbyScope()
    {
        network.reset();
        Steam::Test::fReset();
        Steam::Test::fResetUser();
    }
    tSteamLobbyController& fController() { return *network->fSessionController(); }
    // Declared first so that its core exists before the settings take it, and so that it is
    // destroyed after the other members. The manager is held by pointer because it can be built
    // only once the settings are filled in the constructor body.
    nimbral::Testing::GlobalEngineScope scope;
    tOZMNetwork::tSettings settings;
    std::unique_ptr<tOZMNetwork> network;
};

TEST(tSteamLobbyController, SearchesLobbiesOfItsVersionsNearItsLevel)
{
    tLobbyScope t;
    tSteamLobbyController& controller = t.fController();
    tLobbyInfo& party = t.network->fPartyLobby();
    // Three slots get a user and a hero, and the third then loses its hero again. It must not
    // count towards the average: (4 + 9) / 2 is 6 rounded down, while dividing the same 13 by
    // three slots would give 4.
    for (Ekr::u32 i = 0; i < 3; ++i)
    {
        party.mSlots[i].mPlatformUserId = 100 + i;
        party.mSlots[i].mHeroConfig = tHeroConfigInfoPtr(new tHeroConfigInfo);
    }
    party.mSlots[2].mHeroConfig = tHeroConfigInfoPtr();
    // Levels 4 and 9 of the two slots with a hero: 6 on average, rounded down.
    std::vector<Ekr::u8> block = {4, 0, 0, 0};
    // Sets the level by writing the hero to a stream, changing one byte and reading it back. The
    // offset is six slots of 4 bytes plus two values of 4 bytes, which is 32. Only the lowest byte
    // is written, so this suits levels up to 255. The offset follows the archive's field order;
    // the assertion on level 9 below stops the test if that order changes.
    const auto setLevel = [](tHeroConfigInfo& hero, Ekr::u32 level)
    {
        Ekr::tBinaryStream out;
        tArchiveWriter writer(out);
        hero.fArchive(writer);
        std::vector<Ekr::u8> bytes(out.fBuffer().fBegin(), out.fBuffer().fBegin() + out.fBuffer().fCount());
        // The level follows the six 32-bit slots and the two experience values.
        bytes[32] = Ekr::u8(level);
        Ekr::tBinaryStream in(bytes.data(), static_cast<Ekr::u32>(bytes.size()));
        tArchiveReader reader(in);
        hero.fArchive(reader);
    };
    setLevel(*party.mSlots[0].mHeroConfig, 4);
    setLevel(*party.mSlots[1].mHeroConfig, 9);
    ASSERT_EQ(party.mSlots[1].mHeroConfig->fStartLevel(), 9u);

    // Lobby 501 is listed twice to exercise the duplicate rule, and the three different ids carry
    // different data: one complete, one with an overlong name, one with an unreadable PeerGuid.
    Steam::Test::fSetLobbyList({501, 502, 501, 503});
    Steam::fSetLobbyData(501, "SessionName", "ozm_1.0.3");
    Steam::fSetLobbyData(501, "PeerGuid", "0110000100000043");
    Steam::fSetLobbyGameServer(501, 0x0A000001u, 3074, 9);
    // Another machine's lobby data are not trusted: a name too long for a session is dropped.
    Steam::fSetLobbyData(501, "LocalAddress", "192.168.1.20:6200");
    Steam::fSetLobbyData(502, "SessionName", std::string(400, 'x').c_str());
    // Lobby data that do not read leave the lobby out.
    Steam::fSetLobbyData(503, "PeerGuid", "01x3");
    Steam::Test::fTakeMatchmakingCalls();

    nimbral::ResultRelayer relayer(*t.scope.core);
    // The search is answered later through a callback, so a started search returns OkAsync. The
    // logged call shows what Steam is asked for: both versions must be equal to the settings' 7
    // and 3, while the level is matched by nearness to 6.
    EXPECT_EQ(controller.DiscoverSessions(relayer).GetCode(), nimbral::EResult::OkAsync);
    EXPECT_EQ(Steam::Test::fTakeMatchmakingCalls(),
              std::vector<std::string>{"list ClientVersion=7 ContentVersion=3 PlayerLevel~6"});
    // A second search is turned down before it reaches Steam, as the empty call log shows. It also
    // leaves the first search intact, whose answer is delivered below.
    EXPECT_EQ(controller.DiscoverSessions(relayer).GetCode(), nimbral::EResult::Failed)
        << "one search at a time";
    EXPECT_TRUE(Steam::Test::fTakeMatchmakingCalls().empty());

    // Steam's count may overstate its list: the list ends where Steam has no lobby.
    Steam::tLobbyMatchList list;
    list.mLobbiesMatching = 0xFFFFFFFFu;
    Steam::Test::fPostCallback(list);
    Steam::fRunPostedCallbacks();
    EXPECT_EQ(t.network->fNotices().mSearchResults, 1u);
    const auto& found = controller.fSearchResults();
    ASSERT_EQ(found.size(), 2u) << "a lobby listed twice is one session, one that does not read none";
    EXPECT_EQ(found[0]->fLobbyId(), 501u);
    EXPECT_STREQ(found[0]->descriptor.name.Get().CStr(), "ozm_1.0.3");
    const nimbral::ByteVectorMember& guid = found[0]->mHost.peerGuid;
    EXPECT_EQ(std::vector<Ekr::u8>(guid.GetData(), guid.GetData() + guid.GetCount()),
              (std::vector<Ekr::u8>{0x01, 0x10, 0x00, 0x01, 0x00, 0x00, 0x00, 0x43}));
    EXPECT_TRUE(found[0]->mHasHostAddress);
    // The two ports have different sources: 3074 comes from the lobby's game server entry and 6200
    // from the text under LocalAddress. A mix-up of the public and the local address would show
    // here.
    EXPECT_EQ(found[0]->mHost.address.Get().GetPort(), 3074u);
    EXPECT_EQ(found[0]->mHost.localAddress.Get().GetPort(), 6200u);
    // Lobby 502 loses its name but stays in the list, whereas 503 was left out for its PeerGuid.
    // An overlong name is thus treated more mildly than a value that does not parse.
    EXPECT_STREQ(found[1]->descriptor.name.Get().CStr(), "");
    EXPECT_FALSE(found[1]->mHasHostAddress);
    EXPECT_EQ(found[1]->fLobbyId(), 502u);
    EXPECT_EQ(found[1]->mHost.peerGuid.GetCount(), 0u);

    // A new search starts from nothing; one Steam refuses fails at once.
    Steam::Test::fRefuseMatchmakingCalls(true);
    // The refusal comes back as Failed and not OkAsync, so the caller is not left waiting for a
    // callback. The earlier two results are already gone at that point, which means the list is
    // cleared before Steam's answer is known.
    EXPECT_EQ(controller.DiscoverSessions(relayer).GetCode(), nimbral::EResult::Failed);
    EXPECT_TRUE(controller.fSearchResults().empty());
}

TEST(tSteamLobbyController, LobbyDataThatDoNotReadLeaveTheLobbyOut)
{
    tLobbyScope t;
    tSteamLobbyController& controller = t.fController();
    struct tCase
    {
        const char* mKey;
        std::string mValue;
        bool mTaken;
    };
    // Several values sit just past a limit. 4294967303 is 2^32 + 7 and would pass as version 7 if
    // it were cut to 32 bits; 2147483648 is 2^31, one more than a signed 32-bit number holds. A
    // bare 0x has no digits, 300 exceeds an address byte, 70000 exceeds a 16-bit port, and three
    // hex digits do not make whole bytes.
    const tCase cases[] = {
        {"ClientVersion", "7", true},
        {"ClientVersion", "0x7", true},
        {"ClientVersion", "8", false},
        {"ClientVersion", "7a", false},
        {"ClientVersion", "4294967303", false},
        {"ContentVersion", "0X03", true},
        {"ContentVersion", "-3", false},
        {"PlayerLevel", "12", true},
        {"PlayerLevel", "2147483648", false},
        {"PlayerLevel", "0x", false},
        {"PunchGuid", "0000.0000.0001.0C02-057100CB:C350", true},
        {"PunchGuid", "0000.0000.0001.0C02-057100CB:C35", false},
        {"PunchGuid", "0000.0000.0001.0C02-057100CB+C350", false},
        {"LocalAddress", "192.168.1.20:6200", true},
        {"LocalAddress", "192.168.1.20", false},
        {"LocalAddress", "192.168.1.300:6200", false},
        {"LocalAddress", "192.168.1.20:70000", false},
        {"LocalAddress", "192.168.1:6200", false},
        {"LocalAddress", "192.168.1.2.3:6200", false},
        {"LocalAddress", "192.168..20:6200", false},
        {"LocalAddress", "host.example:6200", false},
        {"PeerGuid", "0110", true},
        {"PeerGuid", "011", false},
    };
    // The id goes up by one per case, so a case is judged on its single key and not on data left
    // by the one before. It also shows that absent keys do not rule a lobby out; only a present
    // value that is wrong does.
    Ekr::u64 lobby = 700;
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.mKey) + "=" + c.mValue);
        Steam::fSetLobbyData(++lobby, c.mKey, c.mValue.c_str());
        EXPECT_EQ(controller.fMakeLobbyEntry(lobby) != nullptr, c.mTaken);
    }
    // Friends are invited to the current session's lobby only.
    EXPECT_FALSE(controller.fInviteFriends());
    EXPECT_TRUE(Steam::Test::fOverlayCalls().empty());
    // The current lobby is set directly, without creating or joining one, because inviting depends
    // on that id alone here. The refused call above opened no overlay page, so exactly one must be
    // recorded now.
    controller.fSetCurrentLobby(702);
    EXPECT_TRUE(controller.fInviteFriends());
    ASSERT_EQ(Steam::Test::fOverlayCalls().size(), 1u);
    EXPECT_EQ(Steam::Test::fOverlayCalls()[0].mPage, "invite");
    EXPECT_EQ(Steam::Test::fOverlayCalls()[0].mSteamId, 702u);
    controller.fSetCurrentLobby(0);

    // A lobby with neither a game server nor a local address is found without addresses.
    Steam::fSetLobbyData(++lobby, "SessionName", "bare");
    const tLobbySessionEntry* bare = controller.fMakeLobbyEntry(lobby);
    ASSERT_NE(bare, nullptr);
    EXPECT_FALSE(bare->mHasHostAddress);
    // A missing local address is compared with a default-built one, so the check does not depend
    // on which value the library uses for no address.
    EXPECT_EQ(bare->mHost.localAddress.Get().GetIPv4(), nimbral::IpAddress().GetIPv4());
}

TEST(tSteamLobbyController, ForgedLobbyDataAreRefusedWithoutHarm)
{
    tLobbyScope t;
    tSteamLobbyController& controller = t.fController();
    const char* keys[] = {"ClientVersion", "ContentVersion", "PlayerLevel", "PunchGuid",
                          "LocalAddress",  "PeerGuid",       "SessionName"};
    // Made of characters that valid values use, plus a space and two bytes outside printable
    // ASCII, so that the text often gets some way into a parser. The array also holds the
    // terminating zero, which the size minus 1 below keeps out of the draw.
    const char alphabet[] = "0123456789abcdefxX.:-ABCDEF \x01\xff";
    // The seed is fixed and the engine's sequence is laid down by the C++ standard, so a failure
    // repeats on the next run. Taking remainders directly avoids the standard distributions, whose
    // results may differ between libraries.
    std::mt19937 random(156);
    Ekr::u64 lobby = 9000;
    std::size_t taken = 0;
    for (int round = 0; round < 300; ++round)
    {
        ++lobby;
        for (const char* key : keys)
        {
            // Lengths run from 0 to 47, so empty values are tried too.
            std::string value(random() % 48, ' ');
            for (char& c : value)
            {
                c = alphabet[random() % (sizeof(alphabet) - 1)];
            }
            Steam::fSetLobbyData(lobby, key, value.c_str());
        }
        taken += controller.fMakeLobbyEntry(lobby) != nullptr ? 1 : 0;
    }
    // Random text almost never reads as all six keys at once.
    EXPECT_LT(taken, 5u);
    // Each round uses a new id, so duplicates cannot hide anything. Equal counts show that a
    // refused lobby leaves no half-filled entry behind in the results.
    EXPECT_EQ(controller.fSearchResults().size(), taken);
}

TEST(tSteamLobbyController, JoinsAFoundLobbyBeforeTheLibrarysJoin)
{
    tLobbyScope t;
    tSteamLobbyController& controller = t.fController();
    nimbral::ResultRelayer relayer(*t.scope.core);
    const nimbral::IpAddress target("10.0.0.1", 3074);
    EXPECT_EQ(controller.JoinSession(relayer, target, fKeyOf(501), 1, 0).GetCode(), nimbral::EResult::Failed)
        << "a session no search found";
    // Entries are made directly and not through a search; they land in the same list that
    // JoinSession looks in. Id 0 stands for no lobby and gives no entry.
    ASSERT_NE(controller.fMakeLobbyEntry(501), nullptr);
    ASSERT_NE(controller.fMakeLobbyEntry(502), nullptr);
    EXPECT_EQ(controller.fMakeLobbyEntry(0), nullptr);
    Steam::Test::fTakeMatchmakingCalls();

    // The key selects entry 501, which leaves the result list (two become one) while Steam is
    // asked to enter the lobby. The library has not been asked to join yet; that waits for the
    // entry callback.
    EXPECT_EQ(controller.JoinSession(relayer, target, fKeyOf(501), 1, 0).GetCode(),
              nimbral::EResult::OkAsync);
    EXPECT_EQ(Steam::Test::fTakeMatchmakingCalls(), std::vector<std::string>{"join 501"});
    EXPECT_EQ(controller.fSearchResults().size(), 1u);
    EXPECT_TRUE(controller.fRequestState().mJoining);
    // Remembers how long the request log is now. Taking the text from that position on shows only
    // what entering the lobby added, whatever was requested while the manager started.
    const std::string before = t.scope.engine.requests;
    Steam::tLobbyEnter entered;
    entered.mLobby = 501;
    entered.mResponse = 1;
    Steam::Test::fPostCallback(entered);
    Steam::fRunPostedCallbacks();
    EXPECT_FALSE(controller.fRequestState().mJoining);
    EXPECT_EQ(controller.fRequestState().mPendingCall, 0u);
    EXPECT_EQ(controller.fRequests().back(), "join continued");
    EXPECT_EQ(t.scope.engine.requests.substr(before.size()), "?RequestJoin ") << "the library's join";

    // A refused entry is the manager's failed join.
    ASSERT_EQ(controller.JoinSession(relayer, target, fKeyOf(502), 1, 0).GetCode(),
              nimbral::EResult::OkAsync);
    entered.mLobby = 502;
    // The earlier entry answered 1 and went on to the library's join. Any path to the library must
    // stay shut for 4: the manager gets one failed join and the request ends as refused.
    entered.mResponse = 4;
    Steam::Test::fPostCallback(entered);
    Steam::fRunPostedCallbacks();
    EXPECT_EQ(t.network->fNotices().mJoinFailed, 1u);
    EXPECT_EQ(controller.fRequests().back(), "join refused");

    // A lobby found before its host knew its own address (the library knows it only once its
    // network has started): the join goes to the address the lobby names when it is entered.
    const nimbral::IpAddress bound("127.0.0.2", 30243);
    // The address is 0 at the time the entry is made, and the join is started with an empty
    // target. Only after that does the lobby get its real address, so the expected value can come
    // only from a second read at entry. Both the host record and the join target have to be
    // brought up to date.
    Steam::fSetLobbyGameServer(601, 0, 30243, 4101);
    ASSERT_NE(controller.fMakeLobbyEntry(601), nullptr);
    ASSERT_EQ(controller.JoinSession(relayer, nimbral::IpAddress(), fKeyOf(601), 1, 0).GetCode(),
              nimbral::EResult::OkAsync);
    Steam::fSetLobbyGameServer(601, bound.GetIPv4(), 30243, 4101);
    entered.mLobby = 601;
    entered.mResponse = 1;
    Steam::Test::fPostCallback(entered);
    Steam::fRunPostedCallbacks();
    EXPECT_EQ(controller.fRequests().back(), "join continued");
    EXPECT_EQ(controller.fRequestState().mJoinHost.address.Get().GetIPv4(), bound.GetIPv4());
    EXPECT_EQ(controller.fRequestState().mJoinTarget.GetIPv4(), bound.GetIPv4());
}

// Two game processes share the stand-in's lobby folder: the host's lobby and its data are found,
// and its lobby is joined, by the other.
TEST(tSteamLobbyController, AnotherProcesssLobbyIsFoundWithItsDataAndJoined)
{
    // The folder and the variables go whatever the test finds.
    struct tSharedFolder
    {
        // Runs before the child is forked, so the child inherits the folder variable and both
        // processes use the same folder. The user variable is set separately in each process,
        // which makes them two users.
        tSharedFolder()
        {
            // mkdtemp writes the chosen name over the six X characters, so this has to be a
            // writable array and not a pointer to a literal. On failure the path is empty, which
            // the assertion after the struct catches.
            char pattern[] = "/tmp/gav-lobby-game-XXXXXX";
            mPath = ::mkdtemp(pattern) != nullptr ? pattern : "";
            ::setenv(Steam::cLobbyFolderVariable, mPath.c_str(), 1);
        }
        ~tSharedFolder()
        {
            ::unsetenv(Steam::cUserVariable);
            ::unsetenv(Steam::cLobbyFolderVariable);
            // The overload with an error code reports a failed removal without throwing, which
            // matters in a destructor.
            std::error_code error;
            std::filesystem::remove_all(mPath, error);
        }
        std::string mPath;
    } folder;
    ASSERT_FALSE(folder.mPath.empty());
    // The child's return value is its exit code, and the two bits say what went wrong: 1 if the
    // creation did not start, 2 if no current lobby exists after the callbacks ran, 3 for both.
    // Test macros are not used inside, since a failure recorded in the child would not reach the
    // parent's results.
    TestSupport::tForkedChild host(
        []
        {
            ::setenv(Steam::cUserVariable, "4001", 1);
            tLobbyScope t;
            nimbral::ResultRelayer relayer(*t.scope.core);
            nimbral::sonvel::SessionDescriptor descriptor;
            descriptor.name.Set("ozm_host");
            int code = t.fController()
                                   .CreateSession(relayer, descriptor, nimbral::sonvel::SessionKey(), 4, 0,
                                                  true, false, 0)
                                   .GetCode() == nimbral::EResult::OkAsync
                           ? 0
                           : 1;
            Steam::fRunPostedCallbacks();
            code |= t.fController().fCurrentLobby() != 0 ? 0 : 2;
            return code;
        });
    ASSERT_TRUE(host.fStarted());
    // Waiting before the search means the host's lobby is complete when it is looked for. It also
    // means the lobby has outlived the process that made it, including that process's own resets
    // at the end of its scope. The exit code has meaning only after a normal exit, hence the check
    // on WIFEXITED first.
    const int status = host.fWait();
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);

    ::setenv(Steam::cUserVariable, "4002", 1);
    {
        tLobbyScope t;
        tSteamLobbyController& controller = t.fController();
        nimbral::ResultRelayer relayer(*t.scope.core);
        ASSERT_EQ(controller.DiscoverSessions(relayer).GetCode(), nimbral::EResult::OkAsync);
        // No callback is posted by hand in this test: the answers to the search and, below, to the
        // join come from the Steam layer itself, and this call delivers them.
        Steam::fRunPostedCallbacks();
        ASSERT_EQ(controller.fSearchResults().size(), 1u);
        const tLobbySessionEntry& found = *controller.fSearchResults()[0];
        EXPECT_STREQ(found.descriptor.name.Get().CStr(), "ozm_host");
        const nimbral::ByteVectorMember& guid = found.mHost.peerGuid;
        EXPECT_EQ(std::vector<Ekr::u8>(guid.GetData(), guid.GetData() + guid.GetCount()),
                  (std::vector<Ekr::u8>{0x01, 0x10, 0x00, 0x01, 0x00, 0x00, 0x00, 0x42}));
        const std::string before = t.scope.engine.requests;
        ASSERT_EQ(
            controller
                .JoinSession(relayer, nimbral::IpAddress("127.0.0.2", 3074), fKeyOf(found.fLobbyId()), 1, 0)
                .GetCode(),
            nimbral::EResult::OkAsync);
        Steam::fRunPostedCallbacks();
        EXPECT_EQ(controller.fRequests().back(), "join continued");
        EXPECT_EQ(t.scope.engine.requests.substr(before.size()), "?RequestJoin ") << "the library's join";
    }
}

// A session of the local network is found without Steam and joined without a lobby.
TEST(tSteamLobbyController, LocalNetworkSessionsNeedNoLobby)
{
    tLobbyScope t;
    tSteamLobbyController& controller = t.fController();
    nimbral::sonvel::lan::outEvent::DiscoveredSession discovered;
    discovered.sessionKey = fKeyOf(0x0102);
    nimbral::IpAddress host("192.168.1.7", 3074);
    discovered.hostPeerDescriptor.address.Set(host);
    // The same announcement is sent twice and then one without a key. One result is expected, so a
    // repeat is recognised by its key and an empty key is turned away.
    controller.OnEvent(discovered);
    controller.OnEvent(discovered);
    nimbral::sonvel::lan::outEvent::DiscoveredSession keyless;
    controller.OnEvent(keyless);
    ASSERT_EQ(controller.fSearchResults().size(), 1u);
    EXPECT_EQ(controller.fSearchResults()[0]->mHost.address.Get().GetPort(), 3074u);

    Steam::Test::fTakeMatchmakingCalls();
    const std::string before = t.scope.engine.requests;
    nimbral::ResultRelayer relayer(*t.scope.core);
    // The return value is the library's own and not a fixed OkAsync, so any code from Ok upwards
    // counts as success. The library's join is requested within this call, with no lobby to enter
    // first, which is why the joining flag stays down.
    EXPECT_GE(controller.JoinSession(relayer, host, fKeyOf(0x0102), 1, 0).GetCode(), nimbral::EResult::Ok);
    EXPECT_TRUE(Steam::Test::fTakeMatchmakingCalls().empty());
    EXPECT_EQ(t.scope.engine.requests.substr(before.size()), "?RequestJoin ");
    EXPECT_FALSE(controller.fRequestState().mJoining);
}

// A discovery reply is anyone's datagram: a session without a key or with one longer than any
// session id, or whose host names no single machine (no address, a broadcast or multicast one,
// port 0), is left out; a descriptor of another type leaves only the session's own; repeats and a
// flood beyond the found list's limit add nothing.
TEST(tSteamLobbyController, AnnouncedSessionsThatDoNotReadAreLeftOut)
{
    tLobbyScope t;
    tSteamLobbyController& controller = t.fController();
    const auto fAnnounce = [&](const nimbral::sonvel::SessionKey& key, const char* address, nimbral::U16 port)
    {
        nimbral::sonvel::lan::outEvent::DiscoveredSession discovered;
        discovered.sessionKey = key;
        discovered.hostPeerDescriptor.address.Set(nimbral::IpAddress(address, port));
        controller.OnEvent(discovered);
    };
    nimbral::sonvel::SessionKey longest;
    nimbral::sonvel::SessionKey tooLong;
    // Builds the two sides of the length limit together: one key of exactly the permitted size
    // and, with the byte added after the loop, one that is a single byte too long.
    for (Ekr::u32 i = 0; i < tSteamLobbyController::cMaxSessionKeyBytes; ++i)
    {
        longest.PushBack(Ekr::u8(i + 1));
        tooLong.PushBack(Ekr::u8(i + 1));
    }
    tooLong.PushBack(0x77);
    const struct
    {
        nimbral::sonvel::SessionKey mKey;
        const char* mAddress;
        nimbral::U16 mPort;
    } refused[] = {
        {nimbral::sonvel::SessionKey(), "192.168.1.7", 3074},
        {tooLong, "192.168.1.7", 3074},
        {fKeyOf(1), "0.0.0.0", 3074},
        {fKeyOf(2), "255.255.255.255", 3074},
        {fKeyOf(3), "224.0.0.1", 3074},
        {fKeyOf(4), "239.255.255.250", 3074},
        {fKeyOf(5), "192.168.1.7", 0},
    };
    for (const auto& announced : refused)
    {
        fAnnounce(announced.mKey, announced.mAddress, announced.mPort);
    }
    EXPECT_TRUE(controller.fSearchResults().empty());

    // The longest permitted key is accepted, which shows the limit is inclusive. It is also the
    // first entry in the list, so the foreign announcement that follows is found at index 1.
    fAnnounce(longest, "192.168.1.7", 3074);
    nimbral::sonvel::lan::outEvent::DiscoveredSession foreign;
    foreign.sessionKey = fKeyOf(6);
    foreign.hostPeerDescriptor.address.Set(nimbral::IpAddress("10.0.0.9", 3074));
    nimbral::DefaultChatterDescriptor chatter;
    chatter.text.Set("not a session");
    foreign.data.Set(chatter);
    controller.OnEvent(foreign);
    ASSERT_EQ(controller.fSearchResults().size(), 2u);
    EXPECT_EQ(controller.fSearchResults()[1]->descriptor.sessionId.GetCount(), 8u) << "only the key is taken";
    // The key is eight bytes long, just like a Steam lobby's id, yet the lobby id stays 0. The
    // length of the key alone must not make a local session look like a Steam lobby, since joining
    // would then ask Steam for it.
    EXPECT_EQ(controller.fSearchResults()[1]->fLobbyId(), 0u) << "no Steam lobby";

    // The keys all differ, so it is the limit and not the duplicate rule that stops the list. Two
    // entries are there already, so of the limit plus 10 announcements the last 12 find no room.
    for (Ekr::u32 i = 0; i < tSteamLobbyController::cMaxFoundLobbies + 10; ++i)
    {
        fAnnounce(fKeyOf(1000 + i), "10.0.0.9", 3074);
    }
    EXPECT_EQ(controller.fSearchResults().size(), tSteamLobbyController::cMaxFoundLobbies);
}

// The library's answers reach the manager.
TEST(tSteamLobbyController, TheLibrarysAnswersReachTheManager)
{
    tLobbyScope t;
    tSteamLobbyController& controller = t.fController();
    namespace result = nimbral::sonvel::session::resultEvent;
    result::Create refusedCreate(nimbral::EResult::Failed, nimbral::MakeCookie(0, 0));
    result::RequestJoin refusedJoin(nimbral::EResult::Failed, nimbral::MakeCookie(0, 0));
    controller.OnEvent(refusedCreate);
    controller.OnEvent(refusedJoin);
    // Held by reference, so the checks after each later event see the current counts.
    const tOZMNetwork::tNotices& notices = t.network->fNotices();
    EXPECT_EQ(notices.mCreateFailed, 1u);
    EXPECT_EQ(notices.mJoinFailed, 1u);
    EXPECT_EQ(notices.mCreated + notices.mJoined, 0u);
    result::Create created(nimbral::EResult::Ok, nimbral::MakeCookie(0, 0));
    created.sessionRefId = 4;
    controller.OnEvent(created);
    EXPECT_EQ(notices.mCreated, 1u);
}

// A host migration ends only once the game acknowledges the host it elected and restarts the
// session; until then the previous host, gone, is never reported gone. A session the controller
// does not hold asks for nothing.
TEST(tSteamLobbyController, AnElectedHostIsAcknowledgedAndItsSessionRestarted)
{
    tLobbyScope t;
    tSteamLobbyController& controller = t.fController();
    namespace out = nimbral::sonvel::session::outEvent;
    nimbral::sonvel::session::resultEvent::Create created(nimbral::EResult::Ok, nimbral::MakeCookie(0, 0));
    created.sessionRefId = 4;
    controller.OnEvent(created);
    // The successful answer is what makes session 4 known to the controller. Without this step
    // both cases below would concern an unknown session and would request nothing.
    ASSERT_NE(controller.FindSession(4), nullptr);
    struct tCase
    {
        nimbral::S32 mSession;
        const char* mRequests;
    };
    // Session 9 is unknown and must add nothing. Session 4 must add both requests in this order,
    // the acknowledgement before the restart; comparing the whole added text also catches an extra
    // or repeated request.
    for (const tCase c : {tCase{9, ""}, tCase{4, "?HostElectAcknowledge ?Restart "}})
    {
        const std::string before = t.scope.engine.requests;
        out::HostElected elected;
        elected.sessionRefId = c.mSession;
        elected.hostPeerId = 1;
        elected.previousHostPeerId = 0;
        controller.OnEvent(elected);
        EXPECT_EQ(t.scope.engine.requests.substr(before.size()), c.mRequests) << c.mSession;
    }
}

// The library's notices of a peer found and of a player's record reach the manager: a peer
// found in a search gives a search update, and a player's record while the machine is no longer
// networked makes the party lobby host again.
TEST(tSteamLobbyController, PeerAndPlayerNoticesReachTheManager)
{
    tLobbyScope t;
    tSteamLobbyController& controller = t.fController();
    tOZMNetwork& network = *t.network;
    namespace out = nimbral::sonvel::session::outEvent;
    // Counts the search updates now in the queue. The queue may hold other notices and earlier
    // updates, so the cases below compare the count before and after one event.
    const auto updates = [&]
    {
        return std::count_if(network.fQueuedNotifications().begin(), network.fQueuedNotifications().end(),
                             [](const tAppNotification& note) { return note.mKind == cNoteSearchUpdate; });
    };
    out::PeerDiscovered discovered;
    discovered.sessionRefId = 3;
    discovered.peerId = 2;
    struct tCase
    {
        Ekr::s32 mState;
        long mUpdates;
    };
    // The same notice is judged by the manager's state: in the party lobby it adds no update, in
    // state 5 it adds exactly one.
    for (const tCase c : {tCase{tOZMNetwork::cStatePartyLobby, 0}, tCase{5, 1}})
    {
        network.fSetState(c.mState);
        const long before = updates();
        controller.OnEvent(discovered);
        EXPECT_EQ(updates() - before, c.mUpdates) << c.mState;
    }

    out::PlayerUpdate player;
    player.sessionRefId = 3;
    network.fSetState(tOZMNetwork::cStatePartyLobby);
    const Ekr::u32 leaves = network.fNotices().mMultiplayerLeaves;
    controller.OnEvent(player);
    EXPECT_EQ(network.fNotices().mMultiplayerLeaves, leaves) << "still networked";
    network.fSetNetworked(false, "cable");
    // The state is set once more after networking is switched off, so that both player notices
    // meet the manager in the party lobby state and differ only in whether the machine is
    // networked.
    network.fSetState(tOZMNetwork::cStatePartyLobby);
    controller.OnEvent(player);
    EXPECT_EQ(network.fNotices().mMultiplayerLeaves, leaves + 1) << "hosted again";
}

// An invitation's lobby is entered once its data are there, through the manager's invitation
// join (its first local user joins).
TEST(tSteamLobbyController, JoinsTheInvitationsLobbyWhenItsDataArrive)
{
    tLobbyScope t;
    tSteamLobbyController& controller = t.fController();
    const Ekr::tRefCounterPtr<Ekr::tUser> user(new Ekr::tUser(false));
    // The user is in place before the invitation arrives. The join therefore goes out during the
    // callback run itself, with no tick, unlike an invitation that has to wait for a user.
    t.network->fSetFirstLocalUser(user.fGetRawPtr());
    Steam::fSetLobbyData(42, "SessionName", "ozm_1.0.3");
    Steam::tGameLobbyJoinRequested invitation;
    invitation.mLobby = 42;
    Steam::Test::fPostCallback(invitation);
    Steam::fRunPostedCallbacks();
    EXPECT_EQ(Steam::Test::fTakeLobbyDataRequests(), std::vector<std::uint64_t>{42});
    Steam::Test::fTakeMatchmakingCalls();
    Steam::Test::fPostCallback(Steam::tLobbyDataUpdate{});
    Steam::fRunPostedCallbacks();
    EXPECT_EQ(Steam::Test::fTakeMatchmakingCalls(), std::vector<std::string>{"join 42"});
    EXPECT_TRUE(controller.fRequestState().mJoining);
    EXPECT_EQ(controller.fInvitationLobby(), 0u);
    // A second update finds no invitation waiting, because the first one set it to 0. Without
    // that, further data updates for the lobby would each start another join.
    Steam::Test::fPostCallback(Steam::tLobbyDataUpdate{});
    Steam::fRunPostedCallbacks();
    EXPECT_TRUE(Steam::Test::fTakeMatchmakingCalls().empty()) << "one invitation, one join";
    EXPECT_EQ(t.network->fNotices().mInvitedPartyJoins, 1u);
    t.network->fSetFirstLocalUser(nullptr);
}

TEST(tSteamLobbyController, CreatesAFriendsLobbyAndPublishesIt)
{
    tLobbyScope t;
    tSteamLobbyController& controller = t.fController();
    nimbral::ResultRelayer relayer(*t.scope.core);
    nimbral::sonvel::SessionDescriptor descriptor;
    descriptor.name.Set("ozm_1.0.3");
    const Ekr::tRefCounterPtr<Ekr::tUser> user(new Ekr::tUser(false));
    // Only the game mode context is given, so the lobby data checked below must show 6 under
    // gameMode and an empty text under gameType.
    user->fSetContext(tSteamLobbyController::cContextGameMode, 6);
    t.network->fSetFirstLocalUser(user.fGetRawPtr());
    Steam::Test::fTakeMatchmakingCalls();
    EXPECT_EQ(
        controller.CreateSession(relayer, descriptor, nimbral::sonvel::SessionKey(), 4, 0, true, false, 11)
            .GetCode(),
        nimbral::EResult::OkAsync);
    EXPECT_EQ(Steam::Test::fTakeMatchmakingCalls(), std::vector<std::string>{"create 1 4"});
    EXPECT_TRUE(controller.fRequestState().mCreating);
    // Creation and search cannot overlap: the search is refused without a call to Steam, and the
    // pending creation goes on undisturbed.
    EXPECT_EQ(controller.DiscoverSessions(relayer).GetCode(), nimbral::EResult::Failed)
        << "no search while the creation pends";
    EXPECT_TRUE(Steam::Test::fTakeMatchmakingCalls().empty());

    Steam::tLobbyCreated created;
    created.mResult = 1;
    created.mLobby = 0x0186000000000077ull;
    Steam::Test::fPostCallback(created);
    Steam::fRunPostedCallbacks();
    const Ekr::u64 lobby = created.mLobby;
    EXPECT_EQ(controller.fCurrentLobby(), lobby);
    // The data are published as soon as Steam reports the lobby made, before it is entered and
    // before the library is asked to create a session. They use the keys that a search reads back.
    // No party slot was given a hero here, and the published level is 0.
    EXPECT_STREQ(Steam::fGetLobbyData(lobby, "ClientVersion"), "7");
    EXPECT_STREQ(Steam::fGetLobbyData(lobby, "ContentVersion"), "3");
    EXPECT_STREQ(Steam::fGetLobbyData(lobby, "SessionName"), "ozm_1.0.3");
    EXPECT_STREQ(Steam::fGetLobbyData(lobby, "PeerGuid"), "0110000100000042");
    EXPECT_STREQ(Steam::fGetLobbyData(lobby, "PlayerLevel"), "0");
    EXPECT_STREQ(Steam::fGetLobbyData(lobby, "gameMode"), "6");
    EXPECT_STREQ(Steam::fGetLobbyData(lobby, "gameType"), "") << "a context the user does not have";
    EXPECT_EQ(controller.fOwnEntry().fLobbyId(), lobby);
    // The call's values (4, 0, true, false, 11) in the created session's descriptor, which always
    // answers LAN discovery.
    const nimbral::sonvel::SessionDescriptor& own = controller.fOwnEntry().descriptor;
    EXPECT_EQ(own.meshFlag.Get(), 1u);
    EXPECT_TRUE(own.lanDiscoverable.Get());
    EXPECT_TRUE(own.joinable.Get());
    EXPECT_FALSE(own.migrateOnKick.Get());
    EXPECT_EQ(own.maxHostCandidates.Get(), 11u);
    Ekr::u32 ip = 0;
    Ekr::u16 port = 0;
    Ekr::u64 server = 0;
    ASSERT_TRUE(Steam::fGetLobbyGameServer(lobby, ip, port, server));
    EXPECT_EQ(server, Steam::fCurrentUser());
    // The library knows where its socket is bound only once its network has started, which may
    // come after the lobby: the lobby names the address on the first frame that knows it.
    EXPECT_EQ(ip, 0u) << "no address before the library knows it";
    // This tick runs while the engine still has no local address, and the lobby must keep address
    // 0. It shows that the later change comes from the address becoming known and not from ticking
    // alone.
    t.network->fTick(0.016f);
    ASSERT_TRUE(Steam::fGetLobbyGameServer(lobby, ip, port, server));
    EXPECT_EQ(ip, 0u);
    const nimbral::IpAddress bound("127.0.0.2", 30243);
    t.scope.engine.localPeer.localAddress.Set(bound);
    t.scope.engine.localPeerKnown = true;
    t.network->fTick(0.016f);
    ASSERT_TRUE(Steam::fGetLobbyGameServer(lobby, ip, port, server));
    EXPECT_EQ(ip, bound.GetIPv4());
    EXPECT_EQ(port, 30243);
    // The local address is written as address, colon and decimal port, the form that reading a
    // found lobby's data accepts.
    EXPECT_STREQ(Steam::fGetLobbyData(lobby, tSteamLobbyController::cKeyLocalAddress), "127.0.0.2:30243");

    Steam::tLobbyEnter entered;
    entered.mLobby = lobby;
    entered.mResponse = 1;
    Steam::Test::fPostCallback(entered);
    Steam::fRunPostedCallbacks();
    EXPECT_EQ(controller.fRequests().back(), "create continued");
    // Searches the whole request log, so this shows that the library's creation was requested by
    // now, with no claim about what came before it.
    EXPECT_NE(t.scope.engine.requests.find("?Create"), std::string::npos);
    EXPECT_FALSE(controller.fRequestState().mCreating);

    // Hiding, showing and ranking touch only the lobby this machine made.
    Steam::Test::fTakeMatchmakingCalls();
    controller.fHideLobby();
    controller.fOpenLobby();
    controller.fSetOnlineRanked(true);
    controller.fSetOnlineRanked(false);
    const std::string id = std::to_string(lobby);
    // Four calls lead to three requests, in this order. Comparing the complete list means that a
    // repeated type change, or one sent to another lobby, would fail.
    EXPECT_EQ(Steam::Test::fTakeMatchmakingCalls(),
              (std::vector<std::string>{"type " + id + " 3", "type " + id + " 1", "type " + id + " 3"}));

    // Steam refusing the lobby: the request fails at once, nothing waits for it.
    Steam::Test::fRefuseMatchmakingCalls(true);
    EXPECT_EQ(
        controller.CreateSession(relayer, descriptor, nimbral::sonvel::SessionKey(), 4, 0, true, false, 11)
            .GetCode(),
        nimbral::EResult::Failed);
    // The flag must be down again after a refusal: no callback will come to clear it, and a
    // creation still marked as pending turns searches away.
    EXPECT_FALSE(controller.fRequestState().mCreating);
    t.network->fSetFirstLocalUser(nullptr);
}
} // namespace
} // namespace Gav
