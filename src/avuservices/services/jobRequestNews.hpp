#pragma once

// The news of one or more spaces. A single-space answer fills the news client's cache, from which
// a later request for that space is answered without a request until a refresh is asked for.

#include "avuservices/services/newsClient.hpp"
#include "avuservices/services/serviceJob.hpp"

namespace avuservices
{

class JobRequestNews final : public ServiceJob<List<NewsInfo>>
{
public:
    // `spaceIds` is never empty (the client puts the configured space in).
    JobRequestNews(const AsyncResult<List<NewsInfo>>& result, ServiceHub& facade,
                   const List<String>& spaceIds, CachedAnswer<NewsInfo>& cache, bool refresh);

private:
    void requestNews();
    void reportOutcome();

    List<String> m_spaceIds;
    CachedAnswer<NewsInfo>& m_cache;
    bool m_refresh;
    bool m_fromCache;
};

} // namespace avuservices
