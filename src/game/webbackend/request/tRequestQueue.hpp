#pragma once

// A queue of web requests: a ring of counted requests under a lock of its own. A client keeps
// six of them, and its active slot, the running request with the requests stacked on it for a
// login, is one more used as a stack (its back runs). A request sits in at most one queue or
// slot at a time: pushing one that is queued anywhere is refused. A queue that may not grow
// drops its oldest request when a push finds it full.
//
// The operations on the back request (status, poll, send, release) take a counted reference
// under the lock and call the request outside it, since a poll fires listeners that may come
// back to the client's queues.

#include "engine/base/core/Types.hpp"
#include "game/webbackend/request/tRequestBase.hpp"

#include <mutex>
#include <vector>

namespace Gav::Client
{
class tRequestQueue
{
public:
    // Queues never hold more than this many requests, whatever the settings ask for.
    static constexpr Ekr::u32 cMaxCapacity = 1u << 20;

    tRequestQueue() = default;
    ~tRequestQueue() { fClear(); }
    tRequestQueue(const tRequestQueue&) = delete;
    tRequestQueue& operator=(const tRequestQueue&) = delete;

    // Room for `count` more requests: the capacity becomes twice what is then needed.
    void fReserve(Ekr::u32 count);
    // False when the request is queued somewhere (or null). With `grow` clear a full queue
    // drops its oldest request first.
    bool fPush(bool grow, tRequestBase* request);
    tRequestPtr fPopFront();
    tRequestPtr fPopBack();
    // Pops every request from the front, releasing each.
    void fClear();
    Ekr::u32 fCount() const;
    Ekr::u32 fCapacity() const;
    tRequestPtr fBack() const;

    // On the back request; 0 (or false) when the queue is empty.
    Ekr::s32 fBackHttpStatus() const;
    ePoll fBackPoll() const;
    bool fBackTrySend(tClientContext& context) const;
    void fBackReleaseTransfer() const;

private:
    void fSetCapacityLocked(Ekr::u32 capacity);
    tRequestPtr fTakeLocked(Ekr::u32 index);

    mutable std::mutex mLock;
    std::vector<tRequestPtr> mItems;
    Ekr::u32 mTail = 0;
    Ekr::u32 mHead = 0;
    Ekr::u32 mCount = 0;
};

// The client's running request and those stacked on it for a login.
class tActiveSlot : public tRequestQueue
{
public:
    // Bits of `mFlags`.
    static constexpr Ekr::u32 cFlagStarted = 1;
    static constexpr Ekr::u32 cFlagNewTicket = 2;
    static constexpr Ekr::u32 cFlagSessionStacked = 4;
    // `mQueueIndex` before any request ran.
    static constexpr Ekr::u32 cNoQueue = 6;

    Ekr::u32 mFlags = 0;
    Ekr::u32 mQueueIndex = cNoQueue;
};
} // namespace Gav::Client
