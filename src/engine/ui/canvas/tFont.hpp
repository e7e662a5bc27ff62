#pragma once

// A bitmap font over its loaded file: which glyph draws a character, and how wide a run of
// characters is. The file is used where it lies; only the glyph map and the native materials of
// its pages are built beside it. A font file loaded through the resource depot gets its font at
// the end of the load and loses it when it unloads.

#include "engine/base/containers/tHashTable.hpp"
#include "engine/ui/canvas/FontRecords.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/scene/render/tMaterial.hpp"

#include <string_view>
#include <vector>

namespace Ekr
{
class tResourceDepot;
struct tLoadInPlaceFileOps;
} // namespace Ekr

namespace Ekr::Gui
{
// The development font, which the application loads at start-up and keeps.
inline constexpr const char* cDevFontPath = "gui\\font\\_devfont.fntb";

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

    // Makes the native material of every page; the textures they name are looked up in the
    // depot (none without one).
    void fMakePageMaterials(tResourceDepot* depot);
    // The page's native material; null before they are made, for a page the file lacks, or for a
    // page whose stored material is of no known kind.
    Gfx::tMaterial* fPageMaterial(u32 page) const noexcept;

private:
    const lip::tFont& mFile;
    tHashTable<u16, const lip::tFontGlyph*> mGlyphs;
    std::vector<tRefCounterPtr<Gfx::tMaterial>> mPageMaterials;
};

// The font of a font resource that finished loading; null for no resource, one not loaded (yet),
// or one that is no font.
const tFont* fLoadedFont(const tResource* resource) noexcept;

// The hooks that give font files loaded through the depot their font.
const tLoadInPlaceFileOps& fFontFileOps() noexcept;
} // namespace Ekr::Gui
