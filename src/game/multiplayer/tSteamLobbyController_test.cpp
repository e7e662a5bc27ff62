#include "game/multiplayer/tSteamLobbyController.hpp"

#include "game/multiplayer/tOZMNetwork.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace Gav
{
namespace
{
namespace Steam = Platform::Steam;

TEST(tSteamLobbyController, RegistersItsSevenBindingsInOrderAndUnregistersThemInReverse)
{
    Steam::Test::fTakeRegistrationLog();
    {
        tOZMNetwork network;
        EXPECT_EQ(Steam::Test::fTakeRegistrationLog(),
                  (std::vector<std::int32_t>{510, 513, 504, 506, 509, 333, 505}));
    }
    EXPECT_EQ(Steam::Test::fTakeRegistrationLog(),
              (std::vector<std::int32_t>{-505, -333, -509, -506, -504, -513, -510}));

    // Bindings Steam no longer holds are not unregistered again.
    {
        tOZMNetwork network;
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
    settings.mCommandLine = "gavrolt.exe -connect_lobby 109775241234567890 -windowed";
    tOZMNetwork network(settings);
    tSteamLobbyController& controller = *network.fSessionController();
    EXPECT_EQ(Steam::Test::fTakeLobbyDataRequests(), std::vector<std::uint64_t>{109775241234567890ull});
    EXPECT_EQ(controller.fInvitationLobby(), 109775241234567890ull);
    EXPECT_EQ(network.fNotices().mLeaveSessions, 0u);

    // The lobby's data arrive: the manager leaves its sessions and the invitation is joined.
    Steam::tLobbyDataUpdate data;
    data.mLobby = 5;
    Steam::Test::fPostCallback(data);
    Steam::fRunPostedCallbacks();
    EXPECT_EQ(network.fNotices().mLeaveSessions, 1u);
    EXPECT_EQ(controller.fRequests(), std::vector<std::string>{"join invitation 109775241234567890"});
    EXPECT_EQ(controller.fInvitationLobby(), 0u);

    // Chat updates and game servers change nothing; a refused lobby reports a failed create.
    Steam::Test::fPostCallback(Steam::tLobbyChatUpdate{});
    Steam::Test::fPostCallback(Steam::tLobbyGameCreated{});
    Steam::tLobbyCreated refused;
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
}

TEST(tSteamLobbyController, ConnectLobbyTakesOnlyAnUnsigned64BitNumber)
{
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
    settings.mCommandLine = "/CONNECT_LOBBY \"18446744073709551615\"";
    tOZMNetwork network(settings);
    EXPECT_EQ(Steam::Test::fTakeLobbyDataRequests(), std::vector<std::uint64_t>{~std::uint64_t(0)});
}

// The lobby's Steam id is the session id block, high word first, each word big-endian.
TEST(tLobbySessionEntry, KeepsTheLobbyIdAsTheSessionIdBlock)
{
    const auto block = [](const tLobbySessionEntry& entry)
    {
        const nimbral::ByteVectorMember& id = entry.descriptor.sessionId;
        return std::vector<Ekr::u8>(id.GetData(), id.GetData() + id.GetCount());
    };
    tLobbySessionEntry entry;
    EXPECT_EQ(entry.fLobbyId(), 0u);
    entry.fSetLobbyId(1, 0);
    EXPECT_EQ(block(entry), (std::vector<Ekr::u8>{0, 0, 0, 0, 0, 0, 0, 1}));
    entry.fSetLobbyId(0, 1);
    EXPECT_EQ(block(entry), (std::vector<Ekr::u8>{0, 0, 0, 1, 0, 0, 0, 0}));
    entry.fSetLobbyId(0x01100001u, 0x00000042u);
    EXPECT_EQ(entry.mLobbyLow, 0x01100001u);
    EXPECT_EQ(entry.mLobbyHigh, 0x42u);
    EXPECT_EQ(entry.fLobbyId(), 0x0000004201100001ull);
    EXPECT_EQ(block(entry), (std::vector<Ekr::u8>{0, 0, 0, 0x42, 0x01, 0x10, 0x00, 0x01}));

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
    const auto clear = [](nimbral::sonvel::SessionDescriptor& descriptor)
    {
        descriptor.SetTouched(false);
        std::apply([](auto&... member) { (member.SetTouched(false), ...); }, descriptor.Members());
    };
    const auto touched = [](nimbral::sonvel::SessionDescriptor& descriptor)
    {
        std::vector<bool> flags;
        std::apply([&](auto&... member) { (flags.push_back(member.IsTouched()), ...); },
                   descriptor.Members());
        return flags;
    };
    clear(target);
    target.AssignFrom(source);
    EXPECT_FALSE(target.IsTouched());
    EXPECT_EQ(touched(target), std::vector<bool>(10, false));

    source.migrateOnKick.Set(true);
    target.AssignFrom(source);
    EXPECT_TRUE(target.IsTouched());
    std::vector<bool> expected(10, false);
    expected[8] = true;
    EXPECT_EQ(touched(target), expected);
    EXPECT_TRUE(target.migrateOnKick.Get());
}
} // namespace
} // namespace Gav
