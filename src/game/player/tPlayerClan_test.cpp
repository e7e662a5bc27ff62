// The player's side of its clan: changes of its clan record and the replies to its requests.

#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"
#include "game/player/tPlayerStore.hpp"
#include "game/webbackend/client/tWebBackendFixture_test.hpp"
#include "platform/steam/SteamUtils.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Gav
{
namespace
{
class tClanHost final : public tPlayerHost
{
public:
    tClanHost() = default;
    // Answers while it lives.
    tScoped mInstalled{*this};
    tClanHost(const tClanHost&) = delete;
    tClanHost& operator=(const tClanHost&) = delete;

    void fShowMessageBox(const char* title, const char* text) const override
    {
        mShown.push_back(std::string(title) + "/" + text);
    }
    void fRaiseUIEvent(const char* event, tPlayer&) const override { mEvents.push_back(event); }

    mutable std::vector<std::string> mShown;
    mutable std::vector<std::string> mEvents;
};

tPlayerPtr fSignedInPlayer()
{
    Ekr::tUserInfo info;
    info.mIsLocal = 1;
    info.mSignInState = Ekr::SIGN_IN_ONLINE;
    return tPlayerPtr(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(info))));
}

// A bound player holds its user's web-backend client, which it lets go with the user.
TEST(PlayerClan, BindingTakesTheUsersWebClient)
{
    tClanHost host;
    const tPlayerPtr player = fSignedInPlayer();
    ASSERT_NE(player->fWebClient(), nullptr);
    EXPECT_EQ(player->fWebClient(), Client::tClient::fFind(player->fUser()).fGetRawPtr());
    EXPECT_FALSE(player->fWebClient()->fConnection()) << "no host is configured by default";
    const Ekr::tRefCounterPtr<Ekr::tUser> other(new Ekr::tUser(false));
    // The platform-link state is unknown again for the new user.
    player->fPlatformLinkState() = true;
    EXPECT_EQ(player->fPlatformStatePair(), (std::array<Ekr::u32, 2>{1, 1}));
    player->fSetUser(other.fGetRawPtr());
    EXPECT_EQ(player->fPlatformStatePair(), (std::array<Ekr::u32, 2>{0, 0}));
    EXPECT_FALSE(player->fPlatformLinkState().has_value());
    EXPECT_EQ(player->fNetworkSessionWord(), 0);
    EXPECT_EQ(player->fPlatformSessionRecord(), nullptr);
    EXPECT_EQ(player->fWebClient(), Client::tClient::fFind(other.fGetRawPtr()).fGetRawPtr());
    EXPECT_EQ(Client::tClient::fFirst()->fNext(), nullptr) << "the first user's client went with it";
}

// Only a change of the player's own clan that leaves it a name renames the player.
TEST(PlayerClan, OnlyItsOwnNamedClanRenamesThePlayer)
{
    tClanHost host;
    const tPlayerPtr player = fSignedInPlayer();
    const Client::tClanPtr own(new Client::tClan());
    const Client::tClanPtr other(new Client::tClan());
    other->fSetName("Others");
    player->fSetClan(own);
    host.mEvents.clear();
    player->fOnClanChanged(other.fGetRawPtr());
    player->fOnClanChanged(own.fGetRawPtr());
    player->fOnClanChanged(nullptr);
    EXPECT_TRUE(host.mEvents.empty());
    own->fSetName("Wolves");
    player->fOnClanChanged(own.fGetRawPtr());
    EXPECT_EQ(host.mEvents, (std::vector<std::string>{"PlayerDisplayNameChanged"}));
}

// A reply of status 200 names the clan; a name under two characters leaves the clan instead
// (queued only while the player is in one); another status shows the invalid-name box only
// with the error flag. Every reply is announced.
TEST(PlayerClan, RepliesNameOrLeaveTheClanAndAreAnnounced)
{
    struct tCase
    {
        const char* mName;
        const char* mCurrent;
        Client::tClanReply mReply;
        const char* mAfter;
        bool mLeave;
        bool mBox;
    };
    const tCase cases[] = {
        {"named", "", {200, false, "Wolves"}, "Wolves", false, false},
        {"renamed", "Bears", {200, false, "Wolves"}, "Wolves", false, false},
        {"one character", "Bears", {200, false, "W"}, "Bears", true, false},
        {"empty outside a clan", "", {200, false, ""}, "", false, false},
        {"refused", "Bears", {409, true, "Wolves"}, "Bears", false, true},
        {"failed quietly", "Bears", {500, false, ""}, "Bears", false, false},
    };
    for (const tCase& c : cases)
    {
        tClanHost host;
        const tPlayerPtr player = fSignedInPlayer();
        const Client::tClanPtr clan(new Client::tClan());
        clan->fSetName(c.mCurrent);
        player->fSetClan(clan);
        host.mEvents.clear();
        player->fOnClanOperationComplete(c.mReply);
        EXPECT_EQ(clan->fName(), c.mAfter) << c.mName;
        using tRequests = std::vector<Client::tClan::tRequest>;
        const tRequests leave = c.mLeave ? tRequests{{"DELETE", "/v1/game/clans/members/me"}} : tRequests{};
        EXPECT_EQ(clan->fQueuedRequests(), leave) << c.mName;
        const std::vector<std::string> box =
            c.mBox ? std::vector<std::string>{"Clans_InvalidName/Clans_InvalidNameMsg"}
                   : std::vector<std::string>{};
        EXPECT_EQ(host.mShown, box) << c.mName;
        EXPECT_EQ(host.mEvents, (std::vector<std::string>{"OnClanOperationComplete"})) << c.mName;
    }
    tClanHost host;
    const tPlayerPtr lone = fSignedInPlayer();
    EXPECT_FALSE(lone->fRequestLeaveClan()) << "no clan record";
    lone->fOnClanOperationComplete({200, false, "Wolves"});
    EXPECT_EQ(lone->fClan(), nullptr);
}

// "requestSetClan" through Steam's text input as the player would answer it.
class PlayerClanRequest : public Client::tWebBackendTest
{
protected:
    void SetUp() override
    {
        Client::tWebBackendTest::SetUp();
        ASSERT_TRUE(sServer->fRequireSession(false));
        mPlayer = tPlayerPtr(new tPlayer(mUser));
        ASSERT_EQ(mPlayer->fWebClient(), mClient.fGetRawPtr());
        mPlayer->fSetClan(mClan);
        mHost.mEvents.clear();
    }
    void TearDown() override
    {
        mPlayer.fRelease();
        Client::tWebBackendTest::TearDown();
        Platform::Steam::Test::fResetUtils();
    }
    // Asks, waits for Steam's input, answers it and waits for the request's end.
    void fAnswer(bool submitted, const std::string& text)
    {
        // The stand-in forgets the last input's maximum, so that the wait sees this one open.
        Platform::Steam::Test::fResetUtils();
        Platform::Steam::Test::fSetBigPicture(true);
        ASSERT_TRUE(mPlayer->fStoreCustomer().fRequestSetClan());
        ASSERT_TRUE(fFramesUntil([] { return Platform::Steam::Test::fGamepadTextMaxCharacters() != 0; }));
        EXPECT_EQ(Platform::Steam::Test::fGamepadTextMaxCharacters(), 4u) << "a clan name of four at most";
        EXPECT_FALSE(mPlayer->fStoreCustomer().fRequestSetClan()) << "asked already";
        ASSERT_TRUE(Platform::Steam::Test::fDismissGamepadTextInput(submitted, text));
        ASSERT_TRUE(fFramesUntil([&] { return !mHost.mEvents.empty(); }));
        ASSERT_TRUE(fFramesUntilIdle());
    }

    tClanHost mHost;
    const Client::tClanPtr mClan{new Client::tClan()};
    tPlayerPtr mPlayer;
};

// A verified name names the clan; then a new request may be made.
TEST_F(PlayerClanRequest, AVerifiedNameNamesTheClan)
{
    ASSERT_TRUE(sServer->fScript("GET", "/v1/game/verifystrings", R"([{"status": 200, "body": "[{\"isValid\": true}]"}])"));
    fAnswer(true, "Wolf");
    EXPECT_EQ(mClan->fName(), "Wolf");
    EXPECT_EQ(fRequestLines(), (std::vector<std::string>{"GET /v1/game/verifystrings?strings=Wolf"}));
    EXPECT_EQ(mHost.mEvents, (std::vector<std::string>{"OnClanOperationComplete"}));
    EXPECT_TRUE(mHost.mShown.empty());
    EXPECT_TRUE(mPlayer->fStoreCustomer().fRequestSetClan()) << "the first request has ended";
}

// A cancelled input asks the backend nothing and names nothing; a refused name shows the box.
TEST_F(PlayerClanRequest, ACancelOrARefusedNameLeavesTheClan)
{
    fAnswer(false, "Wolf");
    EXPECT_EQ(mClan->fName(), "");
    EXPECT_TRUE(fRequestLines().empty());
    EXPECT_TRUE(mHost.mShown.empty());
    EXPECT_EQ(mHost.mEvents, (std::vector<std::string>{"OnClanOperationComplete"}));

    mHost.mEvents.clear();
    ASSERT_TRUE(sServer->fScript("GET", "/v1/game/verifystrings", R"([{"status": 200, "body": "[{\"isValid\": false}]"}])"));
    fAnswer(true, "Bad!");
    EXPECT_EQ(mClan->fName(), "");
    EXPECT_EQ(mHost.mShown, (std::vector<std::string>{"Clans_InvalidName/Clans_InvalidNameMsg"}));
    EXPECT_EQ(mHost.mEvents, (std::vector<std::string>{"OnClanOperationComplete"}));
}
} // namespace
} // namespace Gav
