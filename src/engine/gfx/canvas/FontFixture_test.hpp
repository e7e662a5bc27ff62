#pragma once

// A font file built with the image writer for the font and text-layout tests: glyphs with an
// advance, a cell and kerning pairs, a default glyph, a page size and a line height.

#include "engine/gfx/canvas/tFont.hpp"
#include "engine/resource/lip/tPinList.hpp"
#include "engine/resource/lip/tRelocator.hpp"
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
    fRegisterFontClasses();
    lip::ImageWriter writer;
    const u32 root = writer.fRoot<lip::tFont>();
    writer.fFileHeader(Rtti::FixedId::tFont, lip::cFontFileVersion);
    lip::tFontDesc desc{};
    desc.mLineHeight = lineHeight;
    desc.mScaleW = 256;
    desc.mScaleH = 128;
    desc.mPages = 0;
    writer.fWrite(root + offsetof(lip::tFont, mDesc), desc);
    const auto write = [&writer](u32 at, const tGlyphSpec& spec)
    {
        writer.fWrite<u16>(at + offsetof(lip::tFontGlyph, mId), spec.mId);
        writer.fWrite<u16>(at + offsetof(lip::tFontGlyph, mX), spec.mX);
        writer.fWrite<u16>(at + offsetof(lip::tFontGlyph, mWidth), spec.mWidth);
        writer.fWrite<u16>(at + offsetof(lip::tFontGlyph, mHeight), 14);
        writer.fWrite<s16>(at + offsetof(lip::tFontGlyph, mYOffset), 1);
        writer.fWrite<s16>(at + offsetof(lip::tFontGlyph, mXAdvance), spec.mAdvance);
        if (!spec.mKerning.empty())
        {
            const u32 pairs = writer.fArray<lip::tFontGlyphKerning>(
                at + offsetof(lip::tFontGlyph, mKernPairs), static_cast<u32>(spec.mKerning.size()));
            for (u32 k = 0; k < spec.mKerning.size(); ++k)
            {
                writer.fWrite(pairs + 4 * k, spec.mKerning[k]);
            }
        }
    };
    const u32 items = writer.fArray<lip::tFontGlyph>(root + offsetof(lip::tFont, mRawGlyphs),
                                                     static_cast<u32>(glyphs.size()));
    for (u32 i = 0; i < glyphs.size(); ++i)
    {
        write(items + i * static_cast<u32>(sizeof(lip::tFontGlyph)), glyphs[i]);
    }
    write(root + offsetof(lip::tFont, mDefaultGlyph), {u'?', defaultAdvance, 200, 5});
    if (pageVsSlot != 0)
    {
        const u32 pages = writer.fArray<lip::tFontPage>(root + offsetof(lip::tFont, mPages), 1);
        const u32 material = writer.fRecords<lip::tFontMaterial>(1);
        writer.fWrite<u16>(material + offsetof(lip::tFontMaterial, mVsSlot), pageVsSlot);
        writer.fPoint(pages + offsetof(lip::tFontPage, mMaterial), material);
    }
    return writer.fFinish();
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
