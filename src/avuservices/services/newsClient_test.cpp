#include "avuservices/core/avuservices.hpp"
#include "avuservices/core/facade.hpp"
#include "avuservices/testSupport/servicesFake.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace avuservices::newsClientTest
{
namespace
{

using testing::FakeRequest;
using testing::ServicesFake;
using testing::text;

using Fixture = testing::ServicesFakeTest;
const std::string kTicket = Fixture::secret("session-ticket");
const char kOtherSpace[] = "5a5a5a5a-9999-2222-3333-444444444444";

// One news item with every required member; `edit` replaces the text after "body".
std::string newsItem(const std::string& id, const std::string& priority = "1",
                     const std::string& tail = R"(,"body":"b")")
{
    return R"({"profileId":null,"spaceId":"5a5a5a5a-1111-2222-3333-444444444444","newsId":")" + id +
           R"(","type":"t","placement":"p","priority":)" + priority +
           R"(,"displayTime":5,"publicationDate":"2026-03-04T05:06:07","locale":"en-US","title":"t")" + tail +
           "}";
}

std::string newsPath(const std::string& spaces)
{
    return "/v1/news?spaceId=" + spaces;
}

class NewsRequests : public testing::ServicesFakeTest
{
protected:
    void SetUp() override
    {
        ServicesFakeTest::SetUp();
        if (!m_library)
            return;
        ASSERT_TRUE(logIn(sessionAnswer(kTicket)));
        ServicesFake::get().reset();
        ServicesFake::get().setReply("DELETE", kSessionsPath, {200, ""});
    }
    NewsClient& news() { return *m_facade->getNewsClient(); }
};

TEST_F(NewsRequests, ItemsAreReadToTheirRequiredMembers)
{
    const std::string items[] = {
        newsItem(
            "complete", "2.7",
            R"(,"body":"b","links":[{"type":"url","param":"x","actionName":"go"},{"type":"url"}],"obj":{"o":1})"),
        newsItem("no body", "1", ""),
        newsItem("priority as text", "\"2\""),
    };
    ServicesFake::get().setReply("GET", newsPath(Fixture::kSpaceId),
                                 {200, R"({"news":[)" + items[0] + "," + items[1] + "," + items[2] + "]}"});
    const AsyncResult<List<NewsInfo>> result = waited(news().requestNews(Guid()));
    ASSERT_TRUE(result.hasSucceeded()) << text(result.getError().message);
    ASSERT_EQ(result.getResult().size(), 1u);
    const NewsInfo& item = result.getResult().front();
    EXPECT_EQ(text(item.newsId), "complete");
    EXPECT_EQ(item.priority, 2);
    EXPECT_EQ(item.displayTime, 5);
    EXPECT_TRUE(item.profileId.isEmpty());
    EXPECT_EQ(item.publicationDate, DateTime(2026, 3, 4, 5, 6, 7));
    EXPECT_EQ(text(item.obj), R"({"o":1})");
    ASSERT_EQ(item.links.size(), 1u) << "the link without a parameter is dropped";
    EXPECT_EQ(text(item.links.front().name), "go");
    EXPECT_TRUE(
        m_library->lines().contains("NewsInfo: Could not find the following JSON member(s): Body,  from: "));
    EXPECT_TRUE(
        m_library->lines().contains("NewsInfo: Could not find the following JSON member(s): Priority, "));
    EXPECT_TRUE(
        m_library->lines().contains("NewsLink: Could not find the following JSON member(s): Param, "));

    const std::vector<FakeRequest> sent = ServicesFake::get().records("GET", newsPath(Fixture::kSpaceId));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].header("Avu-localeCode"), text(getLocaleCode()));
    EXPECT_FALSE(sent[0].header("Avu-localeCode").empty());

    for (const char* body : {"[]", "news", ""})
    {
        ServicesFake::get().setReply("GET", newsPath(kOtherSpace), {200, body});
        const AsyncResult<List<NewsInfo>> refused = waited(news().requestNews(Guid(String(kOtherSpace))));
        EXPECT_EQ(refused.getError().code, 6) << body;
        EXPECT_EQ(text(refused.getError().message), "Request news failed. Invalid JSON in response's body.");
    }
}

TEST_F(NewsRequests, ASpaceIsAskedOnceUntilTheLogout)
{
    ServicesFake::get().setReply("GET", newsPath(Fixture::kSpaceId),
                                 {200, R"({"news":[)" + newsItem("n1") + "]}"});
    const List<String> space = testing::textList({Fixture::kSpaceId});
    for (int round = 0; round < 2; ++round)
    {
        const AsyncResult<List<NewsInfo>> result = waited(news().requestNews(space));
        ASSERT_TRUE(result.hasSucceeded()) << text(result.getError().message);
        EXPECT_EQ(result.getResult().size(), 1u);
    }
    EXPECT_EQ(ServicesFake::get().records("GET", newsPath(Fixture::kSpaceId)).size(), 1u);

    // Two spaces always go to the server; the cached one does not even need the switch.
    const std::string both = std::string(Fixture::kSpaceId) + "," + kOtherSpace;
    ServicesFake::get().setReply("GET", newsPath(both), {200, "{}"});
    EXPECT_TRUE(
        waited(news().requestNews(testing::textList({Fixture::kSpaceId, kOtherSpace}))).hasSucceeded());
    EXPECT_EQ(ServicesFake::get().records("GET", newsPath(both)).size(), 1u);

    ASSERT_TRUE(waited(m_facade->logout()).hasSucceeded());
    EXPECT_EQ(news().requestNews(space).getError().code, 258);
    ASSERT_TRUE(logIn(sessionAnswer(kTicket), configurationAnswer(allSwitches({"News"}))));
    const AsyncResult<List<NewsInfo>> off = waited(news().requestNews(space));
    EXPECT_EQ(off.getError().code, 2) << "the refresh after the logout asks the server";
    EXPECT_EQ(text(off.getError().message),
              "News feature/service shut down by feature switch. Skipping the request.");
    ASSERT_TRUE(logIn(sessionAnswer(kTicket)));
    EXPECT_TRUE(waited(news().requestNews(space)).hasSucceeded());
    EXPECT_EQ(ServicesFake::get().records("GET", newsPath(Fixture::kSpaceId)).size(), 2u);
}

} // namespace
} // namespace avuservices::newsClientTest
