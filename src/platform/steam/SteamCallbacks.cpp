#include "platform/steam/SteamCallbacks.hpp"

#include <cstring>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace Platform::Steam
{
namespace
{
struct tPostedCallback
{
    std::int32_t mCallbackId = 0;
    std::vector<unsigned char> mPayload;
};

struct tCallbackStore
{
    std::mutex mLock;
    // By serial, so in the order of registration.
    std::map<std::uint64_t, tCallbackBase*> mRegistrations;
    std::uint64_t mNextSerial = 1;
    std::vector<tPostedCallback> mPosted;
    // Registrations (the id) and unregistrations (the id negated), for tests.
    std::vector<std::int32_t> mLog;
};

tCallbackStore& fCallbackStore()
{
    // Receivers may unregister at exit: never destroyed.
    static tCallbackStore* const store = new tCallbackStore;
    return *store;
}
} // namespace

tCallbackBase::~tCallbackBase()
{
    fUnregisterCallback(*this);
}

void fRegisterCallback(tCallbackBase& receiver, std::int32_t callbackId) noexcept
{
    tCallbackStore& store = fCallbackStore();
    std::lock_guard lock(store.mLock);
    if (receiver.mSerial != 0)
    {
        store.mRegistrations.erase(receiver.mSerial);
        store.mLog.push_back(-receiver.mCallbackId);
    }
    receiver.mSerial = store.mNextSerial++;
    receiver.mCallbackId = callbackId;
    store.mRegistrations[receiver.mSerial] = &receiver;
    receiver.mRegistered.store(true, std::memory_order_release);
    store.mLog.push_back(callbackId);
}

void fUnregisterCallback(tCallbackBase& receiver) noexcept
{
    tCallbackStore& store = fCallbackStore();
    std::lock_guard lock(store.mLock);
    if (receiver.mSerial != 0)
    {
        store.mRegistrations.erase(receiver.mSerial);
        receiver.mSerial = 0;
        store.mLog.push_back(-receiver.mCallbackId);
    }
    receiver.mRegistered.store(false, std::memory_order_release);
}

void fRunPostedCallbacks()
{
    tCallbackStore& store = fCallbackStore();
    std::vector<tPostedCallback> posted;
    {
        std::lock_guard lock(store.mLock);
        posted.swap(store.mPosted);
    }
    for (const tPostedCallback& notice : posted)
    {
        // The receivers registered when the delivery of this notice begins.
        std::vector<std::pair<std::uint64_t, tCallbackBase*>> receivers;
        {
            std::lock_guard lock(store.mLock);
            for (const auto& [serial, receiver] : store.mRegistrations)
            {
                if (receiver->fCallbackId() == notice.mCallbackId &&
                    receiver->fPayloadSize() == notice.mPayload.size())
                {
                    receivers.emplace_back(serial, receiver);
                }
            }
        }
        for (const auto& [serial, receiver] : receivers)
        {
            {
                // A handler may have unregistered or destroyed a later receiver.
                std::lock_guard lock(store.mLock);
                const auto found = store.mRegistrations.find(serial);
                if (found == store.mRegistrations.end() || found->second != receiver)
                {
                    continue;
                }
            }
            receiver->fRun(notice.mPayload.data());
        }
    }
}

namespace Test
{
void fPostCallback(std::int32_t callbackId, const void* payload, std::size_t size)
{
    tPostedCallback notice;
    notice.mCallbackId = callbackId;
    notice.mPayload.resize(size);
    if (size != 0)
    {
        std::memcpy(notice.mPayload.data(), payload, size);
    }
    tCallbackStore& store = fCallbackStore();
    std::lock_guard lock(store.mLock);
    store.mPosted.push_back(std::move(notice));
}

std::vector<std::int32_t> fTakeRegistrationLog()
{
    tCallbackStore& store = fCallbackStore();
    std::lock_guard lock(store.mLock);
    std::vector<std::int32_t> log;
    log.swap(store.mLog);
    return log;
}

std::size_t fPostedCallbackCount()
{
    tCallbackStore& store = fCallbackStore();
    std::lock_guard lock(store.mLock);
    return store.mPosted.size();
}

void fResetCallbacks()
{
    tCallbackStore& store = fCallbackStore();
    std::lock_guard lock(store.mLock);
    for (const auto& [serial, receiver] : store.mRegistrations)
    {
        receiver->mSerial = 0;
        receiver->mRegistered.store(false, std::memory_order_release);
    }
    store.mRegistrations.clear();
    store.mPosted.clear();
}
} // namespace Test
} // namespace Platform::Steam
