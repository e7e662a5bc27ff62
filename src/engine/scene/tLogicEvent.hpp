#pragma once

// The message one piece of game code sends a logic: an event id whose meaning sender and
// receiver agree on. Contexts that carry a typed value join it with the logic events.

#include "engine/base/core/Types.hpp"

namespace Ekr
{
struct tLogicEvent
{
    u32 mId = 0;
};
} // namespace Ekr
