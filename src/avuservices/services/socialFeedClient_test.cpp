/*
 * Drives the social-feed client through a logged-in facade against a fake server, then feeds the
 * record readers with hand-written and mutated JSON. The request tests register a reply for a
 * method and path, make the call, wait for its result and compare both the outcome and the
 * requests the fake recorded. Replies, records and log lines are shared state, so a test resets
 * the fake where it counts requests. The reader tests need no session and call parseJson directly.
 * Expected paths and bodies are spelled out in full, so a change in parameter order or encoding
 * shows up here.
 */
#include "avuservices/core/facade.hpp"
#include "avuservices/testSupport/servicesFake.hpp"
#include "avuservices/testSupport/textMutation.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace avuservices::socialFeedClientTest
{
namespace
{

using testing::FakeReply;
using testing::FakeRequest;
using testing::jsonQuote;
using testing::ServicesFake;
using testing::text;

using Fixture = testing::ServicesFakeTest;
// Goes into the session answer at log-in and comes back in the Authorization header that the feed
// test expects.
const std::string kTicket = Fixture::secret("session-ticket");
const char kFriendA[] = "aaaaaaaa-1111-2222-3333-444444444444";
const char kFriendB[] = "bbbbbbbb-1111-2222-3333-444444444444";
// One post that exercises several reader rules at once: likeCount is a number the reader skips
// with a log line, the first comment's author id is no GUID, the second comment has no
// createdTime, and there is no type. Changing a member here changes what several tests expect.
const char kPost[] =
    R"({"id":"p1","from":{"id":"aaaaaaaa-1111-2222-3333-444444444444"},)"
    R"("to":{"id":"7b7b7b7b-1111-2222-3333-444444444444"},"message":"m","likeCount":3,)"
    R"("comments":[{"id":"c1","from":{"id":"x"},"message":"hi","createdTime":"2026-01-02T03:04:05"},)"
    R"({"id":"c2","from":{},"message":"no time"}],"obj":{"k":[1]}})";

std::string friendsPath()
{
    return std::string("/v2/profiles/") + Fixture::kProfileId + "/friends";
}

std::string wallsPath(const std::string& query)
{
    return "/v1/wall?" + query;
}

// Gives the tests a facade that is already logged in, with a request record that starts empty.
class SocialFeedRequests : public testing::ServicesFakeTest
{
protected:
    void SetUp() override
    {
        ServicesFakeTest::SetUp();
        // Without the library there is nothing to log in with; the return leaves the rest of the
        // set-up alone.
        if (!m_library)
            return;
        ASSERT_TRUE(logIn(sessionAnswer(kTicket)));
        // The reset comes after the log-in so that the log-in's requests are not in the record:
        // the feed test expects exactly four requests of its own.
        ServicesFake::get().reset();
        ServicesFake::get().setReply("DELETE", kSessionsPath, {200, ""});
    }
    SocialFeedClient& feed() { return *m_facade->getSocialFeedClient(); }

    // Fetching the friends takes two requests: the list itself, then a profile look-up for both
    // ids in list order. The look-up's empty object is enough for the fetch to succeed.
    static void answerFriends()
    {
        ServicesFake::get().setReply("GET", friendsPath(),
                                     {200, std::string(R"({"friends":[{"pid":")") + kFriendA +
                                               R"(","nameOnPlatform":"a","state":"Friends"},{"pid":")" +
                                               kFriendB + R"(","nameOnPlatform":"b","state":"Friends"}]})"});
        ServicesFake::get().setReply("GET", std::string("/v2/profiles?userId=") + kFriendA + "," + kFriendB,
                                     {200, "{}"});
    }
    // The ids stand in the order the client sends them, friends first as the server listed them
    // and the player last. A limit of 10 gives offset=0&limit=10&profileIds=A,B,player.
    static std::string feedQuery(int limit)
    {
        return "offset=0&limit=" + std::to_string(limit) + "&profileIds=" + kFriendA + "," + kFriendB + "," +
               Fixture::kProfileId;
    }
};

// Asks for the same feed twice, so that the second round has to use the friends the first one
// cached.
TEST_F(SocialFeedRequests, TheFeedFetchesTheFriendsOnceThenTheirWallsAndThePlayers)
{
    answerFriends();
    ServicesFake::get().setReply("GET", wallsPath(feedQuery(100)),
                                 {200, std::string(R"({"posts":[)") + kPost + "]}"});
    const ResultRange range(0, 100);
    for (int round = 0; round < 2; ++round)
    {
        // Waiting inside the loop matters: the cache must be filled before the second round
        // starts, or that round could fetch the friends too.
        const AsyncResult<List<WallPost>> posts = waited(feed().requestFeed(WallFilter(), range));
        ASSERT_TRUE(posts.hasSucceeded()) << text(posts.getError().message);
        ASSERT_EQ(posts.getResult().size(), 1u);
        const WallPost& post = posts.getResult().front();
        EXPECT_EQ(text(post.fromId), kFriendA);
        EXPECT_EQ(text(post.type), "status") << "the default stays";
        // The nested object is kept as JSON and rendered again without changes.
        EXPECT_EQ(text(post.obj.renderContent(0)), R"({"k":[1]})");
        ASSERT_EQ(post.comments.size(), 1u) << "the list ends at the comment that does not read";
        // The author id "x" is not a GUID, so the comment is kept with an empty author instead of
        // being dropped.
        EXPECT_TRUE(post.comments.front().fromId.isEmpty());
    }
    const std::vector<FakeRequest> sent = ServicesFake::get().records();
    // Round one sends three requests (friends, profile look-up, walls) and round two sends one
    // (walls), which makes four.
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].path, friendsPath());
    EXPECT_EQ(sent[2].path, wallsPath(feedQuery(100)));
    EXPECT_EQ(sent[3].path, wallsPath(feedQuery(100))) << "the second feed asks no friends";
    EXPECT_EQ(sent[2].header("Authorization"), "Avu_v1 t=" + kTicket);
    EXPECT_TRUE(m_library->lines().contains("Friends are cached, launching request feed directly."));
    // The skipped likeCount is reported in the log and does not make the post fail.
    EXPECT_TRUE(
        m_library->lines().contains("Field 'likeCount' is ignored due to unexpected JSON type parsed. "));
    EXPECT_TRUE(m_library->lines().contains("Malformed JSON comment: "));
}

// Covers both ends of the allowed limit, then answers whose posts cannot be read as a whole.
TEST_F(SocialFeedRequests, RangesAndUnreadablePostsFailTheRequest)
{
    answerFriends();
    // Limit 0: the friends are fetched and cached, then the walls are refused.
    const AsyncResult<List<WallPost>> none = waited(feed().requestFeed(WallFilter(), ResultRange(0, 0)));
    EXPECT_EQ(none.getError().code, 770);
    // The feed puts its own sentence before the range error; the direct wall request below reports
    // the bare one.
    EXPECT_EQ(text(none.getError().message), "Failed to get user's feed. Invalid request range.");
    // The friends stay cached although the feed itself failed, so a later feed with a valid range
    // can start from them.
    EXPECT_TRUE(feed().getFriendCache().isFilled());

    // Clears the friend requests made above, so that the empty record below speaks for the refused
    // wall alone.
    ServicesFake::get().reset();
    // 201 is one above the largest limit: the same call with 200 goes through further down.
    const AsyncResult<List<WallPost>> tooMany = waited(feed().requestWall(WallFilter(), ResultRange(0, 201)));
    EXPECT_EQ(tooMany.getError().code, 770);
    EXPECT_EQ(text(tooMany.getError().message), "Invalid request range.");
    EXPECT_TRUE(ServicesFake::get().records().empty());

    // The own wall with a filter: values encoded, the player's id in the path.
    WallFilter filter;
    filter.subtypes = testing::textList({"a b", "c"});
    // The space in "a b" is encoded as %20 while the comma between the two values stays plain. The
    // filter's spaceIds are empty and add no parameter.
    const std::string ownPath =
        std::string("/v1/profiles/") + Fixture::kProfileId + "/wall?subtypes=a%20b,c&offset=5&limit=200";
    // The first post is readable, the second lacks its from and to members.
    const std::string unreadable = std::string(R"({"posts":[)") + kPost + R"(,{"id":"p2","message":"m"}]})";
    struct Case
    {
        std::string body;
        int32_t code;
    };
    // Code 6 covers an unreadable post, a posts member that is not an array and a missing one. An
    // empty array is a valid wall and gives 0.
    const Case cases[] = {{unreadable, 6}, {R"({"posts":{}})", 6}, {"{}", 6}, {R"({"posts":[]})", 0}};
    for (const Case& c : cases)
    {
        ServicesFake::get().setReply("GET", ownPath, {200, c.body});
        const AsyncResult<List<WallPost>> wall = waited(feed().requestWall(filter, ResultRange(5, 200)));
        EXPECT_EQ(wall.getError().code, c.code) << c.body;
        // Even the readable first post is withheld when its neighbour fails: the caller gets the
        // whole list or an empty one.
        EXPECT_TRUE(wall.getResult().empty()) << c.body;
    }
    EXPECT_TRUE(m_library->lines().contains(
        "WallPost: Could not find the following JSON member(s): from, to,  from: "));
}

// Follows the writing operations from path and body to result, then their error codes, then the
// refusals made without a session.
TEST_F(SocialFeedRequests, PostsCommentsLikesAndDeletes)
{
    const std::string answer = std::string(R"({"post":)") + kPost + "}";
    const std::string friendWall = std::string("/v1/profiles/") + kFriendA + "/wall";
    const std::string ownWall = std::string("/v1/profiles/") + Fixture::kProfileId + "/wall";
    ServicesFake::get().setReply("POST", friendWall, {200, answer});
    // This answer has no post member, so a post sent to the own wall reaches the server and still
    // ends with code 6.
    ServicesFake::get().setReply("POST", ownWall, {200, "{}"});
    // The slash of the id "p/1" must be encoded, otherwise it would split the path into another
    // segment.
    ServicesFake::get().setReply("POST", "/v1/wall/posts/p%2F1/comments", {200, answer});
    ServicesFake::get().setReply("POST", "/v1/wall/posts/p1/likes", {200, answer});

    const AsyncResult<WallPost> sent =
        waited(feed().sendPost(WallPost("hello", kFriendA, JsonReader(String("{\"x\":1}")), "status", "s")));
    ASSERT_TRUE(sent.hasSucceeded()) << text(sent.getError().message);
    EXPECT_EQ(text(sent.getResult().id), "p1");
    // The empty recipient selects the player's own wall; code 6 comes from that wall's empty
    // answer.
    EXPECT_EQ(waited(feed().sendPost(WallPost("hello", "", JsonReader(String("{}")), "status", "")))
                  .getError()
                  .code,
              6);
    WallComment comment;
    comment.message = "nice";
    EXPECT_TRUE(waited(feed().sendPostComment("p/1", comment)).hasSucceeded());
    EXPECT_TRUE(waited(feed().sendPostLike("p1")).hasSucceeded());
    // The recipient appears in the path and not in the body, and the type "status" is not sent
    // either. The metadata goes in as an object, not as quoted text.
    EXPECT_EQ(ServicesFake::get().records("POST", friendWall).at(0).body,
              R"({"message":"hello","subtype":"s","obj":{"x":1}})");
    EXPECT_EQ(ServicesFake::get().records("POST", ownWall).size(), 1u);
    // The comment names its author by the player's profile id, which the caller did not set.
    EXPECT_EQ(ServicesFake::get().records("POST", "/v1/wall/posts/p%2F1/comments").at(0).body,
              std::string(R"({"profileId":")") + Fixture::kProfileId + R"(","message":"nice"})");

    // The service's own codes, else the common ones by status, else 768.
    const std::string deletePath = "/v1/wall/posts/p1";
    struct Case
    {
        int status;
        int serverCode;
        int32_t code;
        const char* message;
    };
    // The pairs 403/1012 and 429/3333 are in the feed's own table. 403/7 and 401/2005 are not and
    // fall back to the status, giving 94 and 93; 418 has no common code, which leaves the default
    // 768.
    const Case cases[] = {
        {403, 1012, 770,
         "JobDeletePost/avuservices::SocialFeedErrorHandler::handleErrorImpl: Failed reason: nope"},
        {403, 7, 94, nullptr},
        {401, 2005, 93, nullptr},
        {418, 1, 768, nullptr},
        {429, 3333, 771, nullptr},
    };
    for (const Case& c : cases)
    {
        ServicesFake::get().setReply("DELETE", deletePath,
                                     {c.status, errorAnswer(c.serverCode, c.status, "nope")});
        const AsyncResult<int32_t> deleted = waited(feed().deletePost("p1"));
        EXPECT_EQ(deleted.getError().code, c.code) << c.status << "/" << c.serverCode;
        // A null message means that the row checks the code alone.
        if (c.message)
        {
            EXPECT_EQ(text(deleted.getError().message), c.message);
        }
    }
    // A delete needs no body in its answer to succeed.
    ServicesFake::get().setReply("DELETE", deletePath, {200, ""});
    EXPECT_TRUE(waited(feed().deletePost("p1")).hasSucceeded());
    EXPECT_EQ(waited(feed().deletePost("")).getError().code, 770);

    // Form errors win over the missing session.
    ASSERT_TRUE(waited(m_facade->logout()).hasSucceeded());
    struct Refusal
    {
        AsyncResult<WallPost> result;
        int32_t code;
        const char* message;
    };
    // The calls run while the array is being built, after the logout. The second post has no
    // message either, yet its metadata error is reported, so the metadata is checked before the
    // message.
    const Refusal refusals[] = {
        {feed().sendPost(WallPost("", "", JsonReader(String("{}")), "status", "")), 770, "Empty message."},
        {feed().sendPost(WallPost("", "", JsonReader(String()), "status", "")), 770,
         "Invalid JSON metadata."},
        {feed().sendPostLike("p1"), 258, "The player is not logged in to AvuServices."},
    };
    for (const Refusal& refusal : refusals)
    {
        AsyncResult<WallPost> result = refusal.result;
        EXPECT_EQ(waited(result).getError().code, refusal.code);
        EXPECT_EQ(text(result.getError().message), refusal.message);
    }
    // With a valid range and no profile ids, the missing session is what gets reported.
    const AsyncResult<List<WallPost>> walls =
        waited(feed().requestWalls(List<String>(), WallFilter(), ResultRange(0, 1)));
    EXPECT_EQ(walls.getError().code, 258);
}

// Two clients, each with its own friend cache, request feeds from two threads against the one fake
// server.
TEST_F(SocialFeedRequests, FeedsOfSeveralFacadesRunTogether)
{
    answerFriends();
    ServicesFake::get().setReply("GET", wallsPath(feedQuery(10)), {200, R"({"posts":[]})"});
    std::unique_ptr<Facade> other = std::make_unique<Facade>();
    const std::string ticket = std::string("orvia-ticket-") + kSecretMark;
    // The second facade gets the same session answer as the first, so both act for the same player
    // and one wall reply serves both.
    answerLogin(sessionAnswer(kTicket));
    ASSERT_TRUE(
        waited(other->login(PlayerCredentials(ticket.c_str(), PlayerCredentials::OrviaPC), JsonWriter()))
            .hasSucceeded());
    SocialFeedClient* clients[2] = {&feed(), other->getSocialFeedClient()};
    // Each thread appends to its own vector, so the lists need no lock; the main thread reads them
    // after the joins.
    std::vector<AsyncResult<List<WallPost>>> results[2];
    std::thread callers[2];
    for (int index = 0; index < 2; ++index)
        callers[index] = std::thread(
            [&, index]
            {
                // Three rounds without waiting is the most a client may have running at a time; a
                // fourth could be refused.
                for (int round = 0; round < 3; ++round)
                    results[index].push_back(clients[index]->requestFeed(WallFilter(), ResultRange(0, 10)));
            });
    for (std::thread& caller : callers)
        caller.join();
    // The joins end the calls, not the requests, so each result still has to be waited for.
    for (auto& list : results)
        for (AsyncResult<List<WallPost>>& result : list)
            EXPECT_TRUE(waited(result).hasSucceeded()) << text(result.getError().message);
    // The second facade goes after its results are complete, so no request of this test is still
    // using it.
    other.reset();
}

// Shows which flaws reject a post and which merely cost it a member.
TEST(WallRecords, PostReaderKeepsToItsRequiredMembers)
{
    testing::LibraryScope library;
    struct Case
    {
        const char* json;
        bool read;
        const char* logged;
    };
    // A from that is a string counts as missing, as an absent to or message does, and an id that
    // is a number rejects the post. A bad GUID and an obj that is a string are tolerated, each
    // leaving its field at the default.
    const Case cases[] = {
        {R"({"id":"p","from":"x","to":{"id":"y"},"message":"m"})", false,
         "WallPost: Could not find the following JSON member(s): from,  from: "},
        {R"({"id":"p","from":{"id":"x"}})", false,
         "WallPost: Could not find the following JSON member(s): to, message,  from: "},
        {R"({"id":7,"from":{},"to":{},"message":"m"})", false, "Invalid JSON parsed: "},
        {R"({"id":"p","from":{"id":"not a guid"},"to":{},"message":"m","obj":"s"})", true,
         "avuservices::WallPost_BF::parseString Unmanaged JSON item parsed: obj"},
    };
    for (const Case& c : cases)
    {
        // A new post for each case keeps one case's members from showing up in the next.
        WallPost post = WallPost::makeDefault();
        EXPECT_EQ(post.parseJson(JsonReader(String(c.json))), c.read) << c.json;
        EXPECT_TRUE(library.lines().contains(c.logged)) << c.logged;
        if (c.read)
        {
            EXPECT_TRUE(post.fromId.isEmpty());
            EXPECT_EQ(text(post.obj.renderContent(0)), "{}");
        }
    }
}

// Gives damaged texts to nine readers, which must neither crash nor accept text that is not JSON.
TEST(WallRecords, ReadersSurviveMutatedAnswers)
{
    testing::LibraryScope library(LogLevel::Always);
    // The fixed seed makes the generator produce the same numbers in each run, so a failing mutant
    // can be met again.
    std::mt19937 random(113);
    const std::string seeds[] = {
        kPost,
        R"({"from":{"id":"aaaaaaaa-1111-2222-3333-444444444444"},"createdTime":"2026-01-02"})",
        R"({"name":"n","obj":null,"subject":"s","spaceId":"x"})",
        R"({"pid":"p","nameOnPlatform":"n","state":"Friends"})",
        R"({"profileId":null,"spaceId":"s","newsId":"n","type":"t","placement":"p",)"
        R"("priority":2.7,"displayTime":1,"publicationDate":"2026-01-02T03:04:05",)"
        R"("locale":"l","title":"t","body":"b","links":[{"type":"t","param":"p"}]})",
        R"({"profiles":[{"profileId":"7b7b7b7b-1111-2222-3333-444444444444","userId":"u",)"
        R"("platformType":"orvia","idOnPlatform":"i","nameOnPlatform":"n"},3]})"};
    // Of the mutants, how many are still JSON, and how many some reader takes.
    size_t json = 0;
    // Counts mutants, not readers: a text that three readers accept adds one.
    size_t taken = 0;
    for (int round = 0; round < 400; ++round)
        for (const std::string& seed : seeds)
        {
            // The mutation starts from the original seed text each time, so damage does not pile
            // up over the rounds. With six seeds and 400 rounds this makes 2400 mutants.
            const String mutated(testing::mutateText(seed, random, testing::kJsonMutationAlphabet).c_str());
            const JsonReader reader(mutated);
            List<ProfilesLookupHelper::MemberTable> tables;
            StringStream errors;
            ProfileInfo profile;
            WallPost post = WallPost::makeDefault();
            WallLike like;
            WallComment comment;
            PopulationInfo population;
            FriendInfoOrvia platformFriend;
            NewsInfo news;
            ApplicationUsedInfo application;
            // Each mutant goes to all the readers, whatever record its seed was shaped for, so
            // they also meet well-formed JSON of the wrong kind.
            const bool read[] = {ProfilesLookupHelper::parse(mutated, tables, errors),
                                 profile.parseJson(reader),
                                 post.parseJson(reader),
                                 like.parseJson(reader),
                                 comment.parseJson(reader),
                                 population.parseJson(reader),
                                 platformFriend.parseJson(reader),
                                 news.parseJson(reader),
                                 application.parseJson(reader)};
            const bool anyRead = std::find(std::begin(read), std::end(read), true) != std::end(read);
            json += reader.isValid() ? 1 : 0;
            taken += anyRead ? 1 : 0;
            // A text that is not JSON is no record.
            if (!reader.isValid())
            {
                EXPECT_FALSE(anyRead) << text(mutated);
            }
        }
    // Floors far below what the mutation gives: the readers meet trees, and take some of them.
    EXPECT_GE(json, 200u);
    // Without these floors the test could pass with mutants so broken that the readers rejected
    // them at the start.
    EXPECT_GE(taken, 100u);
}

} // namespace
} // namespace avuservices::socialFeedClientTest
