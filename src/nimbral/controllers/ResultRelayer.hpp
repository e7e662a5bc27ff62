#pragma once

// The result handler the game hands to an asynchronous operation, registered with the core for its
// whole life. It keeps a copy of each result and calls its target and callback on the main thread;
// the target stays its owner's.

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
    // Drops the held result and forwards the next ones to the target (null: keep them only).
    void Arm(Handler* target) noexcept;

    Core& GetCore() const noexcept { return mCore; }
    Handler* GetTarget() const noexcept { return mTarget; }

private:
    Core& mCore;
    Handler* mTarget = nullptr;
    CompletionCallback mCallback = nullptr;
    void* mCallbackData = nullptr;
};
} // namespace nimbral
