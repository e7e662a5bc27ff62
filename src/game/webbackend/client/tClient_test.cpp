/*
 * Checks the web backend client from its settings up to its request queues. The early tests cover
 * values without a client: version, hosts, signing key, checksums, header fields and query text.
 * The later ones share a fixture with two users and drive real clients: a request goes in through
 * fQueueRequest, and fTick moves it to the active slot, sends it, polls it and reports the
 * outcome. Scripted requests replace the transfers, so a test picks each outcome beforehand and
 * can count the sends.
 */
#include "game/webbackend/client/tClient.hpp"

#include "engine/base/devvars/tDevMenu.hpp"
#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/user/tUser.hpp"
#include "game/webbackend/request/ClientSettings.hpp"
#include "game/webbackend/request/tHttpFieldMap.hpp"
#include "game/webbackend/request/tSigningKey.hpp"
#include "game/webbackend/client/tWebBackendFixture_test.hpp"

#include <gtest/gtest.h>

#include <string>

namespace Gav::Client
{
namespace
{
// A request whose poll, status and send the test decides.
class tScriptedRequest final : public tRequestBase
{
public:
    Ekr::s32 fHttpStatus() const override { return mStatus; }
    ePoll fPoll() override { return mPoll; }
    void fReleaseTransfer() override { ++mReleases; }
    bool fSend(tClientContext&) override
    {
        // Counted before the result is known, so a send that fails still shows up as one attempt.
        ++mSends;
        return mSendWorks;
    }

    Ekr::s32 mStatus = 0;
    // Idle by default, so a sent request stays in the active slot after a tick until a test
    // chooses another poll result.
    ePoll mPoll = cPollIdle;
    bool mSendWorks = true;
    int mSends = 0;
    int mReleases = 0;
};

// The client is handed raw pointers, so a test keeps this counted pointer for as long as it wants
// to look at the request.
tRequestPtr fScripted()
{
    return tRequestPtr(new tScriptedRequest());
}

TEST(tClient, VersionIsBuiltOnceFromTheSettings)
{
    // The first call has to come before the setting changes, because it is the one that fixes the
    // value.
    const Ekr::tVersionNumber& version = fClientVersion();
    EXPECT_EQ(version.fToString(), "1.0.0.0");
    Ekr::tScopedDevVar major("GameClient_MajorVersion", "7");
    EXPECT_EQ(fClientVersion().fToString(), "1.0.0.0");
    // Comparing addresses shows that later calls return the same object, not an equal copy, so
    // callers may hold the reference.
    EXPECT_EQ(&fClientVersion(), &version);
}

TEST(tClient, HostSettingOfEachEnvironment)
{
    // These overrides are scoped to the test because the next one expects the default hosts.
    Ekr::tScopedDevVar dev("GameClient_Steam_HostName_Dev", "http://dev.example");
    Ekr::tScopedDevVar qa("GameClient_Steam_HostName_QA", "https://qa.example");
    Ekr::tScopedDevVar stage("GameClient_Steam_HostName_Stage", "https://stage.example");
    Ekr::tScopedDevVar production("GameClient_Steam_HostName_Production", "https://www.example");
    // Environments 0 to 3 have a host each. Other numbers, such as 7 or 0xFFFFFFFF, fall back to
    // the production host and not to the dev one.
    const struct
    {
        Ekr::u32 mEnvironment;
        const char* mHost;
    } cases[] = {
        {0, "http://dev.example"},  {1, "https://qa.example"},  {2, "https://stage.example"},
        {3, "https://www.example"}, {7, "https://www.example"}, {0xFFFFFFFF, "https://www.example"},
    };
    for (const auto& test : cases)
    {
        EXPECT_EQ(fHostNameSetting(test.mEnvironment).fView(), test.mHost) << test.mEnvironment;
    }
}

TEST(tClient, HostsAndKeyAreEmptyByDefault)
{
    // Dev is the exception to the test's name: it defaults to a server on the local machine, while
    // the other three stay empty until configured.
    EXPECT_EQ(fHostNameSetting(cEnvironmentDev).fView(), "http://127.0.0.1:8080");
    for (const Ekr::u32 environment : {cEnvironmentQA, cEnvironmentStage, cEnvironmentProduction})
    {
        EXPECT_TRUE(fHostNameSetting(environment).fEmpty()) << environment;
    }
    EXPECT_EQ(Settings::fEnvironment(), cEnvironmentProduction);
    EXPECT_TRUE(Settings::fSigningKey().fIsZero());
}

TEST(tClient, SigningKeySettingsAndTheirDisplay)
{
    Ekr::tDevVarBase* const id = Ekr::tDevMenu::fInstance().fFindVariable("GameClient_SigningKey_Id");
    Ekr::tDevVarBase* const text = Ekr::tDevMenu::fInstance().fFindVariable("GameClient_SigningKey_Text");
    // Stops the test here if a variable is not registered, since both pointers are dereferenced
    // below.
    ASSERT_NE(id, nullptr);
    ASSERT_NE(text, nullptr);
    // The text is set before the loop because a key needs both parts; without it every row would
    // give a zero key, whatever its id.
    text->fSetItemFromText(0, cTestKeyText);
    std::string shown;
    text->fValueText(shown, 0);
    EXPECT_EQ(shown, "(set)") << "the key text never shows";
    // The id must be a whole decimal number that fits a signed 64-bit integer. The smallest value
    // is accepted, but 9223372036854775808 is one above the largest and gives no key instead of
    // being clamped. Trailing letters spoil the whole text, and 0 counts as no id. The smallest
    // value is spelled as a subtraction because its digits without the sign do not fit the type.
    const struct
    {
        const char* mId;
        bool mKeyed;
        Ekr::s64 mValue;
    } cases[] = {
        {"4242", true, 4242},
        {"-9223372036854775808", true, -9223372036854775807 - 1},
        {"", false, 0},
        {"12abc", false, 0},
        {"9223372036854775808", false, 0},
        {"0", false, 0},
    };
    for (const auto& test : cases)
    {
        id->fSetItemFromText(0, test.mId);
        const tSigningKey key = Settings::fSigningKey();
        EXPECT_EQ(!key.fIsZero(), test.mKeyed) << test.mId;
        EXPECT_EQ(key.fId(), test.mValue) << test.mId;
    }
    // These variables were set directly, not through a scoped override, so they are emptied by
    // hand; otherwise the test of the defaults would fail if it ran later in the same process.
    id->fSetItemFromText(0, "");
    text->fSetItemFromText(0, "");
}

TEST(tClient, SigningKeyNeedsAnIdAndSixteenCharacters)
{
    // The first two arguments are the low and high halves of the id. Both are zero here, so even a
    // valid text makes no key.
    EXPECT_TRUE(tSigningKey::fMake(0, 0, cTestKeyText).fIsZero());
    // Fifteen characters are one too few, and the seventeen of the next line one too many; a
    // longer text is refused, not cut.
    EXPECT_TRUE(tSigningKey::fMake(1, 0, "0123456789abcde").fIsZero());
    EXPECT_TRUE(tSigningKey::fMake(1, 0, "0123456789abcdef0").fIsZero());
    // A zero low half is fine as long as the high half is not: 0 and 1 combine to 4294967296.
    const tSigningKey high = tSigningKey::fMake(0, 1, cTestKeyText);
    EXPECT_FALSE(high.fIsZero());
    EXPECT_EQ(high.fId(), Ekr::s64(1) << 32);
    // An empty key hashes everything to 0, which is why the "no key" row of the next test expects
    // sixteen zeros.
    EXPECT_EQ(tSigningKey().fHash("abc", 3), 0u);
}

// Expected checksums: SipHash-2-4 under "0123456789abcdef" of the signed text, computed with
// the fake's own Python SipHash (checked against the reference vectors of the SipHash paper).
TEST(tClient, SigningCoversMethodPathBodyAndNumber)
{
    // The checksum is always sixteen hexadecimal digits, so a hash with a small top byte keeps its
    // leading "00". The key's id travels in its own field, and is "0" without a key.
    const struct
    {
        const char* mName;
        tSigningKey mKey;
        const char* mMethod;
        const char* mPath;
        const char* mBody;
        const char* mSigningKey;
        const char* mChecksum;
    } cases[] = {
        {"method and path", fTestKey(), "GET", "/v1/game/clans/me?includemembers=true", nullptr, "4242",
         "B78FE790989EF075"},
        {"an empty body adds nothing", fTestKey(), "GET", "/p", "", "4242", "396BF9B352698BFD"},
        {"the body follows the path", fTestKey(), "POST", "/v1/game/steamtransaction", R"({"a":1})", "4242",
         "499447160975E41A"},
        {"leading zeros are kept", fTestKey(), "GET", "/x263", nullptr, "4242", "003BD2236D38FF82"},
        {"no key", tSigningKey(), "GET", "/p", nullptr, "0", "0000000000000000"},
    };
    for (const auto& test : cases)
    {
        tHttpFieldMap fields;
        // A null body must not reach std::string, so it is given length 0 without being measured.
        const Ekr::u32 length =
            test.mBody != nullptr ? static_cast<Ekr::u32>(std::string(test.mBody).size()) : 0;
        fields.fSign(test.mKey, test.mMethod, test.mPath, test.mBody, length);
        EXPECT_EQ(fields.fValue("Signing-Key"), test.mSigningKey) << test.mName;
        EXPECT_EQ(fields.fValue("Checksum"), test.mChecksum) << test.mName;
    }
    // The optional number follows everything else: "GET" "/p?a=1&b" "=2" hashes as "GET/p?a=1&b=2".
    tHttpFieldMap numbered;
    numbered.fSign(fTestKey(), "GET", "/p?a=1&b", "=", 1, 2);
    EXPECT_EQ(numbered.fValue("Checksum"), "3275143C7745532A");
}

TEST(tClient, HeaderFieldsRefuseColonsAndLineBreaks)
{
    // A colon or line break in a name or value could change where a field ends in the header text,
    // so the whole field is refused, even for a harmless value such as "a:b". An empty name or a
    // null value is refused as well, but an empty value is a real field.
    const struct
    {
        const char* mName;
        const char* mValue;
        bool mSet;
    } cases[] = {
        {"X-Good", "value", true},   {"X-Colon:", "value", false}, {"X-Good", "a:b", false},
        {"X-Good", "a\r\nb", false}, {"X-Line\n", "value", false}, {"X-Good", "a\rb", false},
        {"", "value", false},        {"X-Good", nullptr, false},   {"X-Good", "", true},
    };
    for (const auto& test : cases)
    {
        tHttpFieldMap fields;
        EXPECT_EQ(fields.fSetHeader(Ekr::tStringPtr(test.mName), test.mValue), test.mSet) << test.mName;
        // A refused field leaves the map as it was, with no entry holding an empty value.
        EXPECT_EQ(fields.fFields().size(), test.mSet ? 1u : 0u) << test.mName;
    }
    tHttpFieldMap cookie;
    // The refused cookie must leave nothing behind, since the header text below has to hold just
    // the accepted one.
    EXPECT_FALSE(cookie.fSetCookie("a\nSet-Session-Id: x"));
    EXPECT_TRUE(cookie.fSetCookie("a=b"));
    EXPECT_EQ(cookie.fHeaderText(), "Cookie: a=b\r\n");
}

TEST(tClient, QueryTextJoinsAndEncodesParameters)
{
    tHttpFieldMap parameters;
    parameters.fSet(Ekr::tStringPtr("a"), "1");
    parameters.fSet(Ekr::tStringPtr("b"), "2");
    EXPECT_EQ(parameters.fQueryText(), "a=1&b=2");
    // Setting a name again replaces its value in place, so "a" still comes before "b". In the
    // value, "&" becomes %26, "=" becomes %3D, the space %20 and "#" %23.
    parameters.fSet(Ekr::tStringPtr("a"), "x&b=9 #");
    EXPECT_EQ(parameters.fQueryText(), "a=x%26b%3D9%20%23&b=2") << "a value cannot add a parameter";
}

// Each test gets two new users. They are fixture members, so they outlive the client pointers that
// are local to a test body.
class tClientLists : public ::testing::Test
{
protected:
    Ekr::tRefCounterPtr<Ekr::tUser> mFirstUser{new Ekr::tUser(false)};
    Ekr::tRefCounterPtr<Ekr::tUser> mSecondUser{new Ekr::tUser(false)};
};

TEST_F(tClientLists, OneClientPerUserNewestFirst)
{
    EXPECT_FALSE(tClient::fForUser(nullptr));
    const tClientPtr first = tClient::fForUser(mFirstUser.fGetRawPtr());
    ASSERT_TRUE(first);
    // Taken as a baseline, so that the check below counts just the reference added by the second
    // lookup.
    const Ekr::s32 count = first->fRefCount();
    const tClientPtr again = tClient::fForUser(mFirstUser.fGetRawPtr());
    EXPECT_EQ(again, first);
    EXPECT_EQ(first->fRefCount(), count + 1);
    EXPECT_EQ(tClient::fFind(mFirstUser.fGetRawPtr()), first);

    const tClientPtr second = tClient::fForUser(mSecondUser.fGetRawPtr());
    EXPECT_NE(second, first);
    // A new client goes to the head of the list, and fNext leads from it to the older one.
    EXPECT_EQ(tClient::fFirst(), second.fGetRawPtr());
    EXPECT_EQ(second->fNext(), first.fGetRawPtr());
}

TEST_F(tClientLists, ClientGoesWithItsLastReference)
{
    // A weak pointer adds no reference, so the client dies at the end of the inner block and the
    // pointer then reads null. The list cannot be holding a reference either, or the client would
    // survive.
    tClientWeakPtr weak;
    {
        const tClientPtr client = tClient::fForUser(mFirstUser.fGetRawPtr());
        weak.fReset(client.fGetRawPtr());
        EXPECT_EQ(weak.fGet(), client.fGetRawPtr());
    }
    EXPECT_EQ(weak.fGet(), nullptr);
    EXPECT_FALSE(tClient::fFind(mFirstUser.fGetRawPtr()));
    // The list is shared by the whole process, so this also fails if another test leaves a client
    // alive.
    EXPECT_EQ(tClient::fFirst(), nullptr);
}

TEST_F(tClientLists, FreshQueuesAndTheirLimits)
{
    const tClientPtr client = tClient::fForUser(mFirstUser.fGetRawPtr());
    const Ekr::u32 capacities[] = {20, 20, 20, 20, 100, 100};
    for (Ekr::u32 index = 0; index < tClient::cQueueCount; ++index)
    {
        EXPECT_EQ(client->fQueue(index).fCapacity(), capacities[index]) << index;
    }
    EXPECT_EQ(client->fActiveSlot().mQueueIndex, tActiveSlot::cNoQueue);
    EXPECT_EQ(client->fActiveSlot().mFlags, 0u);

    // Queue 4 never grows: the 101st request pushes the first out, unqueued.
    std::vector<tRequestPtr> requests;
    for (int i = 0; i < 101; ++i)
    {
        // The vector keeps every request alive, including those a full queue drops, so that their
        // links can still be read afterwards.
        requests.push_back(fScripted());
        EXPECT_TRUE(client->fQueueRequest(requests.back().fGetRawPtr(), 4));
    }
    EXPECT_EQ(client->fQueue(4).fCount(), 100u);
    EXPECT_EQ(client->fQueue(4).fCapacity(), 100u);
    // A null link marks a request as belonging to no queue. The second request is now the oldest
    // one and still points to its queue.
    EXPECT_EQ(requests.front()->mQueueLink, nullptr);
    EXPECT_EQ(requests[1]->mQueueLink, &client->fQueue(4));

    // Queue 0 doubles to (count + 1) x 2 when full.
    for (int i = 0; i < 21; ++i)
    {
        // The 21st request finds all 20 places taken, so the capacity becomes (20 + 1) x 2 = 42.
        requests.push_back(fScripted());
        client->fQueueRequest(requests.back().fGetRawPtr(), 0);
    }
    EXPECT_EQ(client->fQueue(0).fCount(), 21u);
    EXPECT_EQ(client->fQueue(0).fCapacity(), 42u);

    // Queues 1 to 3 grow as queue 0 does; queue 5 keeps its size as queue 4 does.
    for (const Ekr::u32 index : {1u, 2u, 3u, 5u})
    {
        const Ekr::u32 capacity = capacities[index];
        // The inclusive bound adds one request more than fits, which forces each queue either to
        // grow or to drop its oldest.
        for (Ekr::u32 i = 0; i <= capacity; ++i)
        {
            requests.push_back(fScripted());
            EXPECT_TRUE(client->fQueueRequest(requests.back().fGetRawPtr(), index));
        }
        const bool grows = index < 4;
        EXPECT_EQ(client->fQueue(index).fCount(), grows ? capacity + 1 : capacity) << index;
        EXPECT_EQ(client->fQueue(index).fCapacity(), grows ? (capacity + 1) * 2 : capacity) << index;
    }
}

TEST_F(tClientLists, QueuedRequestsAreRefused)
{
    const tClientPtr client = tClient::fForUser(mFirstUser.fGetRawPtr());
    const tRequestPtr request = fScripted();
    // The queues are numbered 0 to 5, so 6 is the first index out of range.
    EXPECT_FALSE(client->fQueueRequest(request.fGetRawPtr(), 6));
    EXPECT_FALSE(client->fQueueRequest(nullptr, 0));
    EXPECT_TRUE(client->fQueueRequest(request.fGetRawPtr(), 1));
    // A request has a single queue link, so it can wait in one place at a time; a second queue is
    // refused just like the same one.
    EXPECT_FALSE(client->fQueueRequest(request.fGetRawPtr(), 1));
    EXPECT_FALSE(client->fQueueRequest(request.fGetRawPtr(), 2));
    EXPECT_EQ(client->fQueue(1).fCount(), 1u);
    EXPECT_EQ(client->fQueue(2).fCount(), 0u);

    // Active, it is still refused.
    client->fTick();
    // The idle poll keeps the request in the slot, so it has left queue 1 but is not free to be
    // queued again.
    EXPECT_EQ(client->fActiveSlot().fCount(), 1u);
    EXPECT_FALSE(client->fQueueRequest(request.fGetRawPtr(), 0));
}

TEST_F(tClientLists, SendThatCannotStartFailsWhateverTheQueue)
{
    const tClientPtr client = tClient::fForUser(mFirstUser.fGetRawPtr());
    tFailureLog failures;
    failures.fListen(*client);
    for (const Ekr::u32 queue : {0u, 2u, 3u, 5u})
    {
        // Held by its own type, not as tRequestPtr, so that the scripted fields can be set and
        // read.
        const Ekr::tRefCounterPtr<tScriptedRequest> request(new tScriptedRequest());
        request->mSendWorks = false;
        tCompletionLog completions;
        completions.fListen(*request);
        client->fQueueRequest(request.fGetRawPtr(), queue);
        client->fTick();
        // One tick makes one attempt; a failed send is not tried again.
        EXPECT_EQ(request->mSends, 1) << queue;
        // The listener hears of the failure exactly once, with status 0, since no reply ever set
        // another.
        EXPECT_EQ(completions.mStatuses, std::vector<Ekr::s32>{0}) << queue;
        EXPECT_EQ(client->fActiveSlot().fCount(), 0u) << queue;
        EXPECT_EQ(request->mQueueLink, nullptr) << queue;
    }
    // Queues 3 and 5 raise the event here as well, unlike in the next test, where the send works
    // and the poll fails.
    EXPECT_EQ(failures.mCodes, (std::vector<Ekr::s32>{0, 0, 0, 0}));
}

TEST_F(tClientLists, FailureEventOnlyForQueuesZeroToTwo)
{
    const tClientPtr client = tClient::fForUser(mFirstUser.fGetRawPtr());
    tFailureLog failures;
    failures.fListen(*client);
    for (Ekr::u32 queue = 0; queue < tClient::cQueueCount; ++queue)
    {
        const Ekr::tRefCounterPtr<tScriptedRequest> request(new tScriptedRequest());
        request->mPoll = cPollFailed;
        // A different status for each queue lets the list of codes tell which queues raised the
        // event.
        request->mStatus = 500 + static_cast<Ekr::s32>(queue);
        client->fQueueRequest(request.fGetRawPtr(), queue);
        // A single tick is enough to send the request, see the failed poll and empty the slot, so
        // the next queue starts with a free one.
        client->fTick();
        EXPECT_EQ(client->fActiveSlot().fCount(), 0u) << queue;
    }
    // The failures of queues 3 to 5, with statuses 503 to 505, empty the slot without raising the
    // event.
    EXPECT_EQ(failures.mCodes, (std::vector<Ekr::s32>{500, 501, 502}));
}

TEST_F(tClientLists, SetServerClearsTheSessionAndKeepsTheTicket)
{
    const tClientPtr client = tClient::fForUser(mFirstUser.fGetRawPtr());
    // The session id was issued by the old server and means nothing to a new one, while the ticket
    // comes from Steam and can serve for the next login.
    client->fContext().mSessionId = "session-9";
    client->fContext().mTicket.mHandle = 3;
    client->fContext().mTicket.mLength = 1;
    client->fSetServer(Ekr::tStringPtr("https://127.0.0.1:9"), fTestKey());
    EXPECT_TRUE(client->fContext().mSessionId.empty());
    EXPECT_EQ(client->fContext().mTicket.mHandle, 3u);
    EXPECT_EQ(client->fContext().mSigningKey, fTestKey());
    EXPECT_TRUE(client->fConnection());
    // A host with another scheme drops the existing connection instead of keeping the previous
    // server.
    client->fSetServer(Ekr::tStringPtr("ftp://127.0.0.1"), tSigningKey());
    EXPECT_FALSE(client->fConnection()) << "only http and https hosts";
    EXPECT_FALSE(client->fTouchTest(nullptr)) << "no request without a connection";
    EXPECT_FALSE(client->fMakeSessionRequest());
}
} // namespace
} // namespace Gav::Client
