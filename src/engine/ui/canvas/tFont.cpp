/*
 * Turns a loaded font file into a runtime font that finds glyphs, kerning, text widths and page
 * materials. Once the file's sub-resources are in, the finish hook creates the font in the handle
 * table, stores its handle in the file's mGlyphMap word and makes the page materials. fLoadedFont
 * follows that word back from a resource, and the unload hook destroys the font and zeroes the
 * word. The font refers to the file's own data, so the file must outlive it.
 */
#include "engine/ui/canvas/tFont.hpp"

#include "engine/gfx/drawing/StoredMaterials.hpp"
#include "engine/resource/lip/tHandleTable.hpp"

namespace Ekr::Gui
{
// The map's size is twice the glyph count plus one, which stays above zero for a file without
// glyphs.
tFont::tFont(const lip::tFont& file) : mFile(file), mGlyphs(2 * file.mRawGlyphs.fCount() + 1)
{
    for (const lip::tFontGlyph& glyph : file.mRawGlyphs)
    {
        mGlyphs.fInsert(glyph.mId, &glyph);
    }
}

// Falls back from the character to '@' and then to the file's default glyph, so the caller gets a
// glyph whatever the character.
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

// Kerning counts only between neighbours, so the last character adds its advance alone: advances
// 10 and 8 with a pair amount of -1 give 17. A line break is measured like any other character.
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

namespace Ekr::Gui
{
void tFont::fMakePageMaterials(tResourceDepot* depot)
{
    mPageMaterials.clear();
    mPageMaterials.reserve(mFile.mPages.fCount());
    for (const lip::tFontPage& page : mFile.mPages)
    {
        const lip::tFontMaterial* stored = page.mMaterial.get();
        // A page without a material still takes a slot, so page numbers and the vector's indices
        // stay equal.
        mPageMaterials.push_back(stored != nullptr ? Gfx::fMakeMaterial(stored->base, depot)
                                                   : tRefCounterPtr<Gfx::tMaterial>());
    }
}

Gfx::tMaterial* tFont::fPageMaterial(u32 page) const noexcept
{
    return page < mPageMaterials.size() ? mPageMaterials[page].fGetRawPtr() : nullptr;
}

namespace
{
tFont* fRuntimeFont(const lip::tFont& file) noexcept
{
    return file.mGlyphMap.fWord() != 0 ? tHandleTable::fInstance().fGet<tFont>(file.mGlyphMap.fWord())
                                       : nullptr;
}

void fDestroyRuntimeFont(lip::tFont& file) noexcept
{
    if (file.mGlyphMap.fWord() != 0)
    {
        tHandleTable::fInstance().fDestroy(file.mGlyphMap.fWord());
        // Zero marks a file with no runtime font, so a second call does nothing and fRuntimeFont
        // gives null.
        file.mGlyphMap.fSetWord(0);
    }
}

// Every sub-resource (the page textures) has loaded: the glyph map and the page materials.
bool fFinishFontLoad(lip::tLoadInPlaceFileBase& base, tResource* owner)
{
    auto* file = lip::cast<lip::tFont>(&base.base);
    if (file == nullptr)
    {
        return false;
    }
    // The room was zeroed when the file was relocated.
    const u32 handle = tHandleTable::fInstance().fCreate<tFont>(*file);
    tFont* font = handle != 0 ? tHandleTable::fInstance().fGet<tFont>(handle) : nullptr;
    if (font == nullptr)
    {
        return false;
    }
    file->mGlyphMap.fSetWord(handle);
    font->fMakePageMaterials(owner != nullptr ? owner->fDepot() : nullptr);
    return true;
}

void fUnloadFont(lip::tLoadInPlaceFileBase& base, tResource*)
{
    if (auto* file = lip::cast<lip::tFont>(&base.base))
    {
        fDestroyRuntimeFont(*file);
    }
}

const tLoadInPlaceFileOps cFontFileOps = []
{
    tLoadInPlaceFileOps ops;
    ops.mFinishLoad = &fFinishFontLoad;
    ops.mOnFileUnload = &fUnloadFont;
    return ops;
}();
} // namespace

const tLoadInPlaceFileOps& fFontFileOps() noexcept
{
    return cFontFileOps;
}

const tFont* fLoadedFont(const tResource* resource) noexcept
{
    if (resource == nullptr || !resource->fIsLoaded())
    {
        return nullptr;
    }
    const auto* file = resource->fFileAs<lip::tFont>(Rtti::FixedId::tFont);
    return file != nullptr ? fRuntimeFont(*file) : nullptr;
}
} // namespace Ekr::Gui
