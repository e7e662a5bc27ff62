/*
 * Exercises the connection client from end to end against a fake server: opening, naming, closing,
 * searching and updating connections, and draining incoming messages. A test first prepares the
 * server's replies, then starts a request, and finally checks the result together with the traffic
 * and log lines recorded. Most tests wait for results in real time; those on ConnectionTimes run
 * the jobs themselves and move the clock, which makes time limits testable without waiting for
 * them. The fake server is shared through ServicesFake::get(), so replies and records accumulate
 * within a test until reset is called.
 */
#include "avuservices/connection/jobInitiateConnection.hpp"
#include "avuservices/testSupport/connectionFixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace avuservices::connectionTest
{
namespace
{

using testing::AssertRecorder;
using testing::FakeReply;
using testing::FakeRequest;
using testing::ServicesFake;
using testing::text;
using testing::textList;

// Compared as a prefix of the recorded paths, because an opening carries its query string behind
// it.
const char kWebSocketPath[] = "/v1/websocket";
const char kClosedBefore[] = "Connection already disconnected.";

class Connections : public testing::LoggedInConnectionTest
{
protected:
    // Opens the link with the server naming it `linkId` at once.
    void connect(const char* linkId = kLinkA)
    {
        // Has to be set before the initiation, which succeeds only after the server has named the
        // link.
        ServicesFake::get().setWebSocketGreeting({establishment(linkId)});
        const AsyncResult<void> result = waited(connections().initiateConnection(textList({"chat"}), ""));
        // A fatal assertion in a helper leaves only the helper; the calling test goes on with the
        // failure recorded.
        ASSERT_TRUE(result.hasSucceeded()) << text(result.getError().toString());
    }

    std::vector<FakeRequest> openings()
    {
        std::vector<FakeRequest> found;
        // Counts requests received, whether or not they led to a link, so refused openings are
        // included. rfind with position 0 matches only at the start of the path.
        for (const FakeRequest& request : ServicesFake::get().records())
            if (request.method == "GET" && request.path.rfind(kWebSocketPath, 0) == 0)
                found.push_back(request);
        return found;
    }

    static std::string searchPath(const std::string& query)
    {
        // The argument is the offset plus whatever follows it in the query: "0&profileIds=p" gives
        // a path ending in limit=24&offset=0&profileIds=p.
        return "/v1/all_connections?limit=24&offset=" + query;
    }

    // The searches received, in order.
    static std::vector<FakeRequest> searches()
    {
        std::vector<FakeRequest> found;
        for (const FakeRequest& request : ServicesFake::get().records())
            if (request.path.rfind("/v1/all_connections", 0) == 0)
                found.push_back(request);
        return found;
    }
};

TEST_F(Connections, InitiationOpensTheLinkWithTheSessionAndSucceedsOnceTheServerNamesIt)
{
    ServicesFake::get().setWebSocketGreeting({establishment(kLinkA)});
    const AsyncResult<void> result =
        waited(connections().initiateConnection(textList({"chat"}), "{\"a\":1}"));
    ASSERT_TRUE(result.hasSucceeded()) << text(result.getError().toString());
    // A success also carries a message, so the text is checked as well as the state.
    EXPECT_EQ(text(result.getError().message), "OK");
    EXPECT_EQ(text(connections().getOwnConnectionInfo().connectionId), kLinkA);
    const std::vector<FakeRequest> opened = openings();
    ASSERT_EQ(opened.size(), 1u);
    // The establishment type is added to the caller's types, and the JSON text is percent-encoded
    // as a whole: the brace becomes %7B, the quote %22 and the colon %3A.
    EXPECT_EQ(opened[0].path, std::string(kWebSocketPath) +
                                  "?messageTypes=chat,QK_CONNECTION_ESTABLISHED&obj=%7B%22a%22%3A1%7D");
    EXPECT_EQ(opened[0].header("Authorization"), "Avu_v1 t=" + ticket());
    EXPECT_EQ(opened[0].header("Avu-SessionId"), kSessionId);
    EXPECT_EQ(opened[0].header("Avu-AppId"), kApplicationId);
}

TEST(ConnectionQuery, NamesEveryTypeThenTheEstablishment)
{
    struct Case
    {
        List<String> types;
        const char* json;
        const char* query;
    };
    // Commas between types stay as they are, while a comma inside a type becomes %2C, so "x,y"
    // cannot be taken for two types. An empty JSON text leaves out the obj parameter, but "{}" is
    // written, since only the empty text counts as absent.
    const Case cases[] = {
        {List<String>(), "", "messageTypes=QK_CONNECTION_ESTABLISHED"},
        {textList({"a b", "x,y"}), "", "messageTypes=a%20b,x%2Cy,QK_CONNECTION_ESTABLISHED"},
        {textList({"chat"}), "{}", "messageTypes=chat,QK_CONNECTION_ESTABLISHED&obj=%7B%7D"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(JobInitiateConnection::buildQuery(c.types, String(c.json))), c.query);
}

TEST_F(Connections, RefusedOpeningsGiveTheConnectionCodes)
{
    struct Case
    {
        int status;
        int32_t code;
        const char* message;
    };
    const Case cases[] = {
        {503, 2052, "Services is unavailable. This can also be due to throttling on the server side."},
        {400, 2051, "An invalid request was sent. Verify parameters sent when opening the connection."},
        {500, 2048, "Internal Server Error"},
    };
    // A refused opening leaves no link, so the next round can initiate again without getting the
    // code for an existing connection.
    for (const Case& c : cases)
    {
        ServicesFake::get().setReply("GET", kWebSocketPath, {c.status, "{}"});
        const AsyncResult<void> result = waited(connections().initiateConnection(textList({"chat"}), ""));
        EXPECT_EQ(result.getError().code, c.code) << c.status;
        EXPECT_EQ(text(result.getError().message), c.message) << c.status;
        // The message has to reach the log too, not only the result.
        EXPECT_TRUE(m_library->lines().contains(c.message));
    }
    EXPECT_FALSE(connectedLink());
}

// The link carries the session's ticket: a redirect of its opening to another origin (the same
// server as "localhost") is refused, and no second opening goes out with the ticket.
TEST_F(Connections, TheLinkIsNeverRedirectedAwayFromTheServices)
{
    const std::string services = testing::HttpTestServers::get().url("");
    const std::string other = testing::HttpTestServers::get().otherOriginUrl("");
    // substr(5) drops the five letters of "https", so putting "wss" in front turns the server's
    // address into its websocket form.
    const std::string away = "wss" + other.substr(5) + "/fake" + kWebSocketPath;
    ServicesFake::get().setReply("GET", kWebSocketPath, FakeReply(301).withHeader("Location", away));
    const AsyncResult<void> result = waited(connections().initiateConnection(textList({"chat"}), ""));
    // The refusal uses the same code as the 500 reply in the test above; only the message tells
    // them apart.
    EXPECT_EQ(result.getError().code, 2048);
    EXPECT_EQ(text(result.getError().message),
              "Refusing to redirect a websocket connection that carries credentials from wss" +
                  services.substr(5) + " to wss" + other.substr(5) + ", another origin.");
    EXPECT_EQ(openings().size(), 1u);
    EXPECT_FALSE(connectedLink());
}

TEST_F(Connections, ASecondInitiationWhileConnectedGives2050AndOneDrainingJobRuns)
{
    // Created before the first connect, so the count at the end covers both initiations.
    AssertRecorder asserts;
    connect();
    const AsyncResult<void> second = waited(connections().initiateConnection(textList({"chat"}), ""));
    EXPECT_EQ(second.getError().code, 2050);
    EXPECT_EQ(text(second.getError().message), "Already connected.");
    // Still the opening made by connect: the second initiation is refused without reaching the
    // server.
    EXPECT_EQ(openings().size(), 1u);
    // The draining job outlives the initiation that started it, so its result is still open while
    // the link is up.
    EXPECT_TRUE(connections().getManagementResult().isProcessing());
    EXPECT_EQ(AssertRecorder::count(), 0u) << "the draining job is started once";
}

TEST_F(Connections, ALinkTheServerDropsReadsClosedAndTheNextInitiationWaitsForItsOwnName)
{
    connect(kLinkA);
    // Kept so that the new link can be told from the old one by comparing pointers.
    const SmartPointer<WebSocketConnection> first = connectedLink();
    ASSERT_TRUE(first);
    EXPECT_EQ(ServicesFake::get().dropWebSockets(), 1);
    // The client notices the drop with a delay. Initiating earlier could still meet a connected
    // link and be refused.
    ASSERT_TRUE(waitFor([&] { return !first->isConnected(); }));

    // The earlier link's name does not count for the new one.
    ServicesFake::get().setWebSocketGreeting({});
    AsyncResult<void> result = connections().initiateConnection(textList({"chat"}), "");
    // An open link alone is not enough; it must also differ from the first, or the name sent below
    // could go out too early.
    ASSERT_TRUE(waitFor([&] { return connectedLink() && connectedLink() != first; }));
    // The wait is expected to run out: the link is open, but the server has not named it yet.
    EXPECT_FALSE(result.wait(300));
    EXPECT_TRUE(connections().getOwnConnectionInfo().connectionId.isEmpty());
    // The returned 1 is the number of links reached, which shows that the dropped one is no longer
    // among them.
    EXPECT_EQ(ServicesFake::get().sendOnWebSockets(establishment(kLinkB)), 1);
    ASSERT_TRUE(waited(result).hasSucceeded()) << text(result.getError().toString());
    EXPECT_EQ(text(connections().getOwnConnectionInfo().connectionId), kLinkB);
    EXPECT_EQ(openings().size(), 2u);
}

TEST_F(Connections, TerminationClosesWithTheHandshake)
{
    const AsyncResult<void> early = waited(connections().terminateConnection());
    // Before any link has existed, termination fails; after a link was closed, as at the end of
    // this test, it succeeds.
    EXPECT_EQ(early.getError().code, 2048) << "no link yet: the close fails";

    connect();
    const AsyncResult<void> closed = waited(connections().terminateConnection());
    EXPECT_TRUE(closed.hasSucceeded()) << text(closed.getError().toString());
    EXPECT_EQ(text(closed.getError().message), "OK");
    const std::vector<FakeRequest> closes = ServicesFake::get().records("WEBSOCKET", "close");
    ASSERT_EQ(closes.size(), 1u);
    // The close is recorded with its status code as the body; 1000 is the WebSocket protocol's
    // normal closure.
    EXPECT_EQ(closes[0].body, "1000");
    EXPECT_FALSE(connectedLink());

    const AsyncResult<void> again = waited(connections().terminateConnection());
    EXPECT_TRUE(again.hasSucceeded());
    EXPECT_TRUE(m_library->lines().contains(kClosedBefore));
    // Still one close: repeating the termination only writes a log line and sends nothing.
    EXPECT_EQ(ServicesFake::get().records("WEBSOCKET", "close").size(), 1u);
}

TEST_F(Connections, SearchAsksPageByPageAndGroupsByProfile)
{
    const std::string other = "e0e0e0e0-1111-2222-3333-444444444444";
    // A full first page: 22 of the friend, one of the other profile, one of eight members.
    std::vector<std::string> first;
    // 22 entries here and the two below make 24, exactly the page limit, so the search has to ask
    // for a second page.
    for (int i = 0; i < 22; ++i)
        first.push_back(registryEntry(kFriendProfile, connectionId(i)));
    first.push_back(registryEntry(other, connectionId(22)));
    // Lacks the other members and is skipped, yet it must count towards the page size: with only
    // the 23 usable entries counted, the page would look short and the search would end too early.
    first.push_back(object({{"connectionId", testing::jsonQuote(connectionId(23))}}));
    const std::string ids = std::string("profileIds=") + kFriendProfile + "," + other;
    ServicesFake::get().setReply("GET", searchPath("0&" + ids), {200, page(first)});
    // One entry is fewer than 24, so this page ends the search and no request for offset 48
    // follows.
    ServicesFake::get().setReply("GET", searchPath("24&" + ids),
                                 {200, page({registryEntry(kFriendProfile, connectionId(24))})});

    const AsyncResult<ConnectionsByProfile> result = waited(connections().requestConnections(
        textList({kFriendProfile, other.c_str()}), List<String>(), List<String>()));
    ASSERT_TRUE(result.hasSucceeded()) << text(result.getError().toString());
    const std::vector<FakeRequest> pages = searches();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].path, searchPath("0&" + ids));
    EXPECT_EQ(pages[1].path, searchPath("24&" + ids));
    EXPECT_EQ(pages[0].header("Authorization"), "Avu_v1 t=" + ticket());
    const ConnectionsByProfile& found = result.getResult();
    ASSERT_EQ(found.size(), 2u);
    // Profile keys ignore letter case.
    const auto friendConnections = found.find(String(text(String(kFriendProfile).toUpper()).c_str()));
    ASSERT_NE(friendConnections, found.end());
    // 22 friend entries from the first page plus the one from the second.
    ASSERT_EQ(friendConnections->second.size(), 23u);
    EXPECT_EQ(text(friendConnections->second.back().connectionId), connectionId(24)) << "in received order";
    EXPECT_TRUE(m_library->lines().contains("Skipping connection info : "));
    EXPECT_TRUE(m_library->lines().contains("Paging request: 24"));
}

TEST_F(Connections, SearchWritesItsFiltersAndEncodesTheIds)
{
    // The ampersand inside "a&b" has to arrive as %26, or the server would read it as the start of
    // another parameter. The space in "a b" becomes %20, and the comma between the two types stays
    // literal.
    const std::string path =
        searchPath("0&profileIds=a%26b&applications=") + kFriendApplication + "&messageTypes=chat,a%20b";
    ServicesFake::get().setReply("GET", path, {200, "{}"});
    const AsyncResult<ConnectionsByProfile> result = waited(connections().requestConnections(
        textList({"a&b"}), textList({kFriendApplication}), textList({"chat", "a b"})));
    ASSERT_TRUE(result.hasSucceeded()) << text(result.getError().toString());
    EXPECT_TRUE(result.getResult().empty()) << "an object without members is an empty page";
    // Checked with the full path, so a different filter order or encoding would give a count of 0.
    EXPECT_EQ(ServicesFake::get().records("GET", path).size(), 1u);
}

TEST_F(Connections, SearchRefusesBodiesThatAreNotObjects)
{
    const std::string path = searchPath("0&profileIds=") + kFriendProfile;
    // An array, a text that is not JSON and a JSON string: the first and last parse, but neither
    // is an object, and all three end in the same error.
    for (const char* body : {"[1,2]", "not json", "\"text\""})
    {
        ServicesFake::get().setReply("GET", path, {200, body});
        const AsyncResult<ConnectionsByProfile> result = waited(
            connections().requestConnections(textList({kFriendProfile}), List<String>(), List<String>()));
        EXPECT_EQ(result.getError().code, 6) << body;
        EXPECT_EQ(text(result.getError().message),
                  "Connection search failed. Invalid JSON in response's body");
    }
    // With no filter at all the search is refused with a code of its own, distinct from the one
    // for a bad body.
    const AsyncResult<ConnectionsByProfile> none =
        waited(connections().requestConnections(List<String>(), List<String>(), List<String>()));
    EXPECT_EQ(none.getError().code, 2049);
}

TEST_F(Connections, SearchStopsAtThePageBound)
{
    // Lowers the bound so that it is reached with two pages of 24.
    connections().setMaxSearchPages(2);
    std::vector<std::string> full;
    for (int i = 0; i < 24; ++i)
        full.push_back(registryEntry(kFriendProfile, connectionId(i)));
    // A full third page is prepared as well, so if the search ends after two requests, the bound
    // stopped it and not a lack of data.
    for (const char* offset : {"0", "24", "48"})
        ServicesFake::get().setReply("GET", searchPath(std::string(offset) + "&profileIds=" + kFriendProfile),
                                     {200, page(full)});
    const AsyncResult<ConnectionsByProfile> result =
        waited(connections().requestConnections(textList({kFriendProfile}), List<String>(), List<String>()));
    // Reaching the bound is no error: the entries collected so far are returned, and only the log
    // tells that the search was cut short.
    ASSERT_TRUE(result.hasSucceeded()) << text(result.getError().toString());
    EXPECT_EQ(searches().size(), 2u);
    // Both pages hold the same 24 ids, so 48 also shows that repeated connections are kept and not
    // merged.
    EXPECT_EQ(result.getResult().begin()->second.size(), 48u);
    EXPECT_TRUE(m_library->lines().contains("Connection search stopped after 2 full page(s)"));
}

TEST_F(Connections, UpdatePutsTheObjectOnEveryConnectionInOrder)
{
    // An update first searches for the connections of the session's own profile and application,
    // then sends one PUT for each connection found.
    const std::string path = searchPath("0&profileIds=") + kProfileId + "&applications=" + kApplicationId;
    // Listed as 3, 1, 2 on purpose: if the client sorted the ids, the order of the PUT requests
    // below would differ.
    ServicesFake::get().setReply(
        "GET", path,
        {200, page({registryEntry(kProfileId, connectionId(3)), registryEntry(kProfileId, connectionId(1)),
                    registryEntry(kProfileId, connectionId(2))})});
    for (int tag : {1, 2, 3})
        ServicesFake::get().setReply("PUT", "/v1/connections/" + connectionId(tag), {200, "{}"});
    const AsyncResult<void> result = waited(connections().updateConnection("{\"level\":3}"));
    ASSERT_TRUE(result.hasSucceeded()) << text(result.getError().toString());
    std::vector<std::string> puts;
    for (const FakeRequest& request : ServicesFake::get().records())
        if (request.method == "PUT")
        {
            puts.push_back(request.path);
            // The caller's object is wrapped in an outer object under "obj", not sent as it is.
            EXPECT_EQ(request.body, "{\"obj\":{\"level\":3}}");
        }
    EXPECT_EQ(puts, (std::vector<std::string>{"/v1/connections/" + connectionId(3),
                                              "/v1/connections/" + connectionId(1),
                                              "/v1/connections/" + connectionId(2)}));

    // Clears the records of the first update; without this the search below would be counted
    // twice.
    ServicesFake::get().reset();
    ServicesFake::get().setReply("GET", path, {200, page({registryEntry(kProfileId, connectionId(1))})});
    const AsyncResult<void> notObject = waited(connections().updateConnection("[1,2]"));
    // The array is refused after the search and before any PUT, so no connection gets a partial
    // change.
    EXPECT_EQ(notObject.getError().code, 6);
    EXPECT_EQ(ServicesFake::get().records("GET", path).size(), 1u) << "the search still runs";
    EXPECT_TRUE(ServicesFake::get().records("PUT", "/v1/connections/" + connectionId(1)).empty());
}

// Without the "Connection" switch nothing goes out.
class ConnectionsSwitchedOff : public testing::ConnectionFakeTest
{
};

TEST_F(ConnectionsSwitchedOff, EveryRequestEndsWith2AndNoTraffic)
{
    ASSERT_TRUE(logIn(sessionAnswer(ticket()), configurationAnswer(allSwitches({"Connection"}))));
    // Removes the login traffic from the records, so the final check sees only what the four
    // requests send.
    ServicesFake::get().reset();
    // The calls return results of different types. Storing them as their common base keeps the
    // code and message, which is all the loop needs.
    const AsyncResultBase results[] = {
        waited(connections().initiateConnection(textList({"chat"}), "")),
        waited(connections().requestConnections(textList({kFriendProfile}), List<String>(), List<String>())),
        waited(connections().terminateConnection()),
        waited(connections().updateConnection("")),
    };
    for (const AsyncResultBase& result : results)
    {
        EXPECT_EQ(result.getError().code, 2);
        EXPECT_EQ(text(result.getError().message),
                  "Connection feature/service shut down by feature switch. Skipping the request.");
    }
    // The switch is checked before any traffic, for the search and the update as well as for the
    // link itself.
    EXPECT_TRUE(ServicesFake::get().records().empty());
}

TEST_F(ConnectionsSwitchedOff, LoggedOutRequestsFailAtOnceWithoutAJob)
{
    // Not wrapped in waited, unlike in the test above: the results must already be final when the
    // calls return.
    const AsyncResultBase results[] = {
        connections().initiateConnection(textList({"chat"}), ""),
        connections().requestConnections(textList({kFriendProfile}), List<String>(), List<String>()),
        connections().terminateConnection(),
        connections().updateConnection(""),
    };
    for (const AsyncResultBase& result : results)
    {
        EXPECT_TRUE(result.hasFailed());
        EXPECT_EQ(result.getError().code, 258);
        EXPECT_EQ(text(result.getError().message), "The player is not logged in to AvuServices.");
    }
    // A started draining job would show as processing, so this confirms that the failed initiation
    // left none behind.
    EXPECT_EQ(connections().getManagementResult().getState(), AsyncResultBase::Available);
    EXPECT_TRUE(ServicesFake::get().records().empty());
}

// The jobs run on the test's thread against a clock the test moves; the websocket reader works
// in real time.
class ConnectionTimes : public testing::ConnectionFakeTest
{
protected:
    ConnectionTimes() : ConnectionFakeTest(true) {}

    void SetUp() override
    {
        ConnectionFakeTest::SetUp();
        // A skip raised in the base SetUp returns only from that function, so it has to be checked
        // here before signing in.
        if (IsSkipped())
            return;
        signInDirectly();
    }

    // Starts an initiation and runs the jobs until the link is open; the clock's time then.
    uint64_t openLink(AsyncResult<void>& result)
    {
        result = connections().initiateConnection(textList({"chat"}), "");
        // Also stops on a final result, so an opening that fails does not keep the loop running
        // until its own limit.
        EXPECT_TRUE(pumpUntil([&] { return static_cast<bool>(connectedLink()) || result.isFinal(); }));
        return ClockSteady::getTimeMs();
    }

    // Runs the jobs, moving the clock in steps of `stepMs`, until the clock reads `targetMs`.
    void runUntil(uint64_t targetMs, uint64_t stepMs)
    {
        while (ClockSteady::getTimeMs() < targetMs)
        {
            dispatchWhenExternal(0);
            // The last step is shortened to land exactly on the target: with 250 left and steps of
            // 100, the clock moves by 100, 100 and 50.
            advanceMs(std::min(stepMs, targetMs - ClockSteady::getTimeMs()));
        }
        // Runs the jobs once more at the target time itself, since the loop moves the clock after
        // its last dispatch. If the target has already passed, this is the only dispatch.
        dispatchWhenExternal(0);
    }

    // Sends the texts on the link, waits until they all wait in it, then runs the jobs until the
    // draining job has taken them.
    void deliver(const std::vector<std::string>& texts)
    {
        const SmartPointer<WebSocketConnection> link = connectedLink();
        ASSERT_TRUE(link);
        for (const std::string& message : texts)
            ASSERT_EQ(ServicesFake::get().sendOnWebSockets(message), 1);
        // Waits in real time without running the jobs, because the reader works on its own. The
        // count is compared for equality, so no earlier message may still be waiting in the link
        // when this is called.
        ASSERT_TRUE(waitFor([&] { return link->getPendingCount() == static_cast<int32_t>(texts.size()); }));
        // A pending count of 0 means that the draining job has taken the texts, so their effects
        // can be checked afterwards.
        ASSERT_TRUE(pumpUntil([&] { return link->getPendingCount() == 0; }));
    }

    // Opens the link and lets the server name it kLinkA.
    void connect()
    {
        ServicesFake::get().setWebSocketGreeting({establishment(kLinkA)});
        // Only a placeholder; openLink replaces it with the result of the initiation.
        AsyncResult<void> result{String()};
        openLink(result);
        // openLink returns as soon as the link is open, but the initiation ends only when the
        // draining job has read the server's name for the link.
        ASSERT_TRUE(pumpUntil([&] { return result.isFinal(); }));
        ASSERT_TRUE(result.hasSucceeded()) << text(result.getError().toString());
    }
};

TEST_F(ConnectionTimes, TheServerHas30SecondsToNameTheLink)
{
    AsyncResult<void> late{String()};
    const uint64_t openedMs = openLink(late);
    ASSERT_TRUE(connectedLink());
    // Stops 100 ms before the limit of 30 seconds, where the initiation must still be waiting; the
    // next call goes 100 ms past it.
    runUntil(openedMs + 29900, 100);
    EXPECT_TRUE(late.isProcessing());
    runUntil(openedMs + 30100, 100);
    EXPECT_EQ(late.getError().code, 2053);
    EXPECT_EQ(text(late.getError().message),
              "Couldn't get the connection Id from the connection services. Please contact Avuservices.");
    // Only the initiation fails. The link is not closed, so the test has to drop it before it can
    // initiate again.
    EXPECT_TRUE(connectedLink()) << "the link stays open";
    EXPECT_EQ(ServicesFake::get().openWebSockets(), 1);

    // A name arriving 29 seconds after the open is in time.
    ServicesFake::get().dropWebSockets();
    // The drop has to be noticed before the second initiation, or that one would find a connected
    // link.
    const SmartPointer<WebSocketConnection> dropped = connections().getConnection();
    ASSERT_TRUE(waitFor([&] { return !dropped->isConnected(); }));
    AsyncResult<void> inTime{String()};
    const uint64_t reopenedMs = openLink(inTime);
    runUntil(reopenedMs + 29000, 100);
    // Sent 29 seconds after the second opening, which shows that the limit counts from the new
    // link and not from the first.
    deliver({establishment(kLinkB)});
    ASSERT_TRUE(pumpUntil([&] { return inTime.isFinal(); }));
    EXPECT_TRUE(inTime.hasSucceeded()) << text(inTime.getError().toString());
    // Confirms that running the jobs did not carry the clock past the limit, so the success really
    // came in time.
    EXPECT_LT(ClockSteady::getTimeMs(), reopenedMs + 30000);
}

TEST_F(ConnectionTimes, DrainingTakesEveryWaitingMessageInOnePass)
{
    connect();
    // deliver lets all three texts gather in the link before a job runs; otherwise the draining
    // job could take them in several passes and the logged count would not be 3.
    deliver({instantMessage("\"one\""), instantMessage("\"two\""), instantMessage("\"three\"")});
    EXPECT_TRUE(m_library->lines().contains(
        "avuservices::JobManageConnection::update Received 3 messages from the websocket connection."));
    for (const char* expected : {"one", "two", "three"})
    {
        // The messages come out in the order they were sent, and a fourth pop below finds nothing.
        const InstantMessageIncoming popped = messaging().popIncomingMessage();
        ASSERT_TRUE(popped.isDataAvailable());
        EXPECT_EQ(text(popped.getData().message), expected);
    }
    EXPECT_FALSE(messaging().popIncomingMessage().isDataAvailable());
}

TEST_F(ConnectionTimes, DrainingDispatchesEachMessageByItsType)
{
    connect();
    // Sized so that the complete message is 600 bytes: the length of a message with empty content
    // is subtracted, so if that were 200 bytes, the content would be 400 letters. The quotes are
    // already part of the subtracted length.
    const std::string long600 = std::string(600 - instantMessage("\"\"").size(), 'w');
    // A complete message followed by a zero byte and one more letter. A reader that stopped at the
    // zero byte would accept it, so the refusal shows that the full length is parsed. The zero is
    // added as a one-character string because a literal would end at it.
    const std::string withZero = instantMessage() + std::string(1, '\0') + "x";
    struct Case
    {
        // Names the case in the failure output through SCOPED_TRACE.
        const char* what;
        std::string message;
        // The content the game pops, or null when nothing is popped.
        const char* popped;
        // A line the log must contain; null means that the log is not checked for this case.
        const char* logged;
    };
    // An object content is popped as compact JSON without its spaces, and a string content without
    // its quotes. The type is compared with letter case, so the lower-case establishment type
    // counts as an ordinary message and is popped. The pointer to the long text is borrowed, so
    // long600 has to outlive this table.
    const Case cases[] = {
        {"an object content", instantMessage(R"({ "gift" : [1, 2] })"), R"({"gift":[1,2]})", nullptr},
        {"a 600-byte message", instantMessage(testing::jsonQuote(long600)), long600.c_str(), nullptr},
        {"the establishment's type in other letter case",
         instantMessage("\"x\"", [](Members& m) { m[3].second = "\"qk_connection_established\""; }), "x",
         nullptr},
        {"a zero source",
         instantMessage("\"z\"",
                        [](Members& m) { m[0].second = "\"00000000-0000-0000-0000-000000000000\""; }),
         nullptr, nullptr},
        {"a numeric content", instantMessage("5"), nullptr,
         "Could not parse an incoming message appropriately. It may miss mandatory fields."},
        {"a zero byte inside", withZero, nullptr, "Invalid JSON format."},
        {"a bare word", "hello", nullptr, "Invalid JSON format."},
        {"an establishment without its date", establishment(kLinkB, false), nullptr,
         "OwnConnectionInfos are erronous. They won't be available for the current session."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Clears the lines of earlier cases; several cases expect the same text, and an old line
        // would satisfy the check.
        m_library->lines().clear();
        deliver({c.message});
        const InstantMessageIncoming popped = messaging().popIncomingMessage();
        EXPECT_EQ(popped.isDataAvailable(), c.popped != nullptr);
        // A missing message was already reported by the check above; the test here only avoids
        // reading data that is not there.
        if (c.popped && popped.isDataAvailable())
        {
            EXPECT_EQ(text(popped.getData().message), c.popped);
        }
        if (c.logged)
        {
            EXPECT_TRUE(m_library->lines().contains(c.logged));
        }
        // Holds for each case, including the incomplete establishment that names kLinkB: a refused
        // establishment must not replace the info from connect.
        EXPECT_EQ(text(connections().getOwnConnectionInfo().connectionId), kLinkA) << "the own info stays";
    }
}

} // namespace
} // namespace avuservices::connectionTest
