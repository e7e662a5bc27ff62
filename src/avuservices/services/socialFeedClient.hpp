#pragma once

// The facade's social-feed client, with the cache of the player's friends that its requests fill
// once and reuse.

#include "avuservices/locks/criticalSection.hpp"
#include "avuservices/memory/containers.hpp"
#include "avuservices/memory/smartPointer.hpp"
#include "avuservices/serviceData/configInfo.hpp"
#include "avuservices/serviceData/friendInfo.hpp"
#include "avuservices/services/serviceClient.hpp"
#include "avuservices/services/wall.hpp"
#include "avuservices/tasks/asyncResult.hpp"

#include <atomic>

namespace avuservices
{

class FriendCache final : public RootObject
{
public:
    FriendCache() : m_lock(String("avuservices::FriendCache::FriendCache"), 0x40000000u) {}

    // Stores the list without the neighbours equal to the friend kept before them (A, A, B, A
    // keeps A, B, A) and marks the cache filled, in one locked section: a reader that finds the
    // cache filled also finds the list.
    void setFriends(const FriendList& friends);
    bool isFilled() const noexcept { return m_filled.load(std::memory_order_acquire); }
    // The next feed request fetches the friends again.
    void invalidate() noexcept { m_filled.store(false); }
    FriendList getFriends();

private:
    CriticalSection m_lock;
    FriendList m_friends;
    std::atomic<bool> m_filled{false};
};

// The feed's look-up of an item by its id: the mapped pointer, or null when the id is absent.
template <class T>
T* findById(const Map<uint32_t, T*>& items, uint32_t id)
{
    const auto found = items.find(id);
    return found == items.end() ? nullptr : found->second;
}

class JobManager;

// The posts of a wall or feed request: only these subtypes and spaces when not empty.
struct WallFilter
{
    List<String> subtypes;
    List<String> spaceIds;
};

// The player's walls and feed. At most three requests of the client run at a time; the texts of
// posts and names reach the caller as the server sent them.
class SocialFeedClient final : public ServiceClient
{
public:
    explicit SocialFeedClient(ServiceHub& facade);
    ~SocialFeedClient() override;

    // The walls of the player's friends (fetched once, then cached) and of the player.
    AsyncResult<List<WallPost>> requestFeed(const WallFilter& filter, const ResultRange& range);
    // The player's own wall.
    AsyncResult<List<WallPost>> requestWall(const WallFilter& filter, const ResultRange& range);
    // The walls of those profiles (GUID texts).
    AsyncResult<List<WallPost>> requestWalls(const List<String>& profileIds, const WallFilter& filter,
                                             const ResultRange& range);
    // The post as the server stored it; a post without "to" goes to the player's own wall.
    AsyncResult<WallPost> sendPost(const WallPost& post);
    AsyncResult<WallPost> sendPostComment(const String& postId, const WallComment& comment);
    AsyncResult<WallPost> sendPostLike(const String& postId);
    AsyncResult<int32_t> deletePost(const String& postId);

    JobManager* getJobManager() const noexcept { return m_jobManager; }
    FriendCache& getFriendCache() noexcept { return *m_friendCache; }
    void invalidateFriendCache() noexcept { m_friendCache->invalidate(); }

private:
    template <class T, class Make>
    AsyncResult<T> launch(const char* description, Make make);

    JobManager* m_jobManager;
    FriendCache* m_friendCache;
};

} // namespace avuservices
