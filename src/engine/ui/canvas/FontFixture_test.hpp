#pragma once

// A font file built with the image writer for the font and text-layout tests: glyphs with an
// advance, a cell and kerning pairs, a default glyph, a page size and a line height.

#include "engine/ui/canvas/tFont.hpp"
#include "engine/resource/lip/tPinList.hpp"
#include "engine/resource/lip/tRelocator.hpp"
#include "fontc/FontCompiler.hpp"
#include "lipwriter/ImageWriter.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Ekr::Gui
{
struct tGlyphSpec
{
    char16_t mId;
    s16 mAdvance;
    u16 mX = 0;
    u16 mWidth = 0;
    std::vector<lip::tFontGlyphKerning> mKerning = {};
};

// The image of a font file with the glyphs, a default glyph of that advance and, when the slot is
// not 0, one page whose font material uses that vertex-shader slot.
inline std::vector<u8> fFontImage(const std::vector<tGlyphSpec>& glyphs, s16 defaultAdvance,
                                  u16 lineHeight = 16, u16 pageVsSlot = 0)
{
    Tools::tFontSource font;
    font.mDesc.mLineHeight = lineHeight;
    font.mDesc.mScaleW = 256;
    font.mDesc.mScaleH = 128;
    const auto glyph = [](const tGlyphSpec& spec)
    {
        return Tools::tFontGlyphSource{spec.mId, spec.mAdvance, spec.mX, 0, spec.mWidth, 14, 0, 1, 0, 0,
                                       spec.mKerning};
    };
    for (const tGlyphSpec& spec : glyphs)
    {
        font.mGlyphs.push_back(glyph(spec));
    }
    font.mDefaultGlyph = glyph({u'?', defaultAdvance, 200, 5});
    if (pageVsSlot != 0)
    {
        font.mPages.push_back({"", pageVsSlot});
    }
    return Tools::fWriteFontFile(font);
}

// The font over a relocated image of `fFontImage`.
class tFontFixture
{
public:
    tFontFixture(const std::vector<tGlyphSpec>& glyphs, s16 defaultAdvance, u16 lineHeight = 16)
    {
        mImage = std::make_unique<lip::OwnedImage>(fFontImage(glyphs, defaultAdvance, lineHeight));
        EXPECT_EQ(lip::fFixupLoadInPlaceFile(mImage->fData(), mImage->fSize(),
                                             Rtti::fDescriptorOf<lip::tFont>(), mPins),
                  lip::tLoadResult::cOk);
        mFont = std::make_unique<tFont>(*reinterpret_cast<const lip::tFont*>(mImage->fData()));
    }

    const tFont& fFont() const { return *mFont; }

private:
    tPinList mPins;
    std::unique_ptr<lip::OwnedImage> mImage;
    std::unique_ptr<tFont> mFont;
};
} // namespace Ekr::Gui
