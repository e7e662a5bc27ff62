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
// equals (letter case ignored) the cached answer's space. `cachedSpaceId` is null when nothing is
// cached.
inline bool answersFromCache(bool refresh, const String* cachedSpaceId, const List<String>& spaceIds)
{
    if (refresh || !cachedSpaceId || spaceIds.size() != 1)
        return false;
    return spaceIds.front().compare(*cachedSpaceId) == 0;
}

// The answer is filed under the one space it was asked for, also when it is empty.
template <class T>
class CachedAnswer
{
public:
    // The next request asks the server.
    void invalidate() noexcept { m_refresh.store(true); }
    // What a request hands its job: the refresh flag, cleared here.
    bool takeRefreshFlag() noexcept { return m_refresh.exchange(false); }

    void store(const String& spaceId, const List<T>& entries)
    {
        std::lock_guard guard(m_lock);
        m_spaceId = spaceId;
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
        return answersFromCache(refresh, m_filled ? &m_spaceId : nullptr, spaceIds);
    }
    List<T> get() const
    {
        std::lock_guard guard(m_lock);
        return m_entries;
    }

private:
    mutable std::mutex m_lock;
    bool m_filled = false;
    String m_spaceId;
    List<T> m_entries;
    std::atomic<bool> m_refresh{false};
};

} // namespace avuservices
