#pragma once

// A bitmap font over its loaded file: which glyph draws a character, and how wide a run of
// characters is. The file is used where it lies; only the glyph map is built beside it.

#include "engine/base/containers/tHashTable.hpp"
#include "engine/gfx/canvas/FontRecords.hpp"

#include <string_view>

namespace Ekr::Gui
{
class tFont
{
public:
    // Builds the glyph map of a relocated font file, which must outlive the font. A later glyph
    // with the id of an earlier one replaces it.
    explicit tFont(const lip::tFont& file);

    // The character's glyph, else the at sign's, else the file's default glyph.
    const lip::tFontGlyph& fGlyph(char16_t character) const noexcept;
    // Advances of the run's glyphs plus the kerning between each character and the next.
    f32 fTextWidth(const char16_t* text, u32 count) const noexcept;
    // The kerning after `first` when `second` follows: the first pair naming it, else 0.
    static s32 fKerning(const lip::tFontGlyph& first, char16_t second) noexcept;

    const lip::tFontDesc& fDesc() const noexcept { return mFile.mDesc; }
    const lip::tFont& fFile() const noexcept { return mFile; }
    // The first texture page, or null for a font without pages.
    const lip::tFontPage* fFirstPage() const noexcept;

private:
    const lip::tFont& mFile;
    tHashTable<u16, const lip::tFontGlyph*> mGlyphs;
};
} // namespace Ekr::Gui
