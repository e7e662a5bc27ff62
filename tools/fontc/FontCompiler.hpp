#pragma once

// Writes bitmap font files (".fntb"): the metrics, one record per glyph with its cell, offsets,
// advance and kerning pairs, the default glyph, and one page per texture, whose font material
// is written when the page names a vertex-shader slot. Also compiles the text form of a font.

#include "engine/base/core/Types.hpp"
#include "engine/gfx/canvas/FontRecords.hpp"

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

// The file's bytes.
std::vector<u8> fWriteFontFile(const tFontSource& source);

// The source form, as fontc --help prints it.
extern const char* const cFontSourceHelp;

// Reads the text form; false with "LINE: message" on a fault.
bool fParseFontSource(std::string_view text, tFontSource& font, std::string& error);
// Reads and writes; false with a message.
bool fCompileFontSource(std::string_view text, std::vector<u8>& image, std::string& error);
} // namespace Ekr::Tools
