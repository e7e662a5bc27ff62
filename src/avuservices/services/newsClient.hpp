#pragma once

// The facade's news client: it keeps the last news answer, which a request for the same single
// space reuses until the client is told to refresh (the facade's logout does).

#include "avuservices/services/cachedAnswer.hpp"
#include "avuservices/services/serviceClient.hpp"

namespace avuservices
{

struct NewsInfo
{
    String id;
    String spaceId;
    String title;
    String body;
};

class NewsClient final : public ServiceClient
{
public:
    explicit NewsClient(Facade& facade) : ServiceClient(&facade) {}

    // The spaces a news request asks for: the given ones, or else the configured "spaceId" when
    // it is a valid GUID text (an empty text otherwise).
    List<String> getRequestSpaceIds(const List<String>& spaceIds);

    // The last news answer; the facade's logout invalidates it.
    CachedAnswer<NewsInfo>& getNewsCache() noexcept { return m_news; }

private:
    CachedAnswer<NewsInfo> m_news;
};

} // namespace avuservices
