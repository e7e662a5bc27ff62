#pragma once

// The message one piece of game code sends a logic: an event id whose meaning sender and
// receiver agree on, and an optional context carrying one typed value. The context is either
// native (counted by the event) or the native object of a script instance, which the instance
// keeps alive.

#include "engine/base/core/Types.hpp"
#include "engine/scene/events/tEventContext.hpp"
#include "engine/script/tScriptInstanceRef.hpp"

namespace Ekr
{
struct tLogicEvent
{
    tLogicEvent() noexcept = default;
    explicit tLogicEvent(u32 id) noexcept : mId(id) {}
    // The event counts a native context.
    tLogicEvent(u32 id, tEventContext* context) noexcept : mId(id), mContext(context) {}

    // The context as kind T, null when there is none or it is of another kind.
    template <typename T>
    T* fContextAs() const noexcept
    {
        return fEventContextCast<T>(mContext.fNative());
    }

    u32 mId = 0;
    tScriptInstanceRef<tEventContext> mContext;
};
} // namespace Ekr
