#pragma once

// The facade's news client: it keeps the last news answer, which a request for the same single
// space reuses until the client is told to refresh (the facade's logout does).

#include "avuservices/log/stringStream.hpp"
#include "avuservices/services/cachedAnswer.hpp"
#include "avuservices/services/serviceClient.hpp"
#include "avuservices/tasks/asyncResult.hpp"
#include "avuservices/types/dateTime.hpp"
#include "avuservices/types/guid.hpp"

namespace avuservices
{

class JobManager;
class JsonReader;

// What a news item offers the player to do (a link of the news service).
struct NewsAction
{
    String type;
    String parameter;
    String name;
    String description;

    void reset();
    // Needs "type" and "param" as strings; "actionName" and "actionDescription" are optional.
    // False, logged, and reset otherwise.
    bool parseJson(const JsonReader& object);
};

struct NewsInfo
{
    // GUID texts, empty when the service's value is not one.
    String profileId;
    String spaceId;
    String newsId;
    String type;
    String placement;
    int32_t priority = 0;
    int32_t displayTime = 0;
    DateTime publicationDate;
    String locale;
    String title;
    String body;
    String mediaUrl;
    String mediaType;
    List<NewsAction> links;
    // The item's own document as compact JSON text, "" when it has none.
    String obj;

    // Needs every member but "mediaURL", "mediaType", "links" and "obj" with its type (numbers
    // keep their integer part); "profileId" only needs to be there. A link that does not read is
    // dropped; false, logged, and reset when a required member lacks.
    bool parseJson(const JsonReader& object);
};

StringStream& operator<<(StringStream& stream, const NewsInfo& news);
StringStream& operator<<(StringStream& stream, const NewsAction& link);

class NewsClient final : public ServiceClient
{
public:
    explicit NewsClient(ServiceHub& facade);
    ~NewsClient() override;

    // The news of those spaces (none: the configured "spaceId"); one request at a time, 258 at
    // once without a session.
    AsyncResult<List<NewsInfo>> requestNews(const List<String>& spaceIds);
    // The news of that space, or of the configured one when it is no valid GUID.
    AsyncResult<List<NewsInfo>> requestNews(const Guid& spaceId);

    // The spaces a news request asks for: the given ones, or else the configured "spaceId" when
    // it is a valid GUID text (an empty text otherwise).
    List<String> getRequestSpaceIds(const List<String>& spaceIds);

    // The one-space form of a news request asks for the space when it is a valid GUID, else for
    // no particular space.
    static List<String> makeSpaceIdList(const Guid& spaceId);

    // The last news answer; the facade's logout invalidates it.
    CachedAnswer<NewsInfo>& getNewsCache() noexcept { return m_news; }

private:
    JobManager* m_jobManager;
    CachedAnswer<NewsInfo> m_news;
};

} // namespace avuservices
