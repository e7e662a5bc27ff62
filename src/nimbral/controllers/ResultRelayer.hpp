#pragma once

// The result handler the game hands to an asynchronous operation, registered with the core for its
// whole life. It keeps a copy of each result and calls its target and callback on the main thread;
// the target stays its owner's, and a registered target is reached only while it stays registered.

#include "nimbral/events/Handler.hpp"

namespace nimbral
{
class Core;

// The result handler the game hands to an asynchronous operation: registered with the core for its
// whole life, it keeps a copy of each result, forwards it to its target and then runs its callback.
class ResultRelayer : public ResultHandler
{
public:
    using CompletionCallback = void (*)(ResultRelayer& relayer, void* userData);

    // The file and line name the creating code in diagnostics.
    explicit ResultRelayer(Core& core, const char* file = __FILE__, S32 line = __LINE__) noexcept;
    ~ResultRelayer() override;

    // Failed for anything but a result event; otherwise the target's answer, or Ok without one.
    EResult OnEvent(Event& event) noexcept override;
    // Only the first non-null callback is taken.
    void SetCompletionCallback(CompletionCallback callback, void* userData) noexcept;
    // Drops the held result and forwards the next ones to the target (null: keep them only). A
    // target registered with the core is held by its reference id: once its owner removes it
    // (every handler goes out of the core before it is destroyed) the results are only kept, so a
    // request still outstanding when its handler went cannot reach freed memory. A target that
    // is not registered is called as it is and must outlive the relayer's results.
    void Arm(Handler* target) noexcept;

    Core& GetCore() const noexcept { return mCore; }
    // The target, or null once a registered one was removed.
    Handler* GetTarget() const noexcept;

private:
    Core& mCore;
    Handler* mTarget = nullptr;
    // The target's reference id when it was armed, or -1 for a target that was not registered.
    S32 mTargetRefId = HandlerRefId::NONE;
    CompletionCallback mCallback = nullptr;
    void* mCallbackData = nullptr;
};
} // namespace nimbral
