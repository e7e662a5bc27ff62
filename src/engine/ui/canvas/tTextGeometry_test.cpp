/*
 * Checks bitmap-font text layout on a recording device by reading quads back from the shared
 * scratch record and from the allocators' locked memory. The glyph table encodes each character
 * code in its texture cell, so a helper can turn quads into strings again and the tests compare
 * whole lines. One fixture uses a font built in memory; the one derived from it writes a font file
 * and loads it through a resource depot, with checks before and after the load. The scratch record
 * is shared by the whole process, so it must be read before another text is laid out.
 */
#include "engine/ui/canvas/tTextGeometry.hpp"
#include "engine/ui/canvas/tText.hpp"

#include "engine/base/asyncfiles/tAsyncFileReaderQueue.hpp"
#include "engine/base/files/tTempFolder_test.hpp"
#include "engine/base/threads/tEventually_test.hpp"
#include "engine/ui/canvas/FontFixture_test.hpp"
#include "engine/gfx/device/tRecordingDeviceTest_test.hpp"
#include "engine/gfx/drawing/tDefaultAllocators.hpp"
#include "engine/gfx/drawing/tFontMaterial.hpp"
#include "engine/resource/depot/tFolderResourceProvider.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/resource/lip/tHandleTable.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace Ekr::Gfx
{
namespace
{
// Every glyph advances 10 (except "b", 12) and has its character code as its cell's left edge, so
// that a quad's texture coordinate tells which glyph it draws.
std::vector<Gui::tGlyphSpec> fGlyphs()
{
    std::vector<Gui::tGlyphSpec> glyphs;
    for (const char16_t c : std::u16string(u" ,-\"@abcdefgHlorwy\u4E00\u4E8C\u3002\u300C"))
    {
        // Codes from 256 up are moved so that U+3000 would become 1000: U+3002 gives 1002 and
        // U+4E00 gives 8680. The gap between the ASCII cells and the moved ones is what lets
        // fLines tell them apart when it reverses the mapping.
        const u16 cell = c < 256 ? c : static_cast<u16>(c - 0x3000 + 1000);
        glyphs.push_back({c, static_cast<s16>(c == u'b' ? 12 : 10), cell, 8});
    }
    return glyphs;
}

class TextGeometry : public tRecordingDeviceTest
{
protected:
    void SetUp() override
    {
        tRecordingDeviceTest::SetUp();
        mAllocators.fCreateAllocators(*mDevice, tDefaultAllocatorSizes());
        mMaterial = new tMaterial();
    }
    void TearDown() override
    {
        mAllocators.fDestroyAllocators();
        mMaterial.fRelease();
        tRecordingDeviceTest::TearDown();
    }

    // The laid-out quads as lines of characters (the cell's left edge read back from the
    // texture coordinate) keyed by their top, with the left edge of each line's first quad.
    struct tLine
    {
        std::u16string mText;
        f32 mX = 0.0f;
    };
    // Groups the scratch quads by their top edge; the ordered map then yields the lines from top
    // to bottom. Characters are appended in the order the quads were written. A blank line has no
    // quads and so no entry in the result.
    static std::vector<tLine> fLines()
    {
        std::map<f32, tLine> lines;
        const auto& vertices = tTextGeometry::fScratch().mVertices;
        for (u32 q = 0; q + 3 < vertices.fCount(); q += 4)
        {
            const tTextGeometry::tVertex& v = vertices.fBegin()[q];
            const u16 cell = static_cast<u16>(std::lround(v.mU * 256.0f));
            // A glyph's quad starts 1 below the top of its line, so quads at Y 1 are filed under 0
            // and those of a second line, at Y 17, under 16.
            tLine& line = lines[v.mY - 1.0f];
            if (line.mText.empty())
            {
                line.mX = v.mX;
            }
            line.mText.push_back(cell < 1000 ? cell : static_cast<char16_t>(cell - 1000 + 0x3000));
        }
        std::vector<tLine> result;
        for (const auto& [top, line] : lines)
        {
            EXPECT_EQ(std::fmod(top, 16.0f), 0.0f) << "lines are a line height apart";
            result.push_back(line);
        }
        return result;
    }

    tDefaultAllocators mAllocators;
    tRefCounterPtr<tMaterial> mMaterial;
    Gui::tFontFixture mFont{fGlyphs(), 3};
};

// The advances of "ab" add up to 10 + 12 = 22, so the line starts at 0, at minus half of that or
// at minus all of it. Alignment moves only the start of the pen: width and height are the same in
// each case.
TEST_F(TextGeometry, OneLineIsPlacedByItsAlignment)
{
    tTextGeometry text(mAllocators);
    text.fSetFont(&mFont.fFont(), mMaterial.fGetRawPtr());
    const struct
    {
        s32 mAlignment;
        f32 mX;
    } cases[] = {{tTextGeometry::cAlignLeft, 0.0f},
                 {tTextGeometry::cAlignCentre, -11.0f},
                 {tTextGeometry::cAlignRight, -22.0f}};
    for (const auto& c : cases)
    {
        text.fSetText(u"ab", 0, c.mAlignment);
        const auto& vertices = tTextGeometry::fScratch().mVertices;
        ASSERT_EQ(vertices.fCount(), 8u);
        EXPECT_EQ(vertices.fBegin()[0].mX, c.mX) << c.mAlignment;
        EXPECT_EQ(vertices.fBegin()[4].mX, c.mX + 10.0f) << "the pen moves by the first advance";
        EXPECT_EQ(vertices.fBegin()[2].mX, c.mX + 8.0f) << "the cell's width";
        EXPECT_EQ(text.fWidth(), 22.0f);
        EXPECT_EQ(text.fHeight(), 16.0f);
    }
    EXPECT_FLOAT_EQ(tTextGeometry::fScratch().mVertices.fBegin()[2].mV, 14.0f / 128.0f);
}

TEST_F(TextGeometry, WrappedLinesBreakWhereTheRulesAllow)
{
    tTextGeometry text(mAllocators);
    text.fSetFont(&mFont.fFont(), mMaterial.fGetRawPtr());
    // "Hello," is 60 wide and the whole text 120, so a width of 90 forces a break at the space.
    // "abcdef" offers no such place: a, b and c reach 32, d reaches 42, past 35, and stays, so the
    // next line starts at e. "a-c" adds up to 30 and breaks after the hyphen. Three wide
    // characters also reach 30 in a width of 20; U+3002 takes the character before it down to the
    // next line.
    const struct
    {
        const char16_t* mText;
        f32 mWidth;
        std::vector<std::u16string> mLines;
    } cases[] = {
        // No break before the "w" itself; the space before it is dropped.
        {u"Hello, world", 90.0f, {u"Hello,", u"world"}},
        // An overlong word keeps the character that overflowed.
        {u"abcdef", 35.0f, {u"abcd", u"ef"}},
        {u"a-c", 20.0f, {u"a-", u"c"}},
        // U+3002 starts no line, U+300C ends none.
        {u"\u4E00\u4E8C\u3002", 20.0f, {u"\u4E00", u"\u4E8C\u3002"}},
        {u"\u4E00\u300C\u4E8C", 20.0f, {u"\u4E00", u"\u300C\u4E8C"}},
        {u"ac\n\nde", 100.0f, {u"ac", u"de"}},
        // A character the font lacks draws as the at sign.
        {u"a~", 100.0f, {u"a@"}},
    };
    for (const auto& c : cases)
    {
        text.fSetWrappedText(c.mWidth, c.mText, 0, tTextGeometry::cAlignLeft);
        std::vector<std::u16string> lines;
        for (const tLine& line : fLines())
        {
            EXPECT_EQ(line.mX, 0.0f);
            lines.push_back(line.mText);
        }
        EXPECT_EQ(lines, c.mLines) << std::string(c.mText,
                                                  c.mText + std::char_traits<char16_t>::length(c.mText));
    }
    EXPECT_EQ(text.fHeight(), 16.0f);

    // Inside a wrap width the lines are placed from 0 rightwards: "Hello," is 60 wide and starts
    // at 90 - 60 = 30, "world" is 50 wide and starts at 40. Right-aligned text then reports the
    // wrap width as its own.
    EXPECT_EQ(text.fSetWrappedText(90.0f, u"Hello, world", 0, tTextGeometry::cAlignRight), 32.0f);
    const std::vector<tLine> right = fLines();
    ASSERT_EQ(right.size(), 2u);
    EXPECT_EQ(right[0].mX, 30.0f) << "wrap width less the line's width";
    EXPECT_EQ(right[1].mX, 40.0f);
    EXPECT_EQ(text.fWidth(), 90.0f);
    text.fSetWrappedText(90.0f, u"Hello, world", 0, tTextGeometry::cAlignLeft);
    EXPECT_EQ(text.fWidth(), 60.0f) << "the widest line";
}

// Reads the committed ranges and not the scratch record, so the copy is covered too. The space
// dropped at the break leaves 6 + 5 = 11 quads, hence 44 vertices and 66 indices.
TEST_F(TextGeometry, CommittedQuadsIndexTheirOwnVertices)
{
    tTextGeometry text(mAllocators);
    text.fSetFont(&mFont.fFont(), mMaterial.fGetRawPtr());
    text.fSetWrappedText(90.0f, u"Hello, world", 0, tTextGeometry::cAlignLeft);
    const tDynamicGeometry& geometry = text.fGeometry();
    ASSERT_EQ(geometry.fVertexSlice().mCount, 44u);
    ASSERT_EQ(geometry.fIndexSlice().mCount, 66u);
    const auto* indices = reinterpret_cast<const u16*>(mAllocators.mIndices->fPermaLockAddress()) +
                          geometry.fIndexSlice().mFirst;
    for (u32 quad = 0; quad < 11; ++quad)
    {
        const u32 q = 4 * quad;
        // The two triangles share the diagonal from corner 0 to corner 2. Indices count from the
        // text's own first vertex, so quad 1 uses 4, 5, 6, 4, 7, 6 wherever the vertex slice
        // begins.
        const u32 expected[6] = {q, q + 1, q + 2, q, q + 3, q + 2};
        for (u32 i = 0; i < 6; ++i)
        {
            EXPECT_EQ(indices[6 * quad + i], expected[i]) << quad;
        }
    }
    const auto* vertices =
        reinterpret_cast<const tTextGeometry::tVertex*>(mAllocators.mFontVerts->fPermaLockAddress()) +
        geometry.fVertexSlice().mFirst;
    EXPECT_EQ(vertices[24].mY, 17.0f) << "the second line's first quad, a line height down";
}

TEST_F(TextGeometry, EmptyTextKeepsTheCommittedQuads)
{
    tTextGeometry text(mAllocators);
    text.fSetFont(&mFont.fFont(), mMaterial.fGetRawPtr());
    text.fSetText(u"ab", 0, tTextGeometry::cAlignLeft);
    const tRenderBatch* batch = text.fGeometry().fBatch();
    ASSERT_NE(batch, nullptr);
    // Neither call commits anything, so the batch and the 8 vertices of "ab" stay, although the
    // measured width becomes 0.
    text.fSetText(u"", 0, tTextGeometry::cAlignLeft);
    text.fSetText(static_cast<const char16_t*>(nullptr), 0, tTextGeometry::cAlignLeft);
    EXPECT_EQ(text.fGeometry().fBatch(), batch);
    EXPECT_EQ(text.fGeometry().fVertexSlice().mCount, 8u);
    EXPECT_EQ(text.fWidth(), 0.0f);

    // Even the same font set again drops the ranges, since quads laid out for one font's page must
    // not be drawn with another's material.
    text.fSetFont(&mFont.fFont(), mMaterial.fGetRawPtr());
    EXPECT_EQ(text.fGeometry().fBatch(), nullptr) << "a new font lets the ranges go";
}
// Fonts through the resource depot: a text set by path or by index draws nothing until the file
// has loaded, then lays out in its glyphs with its first page's material; the room the file
// keeps for the glyph map is not trusted (a file with bytes there loads alike); the font goes
// with the unload.
class TextGeometryFonts : public TextGeometry, public tTempFolder
{
protected:
    void SetUp() override
    {
        TextGeometry::SetUp();
        fSetFileReaderLevelCount(5);
        mProvider = new tFolderResourceProvider([](std::function<void()>) {});
        mProvider->fSetRoot(tFilePathPtr("data"));
        mDepot.fAddProvider(tResourceProviderPtr(mProvider.fGetRawPtr()));
        mAllocators.mResourceDepot = &mDepot;
        mLiveHandles = tHandleTable::fInstance().fLiveCount();
    }
    void TearDown() override
    {
        // A provider installed by a test captures that test's locals by reference, and the depot
        // belongs to this fixture, so both are taken out of the allocators before the base
        // tear-down runs.
        mAllocators.mResourceDepot = nullptr;
        mAllocators.mFontProvider = nullptr;
        TextGeometry::TearDown();
    }

    tRefCounterPtr<tFolderResourceProvider> mProvider;
    tResourceDepot mDepot;
    u32 mLiveHandles = 0;
};

TEST_F(TextGeometryFonts, TextsTakeTheirFontFromTheDepot)
{
    std::vector<u8> image = Gui::fFontImage(fGlyphs(), 3, 16, 7);
    // Fills 48 bytes from the glyph map on with 0xA5, so a loader that used them as they stand
    // would not get through the glyph checks below.
    std::memset(image.data() + offsetof(lip::tFont, mGlyphMap), 0xA5, 48);
    fWriteRaw("data/gui/font/_devfont.fntb", std::string(image.begin(), image.end()));

    tTextGeometry byPath(mAllocators);
    byPath.fSetDevFont();
    ASSERT_TRUE(byPath.fFontResource());
    byPath.fSetText(u"ab", 0, tTextGeometry::cAlignCentre);
    EXPECT_EQ(byPath.fFont(), nullptr) << "not loaded yet";
    EXPECT_EQ(byPath.fWidth(), 0.0f);

    tTextGeometry byIndex(mAllocators);
    byIndex.fSetFontByIndex(2);
    EXPECT_FALSE(byIndex.fFontResource()) << "no provider";
    s32 asked = -1;
    mAllocators.mFontProvider = [&](s32 index)
    {
        asked = index;
        return mDepot.fQuery({Rtti::FixedId::tFont, tFilePathPtr(Gui::cDevFontPath)});
    };
    byIndex.fSetFontByIndex(2);
    EXPECT_EQ(asked, 2);
    // Both queries name the same type and path, so the depot gives out one resource and the single
    // load below serves both texts.
    EXPECT_EQ(byIndex.fFontResource(), byPath.fFontResource());

    const tResourcePtr resource = byPath.fFontResource();
    resource->fLoadDefault(nullptr);
    // The load ends only as the depot is updated, so each poll updates it before asking whether
    // the resource is still loading.
    ASSERT_TRUE(fEventually(
        [&]
        {
            mDepot.fUpdateLoads();
            return !resource->fIsLoading();
        }));
    ASSERT_TRUE(resource->fIsLoaded());
    for (tTextGeometry* text : {&byPath, &byIndex})
    {
        ASSERT_NE(text->fFont(), nullptr);
        text->fSetText(u"ab", 0, tTextGeometry::cAlignCentre);
        EXPECT_EQ(text->fWidth(), 22.0f);
        ASSERT_EQ(tTextGeometry::fScratch().mVertices.fCount(), 8u);
        EXPECT_EQ(tTextGeometry::fScratch().mVertices.fBegin()[0].mX, -11.0f);
        ASSERT_NE(text->fGeometry().fBatch(), nullptr);
        const auto* page = dynamic_cast<const tFontMaterial*>(text->fGeometry().fBatch()->fMaterial());
        ASSERT_NE(page, nullptr) << "drawn with the page's font material";
        EXPECT_EQ(page->mVsSlot, 7);
    }
    EXPECT_EQ(byPath.fFont()->fGlyph(u'Z').mId, u'@') << "the at sign stands in";

    // The text still holds its reference to the resource here. Its font becomes null because the
    // data is gone, and the handle count is back at the value taken in SetUp.
    resource->fUnload();
    EXPECT_EQ(byPath.fFont(), nullptr);
    EXPECT_EQ(tHandleTable::fInstance().fLiveCount(), mLiveHandles) << "the font went with the file";
}

// The text canvas over its geometry: nothing baked before its font loads, then a rectangle
// that follows the alignment and a scale that compaction shrinks.
TEST_F(TextGeometryFonts, TextCanvasesBakeAlignAndCompact)
{
    const std::vector<u8> image = Gui::fFontImage(fGlyphs(), 3, 16, 7);
    fWriteRaw("data/gui/font/_devfont.fntb", std::string(image.begin(), image.end()));
    Gui::tText text(mAllocators, false);
    EXPECT_EQ(text.fLineHeight(), 0) << "no font";
    text.fSetDevFont();
    text.fBake(u"aaaa", 4, Gui::tText::cAlignLeft);
    EXPECT_EQ(text.fLineHeight(), 0) << "not loaded yet";
    EXPECT_EQ(text.fWidth(), 0.0f);
    EXPECT_EQ(text.fRenderBatch(), nullptr);

    const tResourcePtr resource = text.fFont();
    resource->fLoadDefault(nullptr);
    ASSERT_TRUE(fEventually(
        [&]
        {
            mDepot.fUpdateLoads();
            return !resource->fIsLoading();
        }));
    EXPECT_EQ(text.fLineHeight(), 16);
    text.fBake(u"aaaaaaaaaa", 10, Gui::tText::cAlignRight);
    EXPECT_NE(text.fRenderBatch(), nullptr);
    const Math::tRect& rect = text.fLocalRect();
    EXPECT_EQ((std::vector<f32>{rect.mTop, rect.mLeft, rect.mBottom, rect.mRight}),
              (std::vector<f32>{0.0f, -100.0f, 16.0f, 0.0f}));

    // Fitting a width of 100 into 50 gives 0.5, applied to x alone. For 150 the call returns 1 but
    // leaves the scale as it is; fCompactAndUnscale is the one that puts it back to 1.
    EXPECT_EQ(text.fCompactGetScale(50.0f), 0.5f);
    EXPECT_EQ(text.fScale(), Math::tVec2f(0.5f, 1.0f));
    EXPECT_EQ(text.fCompactGetScale(150.0f), 1.0f);
    EXPECT_EQ(text.fScale(), Math::tVec2f(0.5f, 1.0f)) << "a text that fits keeps its scale";
    EXPECT_EQ(text.fCompactAndUnscale(150.0f), 1.0f);
    EXPECT_EQ(text.fScale(), Math::tVec2f(1.0f, 1.0f));
    // Here the present scale counts: 100 * 0.8 = 80 is wider than 50, so the factor is 50 / 80 =
    // 0.625 and x becomes 0.8 * 0.625 = 0.5.
    text.fSetScale(Math::tVec2f(0.8f, 2.0f));
    EXPECT_EQ(text.fCompactMaintainScale(50.0f), 0.625f);
    EXPECT_FLOAT_EQ(text.fScale().x, 0.5f);
    EXPECT_EQ(text.fScale().y, 2.0f);

    // Localised texts bake their characters; a null one bakes nothing.
    text.fBake(tLocalizedString::fFromCString("aaaa"), Gui::tText::cAlignCentre);
    EXPECT_EQ(text.fLocalRect().mLeft, -20.0f);
    EXPECT_EQ(text.fLocalRect().mRight, 20.0f);
    EXPECT_EQ(text.fBakeBox(45.0f, tLocalizedString::fFromCString("aaaa aaaa"), Gui::tText::cAlignLeft), 32.0f)
        << "two lines";
    text.fBake(tLocalizedString(), Gui::tText::cAlignLeft);
    EXPECT_EQ(text.fWidth(), 0.0f);

    // A right-aligned line of a box ends at the box's width; the rectangle spans the box.
    text.fBakeBox(200.0f, u"aaaaa", 5, Gui::tText::cAlignRight);
    // The vertices run from 0 to the box width, while the local rectangle is shifted to end at 0.
    // Vertex 17 is corner 1, the top right, of the fifth quad: 150 + 4 * 10 + 8 = 198.
    const auto& vertices = tTextGeometry::fScratch().mVertices;
    ASSERT_EQ(vertices.fCount(), 20u);
    EXPECT_EQ(vertices.fBegin()[0].mX, 150.0f);
    EXPECT_EQ(vertices.fBegin()[17].mX, 198.0f) << "the last glyph's cell, 8 wide from 190";
    EXPECT_EQ(text.fLocalRect().mLeft, -200.0f);
    EXPECT_EQ(text.fLocalRect().mRight, 0.0f);
    resource->fUnload();
}
} // namespace
} // namespace Ekr::Gfx
