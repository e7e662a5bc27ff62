#pragma once

// Handlers, the receivers of events, and their delegating, sender-aware and result-holding forms. A
// handler runs on the thread of the dispatcher it is registered with; its owner keeps it alive
// until it is removed.

#include "nimbral/events/Event.hpp"

namespace nimbral
{
// The receiver of events. The dispatcher writes the reference id at registration and clears it to -1
// at removal; the handler runs on the thread of the dispatcher it is registered with.
class Handler
{
public:
    // The source file and line name the registration site in diagnostics; neither is kept.
    Handler(const char* = nullptr, S32 = 0) noexcept {}
    virtual ~Handler() = default;
    Handler(const Handler&) = delete;
    Handler& operator=(const Handler&) = delete;

    virtual EResult OnSyncEvent(const CallRecord&, void*) noexcept { return EResult::NotImplemented; }
    virtual EResult OnEvent(Event& event) noexcept = 0;

    // The with-sender forms, called instead when the handler asks for the sending core half.
    virtual EResult OnSyncEventWithSender(LogContext*, const CallRecord&, void*) noexcept
    {
        return EResult::NotImplemented;
    }
    virtual EResult OnEventWithSender(LogContext*, Event&) noexcept { return EResult::NotImplemented; }

    S32 GetRefId() const noexcept { return mRefId; }
    void SetRefId(S32 id) noexcept { mRefId = id; }
    bool WantsSender() const noexcept { return mWithSender; }

protected:
    bool mWithSender = false;

private:
    S32 mRefId = -1;
};

// A handler member of a larger object that hands each event to its owner's HandleEvent.
template <class Owner>
class DelegatingHandler : public Handler
{
public:
    explicit DelegatingHandler(Owner& owner) noexcept : mOwner(owner) {}
    EResult OnEvent(Event& event) noexcept override { return mOwner.HandleEvent(event); }

private:
    Owner& mOwner;
};

// A handler that is told which core half sent each event.
class SenderAwareHandler : public Handler
{
public:
    SenderAwareHandler(const char* file = nullptr, S32 line = 0) noexcept : Handler(file, line)
    {
        mWithSender = true;
    }
    EResult OnEvent(Event&) noexcept override { return EResult::NotImplemented; }
    EResult OnEventWithSender(LogContext* sender, Event& event) noexcept override = 0;
};

// Holds the last result event it received; an optional callback runs on each one.
class ResultHandler : public Handler
{
public:
    // The user data is pointer-sized so that callers can hand over an object.
    using Callback = EResult (*)(ResultHandler& handler, void* userData);

    ResultHandler(const char* file = nullptr, S32 line = 0) noexcept : Handler(file, line) {}
    ~ResultHandler() override { ReleaseResult(); }

    // Failed for anything but a result event; otherwise keeps a copy and answers the callback.
    EResult OnEvent(Event& event) noexcept override;
    // Only the first non-null callback is taken.
    void SetCallback(Callback callback, void* userData) noexcept;
    // The held result, or ResultEventNotAvailable.
    EResult GetResult() const noexcept;
    bool HasResult() const noexcept { return mHeld != nullptr; }
    void ReleaseResult() noexcept;
    // Replaces the held result with a copy of this one.
    void HoldResult(const ResultEvent& result) noexcept;
    U32 GetOperationTag() const noexcept { return mHeld ? mHeld->GetOperationTag() : 0; }
    U32 GetUserData() const noexcept { return mHeld ? mHeld->GetUserData() : 0; }
    const ResultEvent* GetResultEvent() const noexcept { return mHeld; }

private:
    ResultEvent* mHeld = nullptr;
    Callback mCallback = nullptr;
    void* mUserData = nullptr;
};
} // namespace nimbral
