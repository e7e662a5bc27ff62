#pragma once

// Writes bitmap font files (".fntb"): the metrics, one record per glyph with its cell, offsets,
// advance and kerning pairs, the default glyph, and one page per texture, whose font material
// is written when the page names a texture (the engine's font material file and the page's
// texture) or a vertex-shader slot. Also compiles the text form of a font, and draws its first
// page's texture from the glyphs' bitmaps.

#include "engine/base/core/Types.hpp"
#include "engine/ui/canvas/FontRecords.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace Ekr::Tools
{
struct tFontGlyphSource
{
    char16_t mId = 0;
    s16 mXAdvance = 0;
    u16 mX = 0;
    u16 mY = 0;
    u16 mWidth = 0;
    u16 mHeight = 0;
    s16 mXOffset = 0;
    s16 mYOffset = 0;
    u16 mPage = 0;
    u16 mChannel = 15;
    std::vector<lip::tFontGlyphKerning> mKerning = {};
    // The cell's rows from its top, the leftmost pixel the highest bit (at most 8 wide).
    std::vector<u8> mBits = {};
};

struct tFontPageSource
{
    // The page's texture, an engine path (kept for the data tree's build; not stored).
    std::string mTexture;
    // A font material is written for the page when this is not 0.
    u16 mMaterialVsSlot = 0;
};

struct tFontSource
{
    std::string mFace;
    lip::tFontDesc mDesc{};
    std::vector<tFontGlyphSource> mGlyphs;
    tFontGlyphSource mDefaultGlyph;
    std::vector<tFontPageSource> mPages;
};

// The render state of a page material: blended by the glyph's alpha, colour written, both faces.
inline constexpr u32 cFontPageStateFlags = 0x16;
inline constexpr u8 cFontPageBlend = 0x32;
// The material file a page with a texture is drawn with.
inline constexpr const char* cFontMaterialFile = "shaders\\engine\\font.mtlb";

// The file's bytes.
std::vector<u8> fWriteFontFile(const tFontSource& source);
// The largest page side drawn.
inline constexpr u32 cMaxFontPageSide = 4096;
// The first page's texture, ScaleW x ScaleH RGBA bytes, rows from the top: white, opaque where a
// bitmap bit of a glyph on that page is set, clear elsewhere (bits outside the page are dropped).
// Empty for a page without pixels or with a side above cMaxFontPageSide.
std::vector<u8> fDrawFontPage(const tFontSource& source);

// The source form, as fontc --help prints it.
extern const char* const cFontSourceHelp;

// Reads the text form; false with "LINE: message" on a fault.
bool fParseFontSource(std::string_view text, tFontSource& font, std::string& error);
// Reads and writes; false with a message.
bool fCompileFontSource(std::string_view text, std::vector<u8>& image, std::string& error);
} // namespace Ekr::Tools
