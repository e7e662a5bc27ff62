#include "platform/steam/SteamMatchmaking.hpp"

#include "platform/steam/SteamCallbacks.hpp"
#include "platform/steam/SteamClient.hpp"
#include "support/ChildProcess.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace Platform::Steam
{
namespace
{
namespace StandIn = Platform::Steam::Test;

// Notes the lobby notices the pump delivers, one line each.
struct tLobbyLog
{
    void fRegister()
    {
        mCreated.fRegister(this, &tLobbyLog::fOnCreated);
        mEnter.fRegister(this, &tLobbyLog::fOnEnter);
        mList.fRegister(this, &tLobbyLog::fOnList);
        mData.fRegister(this, &tLobbyLog::fOnData);
        mServer.fRegister(this, &tLobbyLog::fOnServer);
    }
    void fOnCreated(const tLobbyCreated& notice)
    {
        mLobby = notice.mLobby;
        mLines.push_back("created " + std::to_string(notice.mResult));
    }
    void fOnEnter(const tLobbyEnter& notice)
    {
        mLines.push_back("enter " + std::to_string(notice.mResponse) + (notice.mLobby == mLobby ? "" : " other"));
    }
    void fOnList(const tLobbyMatchList& notice) { mLines.push_back("list " + std::to_string(notice.mLobbiesMatching)); }
    void fOnData(const tLobbyDataUpdate& notice) { mLines.push_back("data " + std::to_string(notice.mSuccess)); }
    void fOnServer(const tLobbyGameCreated& notice) { mLines.push_back("server " + std::to_string(notice.mPort)); }
    std::vector<std::string> fTake()
    {
        fRunCallbacks();
        std::vector<std::string> lines;
        lines.swap(mLines);
        return lines;
    }

    std::uint64_t mLobby = 0;
    std::vector<std::string> mLines;
    tCallback<tLobbyCreated, tLobbyLog> mCreated;
    tCallback<tLobbyEnter, tLobbyLog> mEnter;
    tCallback<tLobbyMatchList, tLobbyLog> mList;
    tCallback<tLobbyDataUpdate, tLobbyLog> mData;
    tCallback<tLobbyGameCreated, tLobbyLog> mServer;
};

class SharedLobbies : public ::testing::Test
{
protected:
    SharedLobbies()
    {
        ::unsetenv(cUnavailableVariable);
        StandIn::fReset();
        EXPECT_TRUE(fInit());
        mLog.fRegister();
        char pattern[] = "/tmp/gav-lobbies-XXXXXX";
        mFolder = ::mkdtemp(pattern) != nullptr ? pattern : "";
        StandIn::fSetLobbyFolder(mFolder);
        fBeUser("1001");
    }
    ~SharedLobbies() override
    {
        ::unsetenv(cUserVariable);
        StandIn::fReset();
        std::error_code error;
        std::filesystem::remove_all(mFolder, error);
    }
    static void fBeUser(const char* user) { ::setenv(cUserVariable, user, 1); }
    std::uint64_t fSearch(std::int32_t clientVersion)
    {
        fAddRequestLobbyListNumericalFilter("ClientVersion", clientVersion, cCompareEqual);
        fAddRequestLobbyListNearValueFilter("PlayerLevel", 3);
        return fRequestLobbyList();
    }
    void fWrite(const std::string& name, const std::string& text)
    {
        std::ofstream(std::filesystem::path(mFolder) / name, std::ios::binary) << text;
    }

    std::string mFolder;
    tLobbyLog mLog;
};

TEST_F(SharedLobbies, AHostedLobbyIsFoundJoinedAndLeftByAnotherUser)
{
    ASSERT_FALSE(mFolder.empty());
    EXPECT_EQ(fCurrentUser(), 1001u);
    ASSERT_NE(fCreateLobby(cLobbyFriendsOnly, 4), 0u);
    EXPECT_EQ(mLog.fTake(), (std::vector<std::string>{"created 1", "enter 1"}));
    const std::uint64_t lobby = mLog.mLobby;
    ASSERT_NE(lobby, 0u);
    EXPECT_TRUE(fSetLobbyData(lobby, "ClientVersion", "7"));
    EXPECT_TRUE(fSetLobbyData(lobby, "PlayerLevel", "5"));
    fSetLobbyGameServer(lobby, 0x7F000002u, 3658, 0);
    EXPECT_EQ(mLog.fTake(), (std::vector<std::string>{"server 3658"}));

    // Another user, as a second process would see the folder.
    fBeUser("1002");
    ASSERT_NE(fSearch(8), 0u);
    EXPECT_EQ(mLog.fTake(), (std::vector<std::string>{"list 0"}));
    ASSERT_NE(fSearch(7), 0u);
    EXPECT_EQ(mLog.fTake(), (std::vector<std::string>{"list 1"}));
    EXPECT_EQ(fGetLobbyByIndex(0), lobby);
    EXPECT_STREQ(fGetLobbyData(lobby, "PlayerLevel"), "5");
    EXPECT_STREQ(fGetLobbyData(lobby, "Missing"), "");
    std::uint32_t ip = 0;
    std::uint16_t port = 0;
    std::uint64_t server = 1;
    ASSERT_TRUE(fGetLobbyGameServer(lobby, ip, port, server));
    EXPECT_EQ(ip, 0x7F000002u);
    EXPECT_EQ(port, 3658);
    EXPECT_EQ(server, 0u);
    EXPECT_TRUE(fRequestLobbyData(lobby));
    ASSERT_NE(fJoinLobby(lobby), 0u);
    EXPECT_EQ(mLog.fTake(), (std::vector<std::string>{"data 1", "enter 1"}));
    // Only the owner writes the lobby's data.
    EXPECT_FALSE(fSetLobbyData(lobby, "PlayerLevel", "1"));
    EXPECT_STREQ(fGetLobbyData(lobby, "PlayerLevel"), "5");

    // Invisible lobbies are not listed; the last member leaving takes the lobby away.
    fBeUser("1001");
    EXPECT_TRUE(fSetLobbyType(lobby, cLobbyInvisible));
    fBeUser("1003");
    fSearch(7);
    EXPECT_EQ(mLog.fTake(), (std::vector<std::string>{"list 0"}));
    fBeUser("1002");
    fLeaveLobby(lobby);
    fBeUser("1001");
    fLeaveLobby(lobby);
    ASSERT_NE(fJoinLobby(lobby), 0u);
    EXPECT_EQ(mLog.fTake(), (std::vector<std::string>{"enter 2"}));

    // A refused call answers nothing.
    StandIn::fRefuseMatchmakingCalls(true);
    EXPECT_EQ(fCreateLobby(cLobbyFriendsOnly, 4), 0u);
    EXPECT_TRUE(mLog.fTake().empty());
}

TEST_F(SharedLobbies, ALobbyHostedByAnotherProcessIsFound)
{
    ASSERT_FALSE(mFolder.empty());
    TestSupport::tForkedChild child(
        [&]
        {
            // The host: its own user, its own pump.
            fBeUser("3001");
            tLobbyLog host;
            host.fRegister();
            int code = fCreateLobby(cLobbyPublic, 4) != 0 ? 0 : 1;
            host.fTake();
            code |= host.mLobby != 0 && fSetLobbyData(host.mLobby, "ClientVersion", "7") ? 0 : 2;
            return code;
        });
    ASSERT_TRUE(child.fStarted());
    const int status = child.fWait();
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    ASSERT_EQ(WEXITSTATUS(status), 0);

    fBeUser("3002");
    fSearch(7);
    EXPECT_EQ(mLog.fTake(), (std::vector<std::string>{"list 1"}));
    const std::uint64_t lobby = fGetLobbyByIndex(0);
    EXPECT_STREQ(fGetLobbyData(lobby, "ClientVersion"), "7");
    ASSERT_NE(fJoinLobby(lobby), 0u);
    mLog.mLobby = lobby;
    EXPECT_EQ(mLog.fTake(), (std::vector<std::string>{"enter 1"}));
}

// Games of other processes change one lobby at once (each reads its file, changes it and writes
// it back): none of their changes is lost. Each joiner joins and leaves many times and ends in
// the lobby, while the host keeps changing its data.
TEST_F(SharedLobbies, ChangesOfOneLobbyByManyProcessesAtOnceAreAllKept)
{
    ASSERT_FALSE(mFolder.empty());
    fBeUser("4000");
    ASSERT_NE(fCreateLobby(cLobbyPublic, 16), 0u);
    mLog.fTake();
    const std::uint64_t lobby = mLog.mLobby;
    ASSERT_NE(lobby, 0u);
    constexpr int cJoiners = 6;
    std::vector<std::unique_ptr<TestSupport::tForkedChild>> joiners;
    for (int joiner = 1; joiner <= cJoiners; ++joiner)
    {
        joiners.push_back(std::make_unique<TestSupport::tForkedChild>(
            [joiner, lobby]
            {
                fBeUser(std::to_string(4000 + joiner).c_str());
                for (int round = 0; round < 200; ++round)
                {
                    fLeaveLobby(lobby);
                    fJoinLobby(lobby);
                }
                return 0;
            }));
    }
    for (int round = 0; round < 400; ++round)
    {
        EXPECT_TRUE(fSetLobbyData(lobby, "Round", std::to_string(round).c_str()));
    }
    for (const auto& joiner : joiners)
    {
        ASSERT_TRUE(joiner->fStarted());
        const int status = joiner->fWait();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    std::ifstream file(std::filesystem::path(mFolder) / ("lobby-" + std::to_string(lobby) + ".txt"));
    int members = 0;
    for (std::string line; std::getline(file, line);)
    {
        members += line.rfind("member ", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(members, cJoiners + 1) << "the host and every joiner";
    EXPECT_STREQ(fGetLobbyData(lobby, "Round"), "399");
}

TEST_F(SharedLobbies, LobbyFilesThatDoNotReadAreSkipped)
{
    ASSERT_FALSE(mFolder.empty());
    const std::string good = "type 1\nmax 4\nowner 9\nmember 9\ndata " + std::string("436c69656e7456657273696f6e") +
                             " 37\n";
    struct tCase
    {
        const char* mName;
        std::string mText;
    };
    const tCase cases[] = {
        {"lobby-11.txt", good},
        {"lobby-12.txt", good.substr(0, good.size() - 3)},
        {"lobby-13.txt", "type 1\nmax 4\nmember 9\ndata 4 37\n"},
        {"lobby-14.txt", "type 1\nmax 4\nmember 99999999999999999999999\n"},
        {"lobby-15.txt", "type 1\nmax 4\nmember 9\ndata 41 " + std::string(2 * 8193, '3') + "\n"},
        {"lobby-16.txt", "type 1\nmax 4\nmember 9\nwhat\n"},
        {"lobby-17.txt", "type 1\nmax 4\nmember 9\ndata 41 3\n" + std::string(300 * 1024, ' ')},
        {"lobby-x.txt", good},
        {"lobby-0.txt", good},
    };
    for (const tCase& c : cases)
    {
        fWrite(c.mName, c.mText);
    }
    fSearch(7);
    EXPECT_EQ(mLog.fTake(), (std::vector<std::string>{"list 1"}));
    EXPECT_EQ(fGetLobbyByIndex(0), 11u);
    EXPECT_EQ(fGetLobbyByIndex(1), 0u);
    EXPECT_TRUE(fRequestLobbyData(16));
    EXPECT_EQ(mLog.fTake(), (std::vector<std::string>{"data 0"}));
    EXPECT_STREQ(fGetLobbyData(16, "A"), "");
}
} // namespace
} // namespace Platform::Steam
