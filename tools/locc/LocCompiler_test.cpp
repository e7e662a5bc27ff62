#include "locc/LocCompiler.hpp"

#include <gtest/gtest.h>

namespace Ekr::Tools
{
namespace
{
// The source's entries, in their order, make the image the writer makes of them stated by hand;
// a path's extension types it.
TEST(LocCompiler, EntriesKeepTheirOrderAndTextsBecomeUtf16)
{
    const std::string source = "# menu texts\n"
                               "string Title  Siege of  Gavrolt \r\n"
                               "\n"
                               "string Euro \xe2\x82\xac 5\n"
                               "string Clef \xf0\x9d\x84\x9e\n"
                               "string Empty\n"
                               "path Font_Fixed gui/font/fixed.ttf\n";
    std::vector<u8> image;
    std::string error;
    ASSERT_TRUE(fCompileLocSource(source, image, error)) << error;
    // U+1D11E is the pair D834 DD1E; blanks inside a text stay, those around it go.
    const tLocStrings strings = {{"Title", u"Siege of  Gavrolt"},
                                 {"Euro", std::u16string{0x20ac, u' ', u'5'}},
                                 {"Clef", std::u16string{0xd834, 0xdd1e}},
                                 {"Empty", u""}};
    const tLocPaths paths = {{"Font_Fixed", "gui/font/fixed.ttf"}};
    EXPECT_EQ(image, fLocalizationImage(strings, paths));
    std::vector<u8> empty;
    ASSERT_TRUE(fCompileLocSource("", empty, error)) << error;
    EXPECT_EQ(empty, fLocalizationImage({}, {}));
}

TEST(LocCompiler, MalformedLinesAreRefusedWithTheirNumber)
{
    const std::pair<const char*, const char*> cases[] = {
        {"string A a\ntext B b\n", "2: "},
        {"string\n", "1: the entry has no id"},
        {"\n\nstring A \xc3\n", "3: the text is not UTF-8"},     // cut short
        {"string A \xc0\xaf\n", "1: the text is not UTF-8"},     // overlong '/'
        {"string A \xed\xa0\x80\n", "1: the text is not UTF-8"}, // an encoded surrogate
        {"string A \xf8\x88\x80\x80\x80\n", "1: the text is not UTF-8"},
        {"path P\n", "1: the path \"\" names no resource type"},
        {"path P gui/font/fixed.zzz\n", "1: the path \"gui/font/fixed.zzz\" names no resource type"},
    };
    for (const auto& [source, message] : cases)
    {
        std::vector<u8> image;
        std::string error;
        EXPECT_FALSE(fCompileLocSource(source, image, error)) << source;
        EXPECT_EQ(error.rfind(message, 0), 0u) << source << " gave " << error;
    }
}
} // namespace
} // namespace Ekr::Tools
