#pragma once

// Key-frame events: the logic-event id under which animation tracks deliver the events their
// key frames carry. It is -1 until the game chooses it at start-up.

#include "engine/base/core/Types.hpp"

#include <atomic>

namespace Ekr
{
class tKeyFrameEventContext
{
public:
    static s32 fSpecialKind() noexcept { return gSpecialKind.load(std::memory_order_relaxed); }
    static void fSetSpecialKind(s32 kind) noexcept { gSpecialKind.store(kind, std::memory_order_relaxed); }

private:
    // Read by the animation on the run-list workers.
    static inline std::atomic<s32> gSpecialKind{-1};
};
} // namespace Ekr
