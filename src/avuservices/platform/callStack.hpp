#pragma once

// What the system's loader knows of the calling thread's stack: its return addresses, and for an
// address the module and the symbol that hold it. The stack tracer of failed checks formats them.
// Any thread may call; the texts returned belong to the loader and stay valid while their module
// is loaded.

namespace avuservices
{

// The deepest stack captureCallStack reads.
constexpr int kMaxCallStackFrames = 64;

// Up to `capacity` (at most kMaxCallStackFrames) return addresses, the caller's own frame first;
// the count found.
int captureCallStack(void** frames, int capacity) noexcept;
// The path of the loaded module that holds the address; null when none does or it has no path.
const char* moduleOfAddress(const void* address) noexcept;
// The linker's (mangled) name of the nearest symbol at or below the address; null when unknown.
const char* symbolOfAddress(const void* address) noexcept;

} // namespace avuservices
