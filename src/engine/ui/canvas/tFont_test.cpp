/*
 * Checks how a font measures text and how font sources become loadable font files. The measuring
 * tests build small fonts through a fixture that takes glyphs with their advances and the default
 * glyph's advance. The compiler tests share one source text: it is compiled, fixed up in memory
 * and read through tFont, or parsed and drawn as a page, or damaged to see the load refuse it.
 * Compiled bytes move into an owned image, which must outlive the file record and font read from
 * it.
 */
#include "engine/ui/canvas/tFont.hpp"

#include "engine/ui/canvas/FontFixture_test.hpp"

#include "fontc/FontCompiler.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace Ekr::Gui
{
namespace
{
TEST(Font, MissingCharactersFallBackToTheAtSignThenTheDefaultGlyph)
{
    // Z has no glyph here, so the at sign stands in: its advance of 13 is measured, not the
    // default glyph's 3.
    const tFontFixture withAt({{u'A', 7}, {u'@', 13}}, 3);
    EXPECT_EQ(withAt.fFont().fGlyph(u'A').mXAdvance, 7);
    EXPECT_EQ(withAt.fFont().fGlyph(u'Z').mId, u'@');
    EXPECT_EQ(withAt.fFont().fTextWidth(u"Z", 1), 13.0f);

    // With the at sign gone too, Z measures as the default glyph: 3 + 7 = 10 for "ZA".
    const tFontFixture withoutAt({{u'A', 7}}, 3);
    EXPECT_EQ(withoutAt.fFont().fGlyph(u'Z').mXAdvance, 3) << "the default glyph";
    EXPECT_EQ(withoutAt.fFont().fTextWidth(u"ZA", 2), 10.0f);
}

TEST(Font, WidthAddsKerningBetweenCharactersOnly)
{
    // Kerning pairs belong to the first character of a pair. A lists V twice and V lists nothing,
    // so "AV" is kerned while "VA" is plainly 9 + 10 = 19.
    const tFontFixture fixture({{u'A', 10, 0, 0, {{u'V', -2}, {u'V', -5}}}, {u'V', 9}}, 3);
    const tFont& font = fixture.fFont();
    EXPECT_EQ(font.fTextWidth(u"AV", 2), 17.0f) << "10 + 9 - 2: the first pair naming V";
    EXPECT_EQ(font.fTextWidth(u"A", 1), 10.0f) << "no kerning after the last character";
    EXPECT_EQ(font.fTextWidth(u"VA", 2), 19.0f);
    EXPECT_EQ(font.fTextWidth(u"", 0), 0.0f);
}

TEST(Font, LaterGlyphWithTheSameIdWins)
{
    // Both glyphs carry the id of A; the map keeps the second, with advance 11.
    const tFontFixture fixture({{u'A', 10}, {u'A', 11}}, 3);
    EXPECT_EQ(fixture.fFont().fGlyph(u'A').mXAdvance, 11);
}

// A glyph line gives the id, the advance, then the cell's corner and size, so V's cell at x 8
// begins right where A's 8 pixels end. The bits line gives A's first rows in hexadecimal. There is
// no at sign on purpose, so that missing characters reach the default glyph 63.
constexpr const char* cSource = R"(
# A small font: A and V kern, ? is the default glyph.
font Dev 16 13 128 64
page gui\font\_devfont_d.png
glyph 65 10 0 0 8 12 0 2
glyph 86 9 8 0 8 12 0 2 page 0 channel 4
glyph 63 6 16 0 5 12 0 2
kern 65 86 -2
default 63
bits 65 80 41
)";

// Only the result may be used afterwards: the image is destroyed on return, and the file record
// with it. A test that reads the record has to keep an image of its own.
lip::tLoadResult fLoad(std::vector<u8> bytes, tPinList& pins)
{
    lip::OwnedImage image(std::move(bytes));
    return lip::fFixupLoadInPlaceFile(image.fData(), image.fSize(), Rtti::fDescriptorOf<lip::tFont>(), pins);
}

TEST(FontCompiler, ASourceCompilesToAFontThatMeasuresAsWritten)
{
    std::vector<u8> bytes;
    std::string error;
    ASSERT_TRUE(Tools::fCompileFontSource(cSource, bytes, error)) << error;
    tPinList pins;
    // Stays in scope to the end of the test, because the record and the font below both refer to
    // its memory.
    lip::OwnedImage image(std::move(bytes));
    ASSERT_EQ(lip::fFixupLoadInPlaceFile(image.fData(), image.fSize(), Rtti::fDescriptorOf<lip::tFont>(), pins),
              lip::tLoadResult::cOk);
    // The cast relies on the font record lying at the very start of the image.
    const auto& file = *reinterpret_cast<const lip::tFont*>(image.fData());
    EXPECT_EQ(file.mDesc.mLineHeight, 16u);
    EXPECT_EQ(file.mDesc.mBase, 13u);
    EXPECT_EQ(file.mDesc.mPages, 1u);
    EXPECT_EQ(file.mPages.fCount(), 1u);
    EXPECT_EQ(file.mDefaultGlyph.mId, u'?');
    const tFont font(file);
    EXPECT_EQ(font.fTextWidth(u"AV", 2), 17.0f);
    EXPECT_EQ(font.fGlyph(u'V').mChannel, 4u);
    EXPECT_EQ(font.fGlyph(u'Z').mXAdvance, 6) << "no at sign: the default glyph";

    // The page names a texture: it is drawn with the engine's font material file and the
    // texture's compiled file, blended by source alpha (factor 2) over one minus it (3).
    const lip::tFontMaterial* material = file.mPages[0].mMaterial.get();
    ASSERT_NE(material, nullptr);
    // A missing entry yields an empty string, so a lost reference fails the comparison instead of
    // being dereferenced.
    const auto path = [](const lip::tLoadInPlaceResourcePtr* entry)
    { return entry != nullptr ? std::string(entry->base.mRawPath.fBegin()) : std::string(); };
    EXPECT_EQ(path(material->mFontMap.get()), "gui\\font\\_devfont_d.pngb");
    EXPECT_EQ(material->mFontMap.get()->base.mClassId, Rtti::FixedId::tTextureFile);
    EXPECT_EQ(path(material->base.mMaterialFile.get()), "shaders\\engine\\font.mtlb");
    EXPECT_EQ(material->mVsSlot, 1u);
    EXPECT_EQ(material->mPsSlot, 2u);
    EXPECT_EQ(material->base.mRenderState.mSrcDstBlend, 0x32u);
    EXPECT_NE(material->base.mRenderState.mFlags & 0x4u, 0u) << "blended";
}

// The page texture: white, opaque only where a bit of a glyph's rows is set, from the cell's
// corner (A's cell is at 0, 0: row 0 is 0x80, row 1 is 0x41).
TEST(FontCompiler, ThePageIsDrawnFromTheGlyphBitmaps)
{
    Tools::tFontSource font;
    std::string error;
    ASSERT_TRUE(Tools::fParseFontSource(cSource, font, error)) << error;
    const std::vector<u8> page = Tools::fDrawFontPage(font);
    ASSERT_EQ(page.size(), 128u * 64u * 4u);
    // Four bytes a pixel with alpha last: pixel (1, 1) has its alpha at (128 + 1) * 4 + 3 = 519.
    // The highest bit of a row is its leftmost pixel, so 0x41 sets columns 1 and 7.
    const auto alpha = [&](u32 x, u32 y) { return page[(y * 128 + x) * 4 + 3]; };
    EXPECT_EQ(alpha(0, 0), 255);
    EXPECT_EQ(alpha(1, 0), 0);
    EXPECT_EQ(alpha(0, 1), 0);
    EXPECT_EQ(alpha(1, 1), 255);
    EXPECT_EQ(alpha(7, 1), 255);
    EXPECT_EQ(alpha(8, 1), 0) << "the next cell";
    EXPECT_EQ(alpha(0, 2), 0) << "rows not given are clear";
    EXPECT_EQ((std::vector<u8>{page[0], page[1], page[2]}), (std::vector<u8>{255, 255, 255}));
    // A page side the metrics can claim but no page image needs is not drawn (65,535 squared
    // would be 17 GB).
    font.mDesc.mScaleW = 65535;
    EXPECT_TRUE(Tools::fDrawFontPage(font).empty());
}

// The number before the colon is the source line, counted from 1. Messages are searched for the
// expected text, so a case may give only a part of one.
TEST(FontCompiler, FaultsNameTheirLine)
{
    struct tCase
    {
        const char* mSource;
        const char* mError;
    };
    // Each source breaks one rule. Pages count from 0, for example, so "page 1" is out of range
    // when a single page is given, and a row of bits is at most two hexadecimal digits, which
    // refuses both "100" and "8g".
    for (const tCase& c : {
             tCase{"glyph 65 10 0 0 8 12 0 2\n", "1: the font line comes first"},
             tCase{"font F 16 13 128 64\nfont F 16 13 128 64\n", "2: a second font line"},
             tCase{"font F 16 13 128 64\nglyph 65 10 0 0 8 12 0\n", "2: glyph takes"},
             tCase{"font F 16 13 128 64\nglyph 70000 10 0 0 8 12 0 2\n", "2:"},
             tCase{"font F 16 13 128 64\nglyph 65 40000 0 0 8 12 0 2\n", "2: word 3 is no whole number"},
             tCase{"font F 16 13 128 64\nkern 65 86 -2\n", "2: kerning for a glyph not given before it"},
             tCase{"font F 16 13 128 64\ndefault 63\n", "2: the default glyph 63 is not given"},
             tCase{"font F 16 13 128 64\npage a.png\nglyph 65 1 0 0 1 1 0 0 page 1\n", "on page 1 of 1"},
             tCase{"font F 16 13 128 64\nwidth 3\n", "2: unknown directive"},
             tCase{"font F 16 13 128 64\nbits 65 80\n", "2: bits for a glyph not given before them"},
             tCase{"font F 16 13 128 64\nglyph 65 1 0 0 1 1 0 0\nbits 65 100\n", "3: a row is one or two"},
             tCase{"font F 16 13 128 64\nglyph 65 1 0 0 1 1 0 0\nbits 65 8g\n", "3: a row is one or two"},
             tCase{"", "no font line"},
         })
    {
        std::vector<u8> bytes;
        std::string error;
        EXPECT_FALSE(Tools::fCompileFontSource(c.mSource, bytes, error)) << c.mSource;
        EXPECT_NE(error.find(c.mError), std::string::npos) << error << " for " << c.mSource;
    }
}

// Copies of a good file that lie are refused whole, never read past their end.
TEST(FontCompiler, CorruptedCopiesAreRefused)
{
    std::vector<u8> good;
    std::string error;
    ASSERT_TRUE(Tools::fCompileFontSource(cSource, good, error)) << error;
    // The offsets used below count from the start of the record, so they hit the intended fields
    // only if the record leads the image.
    u32 classId = 0;
    std::memcpy(&classId, good.data(), 4);
    ASSERT_EQ(classId, Rtti::FixedId::tFont) << "the record leads the image";
    // Works on a fresh copy each time, so that no copy carries the damage of another.
    const auto corrupt = [&good](u32 offset, u32 value)
    {
        std::vector<u8> copy = good;
        std::memcpy(copy.data() + offset, &value, 4);
        return copy;
    };
    // The glyph block's count lies four bytes after its pointer word.
    const u32 glyphCount = offsetof(lip::tFont, mRawGlyphs) + 4;
    const u32 glyphPointer = offsetof(lip::tFont, mRawGlyphs);
    const u32 pagePointer = offsetof(lip::tFont, mPages);
    // The first copy is cut to half its length; each of the others differs from the good file in a
    // single 32-bit word, so its refusal comes from that word.
    const std::vector<std::vector<u8>> copies = {
        std::vector<u8>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)),
        corrupt(0, 0),                          // no class
        corrupt(0, 0x12345678),                 // an unknown class
        corrupt(glyphCount, 0x40000000),        // a count the block cannot hold
        corrupt(glyphPointer, 0x80000000u | static_cast<u32>(good.size() + 64)), // past the end
        corrupt(pagePointer, 0x80000000u | (pagePointer + 4)),                   // at its own field
    };
    for (u32 i = 0; i < copies.size(); ++i)
    {
        tPinList pins;
        EXPECT_NE(fLoad(copies[i], pins), lip::tLoadResult::cOk) << "copy " << i;
    }
}
} // namespace
} // namespace Ekr::Gui
