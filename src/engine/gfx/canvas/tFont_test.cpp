#include "engine/gfx/canvas/tFont.hpp"

#include "engine/gfx/canvas/FontFixture_test.hpp"

#include <gtest/gtest.h>

namespace Ekr::Gui
{
namespace
{
TEST(Font, MissingCharactersFallBackToTheAtSignThenTheDefaultGlyph)
{
    const tFontFixture withAt({{u'A', 7}, {u'@', 13}}, 3);
    EXPECT_EQ(withAt.fFont().fGlyph(u'A').mXAdvance, 7);
    EXPECT_EQ(withAt.fFont().fGlyph(u'Z').mId, u'@');
    EXPECT_EQ(withAt.fFont().fTextWidth(u"Z", 1), 13.0f);

    const tFontFixture withoutAt({{u'A', 7}}, 3);
    EXPECT_EQ(withoutAt.fFont().fGlyph(u'Z').mXAdvance, 3) << "the default glyph";
    EXPECT_EQ(withoutAt.fFont().fTextWidth(u"ZA", 2), 10.0f);
}

TEST(Font, WidthAddsKerningBetweenCharactersOnly)
{
    const tFontFixture fixture({{u'A', 10, 0, 0, {{u'V', -2}, {u'V', -5}}}, {u'V', 9}}, 3);
    const tFont& font = fixture.fFont();
    EXPECT_EQ(font.fTextWidth(u"AV", 2), 17.0f) << "10 + 9 - 2: the first pair naming V";
    EXPECT_EQ(font.fTextWidth(u"A", 1), 10.0f) << "no kerning after the last character";
    EXPECT_EQ(font.fTextWidth(u"VA", 2), 19.0f);
    EXPECT_EQ(font.fTextWidth(u"", 0), 0.0f);
}

TEST(Font, LaterGlyphWithTheSameIdWins)
{
    const tFontFixture fixture({{u'A', 10}, {u'A', 11}}, 3);
    EXPECT_EQ(fixture.fFont().fGlyph(u'A').mXAdvance, 11);
}
} // namespace
} // namespace Ekr::Gui
