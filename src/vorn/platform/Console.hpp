#pragma once

// The process's standard error stream, where Vorn's messages go while no output is registered. Any
// thread may write; the writes of two threads may interleave.

namespace Vorn::Platform
{
// Writes the whole text (a null text writes nothing), retrying short writes; stops silently when
// the stream takes nothing.
void WriteStandardError(const char* text) noexcept;
} // namespace Vorn::Platform
