#pragma once

// The last answer of a per-space request (news, populations), kept by its client. A request for
// the same single space is answered from it until the client is told to refresh.

#include "avuservices/memory/containers.hpp"
#include "avuservices/log/string.hpp"

#include <atomic>
#include <mutex>

namespace avuservices
{

// Never while a refresh is asked for; otherwise only for a request naming exactly one space that
// equals (letter case ignored) the space of the first cached entry. `firstCachedSpaceId` is null
// when nothing is cached.
inline bool answersFromCache(bool refresh, const String* firstCachedSpaceId, const List<String>& spaceIds)
{
    if (refresh || !firstCachedSpaceId || spaceIds.size() != 1)
        return false;
    return spaceIds.front().compare(*firstCachedSpaceId) == 0;
}

// `T` has a `spaceId` text.
template <class T>
class CachedAnswer
{
public:
    // The next request asks the server.
    void invalidate() noexcept { m_refresh.store(true); }
    // What a request hands its job: the refresh flag, cleared here.
    bool takeRefreshFlag() noexcept { return m_refresh.exchange(false); }

    void store(const List<T>& entries)
    {
        std::lock_guard guard(m_lock);
        m_entries = entries;
        m_filled = true;
    }
    // Whether the job answers from the cache; a refresh empties the cache first.
    bool canAnswer(bool refresh, const List<String>& spaceIds)
    {
        std::lock_guard guard(m_lock);
        if (refresh)
        {
            m_entries.clear();
            m_filled = false;
        }
        const String* first = m_filled && !m_entries.empty() ? &m_entries.front().spaceId : nullptr;
        return answersFromCache(refresh, first, spaceIds);
    }
    List<T> get() const
    {
        std::lock_guard guard(m_lock);
        return m_entries;
    }

private:
    mutable std::mutex m_lock;
    bool m_filled = false;
    List<T> m_entries;
    std::atomic<bool> m_refresh{false};
};

} // namespace avuservices
