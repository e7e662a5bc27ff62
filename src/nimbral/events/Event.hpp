#pragma once

// Events, the root of everything posted between handlers, with their results, synchronous calls and
// the reference ids that name handlers and their threads. An event built on the stack stays its
// caller's; a queued one is cloned first and the dispatcher that delivers it deletes it.

#include "nimbral/base/EResult.hpp"
#include "nimbral/types/DynamicType.hpp"

namespace nimbral
{
class LogContext;

// Handler reference ids: bit 31 valid, bit 30 double reference, bits 28-29 the owning thread,
// bits 21-27 a tag, bits 16-20 the slot's generation, bits 0-15 the slot. -1 is no handler.
namespace HandlerRefId
{
constexpr S32 NONE = -1;
constexpr U32 VALID_BIT = 0x80000000u;
constexpr U32 DOUBLE_REF_BIT = 0x40000000u;

constexpr S32 Compose(bool valid, bool doubleRef, U32 thread, U32 tag, U32 generation, U32 slot) noexcept
{
    return S32((valid ? VALID_BIT : 0u) | (doubleRef ? DOUBLE_REF_BIT : 0u) | ((thread & 3u) << 28) |
               ((tag & 0x7Fu) << 21) | ((generation & 31u) << 16) | (slot & 0xFFFFu));
}
constexpr bool IsValid(S32 id) noexcept
{
    return id != NONE;
}
constexpr bool IsFree(S32 id) noexcept
{
    return (U32(id) & VALID_BIT) == 0;
}
constexpr bool IsDoubleRef(S32 id) noexcept
{
    return (U32(id) & DOUBLE_REF_BIT) != 0;
}
constexpr U32 ThreadOf(S32 id) noexcept
{
    return (U32(id) >> 28) & 3u;
}
constexpr U32 TagOf(S32 id) noexcept
{
    return (U32(id) >> 21) & 0x7Fu;
}
constexpr U32 GenerationOf(S32 id) noexcept
{
    return (U32(id) >> 16) & 31u;
}
constexpr U32 SlotOf(S32 id) noexcept
{
    return U32(id) & 0xFFFFu;
}
} // namespace HandlerRefId

// The cookie an event carries to its result: the operation tag in the low 32 bits and the
// caller's data in the high 32.
constexpr U64 MakeCookie(U32 tag, U32 userData) noexcept
{
    return U64(tag) | (U64(userData) << 32);
}

// The root of everything posted between handlers. An event built on the stack stays the caller's;
// a queued one is cloned first. Dispatcher-owned events are deleted after delivery.
class Event : public TypedObject
{
public:
    NIMBRAL_DYNAMIC_TYPE(Event, "nimbral::Event", void)

    Event() noexcept = default;
    Event(const Event&) noexcept = default;
    Event& operator=(const Event&) noexcept = default;
    ~Event() override = default;

    // A heap copy from the library allocator, owned by the dispatcher.
    virtual Event* Clone() const noexcept { return CloneAs(*this); }
    // The replicated object an event is about, for trace lines; -1 for none.
    virtual S32 GetObjectRefId() const noexcept { return -1; }

    LogContext* GetSender() const noexcept { return mSender; }
    void SetSender(LogContext* sender) noexcept { mSender = sender; }
    S32 GetReplyTo() const noexcept { return mReplyTo; }
    void SetReplyTo(S32 id) noexcept { mReplyTo = id; }
    U64 GetCookie() const noexcept { return mCookie; }
    void SetCookie(U64 cookie) noexcept { mCookie = cookie; }
    U32 GetOperationTag() const noexcept { return U32(mCookie); }
    U32 GetUserData() const noexcept { return U32(mCookie >> 32); }
    bool IsCallerOwned() const noexcept { return mCallerOwned; }
    void SetCallerOwned(bool owned) noexcept { mCallerOwned = owned; }
    // The header an event's initialiser sets: the sending core, the handler that hears the result
    // (-1: none) and the sender's value returned with it.
    void SetRouting(LogContext* context, S32 replyTo = -1, U64 cookie = 0) noexcept
    {
        mSender = context;
        mReplyTo = replyTo;
        mCookie = cookie;
    }

    // Deletes an event that came from the library allocator.
    static void Destroy(Event* event) noexcept;

protected:
    // Copies an event of type T into a dispatcher-owned heap object.
    template <class T>
    static Event* CloneAs(const T& source) noexcept;
    // The same copy without the routing: no reply-to, cookie 0, so that the copy asks for no result.
    template <class T>
    static Event* CloneWithoutRouting(const T& source) noexcept;

private:
    LogContext* mSender = nullptr;
    S32 mReplyTo = -1;
    U64 mCookie = 0;
    bool mCallerOwned = true;
};

// The answer to an event whose handler did not answer Ok_Async, posted to the event's reply-to.
class ResultEvent : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(ResultEvent, "nimbral::ResultEvent", Event)

    ResultEvent() noexcept = default;
    ResultEvent(const EResult& result, U64 cookie) noexcept : mResult(result) { SetCookie(cookie); }
    Event* Clone() const noexcept override { return CloneAs(*this); }

    const EResult& GetResult() const noexcept { return mResult; }
    void SetResult(const EResult& result) noexcept { mResult = result; }

private:
    EResult mResult;
};

// The roots of synchronous calls and of their returns. A call travels the event path here (its
// serving handler fills it in before the call returns), so both are events in code, while their
// types stand apart from nimbral::Event's: a type test for an event never takes a call for one.
class Function : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Function, "nimbral::Function", void)
};

class FunctionReturn : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(FunctionReturn, "nimbral::FunctionReturn", void)
};

// What a synchronous call carries besides its data.
struct CallRecord
{
    S32 replyTo = -1;
    U64 cookie = 0;
};
} // namespace nimbral

#include "nimbral/memory/AllocatorAccess.hpp"

namespace nimbral
{
template <class T>
Event* Event::CloneAs(const T& source) noexcept
{
    T* copy = NewObject<T>(source);
    if (copy)
        copy->SetCallerOwned(false);
    return copy;
}

template <class T>
Event* Event::CloneWithoutRouting(const T& source) noexcept
{
    Event* copy = CloneAs(source);
    if (copy)
    {
        copy->SetReplyTo(-1);
        copy->SetCookie(0);
    }
    return copy;
}
} // namespace nimbral
