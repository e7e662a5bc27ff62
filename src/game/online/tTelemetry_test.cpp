/*
 * Runs the telemetry against a fake of the online services and checks the JSON that reaches the
 * events address. The fixture stores a configuration and a session, lets the events' set-up finish
 * and only then creates the telemetry. Most tests make report calls and then call fSent, which
 * runs one frame, pumps the library until its queue is empty and returns the new telemetry events
 * as text lines. The last test skips the sending: it runs the update on a second thread and counts
 * what waits in the library's queue.
 */
#include "game/online/tTelemetry.hpp"

#include "avuservices/httpEngine/httpEngine.hpp"
#include "avuservices/httpEngine/httpInternalClient.hpp"
#include "avuservices/serviceData/configInfo.hpp"
#include "avuservices/serviceData/sessionInfo.hpp"
#include "game/online/tOnlineFixture_test.hpp"

#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace Gav::Online
{
namespace
{
using avuservices::testing::FakeRequest;
using avuservices::testing::ServicesFake;

// Used both to register the fake reply and to look up the recorded posts, which must match.
constexpr const char* cEventsPath = "/v2/events";

// The library's jobs run on the test's thread against a clock the test moves; the configuration
// and a session are stored directly, and the events' post-login set-up has run with a period of
// one second and every tag the telemetry sends.
class Telemetry : public avuservices::testing::ServicesFakeTest
{
protected:
    Telemetry() : ServicesFakeTest(true) {}

    void SetUp() override
    {
        ServicesFakeTest::SetUp();
        // A skip in the base class only ends the base's SetUp, so this one has to return by itself
        // before it uses services that were not set up.
        if (IsSkipped())
        {
            return;
        }
        // One day, 86,400,000 ms. It serves as both request timeout and session lifetime, so that
        // moving the test's clock forward ends neither.
        const uint64_t timeoutMs = 24ull * 60 * 60 * 1000;
        avuservices::InstancesManager::getInstancePointer()->getHttpInternalClient()->getEngine()->setOption(
            avuservices::HTTPEngineConfiguration::Timeout, &timeoutMs);
        avuservices::ConfigInfo configuration;
        ASSERT_TRUE(configuration.parseJson(avuservices::JsonReader(
            avuservices::String(configurationAnswer(allSwitches({}, true)).c_str()))));
        mServices = tOnlineServices::fFindOrCreate(mUser.fGetRawPtr());
        avuservices::Facade& facade = mServices->mFacade;
        facade.getConfigurationClient()->setConfigInfo(configuration);
        facade.getConfigurationClient()->updateFeatureSwitches();
        auto* session = AVU_NEW avuservices::SessionInfo(avuservices::PlayerCredentials(
            secret("ticket").c_str(), avuservices::PlayerCredentials::OrviaPC));
        session->sessionId = kSessionId;
        session->ticket = secret("ticket").c_str();
        session->profileId = kProfileId;
        session->userId = kUserId;
        session->spaceId = kSpaceId;
        // The expiry is set on the library's own steady clock, the one the test moves.
        session->localExpiryMs = avuservices::ClockSteady::getTimeMs() + timeoutMs;
        facade.getAuthenticationClient()->setSessionInfo(session);

        // The replies must be in place before the set-up below asks for them. A custom event's tag
        // is its name with "custom." in front, so a new kind of telemetry event needs its tag
        // added here.
        ServicesFake::get().setReply(
            "GET", std::string("/v2/spaces/") + kSpaceId + "/configs/events",
            {200, R"({"config":{"sendPeriodSeconds":1,"tags":["player.dlc","custom.walletTransaction",)"
                  R"("custom.messageShown","custom.messageAction","custom.gameResult"]}})"});
        ServicesFake::get().setReply("POST", cEventsPath, {200, ""});
        facade.getEventClient()->processPostLoginSetup(avuservices::JsonWriter());
        avuservices::AsyncResult<void> setUp = facade.getEventClient()->getPostLoginResult();
        // Being final only means that the set-up has ended, perhaps with a failure, so success is
        // checked separately.
        ASSERT_TRUE(pumpUntil([&] { return setUp.isFinal(); }));
        ASSERT_TRUE(setUp.hasSucceeded());
        mTelemetry = tTelemetry::fFindOrCreate(mServices.fGetRawPtr());
    }
    void TearDown() override
    {
        // The telemetry goes first, because its destructor still uses the services; both go before
        // the base class takes the fake down.
        mTelemetry.fRelease();
        mServices.fRelease();
        ServicesFakeTest::TearDown();
    }

    avuservices::EventQueueManager& fQueue()
    {
        return *mServices->mFacade.getEventClient()->getInternal().getEventQueue(0);
    }

    // One frame (the update), then the events the library sends until its queue is empty: "type
    // body" of each telemetry event, the body as compact JSON ("typeData" for the pack event).
    std::vector<std::string> fSent()
    {
        // Posts are recorded for the whole test, so the count taken here separates the ones this
        // call causes from earlier ones.
        const size_t before = ServicesFake::get().records("POST", cEventsPath).size();
        mFrames.fFrame();
        // The wait also demands at least one new post. A call with nothing to send would therefore
        // fail here instead of returning an empty list; a test that expects no event runs a bare
        // frame.
        EXPECT_TRUE(pumpUntil(
            [&]
            {
                return fQueue().getWaiting().empty() && !fQueue().isSending() &&
                       ServicesFake::get().records("POST", cEventsPath).size() > before;
            }));
        std::vector<std::string> sent;
        const std::vector<FakeRequest> posts = ServicesFake::get().records("POST", cEventsPath);
        for (size_t i = before; i < posts.size(); ++i)
        {
            cJSON* root = cJSON_Parse(posts[i].body.c_str());
            const cJSON* event = nullptr;
            // One post can carry several events in its "events" array, and they are read in the
            // order they were sent.
            cJSON_ArrayForEach(event, cJSON_GetObjectItemCaseSensitive(root, "events"))
            {
                const std::string type = cJSON_GetObjectItemCaseSensitive(event, "type")->valuestring;
                // Searching backwards from position 0 is a test for the prefix. Events of other
                // types are left out, so they cannot upset the expected lists.
                if (type.rfind("custom.", 0) != 0 && type != "player.dlc")
                {
                    continue;
                }
                const cJSON* body = cJSON_GetObjectItemCaseSensitive(event, "obj");
                // The printed text is a separate allocation to be freed with cJSON_free, whereas
                // body and event point into root and are valid only until it is deleted.
                char* text = cJSON_PrintUnformatted(body);
                std::string line = type + " " + (text != nullptr ? text : "(none)");
                cJSON_free(text);
                if (type == "player.dlc")
                {
                    char* typeData =
                        cJSON_PrintUnformatted(cJSON_GetObjectItemCaseSensitive(event, "typeData"));
                    line += std::string(" ") + typeData;
                    cJSON_free(typeData);
                }
                sent.push_back(line);
            }
            cJSON_Delete(root);
        }
        return sent;
    }

    static tWalletTransaction fTransaction(const char* id)
    {
        // Currency and amount stay unset, which is consistent, so the transaction can be opened as
        // it is. The play time of 12.5 shows the rounding: it arrives as 13.
        tWalletTransaction transaction;
        transaction.mTransactionId = Ekr::tStringPtr(id);
        transaction.mVector = Ekr::tStringPtr("Vector_Purchase");
        transaction.mLocation = Ekr::tStringPtr("Location_Store");
        transaction.mPlayTime = 12.5f;
        return transaction;
    }
    static tWalletItem fItem(const char* sku, Ekr::u32 count)
    {
        // A count of 0 gives an item that the telemetry refuses, which the tests use on purpose.
        return tWalletItem{Ekr::tStringPtr("WalletItemType_BlindBox"), Ekr::tStringPtr(sku), count};
    }

    // Members are destroyed in reverse order, so the frames and the user outlive the services and
    // the telemetry.
    tFrames mFrames;
    Ekr::tRefCounterPtr<Ekr::tUser> mUser{new Ekr::tUser(false)};
    tOnlineServicesPtr mServices;
    tTelemetryPtr mTelemetry;
};

// The two reports before the first frame make one event with the later play time: 0.5 rounds to 1,
// where 0.4 would have given 0.
TEST_F(Telemetry, APackIsSentOnceAndLaterPacksListEveryPackSeen)
{
    const tDlcRecord pack{3, Ekr::tStringPtr("Pack")};
    mTelemetry->fReportDlc(pack, 0.4f);
    mTelemetry->fReportDlc(pack, 0.5f);
    EXPECT_EQ(fSent(), std::vector<std::string>{R"(player.dlc {"TTPA":1} {"dlcs":[{"id":"3:Pack"}]})"});
    mTelemetry->fReportDlc(pack, 2.0f);
    // A known pack makes no event, so this frame is run without fSent, which would wait for a post
    // that never comes.
    mFrames.fFrame();
    mTelemetry->fReportDlc(tDlcRecord{7, Ekr::tStringPtr("Heroes")}, 20.0f);
    EXPECT_EQ(fSent(), std::vector<std::string>{
                           R"(player.dlc {"TTPA":20} {"dlcs":[{"id":"3:Pack"},{"id":"7:Heroes"}]})"});
}

// Covers a sale with two valid items, a refused transaction, an award without items and a
// cancelled transaction, all collected by a single update at the end.
TEST_F(Telemetry, TransactionsBecomeOneEventPerItem)
{
    tWalletTransaction dollars = fTransaction("1");
    dollars.fSetLocalCurrency("USD");
    dollars.mLocalAmount = 4.99;
    // The value passed to fEndTransaction replaces this one, so the expected body says 1.
    dollars.mIsComplete = 0;
    mTelemetry->fBeginTransaction(dollars);
    mTelemetry->fAddTransactionItem(fItem("box-1", 1));
    // The zero count makes this item invalid, so three calls lead to only two events.
    mTelemetry->fAddTransactionItem(fItem("box-0", 0));
    mTelemetry->fAddTransactionItem(fItem("box-2", 2));
    // Added after the items, yet present in both events, because nothing is queued before the
    // transaction ends.
    mTelemetry->fAddSoftCurrency(-5);
    mTelemetry->fEndTransaction(1);

    // A currency without an amount is refused at begin: the calls after it find nothing open.
    tWalletTransaction euros = fTransaction("2");
    euros.fSetLocalCurrency("EUR");
    mTelemetry->fBeginTransaction(euros);
    EXPECT_EQ(mTelemetry->fOpenTransactionCount(), 0u);
    mTelemetry->fAddTransactionItem(fItem("box-3", 1));
    mTelemetry->fEndTransaction(1);

    tWalletTransaction award = fTransaction("3");
    award.mVector = Ekr::tStringPtr("Vector_Award");
    award.fSetLocalCurrency("EUR");
    award.mLocalAmount = 2.5;
    mTelemetry->fBeginTransaction(award);
    // The only item is refused, so the transaction ends with an empty list and still gives one
    // event, without the item keys. In euros, it has no "USD" key either.
    mTelemetry->fAddTransactionItem(fItem("box-0", 0));
    mTelemetry->fEndTransaction(0);

    // Id "4" must be missing from the expected list, since cancelling queues nothing.
    mTelemetry->fBeginTransaction(fTransaction("4"));
    mTelemetry->fCancelTransaction();
    EXPECT_EQ(mTelemetry->fOpenTransactionCount(), 0u);

    const std::string dollarsBody = R"({"TTPA":13,"transactionID":"1","vector":"Vector_Purchase",)"
                                    R"("location":"Location_Store","isComplete":1,"softCurrency":-5,)"
                                    R"("localAmount":4.99,"localCurrency":"USD","USD":4.99,)"
                                    R"("itemType":"WalletItemType_BlindBox",)";
    // Bodies are compared as text, so the order in which the telemetry writes its keys matters as
    // well as their values.
    EXPECT_EQ(fSent(),
              (std::vector<std::string>{
                  "custom.walletTransaction " + dollarsBody + R"("itemSKU":"box-1","itemsAcquired":1})",
                  "custom.walletTransaction " + dollarsBody + R"("itemSKU":"box-2","itemsAcquired":2})",
                  R"(custom.walletTransaction {"TTPA":13,"transactionID":"3","vector":"Vector_Award",)"
                  R"("location":"Location_Store","isComplete":0,"softCurrency":0,)"
                  R"("localAmount":2.5,"localCurrency":"EUR"})"}));
}

// The first action queues a shown record and an action, both at play time 3. Showing the same key
// again at 4 adds nothing, the second key takes the next id, and the last action reuses the first
// id: two shown records and two actions.
TEST_F(Telemetry, AnActionOnAnUnseenMessageIsShownFirst)
{
    const Ekr::tStringPtr news("Msg_News");
    const Ekr::tStringPtr store("Msg_Store");
    mTelemetry->fMessageAction(news, 3.0f);
    mTelemetry->fMessageShown(news, 4.0f);
    mTelemetry->fMessageShown(store, 4.0f);
    mTelemetry->fMessageAction(news, 5.0f);
    const std::vector<std::string> sent = fSent();
    ASSERT_EQ(sent.size(), 4u);
    // Message ids are the process's: read the first and count on from it.
    const size_t idAt = sent[0].find("\"messageID\":") + 12;
    // The search text is 12 characters long, so the substring starts at the first digit, and the
    // conversion stops at the comma after the number.
    const unsigned first = static_cast<unsigned>(std::stoul(sent[0].substr(idAt)));
    const std::string newsId = std::to_string(first);
    const std::string storeId = std::to_string(first + 1);
    // The second message was shown after the first action but is expected before it, because the
    // update empties the shown queue ahead of the action queue.
    EXPECT_EQ(
        sent,
        (std::vector<std::string>{
            R"(custom.messageShown {"messageID":)" + newsId + R"(,"callToAction":"Msg_News","TTPA":3})",
            R"(custom.messageShown {"messageID":)" + storeId + R"(,"callToAction":"Msg_Store","TTPA":4})",
            R"(custom.messageAction {"messageID":)" + newsId + R"(,"TTPA":3})",
            R"(custom.messageAction {"messageID":)" + newsId + R"(,"TTPA":5})"}));
}

TEST_F(Telemetry, GameResultsNeedAMatchAndAPlayer)
{
    tGameResultRecord quit;
    quit.mMatchId = Ekr::tStringPtr("match-1");
    quit.mPlayerId = 7;
    // Set to 0 rather than left unset, so the event must contain "victory":0; the second record
    // leaves it unset and its event has no such key.
    quit.mVictory = 0;
    quit.mFailureReason = Ekr::tStringPtr("Exited");
    quit.mPlayTime = 60.4f;
    mTelemetry->fReportGameResult(quit);
    tGameResultRecord survival;
    survival.mMatchId = Ekr::tStringPtr("match-2");
    // Player 0 is the lowest valid id and must be kept, unlike the -1 tried below.
    survival.mPlayerId = 0;
    mTelemetry->fReportGameResult(survival);
    tGameResultRecord noMatch = survival;
    noMatch.mMatchId = Ekr::tStringPtr("");
    mTelemetry->fReportGameResult(noMatch);
    tGameResultRecord noPlayer = survival;
    noPlayer.mPlayerId = -1;
    mTelemetry->fReportGameResult(noPlayer);
    EXPECT_EQ(fSent(), (std::vector<std::string>{
                           R"(custom.gameResult {"matchId":"match-1","playerId":"7","playerType":0,)"
                           R"("finishResult":"Failure","finishReason":"Exited","victory":0,"TTPA":60})",
                           R"(custom.gameResult {"matchId":"match-2","playerId":"0","playerType":0,)"
                           R"("finishResult":"Success","finishReason":"Match Ended","TTPA":0})"}));
}

// Reports from this thread race with updates on another, so a record lost between a push and a
// take would show up as a wrong count.
TEST_F(Telemetry, ReportsDuringAnUpdateOnAnotherThreadAreKept)
{
    constexpr int cResults = 100;
    std::atomic<bool> reporting{true};
    std::thread worker(
        [&]
        {
            while (reporting.load())
            {
                // The update is called directly, without a frame, and the library is not pumped
                // here, so the events can be counted in its queue afterwards.
                mTelemetry->fUpdate(0.0f);
            }
        });
    for (int i = 0; i < cResults; ++i)
    {
        tGameResultRecord record;
        record.mMatchId = Ekr::tStringPtr("match");
        record.mPlayerId = i;
        mTelemetry->fReportGameResult(record);
        // The ids repeat as 0, 1, 2, so the hundred reports name just three different packs.
        mTelemetry->fReportDlc(tDlcRecord{static_cast<Ekr::u32>(i % 3), Ekr::tStringPtr("Pack")}, 1.0f);
    }
    reporting.store(false);
    worker.join();
    // Records reported after the worker's last pass are still queued, and this update collects
    // them. It runs after the join, so two updates never overlap.
    mTelemetry->fUpdate(0.0f);
    size_t results = 0;
    size_t packs = 0;
    for (const avuservices::EventInfoContainer& waiting : fQueue().getWaiting())
    {
        const std::string name = avuservices::testing::text(waiting.event->getName());
        results += name == "custom.gameResult" ? 1 : 0;
        packs += name == "player.dlc" ? 1 : 0;
    }
    EXPECT_EQ(results, static_cast<size_t>(cResults));
    // The number of pack events depends on timing: all three packs may fall into one update,
    // giving one event, or each into its own, giving three.
    EXPECT_GE(packs, 1u);
    EXPECT_LE(packs, 3u) << "one event per new pack at most";
}
} // namespace
} // namespace Gav::Online
