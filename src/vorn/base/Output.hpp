#pragma once

// The library's message output: every diagnostic goes through PrintMessage under a category word,
// and reaches every registered output (standard error when none is registered). Callers test the
// process-wide output mask before they build a message. Any thread may print: the mask is atomic,
// and the table of outputs (up to 8, not owned; each stays valid until removed) is read and changed
// under a re-entrant spin lock that is held while the outputs run, so an output may print in turn
// but must not wait for another thread that prints.

#include "vorn/base/Types.hpp"

#include <cstdarg>

namespace Vorn
{
// Bits of the output mask.
constexpr U32 OUTPUT_WARNING = 0x04;
constexpr U32 OUTPUT_ERROR = 0x08;
constexpr U32 OUTPUT_CRITICAL = 0x10;
constexpr U32 OUTPUT_MASK_DEFAULT = 0xFF00001D;

// Category words passed with a message.
constexpr U32 CATEGORY_WARNING = 0x2000004;
constexpr U32 CATEGORY_ERROR = 0x2000008;
constexpr U32 CATEGORY_CRITICAL = 0x2000010;

U32 GetOutputMask() noexcept;
void SetOutputMask(U32 mask) noexcept;
// True when any of the given mask bits is enabled.
bool IsOutputEnabled(U32 bits) noexcept;

using MessageOutput = void (*)(void* context, U32 category, const char* text);

// Registers an output (at most 8); false when the table is full or the output is already there.
bool AddMessageOutput(MessageOutput output, void* context) noexcept;
bool RemoveMessageOutput(MessageOutput output, void* context) noexcept;

// Writes the text to every registered output under the output lock.
void OutputMessage(U32 category, const char* text) noexcept;

// Formats into a 1024-byte buffer with the library's formatter and writes the text.
void PrintMessage(U32 category, const char* format, ...) noexcept __attribute__((format(printf, 2, 3)));
void PrintMessageV(U32 category, const char* format, va_list args) noexcept;
} // namespace Vorn
