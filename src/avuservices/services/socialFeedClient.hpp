#pragma once

// The facade's social-feed client, with the cache of the player's friends that its requests fill
// once and reuse.

#include "avuservices/locks/criticalSection.hpp"
#include "avuservices/memory/containers.hpp"
#include "avuservices/memory/smartPointer.hpp"
#include "avuservices/services/serviceClient.hpp"
#include "avuservices/tasks/jobManager.hpp"

#include <atomic>

namespace avuservices
{

struct FriendInfo final : public RefCountedObject
{
    String profileId;
    // The friend's name on its platform, as shown to the player.
    String nameOnPlatform;
};

using FriendList = List<SmartPointer<FriendInfo>>;

class FriendCache final : public RootObject
{
public:
    FriendCache() : m_lock(String("avuservices::FriendCache::FriendCache"), 0x40000000u) {}

    // Marks the cache filled, then replaces its list with the given one.
    void store(const FriendList& friends);
    bool isFilled() const noexcept { return m_filled.load(); }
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

class SocialFeedClient final : public ServiceClient
{
public:
    explicit SocialFeedClient(ServiceHub& facade);
    ~SocialFeedClient() override;

    JobManager* getJobManager() const noexcept { return m_jobManager; }
    FriendCache& getFriendCache() noexcept { return *m_friendCache; }
    void invalidateFriendCache() noexcept { m_friendCache->invalidate(); }

private:
    JobManager* m_jobManager;
    FriendCache* m_friendCache;
};

} // namespace avuservices
