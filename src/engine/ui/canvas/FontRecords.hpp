#pragma once

// The stored form of a bitmap font (".fntb"): its metrics, one record per glyph with its cell on
// a texture page and its kerning against following characters, the glyph drawn when a character
// has none, and one font material per texture page. The room the file keeps for the glyph map is
// zeroed at load; a font loaded through the depot keeps there the handle of its run-time font.

#include "engine/gfx/materials/MaterialRecords.hpp"
#include "engine/resource/lip/tLoadInPlaceFileBase.hpp"

namespace Ekr::Gui
{
class tFont;
} // namespace Ekr::Gui

namespace Ekr::lip
{
// The version font files are written with.
inline constexpr u32 cFontFileVersion = 0;

struct tFontDesc
{
    u16 mLineHeight;
    u16 mBase;
    u16 mScaleW;
    u16 mScaleH;
    u16 mPages;
    u8 mPacked;
    u8 mBold;
    u8 mItalic;
    u8 mOutline;
    u8 mAlphaChnl;
    u8 mRedChnl;
    u8 mGreenChnl;
    u8 mBlueChnl;
    u8 pad1;
    u8 pad2;
};

struct tFontGlyphKerning
{
    u16 mSecond;
    s16 mAmount;
};

struct tFontGlyph
{
    u16 mId;
    u16 mX;
    u16 mY;
    u16 mWidth;
    u16 mHeight;
    s16 mXOffset;
    s16 mYOffset;
    s16 mXAdvance;
    u16 mPage;
    u16 mChannel;
    Array<tFontGlyphKerning> mKernPairs;
};

struct tFontPage
{
    Ptr<tFontMaterial> mMaterial;
};

struct tFont
{
    tLoadInPlaceFileBase base;
    tFontDesc mDesc;
    Str mFaceName;
    Array<tFontGlyph> mRawGlyphs;
    RuntimeObject<Gui::tFont, 48> mGlyphMap;
    tFontGlyph mDefaultGlyph;
    Array<tFontPage> mPages;
};

static_assert(sizeof(tFontDesc) == 20 && alignof(tFontDesc) == 2 && offsetof(tFontDesc, mPages) == 8 &&
              offsetof(tFontDesc, mPacked) == 10 && offsetof(tFontDesc, mAlphaChnl) == 14 &&
              offsetof(tFontDesc, pad2) == 19);
static_assert(sizeof(tFontGlyphKerning) == 4 && offsetof(tFontGlyphKerning, mAmount) == 2);
static_assert(sizeof(tFontGlyph) == 28 && alignof(tFontGlyph) == 4 && offsetof(tFontGlyph, mXOffset) == 10 &&
              offsetof(tFontGlyph, mXAdvance) == 14 && offsetof(tFontGlyph, mChannel) == 18 &&
              offsetof(tFontGlyph, mKernPairs) == 20);
static_assert(sizeof(tFontPage) == 4);
static_assert(sizeof(tFont) == Rtti::FixedSize::tFont && alignof(tFont) == 4 &&
              offsetof(tFont, mDesc) == 96 && offsetof(tFont, mFaceName) == 116 &&
              offsetof(tFont, mRawGlyphs) == 120 && offsetof(tFont, mGlyphMap) == 128 &&
              offsetof(tFont, mDefaultGlyph) == 176 && offsetof(tFont, mPages) == 204);
} // namespace Ekr::lip

EKR_RTTI_DECLARE(Ekr::lip::tFontDesc)
EKR_RTTI_DECLARE(Ekr::lip::tFontGlyphKerning)
EKR_RTTI_DECLARE(Ekr::lip::tFontGlyph)
EKR_RTTI_DECLARE(Ekr::lip::tFontPage)
EKR_RTTI_DECLARE(Ekr::lip::tFont)

namespace Ekr::Gui
{
// Enters the font file's class in the class table and makes it a resource type that loads in
// place; again does nothing. The program's start-up calls it, so that font files are known where
// nothing else names this file.
void fRegisterFontClasses() noexcept;
} // namespace Ekr::Gui
