#include "engine/gfx/canvas/tFont.hpp"

namespace Ekr::Gui
{
tFont::tFont(const lip::tFont& file) : mFile(file), mGlyphs(2 * file.mRawGlyphs.fCount() + 1)
{
    for (const lip::tFontGlyph& glyph : file.mRawGlyphs)
    {
        mGlyphs.fInsert(glyph.mId, &glyph);
    }
}

const lip::tFontGlyph& tFont::fGlyph(char16_t character) const noexcept
{
    if (const lip::tFontGlyph* const* found = mGlyphs.fFind(static_cast<u16>(character)))
    {
        return **found;
    }
    if (const lip::tFontGlyph* const* at = mGlyphs.fFind(u16('@')))
    {
        return **at;
    }
    return mFile.mDefaultGlyph;
}

s32 tFont::fKerning(const lip::tFontGlyph& first, char16_t second) noexcept
{
    for (const lip::tFontGlyphKerning& pair : first.mKernPairs)
    {
        if (pair.mSecond == static_cast<u16>(second))
        {
            return pair.mAmount;
        }
    }
    return 0;
}

f32 tFont::fTextWidth(const char16_t* text, u32 count) const noexcept
{
    s32 width = 0;
    for (u32 i = 0; i < count; ++i)
    {
        const lip::tFontGlyph& glyph = fGlyph(text[i]);
        width += glyph.mXAdvance;
        if (i + 1 < count)
        {
            width += fKerning(glyph, text[i + 1]);
        }
    }
    return static_cast<f32>(width);
}

const lip::tFontPage* tFont::fFirstPage() const noexcept
{
    return mFile.mPages.fCount() != 0 ? &mFile.mPages[0] : nullptr;
}
} // namespace Ekr::Gui
