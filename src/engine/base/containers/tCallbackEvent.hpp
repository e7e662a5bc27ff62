#pragma once

// The engine's multicast notification. Any number of listeners connect to an event; firing
// the event calls every connected listener's function with one context value (a pointer or an
// integer). Each connection is recorded on both sides, so destroying either side removes all
// of its connections and neither keeps a pointer to the other.
//
// A firing calls the listeners connected when it began, in connection order: connections and
// disconnections made by a callback count from the next firing on. A listener destroyed during
// a firing is not called any more, an event may be fired again from one of its own callbacks
// (the inner firing runs over its own snapshot, then the outer one goes on), and an event may
// be destroyed by one of its callbacks (its firing then ends).
//
// No locks: an event and its listeners are used by one thread at a time.

#include "engine/base/core/Types.hpp"
#include "engine/base/containers/tGrowableArray.hpp"

namespace Ekr
{
template <typename tContext>
class tCallbackEvent;

template <typename tContext>
class tCallbackListener
{
public:
    using tEvent = tCallbackEvent<tContext>;
    using tFunction = void (*)(void* object, tContext context);

    tCallbackListener() noexcept = default;
    tCallbackListener(void* object, tFunction function) noexcept : mObject(object), mFunction(function) {}
    ~tCallbackListener()
    {
        fDisconnectAll();
        tEvent::fForgetListener(this);
    }
    tCallbackListener(const tCallbackListener&) = delete;
    tCallbackListener& operator=(const tCallbackListener&) = delete;

    void fBind(void* object, tFunction function) noexcept
    {
        mObject = object;
        mFunction = function;
    }

    // Binds a member function of the object: `listener.fBind<&tDepot::fOnRemoved>(depot)`.
    template <auto tMethod, typename tClass>
    void fBind(tClass* object) noexcept
    {
        fBind(object, [](void* self, tContext context) { (static_cast<tClass*>(self)->*tMethod)(context); });
    }

    // Calls the bound function, when there is one.
    void fCall(tContext context) const
    {
        if (mFunction != nullptr)
        {
            mFunction(mObject, context);
        }
    }

    // Removes every connection of the listener, first connected first.
    void fDisconnectAll()
    {
        while (mEvents.fCount() != 0)
        {
            mEvents[0]->fDisconnect(this);
        }
    }

    // The listener's half of a disconnection, called by the event.
    void fRemoveEvent(tEvent* event) { mEvents.fFindAndErase(event); }

    void* mObject = nullptr;
    // Null: the listener stays connected but is skipped.
    tFunction mFunction = nullptr;
    // The events the listener is connected to, in connection order.
    tGrowableArray<tEvent*> mEvents;
};

template <typename tContext>
class tCallbackEvent
{
public:
    using tListener = tCallbackListener<tContext>;

    explicit tCallbackEvent(u32 fireOnce = 0) noexcept : mFireOnce(fireOnce) {}
    ~tCallbackEvent()
    {
        fDisconnectAll();
        for (tFiring* firing = sFirings; firing != nullptr; firing = firing->mOuter)
        {
            if (firing->mEvent == this)
            {
                firing->mEvent = nullptr;
            }
        }
    }
    tCallbackEvent(const tCallbackEvent&) = delete;
    tCallbackEvent& operator=(const tCallbackEvent&) = delete;

    // Null and already connected listeners are ignored.
    void fConnect(tListener* listener)
    {
        if (listener == nullptr || mListeners.fFind(listener) != nullptr)
        {
            return;
        }
        listener->mEvents.fPushBack(this);
        mListeners.fPushBack(listener);
    }

    // A listener that is not connected is ignored. The order of the others is kept.
    void fDisconnect(tListener* listener)
    {
        if (listener != nullptr && mListeners.fFindAndErase(listener) != 0)
        {
            listener->fRemoveEvent(this);
        }
    }

    void fDisconnectAll()
    {
        for (tListener* listener : mListeners)
        {
            listener->fRemoveEvent(this);
        }
        mListeners.fSetCount(0);
    }

    // With `mFireOnce` set every listener is disconnected before the first call.
    void fFire(tContext context)
    {
        // The outermost firing reuses `mFiring`'s block; a nested one takes its own snapshot,
        // so that the outer firing still reaches every one of its listeners.
        tGrowableArray<tListener*> nested;
        tGrowableArray<tListener*>& snapshot = fIsFiring() ? nested : mFiring;
        snapshot = mListeners;
        tFiring firing{this, &snapshot, sFirings};
        sFirings = &firing;
        if (mFireOnce != 0)
        {
            fDisconnectAll();
        }
        for (u32 i = 0; i < snapshot.fCount(); ++i)
        {
            tListener* listener = snapshot[i];
            if (listener != nullptr && listener->mFunction != nullptr)
            {
                listener->mFunction(listener->mObject, context);
                if (firing.mEvent == nullptr)
                {
                    break; // A callback destroyed the event.
                }
            }
        }
        sFirings = firing.mOuter;
        if (firing.mEvent != nullptr)
        {
            snapshot.fSetCount(0);
        }
    }

    bool fIsFiring() const noexcept
    {
        for (const tFiring* firing = sFirings; firing != nullptr; firing = firing->mOuter)
        {
            if (firing->mEvent == this)
            {
                return true;
            }
        }
        return false;
    }

    u32 mFireOnce;
    // The connected listeners, in connection order.
    tGrowableArray<tListener*> mListeners;
    // The outermost firing's snapshot of `mListeners`; empty outside a firing.
    tGrowableArray<tListener*> mFiring;

private:
    friend class tCallbackListener<tContext>;

    // One firing under way on this thread; the firings of all events of this context type
    // form a chain, innermost first.
    struct tFiring
    {
        tCallbackEvent* mEvent; // null once a callback destroyed the event
        tGrowableArray<tListener*>* mSnapshot;
        tFiring* mOuter;
    };

    // A destroyed listener must not be called by a firing that has it in its snapshot.
    static void fForgetListener(tListener* listener) noexcept
    {
        for (tFiring* firing = sFirings; firing != nullptr; firing = firing->mOuter)
        {
            if (firing->mEvent == nullptr)
            {
                continue;
            }
            for (tListener*& entry : *firing->mSnapshot)
            {
                if (entry == listener)
                {
                    entry = nullptr;
                }
            }
        }
    }

    static inline thread_local tFiring* sFirings = nullptr;
};
} // namespace Ekr
