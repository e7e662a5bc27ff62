#pragma once

// A moment's pause of the processor inside a spin: it tells the core that the thread only
// waits, which spares the sibling thread and the memory bus while the spin lasts.

namespace Ekr
{
inline void fPauseProcessor() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}
} // namespace Ekr
