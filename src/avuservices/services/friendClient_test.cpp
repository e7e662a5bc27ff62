/*
 * Runs the friend calls against a fake service: a test sets the replies, waits for the result and
 * compares it, the recorded requests and the log lines with what is expected. The `FriendRequests`
 * fixture logs in first and then resets the fake, so the requests a test counts are its own. The
 * `FriendRecords` tests need no log-in; they call the record, cache and merge functions directly
 * within a library scope.
 */
#include "avuservices/core/facade.hpp"
#include "avuservices/services/jobRequestFriends.hpp"
#include "avuservices/testSupport/servicesFake.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace avuservices::friendClientTest
{
namespace
{

using testing::FakeRequest;
using testing::jsonQuote;
using testing::ServicesFake;
using testing::text;

using Fixture = testing::ServicesFakeTest;
const std::string kTicket = Fixture::secret("session-ticket");
// The letters in the first group matter: one test spells this id in upper case to show that letter
// case does not count.
const char kFriendA[] = "aaaaaaaa-1111-2222-3333-444444444444";
const char kFriendB[] = "bbbbbbbb-1111-2222-3333-444444444444";
const char kFriendC[] = "cccccccc-1111-2222-3333-444444444444";

// The list is read from this address and invitations are posted to it; accepting and removing
// append the friend's id.
std::string friendsPath()
{
    return std::string("/v2/profiles/") + Fixture::kProfileId + "/friends";
}

std::string friendEntry(const std::string& pid, const std::string& name, const std::string& state)
{
    return R"({"pid":)" + jsonQuote(pid) + R"(,"nameOnPlatform":)" + jsonQuote(name) + R"(,"state":)" +
           jsonQuote(state) + "}";
}

// The state keeps its default, so a test that depends on it sets it afterwards.
FriendInfo platformFriend(const char* profileId, const char* name = "n")
{
    FriendInfo info;
    info.orvia = SmartPointer<FriendInfoOrvia>(AVU_NEW FriendInfoOrvia);
    info.orvia->profile.profileId = profileId;
    info.orvia->profile.nameOnPlatform = name;
    return info;
}

class FriendRequests : public testing::ServicesFakeTest
{
protected:
    void SetUp() override
    {
        ServicesFakeTest::SetUp();
        if (!m_library)
            return;
        ASSERT_TRUE(logIn(sessionAnswer(kTicket)));
        // Forgets the requests of the log-in, which would otherwise count in the tests that expect
        // no request at all.
        ServicesFake::get().reset();
    }
    FriendClient& friends() { return *m_facade->getFriendClient(); }
    OrviaClient& orvia() { return friends().getOrviaClient(); }
};

// One answer holds a friend in each of three states, and each request must pick out its own: `b`
// for the sent invitations, `c` for the received ones.
TEST_F(FriendRequests, ListsKeepTheAskedStateAndRefuseOddAnswers)
{
    // The fourth entry has only a `pid`. It is logged with its two missing fields and left out,
    // without failing the list; the extra key `other` is ignored.
    ServicesFake::get().setReply("GET", friendsPath(),
                                 {200, R"({"friends":[)" + friendEntry(kFriendA, "a", "Friends") + "," +
                                           friendEntry(kFriendB, "b", "PendingSentInvite") + "," +
                                           friendEntry(kFriendC, "c", "PendingReceivedInvite") +
                                           R"(,{"pid":"x"}],"other":1})"});
    const AsyncResult<FriendList> pending = waited(orvia().requestPending());
    ASSERT_TRUE(pending.hasSucceeded()) << text(pending.getError().message);
    ASSERT_EQ(pending.getResult().size(), 1u);
    EXPECT_EQ(text(pending.getResult().front().orvia->profile.nameOnPlatform), "b");
    EXPECT_EQ(text(pending.getResult().front().orvia->profile.platformType), "orvia");
    EXPECT_TRUE(m_library->lines().contains("The Orvia Friend json structure is invalid. It is missing the "
                                            "following fields: State, NameOnPlatform, "));
    const AsyncResult<FriendList> invites = waited(orvia().requestFriendsInvites());
    ASSERT_EQ(invites.getResult().size(), 1u);
    EXPECT_EQ(text(invites.getResult().front().orvia->profile.profileId), kFriendC);
    const std::vector<FakeRequest> sent = ServicesFake::get().records("GET", friendsPath());
    // Two requests were recorded, so the second call asked the service again instead of reusing
    // the first answer.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].header("Authorization"), "Avu_v1 t=" + kTicket);

    struct Case
    {
        int status;
        const char* body;
        int32_t code;
        const char* message;
    };
    // Only status 200 is accepted, so even an empty 204 fails. The body must be a JSON object:
    // `[]` is valid JSON and still refused. A `friends` value of the wrong type, however, reads as
    // an empty list and succeeds.
    const Case cases[] = {
        {204, "", 89, "Expected HTTP status code OK (200). Received 204"},
        {200, "[]", 6, "Orvia friends request failed. Invalid JSON in response's body: []"},
        {200, R"({"friends":{}})", 0, "OK"},
        {200, R"({"friends":[]})", 0, "OK"},
    };
    for (const Case& c : cases)
    {
        ServicesFake::get().setReply("GET", friendsPath(), {c.status, c.body});
        const AsyncResult<FriendList> list = waited(orvia().requestPending());
        EXPECT_EQ(list.getError().code, c.code) << c.body;
        EXPECT_EQ(text(list.getError().message), c.message);
        // A failed request also has a readable result, and it is empty.
        EXPECT_TRUE(list.getResult().empty());
    }
}

TEST_F(FriendRequests, ChangesGoToTheFriendsAddress)
{
    const std::string accept = friendsPath() + "/" + kFriendA;
    // This is the address expected for the id `a b/c`: the space becomes `%20` and the slash
    // `%2F`. An unescaped slash would add a path segment and name another resource.
    const std::string remove = friendsPath() + "/a%20b%2Fc";
    ServicesFake::get().setReply("PUT", accept, {200, ""});
    ServicesFake::get().setReply("DELETE", remove, {200, ""});
    ServicesFake::get().setReply("POST", friendsPath(), {404, errorAnswer(1, 404)});
    EXPECT_TRUE(waited(orvia().acceptInvite(kFriendA)).hasSucceeded());
    EXPECT_TRUE(waited(orvia().removeFriend("a b/c")).hasSucceeded());
    const String invited(kFriendB);
    const AsyncResult<int32_t> invite = waited(friends().sendInvite(&invited));
    // The service's 404 reaches the caller as the library's own code 95.
    EXPECT_EQ(invite.getError().code, 95) << text(invite.getError().message);
    EXPECT_TRUE(m_library->lines().contains("Friends invitation failed for the following error: '"));

    const std::vector<FakeRequest> puts = ServicesFake::get().records("PUT", accept);
    ASSERT_EQ(puts.size(), 1u);
    // Accepting carries no data, but the body is an empty JSON object rather than empty text.
    EXPECT_EQ(puts[0].body, "{}");
    EXPECT_EQ(ServicesFake::get().records("DELETE", remove).size(), 1u);
    const std::vector<FakeRequest> posts = ServicesFake::get().records("POST", friendsPath());
    ASSERT_EQ(posts.size(), 1u);
    // The invitation names its player in an array, even for a single id.
    EXPECT_EQ(posts[0].body, std::string(R"({"friends":[")") + kFriendB + "\"]}");

    // Without a platform id nothing is sent, and it succeeds.
    ServicesFake::get().reset();
    EXPECT_TRUE(waited(friends().sendInvite(nullptr)).hasSucceeded());
    EXPECT_TRUE(ServicesFake::get().records().empty());
}

TEST_F(FriendRequests, AccountSwitchesAndFirstPartyFriends)
{
    // First-party friends only: none on this platform; the empty look-up is not essential.
    const AsyncResult<FriendList> firstParty =
        waited(friends().getConsoleClient().requestFriends(FriendsRequestKind::FirstPartyOnly));
    EXPECT_EQ(firstParty.getError().code, 0);
    EXPECT_EQ(text(firstParty.getError().message), "OK");
    EXPECT_TRUE(firstParty.getResult().empty());
    EXPECT_TRUE(m_library->lines().contains(
        "JobRequestFriendConsole: Profiles lookup failed. As non-essential step, the job continues"));
    // The profile look-up had no ids to ask for, so it too sent nothing.
    EXPECT_TRUE(ServicesFake::get().records().empty());

    // Logs in again with a configuration that switches `OrviaFriends` off.
    ASSERT_TRUE(logIn(sessionAnswer(kTicket), configurationAnswer(allSwitches({"OrviaFriends"}))));
    const AsyncResult<FriendList> off = waited(orvia().requestPending());
    EXPECT_EQ(off.getError().code, 2);
    EXPECT_EQ(text(off.getError().message),
              "OrviaFriends feature/service shut down by feature switch. Skipping the request.");
    // The switch is checked before the missing id: the same call succeeds while the feature is on.
    EXPECT_EQ(waited(friends().sendInvite(nullptr)).getError().code, 2);

    // This session has an empty user id, which `launch` refuses before it builds a job.
    ASSERT_TRUE(logIn(sessionAnswerWith(kTicket, "userId", "\"\"")));
    // The results are read without `waited`, because `launch` completes a refused result before
    // returning it. The braced list keeps both alive for the whole loop.
    for (const AsyncResult<int32_t>& refused :
         {orvia().acceptInvite(kFriendA), friends().sendInvite(nullptr)})
    {
        EXPECT_EQ(refused.getError().code, 259);
        EXPECT_EQ(text(refused.getError().message), "The player does not have a Orvia account.");
    }
    EXPECT_TRUE(m_library->lines().contains("Validating Orvia requirements failed: "));
}

TEST_F(FriendRequests, PlatformFriendsGetTheConsoleProfilesOfTheirUsers)
{
    ServicesFake::get().setReply("GET", friendsPath(),
                                 {200, R"({"friends":[)" + friendEntry(kFriendA, "a", "Friends") + "," +
                                           friendEntry(kFriendB, "b", "Friends") + "]}"});
    // Every profile gets the same `profileId`, so a match with a friend can come only from
    // `userId`.
    auto profile = [](const char* user, const char* platform)
    {
        return std::string(R"({"profileId":"dddddddd-1111-2222-3333-444444444444","userId":)") +
               jsonQuote(user) + R"(,"platformType":)" + jsonQuote(platform) +
               R"(,"idOnPlatform":"i","nameOnPlatform":"n"})";
    };
    // Both friends are looked up in one request, with their ids joined by a comma in list order.
    const std::string usersPath = std::string("/v2/profiles?userId=") + kFriendA + "," + kFriendB;
    ServicesFake::get().setReply("GET", usersPath,
                                 {200, R"({"profiles":[)" + profile(kFriendA, "orvia") + "," +
                                           profile(kFriendA, "psn") + "," + profile(kFriendA, "steam") +
                                           "]}"});
    const AsyncResult<FriendList> all =
        waited(friends().getConsoleClient().requestFriends(FriendsRequestKind::OrviaWithConsoleInfo));
    ASSERT_TRUE(all.hasSucceeded()) << text(all.getError().message);
    ASSERT_EQ(all.getResult().size(), 2u);
    const FriendInfo& first = all.getResult().front();
    // Of the three profiles answered for the first friend, only the `psn` one becomes a console
    // entry.
    ASSERT_EQ(first.consoles.size(), 1u);
    ASSERT_NE(first.getConsole(FriendPlatform::PSN), nullptr);
    EXPECT_EQ(text(first.getConsole(FriendPlatform::PSN)->profile.platformType), "psn");
    EXPECT_TRUE(all.getResult().back().consoles.empty()) << "a user the answer lacks";

    // A failed look-up gives the platform friends without console profiles.
    ServicesFake::get().setReply("GET", usersPath, {500, errorAnswer(1, 500)});
    // `All` also covers first-party friends, but there are none on this platform, so the count
    // stays at two.
    const AsyncResult<FriendList> bare =
        waited(friends().getConsoleClient().requestFriends(FriendsRequestKind::All));
    ASSERT_TRUE(bare.hasSucceeded()) << text(bare.getError().message);
    ASSERT_EQ(bare.getResult().size(), 2u);
    EXPECT_TRUE(bare.getResult().front().consoles.empty());
}

TEST(FriendRecords, CacheListsAndEquality)
{
    testing::LibraryScope library;
    // Equality: the state and the id's letter case do not count, the name's does.
    FriendInfo a = platformFriend(kFriendA, "a");
    // Differs from `a` in the id's letter case and, on the next line, in the state; the two must
    // still be equal.
    FriendInfo upper = platformFriend("AAAAAAAA-1111-2222-3333-444444444444", "a");
    upper.orvia->state = RelationshipState::Friends;
    EXPECT_TRUE(a == upper);
    EXPECT_FALSE(a == platformFriend(kFriendA, "A"));
    FriendInfo withPsn = platformFriend(kFriendA, "a");
    withPsn.setConsole(FriendPlatform::PSN, SmartPointer<FriendInfoConsole>(AVU_NEW FriendInfoConsole));
    EXPECT_FALSE(a == withPsn);
    FriendInfo withFirstParty = platformFriend(kFriendA, "a");
    withFirstParty.setConsole(FriendPlatform::None,
                              SmartPointer<FriendInfoConsole>(AVU_NEW FriendInfoConsole));
    EXPECT_TRUE(a == withFirstParty) << "the first-party entry is not compared";

    FriendCache cache;
    const FriendInfo b = platformFriend(kFriendB, "b");
    // Three of these four equal `a`, and three entries come back, so a reader of the cache can
    // still meet friends that compare equal.
    cache.setFriends(FriendList{a, upper, b, a});
    const FriendList stored = cache.getFriends();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(text(stored.front().orvia->profile.profileId), kFriendA);
    EXPECT_TRUE(cache.isFilled());

    // 120 friends with ids keep the first 90; friends without a valid id never count.
    FriendList many;
    // The two entries without a valid id stand first on purpose: cutting the list to 90 before
    // dropping them would leave only 88.
    many.push_back(platformFriend("00000000-0000-0000-0000-000000000000"));
    many.push_back(FriendInfo());
    for (int n = 0; n < 120; ++n)
    {
        char id[40];
        // The counter fills the first group in hexadecimal, from `30000000` for 0 to `30000059`
        // for 89, the last one kept. The id takes 36 characters and the terminator, which fits the
        // buffer of 40.
        std::snprintf(id, sizeof id, "%08x-1111-2222-3333-444444444444", 0x30000000 + n);
        many.push_back(platformFriend(id));
    }
    keepFriendsWithProfileId(many);
    ASSERT_EQ(many.size(), 90u);
    // The order is kept, so the friends that survive the limit are the first ones of the list.
    EXPECT_EQ(text(many.front().orvia->profile.profileId), "30000000-1111-2222-3333-444444444444");

    // Platform id first, then the first-party entry's; a PSN record gives none.
    FriendInfo both = platformFriend(kFriendA);
    SmartPointer<FriendInfoConsole> own(AVU_NEW FriendInfoConsole);
    own->profile.profileId = kFriendB;
    both.setConsole(FriendPlatform::None, own);
    FriendInfo psnOnly;
    SmartPointer<FriendInfoConsole> psn(AVU_NEW FriendInfoConsole);
    psn->profile.profileId = kFriendC;
    psnOnly.setConsole(FriendPlatform::PSN, psn);
    const List<String> ids = getFriendsProfileIds(FriendList{both, psnOnly});
    EXPECT_EQ(testing::textList({kFriendA, kFriendB}), ids);
}

TEST(FriendRecords, PlatformFriendReader)
{
    testing::LibraryScope library;
    struct Case
    {
        const char* json;
        bool read;
        RelationshipState state;
        const char* profileId;
    };
    // An unknown state name such as `Besties` is read as `Unknown`, while a state that is not a
    // string fails the read. Key names are case-sensitive: `PID` counts as missing, yet the state
    // beside it is still read. The id `p` does not fail the read but leaves `profileId` empty.
    const Case cases[] = {
        {R"({"pid":"00000000-0000-0000-0000-000000000000","nameOnPlatform":"n","state":"Friends"})", true,
         RelationshipState::Friends, ""},
        {R"({"pid":"p","nameOnPlatform":"n","state":"Besties"})", true, RelationshipState::Unknown, ""},
        {R"({"pid":"p","nameOnPlatform":"n","state":3})", false, RelationshipState::Unknown, ""},
        {R"({"PID":"p","nameOnPlatform":"n","state":"Friends"})", false, RelationshipState::Friends, ""},
    };
    for (const Case& c : cases)
    {
        FriendInfoOrvia record;
        EXPECT_EQ(record.parseJson(JsonReader(String(c.json))), c.read) << c.json;
        // The fields are compared after a failed read as well, since the record keeps what could
        // be read.
        EXPECT_EQ(record.state, c.state) << c.json;
        EXPECT_EQ(text(record.profile.profileId), c.profileId) << c.json;
    }
    FriendInfoOrvia zero;
    zero.parseJson(JsonReader(String(cases[0].json)));
    // The platform id keeps the text exactly as received, even where `profileId` is left empty.
    EXPECT_EQ(text(zero.profile.idOnPlatform), "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(text(zero.profile.platformType), "orvia");
    // This line comes from the case with the numeric state, the next one from the case with the
    // `PID` key.
    EXPECT_TRUE(library.lines().contains(
        "The Orvia Friend json structure is invalid. It is missing the following fields: State, "));
    EXPECT_TRUE(library.lines().contains(
        "The Orvia Friend json structure is invalid. It is missing the following fields: ProfileId, "));
}

TEST(FriendRecords, FirstPartyFriendsNamedLikeAPlatformFriendAreNotAddedTwice)
{
    testing::LibraryScope library;
    FriendList friends{platformFriend(kFriendA, "a")};
    // The first candidate has another id but the name `a`, which is already in the list, so the
    // name alone keeps it out. The friend `c` and the empty record are added: 1 + 2 = 3.
    JobRequestFriends::mergeFirstParty(
        friends, FriendList{platformFriend(kFriendB, "a"), platformFriend(kFriendC, "c"), FriendInfo()});
    ASSERT_EQ(friends.size(), 3u);
    // The empty record comes last and may have no platform part, hence the test before its id is
    // read.
    EXPECT_EQ(text(friends.back().orvia ? friends.back().orvia->profile.profileId : String()), "");
    EXPECT_TRUE(library.lines().contains("This should never be reached."));
}

} // namespace
} // namespace avuservices::friendClientTest
