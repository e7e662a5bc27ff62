#include "engine/xml/tNamedFieldSerializer.hpp"

#include <gtest/gtest.h>

#include <clocale>

namespace Ekr
{
TEST(NamedFieldSerializer, RecordsRoundTripWithSixDigitFloats)
{
    tXmlWriter writer;
    tNamedFieldWriter out(writer.fCreateRoot("Root"));
    out.fBeginRecord("Header");
    out.fWrite("Count", s32(-7));
    out.fWrite("Size", u32(4000000000u));
    out.fWrite("Scale", 1.23456789f);
    out.fWrite("Orig", Math::tVec3f(0.5f, -1.f, 1e-7f));
    const f32 three[3] = {1.f, 2.5f, 3.f};
    out.fWrite("Three", three, 3);
    out.fEndRecord();
    out.fWrite("Name", std::string("tile"));
    const std::string text = writer.fText();
    EXPECT_NE(text.find("<Scale>1.23457</Scale>"), std::string::npos) << text;
    EXPECT_NE(text.find("<Orig>0.5 -1 1e-07</Orig>"), std::string::npos) << text;
    EXPECT_NE(text.find("<i>2.5</i>"), std::string::npos) << text;

    tXmlReader reader;
    ASSERT_TRUE(reader.fParse(text));
    tNamedFieldReader in(reader.fRoot());
    std::string name;
    EXPECT_TRUE(in.fRead("Name", name));
    EXPECT_EQ(name, "tile");
    ASSERT_TRUE(in.fBeginRecord("Header"));
    s32 count = 0;
    u32 size = 0;
    f32 scale = 0.f;
    Math::tVec3f orig(0.f, 0.f, 0.f);
    f32 values[4] = {9.f, 9.f, 9.f, 9.f};
    EXPECT_TRUE(in.fRead("Count", count));
    EXPECT_TRUE(in.fRead("Size", size));
    EXPECT_TRUE(in.fRead("Scale", scale));
    EXPECT_TRUE(in.fRead("Orig", orig));
    EXPECT_TRUE(in.fRead("Three", values, 4));
    EXPECT_EQ(count, -7);
    EXPECT_EQ(size, 4000000000u);
    EXPECT_EQ(scale, 1.23457f);
    EXPECT_EQ(orig.z, 1e-7f);
    EXPECT_EQ(values[1], 2.5f);
    EXPECT_EQ(values[3], 9.f);
    // Missing fields and text that is no number leave the value.
    EXPECT_FALSE(in.fRead("Missing", count));
    EXPECT_FALSE(in.fRead("Orig", count));
    EXPECT_EQ(count, -7);
    EXPECT_FALSE(in.fBeginRecord("Missing"));
}
} // namespace Ekr
