/*
 * Checks clan records at two levels. The fixture tests let a client's record queue its requests,
 * run frames until the client is idle, then compare the lines the local server recorded and the
 * state its scripted answers left. The plain tests build a record with no client and call its
 * parser, name pattern or UI data store entry directly. A scripted answer has to be in place
 * before the frames that send its request.
 */
#include "game/online/tClan.hpp"

#include "engine/base/json/tJsonReader.hpp"
#include "engine/base/localisation/tLocalizedString.hpp"
#include "engine/ui/tFuiDataStore.hpp"
#include "game/webbackend/tFuzzText_test.hpp"
#include "game/webbackend/client/tWebBackendFixture_test.hpp"

namespace Gav::Client
{
namespace
{
using tLines = std::vector<std::string>;

// How often a record's change event fired.
class tChangeCount
{
public:
    explicit tChangeCount(tClan& clan)
    {
        // The slot keeps a pointer to this counter, so the counter must stay at one address while
        // connected.
        mSlot.fBind<&tChangeCount::fOnChanged>(this);
        clan.fChangedEvent().fConnect(&mSlot);
    }
    int mCount = 0;

private:
    void fOnChanged(tClan*) { ++mCount; }
    tClan::tChangedSlot mSlot;
};

// Wraps a body as the server script's one-element array, with the body as a JSON string:
// fReply(404, "{}") gives [{"status": 404, "body": "{}"}]. Just quotes and backslashes are
// escaped, so the text passed in must hold no raw control characters such as line breaks.
std::string fReply(int status, const std::string& json)
{
    std::string body;
    for (const char c : json)
    {
        if (c == '"' || c == '\\')
        {
            body += '\\';
        }
        body += c;
    }
    return R"([{"status": )" + std::to_string(status) + R"(, "body": ")" + body + R"("}])";
}
} // namespace

class tClanTest : public tWebBackendTest
{
protected:
    void SetUp() override
    {
        tWebBackendTest::SetUp();
        // No test here logs in, so the server must accept requests without a session. A fatal
        // failure in SetUp keeps the test body from running.
        ASSERT_TRUE(sServer->fRequireSession(false));
    }
};

TEST_F(tClanTest, OneRecordPerClientAskingOnceForTheClan)
{
    const tClanPtr first = tClan::fFindForPlayer(mClient.fGetRawPtr());
    const tClanPtr second = tClan::fFindForPlayer(mClient.fGetRawPtr());
    EXPECT_EQ(first.fGetRawPtr(), second.fGetRawPtr());
    // The first find queued the lookup and the second added none; it waits in queue 1, not in
    // queue 0.
    EXPECT_EQ(mClient->fQueue(1).fCount(), 1u);
    EXPECT_EQ(mClient->fQueue(0).fCount(), 0u);
    EXPECT_FALSE(first->fRequestLeave()) << "before any answer";
    ASSERT_TRUE(fFramesUntilIdle());
    // Comparing the whole list also proves that the refused leave sent nothing.
    EXPECT_EQ(fRequestLines(), (tLines{"GET /v1/game/clans/me?includemembers=true"}));

    // A client without a connection sends nothing.
    const Ekr::tRefCounterPtr<Ekr::tUser> other(new Ekr::tUser(false));
    const tClientPtr unconnected = tClient::fForUser(other.fGetRawPtr());
    ASSERT_TRUE(unconnected);
    ASSERT_FALSE(unconnected->fConnection());
    const tClanPtr lone = tClan::fFindForPlayer(unconnected.fGetRawPtr());
    EXPECT_NE(lone.fGetRawPtr(), first.fGetRawPtr());
    EXPECT_EQ(unconnected->fQueue(1).fCount(), 0u);
}

TEST_F(tClanTest, JoinsByNameWithTheBodyWrittenAsJson)
{
    const tClanPtr clan = tClan::fFindForPlayer(mClient.fGetRawPtr());
    clan->fSetName("CLAN");
    // The three refused joins must leave no record, which the count of 4 below relies on: three
    // accepted joins and the lookup.
    EXPECT_FALSE(clan->fRequestJoin("CLAN")) << "the current name";
    EXPECT_FALSE(clan->fRequestJoin(""));
    EXPECT_FALSE(clan->fRequestJoin(nullptr));
    EXPECT_TRUE(clan->fRequestJoin("clan")) << "names compare with case";
    EXPECT_TRUE(clan->fRequestJoin("a\"b\\c"));
    // This is UTF-8, where C3 A9 is one letter. The server takes C3 and A9 as two characters and
    // writes them back as C3 83 and C2 A9, hence the longer text expected below.
    EXPECT_TRUE(clan->fRequestJoin("\xC3\xA9t\xC3\xA9"));
    ASSERT_TRUE(fFramesUntilIdle());
    const Ekr::tJsonArray records = fRecords();
    ASSERT_EQ(records.fCount(), 4u);
    EXPECT_EQ(fText(fRecord(records, 0), "path"), "/v1/game/clans/members/me?includeallmembers=true");
    EXPECT_EQ(fText(fRecord(records, 0), "method"), "POST");
    EXPECT_EQ(fText(fRecord(records, 0), "body"), R"({"clanname":"clan"})");
    EXPECT_EQ(fText(fRecord(records, 1), "body"), R"({"clanname":"a\"b\\c"})");
    // The fake records the body's bytes one character each.
    EXPECT_EQ(fText(fRecord(records, 2), "body"), "{\"clanname\":\"\xC3\x83\xC2\xA9t\xC3\x83\xC2\xA9\"}");
    // The lookup was queued first, by the find, yet it arrives last: joins overtake it.
    EXPECT_EQ(fText(fRecord(records, 3), "path"), "/v1/game/clans/me?includemembers=true");
}

TEST_F(tClanTest, ARecordGoneBeforeItsAnswerHearsNothing)
{
    tClanPtr clan = tClan::fFindForPlayer(mClient.fGetRawPtr());
    tChangeCount changes(*clan);
    EXPECT_TRUE(clan->fRequestJoin("KWTZ"));
    // Drops the test's reference while the lookup and the join are both unanswered. Both still go
    // out, so two request lines are expected.
    clan.fRelease();
    EXPECT_TRUE(fFramesUntilIdle());
    EXPECT_EQ(fRequestLines().size(), 2u);
    // A null client still yields a record, one that belongs to no client.
    EXPECT_EQ(tClan::fFindForPlayer(nullptr)->fClient(), nullptr);
}

TEST_F(tClanTest, AnswersFillTheRecordAndFireOnce)
{
    // Scripted before the find, which queues the lookup. The path is given without the query that
    // the request carries.
    ASSERT_TRUE(sServer->fScript(
        "GET", "/v1/game/clans/me",
        fReply(200, R"({"ClanName":"ABCD","Members":[{"UserId":"42","ExternalUId":"x"}],"Other":1})")));
    const tClanPtr clan = tClan::fFindForPlayer(mClient.fGetRawPtr());
    tChangeCount changes(*clan);
    ASSERT_TRUE(fFramesUntilIdle());
    // Name and members arrive in one answer and are announced by a single event.
    EXPECT_EQ(changes.mCount, 1);
    EXPECT_TRUE(clan->fInitialized());
    EXPECT_EQ(clan->fName(), "ABCD");
    ASSERT_EQ(clan->fMembers().fCount(), 1u);
    // The id travels as a string and is held as a number.
    EXPECT_EQ(clan->fMembers()[0]->mUserId, 42);
    EXPECT_EQ(clan->fMembers()[0]->mExternalUId.fView(), "x");
    EXPECT_EQ(clan->fMembers()[0]->mClan.fGet(), clan.fGetRawPtr());

    // A leave refused with 404 changes nothing but is announced; one answered 200 empties.
    ASSERT_TRUE(sServer->fScript("DELETE", "/v1/game/clans/members/me", fReply(404, "{}")));
    EXPECT_TRUE(clan->fRequestLeave());
    ASSERT_TRUE(fFramesUntilIdle());
    EXPECT_EQ(changes.mCount, 2);
    EXPECT_EQ(clan->fName(), "ABCD");
    EXPECT_EQ(clan->fMembers().fCount(), 1u);
    // The body is empty, so the status alone makes the record drop its name and members.
    ASSERT_TRUE(sServer->fScript("DELETE", "/v1/game/clans/members/me", fReply(200, "")));
    EXPECT_TRUE(clan->fRequestLeave());
    ASSERT_TRUE(fFramesUntilIdle());
    EXPECT_EQ(changes.mCount, 3);
    EXPECT_EQ(clan->fName(), "");
    EXPECT_EQ(clan->fMembers().fCount(), 0u);
    EXPECT_FALSE(clan->fRequestLeave()) << "no clan to leave";
}

TEST_F(tClanTest, RepliesThatDoNotFitKeepWhatIsKnown)
{
    const tClanPtr held(new tClan());
    tClan& clan = *held;
    ASSERT_TRUE(clan.fParseResponse(R"({"ClanName":"ABCD","Members":[{"UserId":"42"},{"UserId":5}]})"));
    ASSERT_EQ(clan.fMembers().fCount(), 2u);
    EXPECT_EQ(clan.fMembers()[1]->mUserId, 0) << "a number is no string";
    // Used just for comparing addresses, since a later read replaces the list that holds this
    // member.
    const tClanMember* const kept = clan.fMembers()[0].fGetRawPtr();
    struct tCase
    {
        const char* mBody;
        bool mRead;
        const char* mName;
    };
    // The cases run in order on one record, so a name that is not replaced carries over: after the
    // first sets WXYZ, the next four must leave it. A member of the wrong type still counts as
    // read (true), while an array at the root or an empty body does not (false).
    const tCase cases[] = {
        {R"({"ClanName":"WXYZ","Members":[{"UserId":"1"},3]})", true, "WXYZ"},
        {R"({"ClanName":7})", true, "WXYZ"},
        {R"({"Members":{"UserId":"1"}})", true, "WXYZ"},
        {R"([{"ClanName":"no"}])", false, "WXYZ"},
        {"", false, "WXYZ"},
        {R"({"ClanName":"EFGH","Members":[{"UserId":"x1"},{"UserId":" -7z","ExternalUId":3}]})", true, "EFGH"},
    };
    for (const tCase& test : cases)
    {
        EXPECT_EQ(clan.fParseResponse(test.mBody), test.mRead) << test.mBody;
        EXPECT_EQ(clan.fName(), test.mName) << test.mBody;
    }
    ASSERT_EQ(clan.fMembers().fCount(), 2u);
    EXPECT_NE(clan.fMembers()[0].fGetRawPtr(), kept) << "the last read replaced the list";
    EXPECT_EQ(clan.fMembers()[0]->mUserId, 0);
    // Number reading skips the leading blank and stops at the first character that does not fit,
    // so " -7z" gives -7, while "x1" has no leading digits and gives 0.
    EXPECT_EQ(clan.fMembers()[1]->mUserId, -7);
    EXPECT_TRUE(clan.fMembers()[1]->mExternalUId.fEmpty());
}

TEST(tClanDecoration, PatternsNameThePlayerAndTheClan)
{
    Ekr::tLocalizedString name = Ekr::tLocalizedString::fFromCString("Player");
    tClan::fApplyAttachPattern(Ekr::tLocalizedString::fFromCString("[{ClanName}] {PlatformName}"), "ABCD", name);
    EXPECT_EQ(name.fView(), u"[ABCD] Player");
    // The pattern's result replaces the whole name. This one has no {PlatformName}, so the earlier
    // "[ABCD] Player" is lost and AB appears twice.
    tClan::fApplyAttachPattern(Ekr::tLocalizedString::fFromCString("{ClanName}{ClanName}"), "AB", name);
    EXPECT_EQ(name.fView(), u"ABAB");

    Ekr::tLocalizedString plain = Ekr::tLocalizedString::fFromCString("Player");
    const tClanPtr clan(new tClan());
    clan->fDecorateName(plain);
    EXPECT_EQ(plain.fView(), u"Player") << "no clan";
}

TEST(tClanFuzz, RecordsTakeAnyReply)
{
    const char* const goods[] = {
        R"({"ClanName": "ABCD", "Members": [{"UserId": "42", "ExternalUId": "x"}, {"UserId": "-9"}], "Id": 3})",
        R"({"ClanName": "", "Members": []})",
    };
    // A fixed seed repeats the same sequence in each run, so a failing input can be reproduced.
    std::mt19937 random(46140);
    // One record takes all 4000 replies, so each is parsed over whatever the previous ones left.
    const tClanPtr clan(new tClan());
    for (int i = 0; i < 4000; ++i)
    {
        clan->fParseResponse(fMutatedFrom(goods, std::size(goods), random, i % 2 == 0));
        for (const tClanMemberPtr& member : clan->fMembers())
        {
            // Must hold whether or not the reply was read, for kept members as well as new ones.
            EXPECT_EQ(member->mClan.fGet(), clan.fGetRawPtr());
        }
    }
}

TEST(tClanDataStore, ShowsTheRecordToTheUi)
{
    // Registers the classes that the lookups by name below depend on.
    tClan::fExportFuiInterface();
    const tClanPtr clan(new tClan());
    ASSERT_TRUE(clan->fParseResponse(R"({"ClanName":"ABCD","Members":[{"UserId":"42"}]})"));
    const Ekr::tDataStoreObject object = Ekr::tFuiDataStore::fInstance().fObject(clan.fGetRawPtr(), "Client::tClan");
    Ekr::tDataStoreResult result;
    ASSERT_TRUE(Ekr::tFuiDataStore::fExecute(object, "MemberCount", {}, result));
    EXPECT_EQ(result.mInt, 1);
    ASSERT_TRUE(Ekr::tFuiDataStore::fExecute(object, "Initialized", {}, result));
    // Parsing by hand fills the name and members but does not mark the record initialized; the
    // flag comes back as an integer.
    EXPECT_EQ(result.mInt, 0) << "read, but not from an answer";
    ASSERT_TRUE(Ekr::tFuiDataStore::fExecute(object, "Name", {}, result));
    EXPECT_EQ(result.mString, "ABCD");
    ASSERT_TRUE(Ekr::tFuiDataStore::fExecute(object, "IndexMember", {Ekr::tFuiArgument(0)}, result));
    EXPECT_EQ(result.mObject.mInstance, clan->fMembers()[0].fGetRawPtr());
    EXPECT_EQ(result.mObject.mClass, Ekr::tFuiDataStore::fInstance().fFindClass("Client::tClanMember"));
    // With one member, index 1 is just past the end: the call still succeeds and hands back a null
    // instance.
    ASSERT_TRUE(Ekr::tFuiDataStore::fExecute(object, "IndexMember", {Ekr::tFuiArgument(1)}, result));
    EXPECT_EQ(result.mObject.mInstance, nullptr);
}
} // namespace Gav::Client
