#include "engine/xml/tXml.hpp"

#include "engine/base/files/FileSystem.hpp"
#include "engine/base/files/tTempFolder_test.hpp"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <random>
#include <sstream>

namespace Ekr
{
namespace
{
TEST(tXml, SettingTextTwiceKeepsOneTextChild)
{
    tXmlWriter writer;
    const tXmlNode root = writer.fCreateRoot("Root");
    root.fSetText("first");
    root.fSetText("second", true);
    const std::string saved = writer.fText();
    EXPECT_EQ(saved.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"", 0), 0u) << saved;
    EXPECT_EQ(saved.find("first"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<![CDATA[second]]>"), std::string::npos) << saved;
    EXPECT_EQ(root.fElement()->FirstChild(), root.fElement()->LastChild()) << "one text child";
    std::ostringstream text;
    EXPECT_TRUE(root.fWriteText(text));
    EXPECT_EQ(text.str(), "second");
    EXPECT_FALSE(root.fAddChild("Empty").fWriteText(text));
}

TEST(tXml, FindChildrenIgnoresCaseFindChildDoesNot)
{
    tXmlReader reader;
    ASSERT_TRUE(reader.fParse("<r><Item a='1'/><ITEM/><other/><item/></r>"));
    const tXmlNode root = reader.fRoot();
    EXPECT_EQ(root.fChildCount(), 4u);

    tXmlNodeArray found;
    EXPECT_TRUE(root.fFindChildren("iTeM", found));
    EXPECT_EQ(found.fCount(), 3u);
    tXmlNode one;
    EXPECT_FALSE(root.fFindChild("iTeM", one));
    EXPECT_TRUE(root.fFindChild("ITEM", one));
    EXPECT_EQ(one.fElement(), found[1].fElement());

    tXmlNodeArray none;
    EXPECT_FALSE(root.fFindChildren("missing", none));
    tXmlNode parent;
    one.fParent(parent);
    EXPECT_EQ(parent.fElement(), root.fElement());
    root.fParent(parent);
    EXPECT_TRUE(parent.fIsNull()) << "the document is not an element";
}

TEST(tXml, AttributesReadAndWrite)
{
    tXmlWriter writer;
    const tXmlNode root = writer.fCreateRoot("r");
    root.fSetAttribute("s", "text");
    root.fSetAttribute("i", -7);
    root.fSetAttribute("f", 0.5f);
    root.fSetAttribute("big", "-9000000000");
    root.fSetAttribute("word", "abc");

    std::string text;
    EXPECT_TRUE(root.fAttribute("s", text));
    EXPECT_EQ(text, "text");
    s32 i = 0;
    EXPECT_TRUE(root.fQueryS32("i", i));
    EXPECT_EQ(i, -7);
    f32 f = 0.0f;
    EXPECT_TRUE(root.fQueryF32("f", f));
    EXPECT_EQ(f, 0.5f);
    s64 big = 0;
    EXPECT_TRUE(root.fAttributeS64("big", big));
    EXPECT_EQ(big, -9000000000LL);
    EXPECT_TRUE(root.fAttributeS64("word", big));
    EXPECT_EQ(big, 0);
    EXPECT_FALSE(root.fQueryS32("word", i));
    EXPECT_FALSE(root.fQueryS32("missing", i));
    EXPECT_FALSE(root.fAttribute("missing", text));
    EXPECT_EQ(i, -7);
}

TEST(tXml, NullNodeDoesNothing)
{
    const tXmlNode node;
    tXmlNode out;
    tXmlNodeArray all;
    std::string text;
    s32 value = 0;
    EXPECT_TRUE(node.fAddChild("a").fIsNull());
    EXPECT_FALSE(node.fFindChild("a", out));
    EXPECT_FALSE(node.fFindChildren("a", all));
    EXPECT_EQ(node.fChildCount(), 0u);
    EXPECT_FALSE(node.fName(text));
    EXPECT_FALSE(node.fQueryS32("a", value));
    node.fSetText("x");
    node.fSetAttribute("a", 1);
}

TEST(tXml, MalformedTextGivesFalseAndNoRoot)
{
    for (const char* text : {"", "<a><b></a>", "<a", "<a x='1></a>", "just text"})
    {
        tXmlReader reader;
        ASSERT_TRUE(reader.fParse("<ok/>"));
        EXPECT_FALSE(reader.fParse(text)) << text;
        EXPECT_TRUE(reader.fRoot().fIsNull()) << text;
        tXmlWriter writer;
        EXPECT_TRUE(writer.fParse(text).fIsNull()) << text;
    }
}

TEST(tXml, SavedDocumentLoadsBack)
{
    tTempFolder folder;
    tXmlWriter writer;
    tXmlWriter shared = writer;
    const tXmlNode root = writer.fCreateRoot("Settings");
    root.fAddChild("Width").fSetAttribute("value", 1600);
    EXPECT_TRUE(shared.fRoot().fIsNull()) << "a new document is not shared with earlier copies";
    ASSERT_TRUE(writer.fSave(tFilePathPtr("gfx.xml")));

    tXmlReader reader;
    ASSERT_TRUE(reader.fLoad(tFilePathPtr("gfx.xml")));
    std::string name;
    ASSERT_TRUE(reader.fRoot().fName(name));
    EXPECT_EQ(name, "Settings");
    tXmlNode width;
    s32 value = 0;
    ASSERT_TRUE(reader.fRoot().fFindChild("Width", width));
    EXPECT_TRUE(width.fQueryS32("value", value));
    EXPECT_EQ(value, 1600);
    EXPECT_FALSE(reader.fLoad(tFilePathPtr("missing.xml")));
    EXPECT_TRUE(reader.fRoot().fIsNull());
}

// The parser recurses into every element: a text of elements nested deeper than the reader
// takes is refused before it is parsed (100,000 levels ran the parser out of stack). Comments,
// CDATA, declarations and attribute values that hold tags do not count; an empty element does.
TEST(tXml, ElementsNestedDeeperThanTheLimitAreRefused)
{
    const auto nested = [](u32 levels, const std::string& open, const std::string& inner)
    {
        std::string text;
        for (u32 i = 0; i < levels; ++i)
        {
            text += open;
        }
        text += inner;
        for (u32 i = 0; i < levels; ++i)
        {
            text += "</a>";
        }
        return text;
    };
    const u32 limit = tXmlReader::cMaxDepth;
    const struct
    {
        const char* mWhat;
        std::string mText;
        bool mTaken;
    } cases[] = {
        {"at the limit", nested(limit, "<a>", ""), true},
        {"one past it", nested(limit + 1, "<a>", ""), false},
        {"an empty element past it", nested(limit, "<a>", "<b/>"), false},
        {"100,000 levels", nested(100000, "<a>", ""), false},
        {"tags in quotes, comments and CDATA",
         nested(limit, "<a x='<b>' y=\"<c>\">", "<!-- <d> --><![CDATA[<e>]]>"), true},
        {"\"/>\" in quotes, past it", nested(limit + 1, "<a x='/>'>", ""), false},
    };
    for (const auto& c : cases)
    {
        tXmlReader reader;
        EXPECT_EQ(reader.fParse(c.mText), c.mTaken) << c.mWhat;
        EXPECT_EQ(reader.fRoot().fIsNull(), !c.mTaken) << c.mWhat;
        tXmlWriter writer;
        EXPECT_EQ(writer.fParse(c.mText).fIsNull(), !c.mTaken) << c.mWhat;
    }
}

// Damaged documents, made from a valid one with a fixed seed, fail or load without harm.
TEST(tXml, DamagedDocumentsFailCleanly)
{
    const std::string original =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n"
        "<Project a=\"1\" b='x&amp;y'><!-- note --><Engine><Renderer EnableLOD=\"1\">"
        "<![CDATA[raw]]>text &lt;&#65;&#x42;</Renderer></Engine><List><i/><i/></List>"
        "</Project>";
    const char alphabet[] = "<>/&;'\"=!?-[]#x \n\xC3\xA9\xEF\xBB\xBF";
    std::mt19937 random(1234);
    u32 parsed = 0;
    for (int round = 0; round < 3000; ++round)
    {
        std::string text = original;
        const int edits = 1 + static_cast<int>(random() % 8);
        for (int edit = 0; edit < edits && !text.empty(); ++edit)
        {
            const std::size_t at = random() % text.size();
            switch (random() % 3)
            {
                case 0:
                    text[at] = alphabet[random() % (sizeof(alphabet) - 1)];
                    break;
                case 1:
                    text.erase(at, 1 + random() % 6);
                    break;
                default:
                    text.insert(at, 1, alphabet[random() % (sizeof(alphabet) - 1)]);
                    break;
            }
        }
        tXmlReader reader;
        if (reader.fParse(text))
        {
            ++parsed;
            tXmlNodeArray all;
            reader.fRoot().fChildren(all);
        }
        else
        {
            EXPECT_TRUE(reader.fRoot().fIsNull());
        }
    }
    // Both outcomes are met: edits inside texts and values leave documents that still parse.
    EXPECT_GT(parsed, 0u);
    EXPECT_LT(parsed, 3000u);
}

// The parser steps over a UTF-8 lead byte by the length it announces before it looks at the
// bytes it stepped over, so a file that ends in one made it read past the reader's copy (seen
// under valgrind: the parser is the system's, built without the sanitizers). Every document here
// is cut at each of its bytes and ended by a lead byte (alone, or with one continuation byte of
// the three or four it announces): none is a whole document, so none gives a root and each has the
// parser's reason (or "no element"), and valgrind (engine_xml_tests_valgrind) sees no read outside the copy.
TEST(tXml, ATextEndingInAUtf8LeadByteIsRefusedWithinItsCopy)
{
    const std::string documents[] = {
        "<?xml version=\"1.0\"?><a>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings><display xres=\"320\" yres=\"180\"/>"
        "<!-- \xC3\xA9 --><t>caf\xC3\xA9</t><![CDATA[x]]></Settings>",
        "\xEF\xBB\xBF<EkrKeyBindings><i name='a \xE2\x82\xAC'>text &amp; more</i></EkrKeyBindings>",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Project><Engine a=\"1\">x</Engine></Project>",
    };
    const std::string endings[] = {"\xC2", "\xDF", "\xE0", "\xEF",     "\xF0",     "\xF4",
                                   "\xF8", "\xFC", "\xFF", "\xE2\x82", "\xF0\x9F", "\xF0\x9F\x98"};
    u32 cases = 0;
    for (const std::string& document : documents)
    {
        for (std::size_t cut = 0; cut < document.size(); ++cut)
        {
            for (const std::string& ending : endings)
            {
                const std::string text = document.substr(0, cut) + ending;
                tXmlReader reader;
                reader.fParse(text);
                EXPECT_TRUE(reader.fRoot().fIsNull()) << testing::PrintToString(text);
                EXPECT_FALSE(reader.fProblem().empty()) << testing::PrintToString(text);
                tXmlWriter writer;
                EXPECT_TRUE(writer.fParse(text).fIsNull()) << testing::PrintToString(text);
                ++cases;
            }
        }
    }
    EXPECT_GT(cases, 2000u);
    // The reproducer as a file: refused, with the parser's reason (TinyXML's text for an element
    // whose content ends before its end tag).
    tTempFolder folder;
    const std::string lead = documents[0] + "\xEC";
    ASSERT_TRUE(
        FileSystem::fWriteWholeFile(lead.data(), static_cast<u32>(lead.size()), tFilePathPtr("lead.xml")));
    tXmlReader reader;
    EXPECT_FALSE(reader.fLoad(tFilePathPtr("lead.xml")));
    EXPECT_EQ(reader.fProblem(), "Error reading Element value");
    ASSERT_TRUE(reader.fParse("<ok/>"));
    EXPECT_EQ(reader.fProblem(), "");
}
} // namespace
} // namespace Ekr

namespace Ekr
{
namespace
{
struct tWidth
{
    s32 mWidth = 7;
    u32 mReads = 0;
};
void fReadWidth(const tXmlReader& reader, tWidth& object)
{
    static_assert(tXmlReader::fIsReading() && !tXmlReader::fIsWriting());
    ++object.mReads;
    reader.fRoot().fQueryS32("Width", object.mWidth);
}
} // namespace

// A settings document is read only when it parses and its root has the expected name in any
// letter case; otherwise the object keeps its values and its read function is not called.
TEST(tXmlSettingsDocument, RootNameDecidesWhetherItIsRead)
{
    struct tCase
    {
        const char* mText;
        bool mRead;
    };
    const tCase cases[] = {
        {"<SETTINGS Width=\"3\"/>", true},
        {"<settings Width=\"3\"/>", true},
        {"<Setting Width=\"3\"/>", false},
        {"<SettingsX Width=\"3\"/>", false},
        {"", false},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>", false},
        {"<Settings Width=\"3\"", false},
    };
    for (const tCase& test : cases)
    {
        tWidth object;
        tXmlReader reader;
        EXPECT_EQ(reader.fParse(test.mText, "Settings", object, fReadWidth), test.mRead) << test.mText;
        EXPECT_EQ(object.mReads, test.mRead ? 1u : 0u) << test.mText;
        EXPECT_EQ(object.mWidth, test.mRead ? 3 : 7) << test.mText;
    }
}

TEST(tXmlSettingsDocument, SavingTwiceWritesOnlyTheSecondRootAndLoadsBack)
{
    tTempFolder folder;
    tXmlWriter writer;
    tWidth object;
    const auto write = [](tXmlWriter& out, tWidth& value)
    {
        static_assert(tXmlWriter::fIsWriting() && !tXmlWriter::fIsReading());
        out.fRoot().fSetAttribute("Width", value.mWidth);
    };
    writer.fSave("First", object, write);
    object.mWidth = 1600;
    ASSERT_TRUE(writer.fSave(tFilePathPtr("gfx.xml"), "Settings", object, write));
    const std::string text = writer.fText();
    EXPECT_EQ(text.find("First"), std::string::npos) << text;
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>", 0), 0u) << text;
    EXPECT_NE(text.find("<Settings Width=\"1600\" />"), std::string::npos) << text;

    tWidth loaded;
    tXmlReader reader;
    EXPECT_TRUE(reader.fLoad(tFilePathPtr("gfx.xml"), "settings", loaded, fReadWidth));
    EXPECT_EQ(loaded.mWidth, 1600);
    EXPECT_FALSE(reader.fLoad(tFilePathPtr("missing.xml"), "Settings", loaded, fReadWidth));
    EXPECT_EQ(loaded.mReads, 1u);
}
} // namespace Ekr
