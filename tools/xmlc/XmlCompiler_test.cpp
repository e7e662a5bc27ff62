/*
 * Compiles short documents in memory and checks both outcomes: a good one is read back through the
 * engine's own reader, and bad ones must fail with a message that opens with a line number.
 */
#include "xmlc/XmlCompiler.hpp"

#include "engine/xml/tXml.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace Ekr
{
TEST(XmlCompiler, TheCompiledDocumentReadsAsTheSource)
{
    const char* source = "<!-- settings -->\n<EkrProj>\n  <EngineConfig a=\"1\">\n    <Renderer>"
                         "<EnableLOD>1</EnableLOD></Renderer>\n  </EngineConfig>\n  <Empty/>\n</EkrProj>\n";
    std::vector<u8> image;
    std::string error;
    ASSERT_TRUE(Tools::fCompileXmlSource(source, image, error)) << error;
    tXmlReader reader;
    // The image is raw bytes with no terminator, so its size is passed along.
    ASSERT_TRUE(reader.fParse(std::string_view(reinterpret_cast<const char*>(image.data()), image.size())));
    std::string name;
    ASSERT_TRUE(reader.fRoot().fName(name));
    EXPECT_EQ(name, "EkrProj");
    tXmlNode config, renderer, lod;
    ASSERT_TRUE(reader.fRoot().fFindChild("EngineConfig", config));
    s32 a = 0;
    EXPECT_TRUE(config.fQueryS32("a", a));
    EXPECT_EQ(a, 1);
    ASSERT_TRUE(config.fFindChild("Renderer", renderer));
    ASSERT_TRUE(renderer.fFindChild("EnableLOD", lod));
    std::ostringstream text;
    EXPECT_TRUE(lod.fWriteText(text));
    EXPECT_EQ(text.str(), "1");
    // The two children are EngineConfig and Empty. The line breaks between them add no nodes, and
    // the comment stands outside the root.
    EXPECT_EQ(reader.fRoot().fChildCount(), 2u);
}

TEST(XmlCompiler, MalformedDocumentsAreRefusedWithTheirLine)
{
    const struct
    {
        const char* mSource;
        // The text the message must begin with. An empty string matches any message, which leaves
        // the first case to the general check in the loop.
        const char* mLineStart;
    } cases[] = {
        {"<a>\n<b>\n</a>\n", ""},                     // an element left open: the parser's line
        {"<a/>\n<b/>\n", "2: a second root element"}, // two roots
        {"<!-- only a comment -->\n", "1: "},         // no element at all
        {"<a x=\"1>\n", "1: "},                       // an attribute left open
    };
    for (const auto& c : cases)
    {
        std::vector<u8> image;
        std::string error;
        EXPECT_FALSE(Tools::fCompileXmlSource(c.mSource, image, error)) << c.mSource;
        EXPECT_TRUE(error.starts_with(c.mLineStart)) << c.mSource << " -> " << error;
        EXPECT_TRUE(!error.empty() && error[0] >= '1' && error[0] <= '9' &&
                    error.find(": ") != std::string::npos)
            << error;
    }
}
} // namespace Ekr
