#pragma once

// Where a line of text may break: the characters that may not start or end a line (the
// punctuation rules of Chinese, Japanese and Korean text among them), spaces and wide characters,
// and the test of one break position.

#include "engine/base/core/Types.hpp"

namespace Ekr::Gfx::TextLineBreaks
{
bool fMayNotStartLine(char16_t c) noexcept;
bool fMayNotEndLine(char16_t c) noexcept;
// Tab, carriage return, space and the ideographic space.
bool fIsSpace(char16_t c) noexcept;
// Hangul jamo, the CJK blocks from U+3000 to U+D7AF, compatibility ideographs and full-width forms.
bool fIsWide(char16_t c) noexcept;
// Whether a line that starts at `start` may break before `p` (start <= p < count).
bool fMayBreakBefore(const char16_t* text, u32 count, u32 start, u32 p) noexcept;
} // namespace Ekr::Gfx::TextLineBreaks
