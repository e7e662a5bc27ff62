#pragma once

// The facade's news client: it keeps the last news answer, which a request for the same single
// space reuses until the client is told to refresh (the facade's logout does).

#include "avuservices/services/cachedAnswer.hpp"
#include "avuservices/services/serviceClient.hpp"
#include "avuservices/types/guid.hpp"

namespace avuservices
{

struct NewsInfo
{
    String id;
    String spaceId;
    String title;
    String body;
};

// What a news item offers the player to do.
struct NewsAction
{
    String type;
    String parameter;
    String name;
    String description;

    void reset();
};

class NewsClient final : public ServiceClient
{
public:
    explicit NewsClient(ServiceHub& facade) : ServiceClient(&facade) {}

    // The spaces a news request asks for: the given ones, or else the configured "spaceId" when
    // it is a valid GUID text (an empty text otherwise).
    List<String> getRequestSpaceIds(const List<String>& spaceIds);

    // The one-space form of a news request asks for the space when it is a valid GUID, else for
    // no particular space.
    static List<String> makeSpaceIdList(const Guid& spaceId);

    // The last news answer; the facade's logout invalidates it.
    CachedAnswer<NewsInfo>& getNewsCache() noexcept { return m_news; }

private:
    CachedAnswer<NewsInfo> m_news;
};

} // namespace avuservices
