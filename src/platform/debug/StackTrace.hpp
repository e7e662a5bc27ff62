#pragma once

// Call stacks of the calling thread, what is known of a code address, and the program images
// whose symbols a resolver may load.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Platform
{
// Captures at most `capacity` return addresses of the calling thread, innermost first (the
// first being inside this capture); returns how many were written.
std::size_t fCaptureStackBackTrace(std::uintptr_t* frames, std::size_t capacity) noexcept;

struct tAddressSymbol
{
    // The function's name, demangled where possible; cut to the buffer.
    char mName[2000];
    // The address at which the image holding the code address is loaded; 0 when no loaded image
    // holds it.
    std::uintptr_t mModuleBase;
};

// Describes a code address from the dynamic symbol tables; false when no symbol covers it. The
// module base is filled either way: functions local to the program are in no symbol table, yet
// their image is known.
bool fSymbolFromAddress(std::uintptr_t address, tAddressSymbol& symbol) noexcept;

// Whether the engine path names a program image (an ELF file) that can be opened for reading.
bool fCanOpenModuleImage(std::string_view enginePath) noexcept;
} // namespace Platform
