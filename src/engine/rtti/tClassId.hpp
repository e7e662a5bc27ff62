#pragma once

// Class ids. A serialisable class has a fixed 32-bit id that files store; every other
// described type gets a run-time id, unique within one run and never written to a file.
// Run-time ids come from a counter in a range of their own that no fixed id uses, so the two
// kinds never collide. Ids are compared only for equality.

#include "engine/base/core/Types.hpp"

namespace Ekr::Rtti
{
using tClassId = u32;

// Run-time ids are 1 .. cRunTimeClassIdEnd - 1.
inline constexpr tClassId cRunTimeClassIdEnd = 0x00010000;

constexpr bool fIsRunTimeClassId(tClassId id) noexcept
{
    return id != 0 && id < cRunTimeClassIdEnd;
}

// The next run-time id. Running out of the range is a fatal error.
tClassId fNewRunTimeClassId() noexcept;
} // namespace Ekr::Rtti
